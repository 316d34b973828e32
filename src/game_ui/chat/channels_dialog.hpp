#pragma once
// The "Channels" dialog, opened by the tab row's "+": the server's channels
// that are not open yet, one row each (a left click opens the channel and
// closes the dialog), and a field for the name of a player to talk to
// privately (Ok asks the server to open that conversation). Every way out
// closes the dialog; at most one exists.
#include "engine/ecs/ecs.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/text_input.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/chat/events.hpp"
#include "src/game_ui/chat/state.hpp"
#include "src/game_ui/modal.hpp"

#include <cstddef>

namespace game_ui::chat::channels_dialog {

using engine::Entity;

// On the dialog's root.
struct ChannelsDialog {};
// On the name field.
struct PrivateNameField {};

// The most characters the name field takes.
inline constexpr std::size_t kMaxNameChars = 255;

void on_open_channels_dialog(engine::Trigger<events::OpenChannelsDialog> event, engine::Commands commands,
                             engine::Res<assets::GameUiAssets> assets, engine::ResMut<modal::ModalOrder> order,
                             engine::Res<state::ChatState> state,
                             engine::Query<Entity, engine::With<ChannelsDialog>> open_dialogs);

// Ok with a name (white space trimmed) sends OpenPmChat; any button closes.
void on_channels_dialog_button(engine::Trigger<modal::DialogButtonPressed> event, engine::Commands commands,
                               engine::Query<Entity, engine::With<ChannelsDialog>> dialogs,
                               engine::Query<const engine::ui::TextInputField&, engine::With<PrivateNameField>> names);

}  // namespace game_ui::chat::channels_dialog
