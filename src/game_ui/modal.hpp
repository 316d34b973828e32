#pragma once
// Modal dialogs: every dialog that asks or tells the player something.
//
// `ModalDialog::spawn` builds a full-window root that blocks the pointer and
// centres a bevelled panel: a title bar, a content area the caller fills and
// a right-aligned row of panel buttons. Dialogs stack: each one spawned is
// drawn above all earlier ones (global z 100 + its order). A click on a
// button, or Escape or Enter on the topmost dialog, triggers
// `DialogButtonPressed`; the dialog's owner recognises its dialog by the
// marker it put on the root and acts. The toolkit never closes a dialog:
// despawning the root (with its descendants) does.
//
// Panel tree (`spawn_dialog_panel`, shared with floating dialogs), children
// in order:
//   frame (raised bevel) > background (light, tiled)
//     > title bar (dark, tiled; 20 px) > title text
//     > well frame (dark border) > well (sunken bevel) > content, [button row]
#include "engine/ecs/ecs.hpp"
#include "engine/input/button_input.hpp"
#include "engine/input/key_code.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text_input.hpp"
#include "src/shared/game_ui/modal.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game_ui::modal {

// The set of `modal_keyboard`. Systems that act on the same Enter in a text
// field (a submit that may open a dialog) run after it, so that the dialog
// they open is not answered by that very key.
struct ModalKeyboardSet {
    static constexpr std::string_view name = "ModalKeyboardSet";
};

// The keys of the topmost dialog: Escape presses Cancel if the dialog has
// one, else its default button if that is Ok; Enter presses the default
// button, unless a text field holds the input focus (Enter is the field's
// then). A frame with Escape looks no further.
void modal_keyboard(engine::OptRes<engine::input::ButtonInput<engine::input::KeyCode>> keys,
                    engine::OptRes<engine::ui::InputFocus> focus,
                    engine::Query<engine::Entity, const ModalDialogRoot&> dialogs, engine::Commands commands);

}  // namespace game_ui::modal
