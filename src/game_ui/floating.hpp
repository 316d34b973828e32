#pragma once
// Floating dialogs: a panel that stays open beside the game, moved by
// dragging its title bar, with a close button at the title bar's right end.
// It is the modal dialogs' bevelled panel without their full-window root,
// keys or buttons. A click on the close button only reports
// `FloatingDialogClosed`; the dialog's owner despawns it.
#include "engine/ecs/ecs.hpp"
#include "engine/ui/node.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/modal.hpp"

#include <string>

namespace game_ui::floating {

// On the frame, drawn at global z 90: below context menus and modal dialogs.
struct FloatingDialogRoot {};

// The close button of `dialog` (its frame) was clicked. Triggered globally.
struct FloatingDialogClosed {
    engine::Entity dialog;
};

struct FloatingDialog {
    // Queues the panel with `frame` as its outermost node (absolute, with
    // pixel left and top, which title-bar drags move without any clamping)
    // and returns its parts; the caller marks the frame and fills the content.
    static modal::DialogPanel spawn(engine::Commands& commands, const assets::GameUiAssets& assets,
                                    std::string title, const engine::ui::Node& frame);
};

}  // namespace game_ui::floating
