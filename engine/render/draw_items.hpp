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

// A solid rim round the ink of a sprite's image (a glyph's coverage): a
// pixel `width` texels right of, left of, below or above ink takes `color`,
// its alpha times that ink's alpha and the sprite colour's alpha, as if four
// copies of the image shifted by `width` that way were drawn in `color`. The
// sprite's quad grows by `width` texels on every side to hold the rim; only
// the sprite's own `rect` of the image is read, so its neighbours in an atlas
// never show in the rim.
//
// The sprites that refer to one rim (one `CameraDraw::add_outline`) and
// follow one another in draw order form a piece, such as the glyphs of one
// text: every rim of the piece is drawn first and then every image, so its
// touching glyphs never cover each other's ink with their rims. Pieces are
// drawn whole, one after another, so a piece in front lies rim and all over
// the one behind it.
struct SpriteOutline {
    float width = 0;  // texels of the image; not above 0: no rim
    Color color;

    friend bool operator==(const SpriteOutline&, const SpriteOutline&) = default;
};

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
    // The sprite's rim: 1 + its index in the view's `outlines`; 0: none.
    std::uint32_t outline = 0;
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
    // The rims the sprites refer to (SpriteItem::outline).
    std::vector<SpriteOutline> outlines;

    // Adds `outline` for the sprites of one piece to refer to; returns the
    // reference (never 0). Two pieces never share one: sprites of the same
    // reference in a row are drawn as one piece.
    std::uint32_t add_outline(const SpriteOutline& outline) {
        outlines.push_back(outline);
        return static_cast<std::uint32_t>(outlines.size());
    }
};

}  // namespace engine::render
