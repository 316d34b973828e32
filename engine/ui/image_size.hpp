#pragma once
// Image nodes size themselves to their picture.
//
// An `ImageNode` leaf (engine/ui/extract.hpp) without a set width or height
// is as large as what it shows (the atlas cell, the sub-rectangle, or the
// whole image), one logical pixel per image pixel; with one of the two set,
// the other follows the picture's aspect ratio. Until the image has loaded
// the node measures 0 × 0. Set sizes win, and a node with children is sized
// by them as usual. Text nodes keep their text's measure.
#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/types.hpp"
#include "engine/ecs/query.hpp"
#include "engine/math/vec2.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/layout/layout_tree.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

namespace engine::ui {

// The picture size a node's measure was last made for, logical pixels.
struct UiImageSize {
    Vec2 size;
    friend bool operator==(const UiImageSize&, const UiImageSize&) = default;
};

// The measure of a picture of `size` logical pixels.
layout::MeasureFunc image_measure(Vec2 size);

using ImageNodes = Query<const ImageNode&, Mut<ContentSize>, Mut<UiImageSize>, Without<UiText>>;
void size_ui_images(ImageNodes nodes, OptRes<asset::Assets<render::Image>> images,
                    OptRes<asset::Assets<asset::TextureAtlasLayout>> layouts);

// Registers `ContentSize` and `UiImageSize` as required by `ImageNode`, and
// the sizing system in post-update's `UiContentSet`.
struct UiImagePlugin {
    void build(App& app) const;
};

}  // namespace engine::ui
