#pragma once
// For tests that draw and read the pixels back: an offscreen window of a
// given size, and whether the app got a renderer for it. Where no offscreen
// GL context can be made, the app runs without one and such tests skip
// (or fail, where the run requires drawing: drawing.hpp):
//
//   add_offscreen_window(app, 64, 48);
//   add_plugins(app);
//   app.update();
//   if (!has_renderer(app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");
#include "engine/app/app.hpp"
#include "engine/render/components.hpp"
#include "engine/window/window.hpp"
#include "tests/engine/support/drawing.hpp"

#include <array>
#include <cstddef>

namespace engine::test {

inline void add_offscreen_window(App& app, int width, int height) {
    window::WindowSettings settings;
    settings.width = width;
    settings.height = height;
    settings.mode = window::WindowMode::Offscreen;
    app.add_plugin(window::WindowPlugin{settings});
}

// After the first frame: whether the render plugin made a renderer.
inline bool has_renderer(App& app) {
    const auto* device = app.world().resource<render::RenderDevice>();
    return device && device->renderer;
}

// A pixel of a read-back image as {r, g, b, a}, each 0 to 255.
using Rgba = std::array<int, 4>;
inline Rgba pixel_at(const render::CapturedImage& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
}

}  // namespace engine::test
