#pragma once
// Modal dialogs as the modules that open them see them: the stacking order,
// the buttons, the builders of a dialog and of its bevelled panel, the
// marker on a dialog's root and the event of a pressed button. The toolkit's
// own keyboard handling is in game_ui/modal.hpp, which also draws the tree.
#include "src/shared/game_ui/assets.hpp"

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ui/node.hpp"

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

}  // namespace game_ui::modal
