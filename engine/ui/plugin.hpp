#pragma once
// The whole interface toolkit: layout, pointer events, text fields, sliders
// and scrollbars, images that size themselves, fed from the window layer.
//
// With a `window::WindowPlugin` in the app, the window's size and scale
// factor become `UiViewport`, the cursor and wheel become `UiPointerInput`,
// right after `window::InputSet`. The window's cursor icon is set directly
// on `window::PrimaryWindow` (for instance from Over/Out observers).
#include "engine/app/app.hpp"

namespace engine::ui {

void sync_window_to_ui(World& world);

struct UiPlugin {
    void build(App& app) const;
};

}  // namespace engine::ui
