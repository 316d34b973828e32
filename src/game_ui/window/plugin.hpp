#pragma once
// The window system: dockable windows that open around another module's
// content node, and can be dragged within and between docks (with a preview
// of the new order), folded, resized, scrolled and closed. Other modules
// trigger AddUIWindow, ReplaceUIWindowContent and CloseUIWindow
// (components.hpp) and find their window through UiWindowRef.
#include "engine/app/app.hpp"

namespace game_ui::window {

// Needs the interface toolkit (engine::ui::UiPlugin, which brings the
// scrollbars) and the window layer's wheel messages.
struct UIWindowPlugin {
    void build(engine::App& app) const;
};

}  // namespace game_ui::window
