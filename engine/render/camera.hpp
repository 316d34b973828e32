#pragma once
// What one camera draws into, and how: plain data that the world-side camera
// code fills each frame.
#include "engine/render/color.hpp"
#include "engine/render/ids.hpp"
#include "engine/render/math.hpp"

#include <optional>

namespace engine::render {

struct RenderTarget {
    ImageId image;  // none: the window

    static RenderTarget window() { return {}; }
    static RenderTarget to_image(ImageId id) { return {id}; }
    bool is_window() const { return !image; }
    friend bool operator==(const RenderTarget&, const RenderTarget&) = default;
};

enum class ClearMode : std::uint8_t { None, Color, Transparent };

// Shows a fixed `width` × `height` world area whatever the target's pixel
// size. Draw items are kept when their depth relative to the camera,
// camera z − item z, lies within [near, far]; there is no depth buffer.
struct OrthographicProjection {
    float width = 480;
    float height = 352;
    float near = -1000;
    float far = 1000;
    // Which point of the view sits at the camera's position: (0.5, 0.5) is
    // the centre, (0, 0) the bottom-left corner.
    Vec2 viewport_origin{0.5f, 0.5f};
    float scale = 1;
};

// A sub-rectangle of the target in physical pixels, from its top-left corner.
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct CameraView {
    int order = 0;  // cameras draw in ascending order
    RenderTarget target;
    // Physical pixels per logical pixel of an image target (a window target
    // uses the window's own factor).
    float target_scale_factor = 1;
    ClearMode clear = ClearMode::None;
    Color clear_color = Color::linear(0, 0, 0, 1);
    OrthographicProjection projection;
    Vec2 position;  // world translation of the camera
    float z = 0;
    std::optional<Viewport> viewport;  // none: the whole target
};

}  // namespace engine::render
