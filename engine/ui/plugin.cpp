/*
 * Copies the window layer's state into the interface's own resources and assembles the toolkit
 * from its plugins. Each source is optional: an absent one leaves the matching value as it was, so
 * other code can supply it. The copy has to run after window input and before the pointer system,
 * which uses the result in the same frame.
 */
#include "engine/ui/plugin.hpp"

#include "engine/ui/image_size.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/ui/ui_layout.hpp"
#include "engine/window/window.hpp"

namespace engine::ui {
namespace {
// Place reached in the wheel messages, kept between frames so that a turn already forwarded is not
// forwarded twice.
struct WheelCursor {
    std::uint64_t next = 0;
};
}  // namespace

void sync_window_to_ui(World& world) {
    if (const auto* win = world.resource<window::PrimaryWindow>()) {
        const UiViewport vp{{static_cast<float>(win->width), static_cast<float>(win->height)}, win->scale_factor};
        UiViewport& current = world.init_resource<UiViewport>();
        // Replaced only on a difference, so a steady window leaves the resource untouched.
        if (!(current == vp)) world.insert_resource(vp);
    }
    UiPointerInput& pointer = world.init_resource<UiPointerInput>();
    if (const auto* cursor = world.resource<window::CursorPosition>()) pointer.position = cursor->position;
    if (const auto* wheel = world.resource<Messages<window::MouseWheel>>()) {
        WheelCursor& seen = world.init_resource<WheelCursor>();
        for (const window::MouseWheel* m : MessageReader<window::MouseWheel>(wheel, &seen.next).read())
            pointer.scrolls.push_back({m->unit, {m->x, m->y}});
    }
}

void UiPlugin::build(App& app) const {
    app.add_plugin(UiLayoutPlugin{});
    app.add_plugin(UiPointerPlugin{});
    app.add_plugin(UiTextInputPlugin{});
    app.add_plugin(UiSliderPlugin{});
    app.add_plugin(UiTextPlugin{});
    app.add_plugin(UiImagePlugin{});
    app.add_systems(PreUpdate, sync_window_to_ui).after<window::InputSet>().before<UiPointerSet>();
    app.configure_sets(PreUpdate, set<window::InputSet>(), set<UiPointerSet>().after<window::InputSet>());
}

}  // namespace engine::ui
