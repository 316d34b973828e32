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
#include "src/game_ui/assets/assets.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game_ui::modal {

// How many dialogs were spawned since the last reset (leaving InGame); the
// latest dialog's order. Nothing subtracts.
struct ModalOrder {
    std::uint64_t count = 0;
};

// Which button a dialog reports. Custom ids are compared by their text,
// which must outlive the dialog (a string literal).
struct DialogButtonId {
    enum class Kind : std::uint8_t { Ok, Cancel, Custom };
    Kind kind = Kind::Ok;
    std::string_view custom;  // Custom only

    static constexpr DialogButtonId ok() { return {Kind::Ok, {}}; }
    static constexpr DialogButtonId cancel() { return {Kind::Cancel, {}}; }
    static constexpr DialogButtonId custom_id(std::string_view id) { return {Kind::Custom, id}; }
    friend constexpr bool operator==(const DialogButtonId& a, const DialogButtonId& b) {
        return a.kind == b.kind && (a.kind != Kind::Custom || a.custom == b.custom);
    }
};

struct DialogButton {
    DialogButtonId id;
    std::string_view label;  // a string literal
};

struct SpawnedModal {
    engine::Entity root;
    engine::Entity content;
};

// The description of a dialog, consumed by `spawn`. The first button is the
// default one (pressed by Enter).
struct ModalDialog {
    std::string title;
    std::vector<DialogButton> buttons;
    engine::ui::Val width = engine::ui::Val::automatic();

    // Queues the whole tree (see the top of the file) after advancing
    // `order`; the caller puts its marker on the root and its nodes under
    // the content.
    SpawnedModal spawn(engine::Commands& commands, const assets::GameUiAssets& assets, ModalOrder& order) &&;
};

// On the root of every dialog.
struct ModalDialogRoot {
    std::optional<DialogButtonId> default_button;  // the first button's id
    std::uint64_t order = 0;                       // larger: more on top
    bool has_cancel = false;
};

// The content area of a dialog panel, where callers spawn their nodes.
struct ModalContent {};

// A dialog's button was clicked, or its key pressed. Triggered globally.
struct DialogButtonPressed {
    DialogButtonId button;
    engine::Entity dialog;  // the root carrying ModalDialogRoot
};

struct DialogPanel {
    engine::Entity frame;
    engine::Entity title_bar;
    engine::Entity well;
    engine::Entity content;
};

// The bevelled panel alone: `frame` is the outermost node's layout, to which
// only the bevel colours are added.
DialogPanel spawn_dialog_panel(engine::Commands& commands, const assets::GameUiAssets& assets, std::string title,
                               const engine::ui::Node& frame);

// A dialog with `title`, one Ok button, 300 px wide, showing `text`.
engine::Entity spawn_message_modal(std::string_view title, std::string_view text, engine::Commands& commands,
                                   const assets::GameUiAssets& assets, ModalOrder& order);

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
