/*
 * Wires the chat into the app: its resources, the observers that react to events, and the systems
 * that run during play. Most work is driven by events: input or server traffic triggers an event,
 * a model observer applies it, and interface observers redraw from the result. Several observers
 * share an event, so the order in which they are added matters.
 */
#include "src/game_ui/chat/plugin.hpp"

#include "src/shared/core/game_state.hpp"
#include "src/game_ui/chat/channels_dialog.hpp"
#include "src/game_ui/chat/input.hpp"
#include "src/game_ui/chat/messages.hpp"
#include "src/game_ui/chat/network.hpp"
#include "src/game_ui/chat/state.hpp"
#include "src/game_ui/chat/tabs.hpp"
#include "src/game_ui/interface_parts.hpp"

#include "engine/state/state.hpp"
#include "engine/window/window.hpp"

namespace game_ui::chat {

void ChatPlugin::build(engine::App& app) const {
    // ChatState starts with the local channel open and active, so there is a channel to show
    // before any event arrives.
    app.init_resource<state::ChatState>();
    app.init_resource<state::ChatMode>();

    // The model's observers come first: the interface observers of the same
    // events read the model as they left it.
    app.add_observer(engine::named<&state::on_open_channel>());
    app.add_observer(engine::named<&state::on_close_channel>());
    // If tabs::restyle_tabs_on_activate ran ahead of this one, it would read the old `active` and
    // build a close button for the channel just left.
    app.add_observer(engine::named<&state::on_activate_channel>());
    app.add_observer(engine::named<&state::on_append_chat_message>());
    app.add_observer(engine::named<&state::on_enter_chat_mode>());
    app.add_observer(engine::named<&state::on_exit_chat_mode>());
    app.add_observer(engine::named<&tabs::on_message_appended_ui_tabs>());
    app.add_observer(engine::named<&tabs::rebuild_tabs_on_open>());
    app.add_observer(engine::named<&tabs::rebuild_tabs_on_close>());
    app.add_observer(engine::named<&tabs::restyle_tabs_on_activate>());
    app.add_observer(engine::named<&messages::on_activate_channel_render>());
    app.add_observer(engine::named<&messages::on_message_appended_ui_render>());
    app.add_observer(engine::named<&messages::on_message_trimmed_ui_render>());
    app.add_observer(engine::named<&input::on_submit_chat_input>());
    app.add_observer(engine::named<&network::on_channel_list_received>());
    app.add_observer(engine::named<&network::on_private_chat_opened>());
    app.add_observer(engine::named<&network::on_chat_message_received>());
    app.add_observer(engine::named<&network::on_look_message_logged>());
    // These two share their events with the model's open and close observers but read only the
    // event, so their place in the order does not change what is sent.
    app.add_observer(engine::named<&network::on_open_channel_wire>());
    app.add_observer(engine::named<&network::on_close_channel_wire>());
    app.add_observer(engine::named<&channels_dialog::on_open_channels_dialog>());
    app.add_observer(engine::named<&channels_dialog::on_channels_dialog_button>());

    app.add_systems(engine::OnEnter(core::GameState::InGame), engine::named<&network::request_channels>());

    // Read by track_scroll_pinning; the window layer writes them.
    app.add_message<engine::window::MouseWheel>();
    // The in-game condition covers these systems only. The observers above carry no such condition
    // and react whenever their events are triggered.
    app.add_systems(engine::Update,
                    engine::group(engine::named<&messages::track_scroll_pinning>(),
                                  engine::named<&input::keyboard_exit_chat_mode>(),
                                  engine::named<&input::on_text_input_submit>(),
                                  engine::named<&input::on_chat_mode_changed>()))
        .in_set(InterfacePart::Chat)
        .run_if(engine::in_state(core::GameState::InGame));
}

}  // namespace game_ui::chat
