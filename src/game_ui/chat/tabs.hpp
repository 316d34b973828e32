#pragma once
// The strip above the message panel: one tab per open channel and, at its
// right end, a close button "×" for the channel being viewed (when it may be
// closed) and a "+" button that opens the channels dialog. The active tab is
// raised with a light background and a white title; an inactive one has a
// grey title, red while its channel holds lines not yet seen. A click on a
// tab shows its channel.
//
// The strip follows the chat model's events: every opened or closed channel
// rebuilds all tabs, every activation restyles them and rebuilds the buttons.
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/render/color.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/chat/events.hpp"
#include "src/game_ui/chat/state.hpp"

#include <string>

namespace game_ui::chat::tabs {

using engine::Entity;
using engine::render::Color;

struct TabStripRoot {};
// The node whose children are the tabs.
struct TabsRow {};
// The node whose children are the "×" and "+" buttons.
struct ChannelButtons {};
// A tab's button node and its title text.
struct ChannelTab {
    ChatChannelKey key;
};
struct ChannelTabTitle {
    ChatChannelKey key;
};

inline const Color kActiveTitle = Color::srgb(0.95f, 0.95f, 0.95f);
inline const Color kInactiveTitle = Color::srgb(0.5f, 0.5f, 0.5f);
inline const Color kUnreadTitle = Color::srgb(0.85f, 0.2f, 0.2f);

// Builds a tab (tab node, background, title) with its click observer and
// returns the tab node; the caller appends it to the TabsRow.
Entity spawn_tab_entity(engine::Commands& commands, ChatChannelKey key, std::string name, bool active, bool unread,
                        const assets::GameUiAssets& assets);

// Replaces the children of `buttons` with "×" (only while the active channel
// may be closed; it closes that channel) and "+".
void add_channel_buttons(Entity buttons, engine::Commands& commands, const state::ChatState& state,
                         const assets::GameUiAssets& assets);

// Both rebuild every tab from the model, in channel order, when exactly one
// TabsRow exists.
void rebuild_tabs_on_open(engine::Trigger<events::ChannelOpenedUi> event, engine::Commands commands,
                          engine::Res<state::ChatState> state, engine::Res<assets::GameUiAssets> assets,
                          engine::Query<Entity, engine::With<TabsRow>> rows,
                          engine::Query<Entity, engine::With<ChannelTab>> tabs);
void rebuild_tabs_on_close(engine::Trigger<events::ChannelClosedUi> event, engine::Commands commands,
                           engine::Res<state::ChatState> state, engine::Res<assets::GameUiAssets> assets,
                           engine::Query<Entity, engine::With<TabsRow>> rows,
                           engine::Query<Entity, engine::With<ChannelTab>> tabs);

// Shows the activated channel's tab as active and the others as inactive
// (red titles for channels still unread), then rebuilds the buttons. A key
// that is not open changes nothing. Runs after the model's own observer of
// the event, so the buttons belong to the channel just activated.
void restyle_tabs_on_activate(
    engine::Trigger<events::ActivateChannel> event, engine::Commands commands,
    engine::Res<assets::GameUiAssets> assets, engine::Res<state::ChatState> state,
    engine::Single<Entity, engine::With<ChannelButtons>> buttons,
    engine::Query<const ChannelTab&, engine::Mut<engine::ui::Node>, engine::Mut<engine::ui::ZIndex>,
                  const engine::Children*>
        tab_nodes,
    engine::Query<engine::Mut<engine::ui::ImageNode>> images,
    engine::Query<const ChannelTabTitle&, engine::Mut<engine::text::Text>> titles);

// A line stored in an inactive channel turns its title red; one in the
// active channel keeps it white.
void on_message_appended_ui_tabs(engine::Trigger<events::MessageAppendedUi> event,
                                 engine::Res<state::ChatState> state,
                                 engine::Query<const ChannelTabTitle&, engine::Mut<engine::text::Text>> titles);

}  // namespace game_ui::chat::tabs
