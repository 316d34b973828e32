#pragma once
// The message panel: the lines of the channel being viewed, one node per line
// ("[14:03] Bob: hi"), newest at the bottom. While the channel is pinned the
// panel follows each new line to the bottom; turning the mouse wheel over the
// panel scrolls back and unpins it until the player scrolls back down.
//
// The drawn lines mirror the active channel's stored lines: all of them after
// an activation, one more after each append to it, one fewer after each trim.
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/window/window.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/chat/events.hpp"
#include "src/game_ui/chat/state.hpp"

#include <cstdint>
#include <limits>

namespace game_ui::chat::messages {

using engine::Entity;

// The scrolling view of the lines; it carries the scroll position and the
// hover state.
struct MessagePanel {};
// The column inside the panel whose children are the lines.
struct MessageScroller {};
// One drawn line: its seq and the channel it was drawn for.
struct ChatMessageNode {
    std::uint64_t seq = 0;
    ChatChannelKey channel;
};

// Wheel lines are this many logical pixels.
inline constexpr float kWheelStep = 12;
// The panel counts as at the bottom within this many pixels of it.
inline constexpr float kPinnedTolerance = 4;
// A scroll offset past any content: layout clamps it to the bottom.
inline constexpr float kBottomOffset = std::numeric_limits<float>::max();

// Appends one line under `parent`: the time, the author (when there is one)
// and the text, in the line's own colour or else the channel's.
void spawn_message_line(engine::Commands& commands, Entity parent, const state::ChatLine& line,
                        ChatChannelKey channel, engine::render::Color channel_color,
                        const assets::GameUiAssets& assets);

// Redraws the panel with the activated channel's lines, scrolled to the
// bottom. A key that is not open changes nothing.
void on_activate_channel_render(engine::Trigger<events::ActivateChannel> event, engine::Commands commands,
                                engine::Res<state::ChatState> state, engine::Res<assets::GameUiAssets> assets,
                                engine::Query<Entity, engine::With<MessageScroller>> scrollers,
                                engine::Query<Entity, engine::With<ChatMessageNode>> lines,
                                engine::Query<engine::Mut<engine::ui::ScrollPosition>, engine::With<MessagePanel>>
                                    panels);

// Draws a line stored in the active channel, and follows it when pinned.
void on_message_appended_ui_render(
    engine::Trigger<events::MessageAppendedUi> event, engine::Commands commands, engine::Res<state::ChatState> state,
    engine::Res<assets::GameUiAssets> assets, engine::Query<Entity, engine::With<MessageScroller>> scrollers,
    engine::Query<engine::Mut<engine::ui::ScrollPosition>, engine::With<MessagePanel>> panels);

// Removes the drawn line that the model dropped.
void on_message_trimmed_ui_render(engine::Trigger<events::MessageTrimmedUi> event, engine::Commands commands,
                                  engine::Query<Entity, const ChatMessageNode&> lines);

// The scroll offset after one wheel turn of `wheel_y` (lines or pixels) from
// `offset`, kept within [0, max]; and whether an offset is pinned.
float scrolled_offset(float offset, float max, float wheel_y, bool in_lines);
bool is_pinned(float offset, float max);

// While the pointer is over the panel: turns the wheel's messages of the
// frame into scrolling, and keeps the active channel's `pinned` flag.
void track_scroll_pinning(
    engine::MessageReader<engine::window::MouseWheel> wheel, engine::ResMut<state::ChatState> state,
    engine::Query<const engine::ui::HoverState&, const engine::ui::ComputedNode&,
                  engine::Mut<engine::ui::ScrollPosition>, engine::With<MessagePanel>>
        panels);

}  // namespace game_ui::chat::messages
