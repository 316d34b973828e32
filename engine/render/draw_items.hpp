#pragma once
// The items a camera draws this frame, as world-side extraction lists them.
#include "engine/render/camera.hpp"
#include "engine/render/color.hpp"
#include "engine/render/ids.hpp"
#include "engine/render/math.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine::render {

struct SpriteItem {
    ImageId image;  // none: a plain colour rectangle
    Color color = Color::white();  // multiplies the image
    // The part of the image shown, in its pixels from the top-left corner
    // (an atlas cell or glyph); none: the whole image.
    std::optional<Rect> rect;
    // Size in world units before the transform; none: the pixel size of
    // `rect` or of the image (1 × 1 without an image).
    std::optional<Vec2> custom_size;
    // Point of the sprite placed at the transform's origin: (0, 0) centre,
    // (−0.5, −0.5) bottom-left, (0.5, 0.5) top-right.
    Vec2 anchor;
    Affine2 transform;
    float z = 0;
};

struct MeshItem {
    MaterialId material;
    MeshId mesh;
    std::uint32_t tag = 0;  // reaches the vertex shader as instance_mesh_tag
    Affine2 transform;
    float z = 0;
};

struct CameraDraw {
    CameraView view;
    std::vector<SpriteItem> sprites;
    std::vector<MeshItem> meshes;
};

}  // namespace engine::render
