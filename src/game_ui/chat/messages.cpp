/*
 * Draws the viewed channel's stored lines as nodes and turns the mouse wheel into scrolling. Three
 * observers keep the nodes in step with the model: an activation replaces them all, an append adds
 * one, a trim removes one. They read ChatState without changing it; track_scroll_pinning alone
 * writes to it, and only the `pinned` flag. The append observer reads that flag to decide whether
 * to follow a new line.
 */
#include "src/game_ui/chat/messages.hpp"

#include "src/shared/game_ui/style.hpp"

#include "engine/ui/text.hpp"

#include <algorithm>
#include <cmath>

namespace game_ui::chat::messages {

using engine::ui::Node;
using engine::ui::Val;

namespace {

constexpr float kLineFontSize = 11;
// About one space of the line font.
constexpr float kSpaceWidth = 4;

// Writes the marker offset rather than a measured one, because lines spawned just before have no
// layout yet and their height is unknown here.
void scroll_to_bottom(engine::Query<engine::Mut<engine::ui::ScrollPosition>, engine::With<MessagePanel>>& panels) {
    if (auto panel = panels.single()) panel->edit().offset = {0, kBottomOffset};
}

}  // namespace

void spawn_message_line(engine::Commands& commands, Entity parent, const state::ChatLine& line,
                        ChatChannelKey channel, engine::render::Color channel_color,
                        const assets::GameUiAssets& assets) {
    const engine::render::Color color = line.color.value_or(channel_color);
    // Takes its string by value: the formatted temporaries are moved in, while line.text is copied
    // and the stored line stays whole.
    const auto text = [&](std::string s) {
        return style::interface_text(std::move(s), assets.font_bold, kLineFontSize, style::kTitleWeight, color);
    };
    Node row;
    row.width = Val::percent(100);
    // The toolkit lets the space that ends the time and the speaker hang
    // outside their boxes; the gap keeps the three texts apart on screen.
    row.column_gap = Val::px(kSpaceWidth);
    const Entity line_e =
        commands.spawn(ChatMessageNode{line.seq, channel}, row)
            .with_children([&](engine::ChildSpawner& parts) {
                parts.spawn(engine::ui::UiText{}, text(fmt::format("[{}] ", line.time.hours_minutes())));
                if (line.author) parts.spawn(engine::ui::UiText{}, text(fmt::format("{}: ", *line.author)));
                parts.spawn(engine::ui::UiText{}, text(line.text));
            })
            .id();
    commands.entity(parent).add_child(line_e);
}

void on_activate_channel_render(engine::Trigger<events::ActivateChannel> event, engine::Commands commands,
                                engine::Res<state::ChatState> state, engine::Res<assets::GameUiAssets> assets,
                                engine::Query<Entity, engine::With<MessageScroller>> scrollers,
                                engine::Query<Entity, engine::With<ChatMessageNode>> lines,
                                engine::Query<engine::Mut<engine::ui::ScrollPosition>, engine::With<MessagePanel>>
                                    panels) {
    const auto scroller = scrollers.single();
    // Both lookups come before the despawn, so a failed one leaves the drawn lines in place.
    if (!scroller) return;
    const state::ChatChannel* channel = state->find(event->key);
    if (!channel) return;
    for (const Entity line : lines) commands.despawn(line);
    for (const state::ChatLine& line : channel->messages)
        spawn_message_line(commands, *scroller, line, event->key, channel->color, *assets);
    scroll_to_bottom(panels);
}

void on_message_appended_ui_render(
    engine::Trigger<events::MessageAppendedUi> event, engine::Commands commands, engine::Res<state::ChatState> state,
    engine::Res<assets::GameUiAssets> assets, engine::Query<Entity, engine::With<MessageScroller>> scrollers,
    engine::Query<engine::Mut<engine::ui::ScrollPosition>, engine::With<MessagePanel>> panels) {
    // Lines of other channels are not drawn now; activating their channel draws them from the
    // model.
    if (!(event->channel == state->active)) return;
    const state::ChatChannel* channel = state->find(event->channel);
    if (!channel) return;
    // Lines are stored in seq order, so the wanted one is found from the back.
    const auto line = std::find_if(channel->messages.rbegin(), channel->messages.rend(),
                                   [&](const state::ChatLine& l) { return l.seq == event->seq; });
    // The line can already be gone: with max_messages at 0, the append pops it again before
    // triggering this event.
    if (line == channel->messages.rend()) return;
    const auto scroller = scrollers.single();
    if (!scroller) return;
    spawn_message_line(commands, *scroller, *line, event->channel, channel->color, *assets);
    // Unpinned, the offset is left alone, so a player reading older lines is not pulled away from
    // them.
    if (channel->pinned) scroll_to_bottom(panels);
}

void on_message_trimmed_ui_render(engine::Trigger<events::MessageTrimmedUi> event, engine::Commands commands,
                                  engine::Query<Entity, const ChatMessageNode&> lines) {
    for (auto [e, line] : lines)
        if (line.seq == event->seq && line.channel == event->channel) commands.despawn(e);
}

// A positive `wheel_y` moves towards older lines. From offset 100 with max 300, one line up gives
// 100 - 12 = 88; twenty lines down give 340, cut to 300.
float scrolled_offset(float offset, float max, float wheel_y, bool in_lines) {
    const float next = offset - wheel_y * (in_lines ? kWheelStep : 1.0f);
    if (next <= 0) return 0;
    return next >= max ? max : next;
}

// The bound is strict: with max 300, 296.5 is pinned and 296 is not. Content that fits has max 0
// and offset 0, so it counts as pinned.
bool is_pinned(float offset, float max) { return std::abs(max - offset) < kPinnedTolerance; }

void track_scroll_pinning(
    engine::MessageReader<engine::window::MouseWheel> wheel, engine::ResMut<state::ChatState> state,
    engine::Query<const engine::ui::HoverState&, const engine::ui::ComputedNode&,
                  engine::Mut<engine::ui::ScrollPosition>, engine::With<MessagePanel>>
        panels) {
    auto panel = panels.single();
    if (!panel || !std::get<0>(*panel).hovered_within) {
        wheel.clear();  // turns made elsewhere never scroll the panel later
        return;
    }
    auto& [hover, computed, scroll] = *panel;
    // Content shorter than the panel has nothing to scroll through.
    const float max = std::max(0.0f, (computed.content_size.y - computed.size.y) * computed.inverse_scale_factor);
    // The requested offset may lie past the end (the bottom marker): what
    // shows is that offset as layout clamps it.
    float offset = std::clamp(scroll->offset.y, 0.0f, max);
    bool turned = false;
    for (const engine::window::MouseWheel* turn : wheel.read()) {
        offset = scrolled_offset(offset, max, turn->y, turn->unit == engine::platform::WheelUnit::Line);
        turned = true;
    }
    // Written only after a turn. Otherwise the bottom marker would be replaced by the present max,
    // which falls short as soon as new lines make the content taller.
    if (turned) scroll.edit().offset.y = offset;
    const bool pinned = is_pinned(offset, max);
    const state::ChatChannel* channel = state->find(state->active);
    // Edits only on a difference, so resting the pointer on the panel does not mark ChatState as
    // changed every frame.
    if (channel && channel->pinned != pinned) state.edit().find(state->active)->pinned = pinned;
}

}  // namespace game_ui::chat::messages
