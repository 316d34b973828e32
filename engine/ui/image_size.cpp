/*
 * Gives image nodes a measure function built from the size of the picture they show, so that
 * layout can size them. Each run compares the current picture size with the one last measured and
 * replaces the measure only when they differ. The sizing set runs before layout, so a new measure
 * is in place for the same update.
 */
#include "engine/ui/image_size.hpp"

#include "engine/asset/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_layout.hpp"

namespace engine::ui {
namespace {

// What the node shows, image pixels; none while that is not known yet.
std::optional<Vec2> picture_size(const ImageNode& node, const asset::Assets<render::Image>* images,
                                 const asset::Assets<asset::TextureAtlasLayout>* layouts) {
    // An atlas without a loaded layout or a valid cell leaves the size unknown; it does not fall
    // back to `rect`.
    if (node.atlas) {
        const asset::TextureAtlasLayout* layout = layouts ? layouts->get(node.atlas->layout) : nullptr;
        const std::optional<render::Rect> cell = layout ? layout->cell(node.atlas->index) : std::nullopt;
        if (!cell) return std::nullopt;
        return Vec2{cell->width, cell->height};
    }
    // A sub-rectangle gives the size by itself, even before the image has loaded.
    if (node.rect) return Vec2{node.rect->width, node.rect->height};
    const render::Image* image = images ? images->get(node.image) : nullptr;
    if (!image) return std::nullopt;
    return Vec2{static_cast<float>(image->width()), static_cast<float>(image->height())};
}

}  // namespace

layout::MeasureFunc image_measure(Vec2 size) {
    return [size](const layout::MeasureInput& in) -> layout::Size {
        // Guards the divisions below. A 200 × 100 picture with known width 50 gets height 25.
        const bool proportional = size.x > 0 && size.y > 0;
        if (in.known_width && in.known_height) return {*in.known_width, *in.known_height};
        if (in.known_width) return {*in.known_width, proportional ? *in.known_width * size.y / size.x : size.y};
        if (in.known_height) return {proportional ? *in.known_height * size.x / size.y : size.x, *in.known_height};
        return {size.x, size.y};
    };
}

void size_ui_images(ImageNodes nodes, OptRes<asset::Assets<render::Image>> images,
                    OptRes<asset::Assets<asset::TextureAtlasLayout>> layouts) {
    nodes.for_each([&](const ImageNode& node, Mut<ContentSize> content, Mut<UiImageSize> measured) {
        // An unknown size becomes 0 × 0 and is replaced once the picture can be measured.
        const UiImageSize now{picture_size(node, images.get(), layouts.get()).value_or(Vec2{})};
        // A fresh node measures its picture once, even while it is 0 × 0.
        if (measured.get() == now && content->measure) return;
        measured.set(now);
        ContentSize& size = content.edit();
        size.measure = image_measure(now.size);
        // Raised with each replaced measure, so the number tells an old one from a new one.
        ++size.revision;
    });
}

void UiImagePlugin::build(App& app) const {
    // The sizing query matches only nodes that have both components.
    app.register_required<ImageNode, ContentSize>();
    app.register_required<ImageNode, UiImageSize>();
    app.configure_sets(PostUpdate, set<UiContentSet>().before<UiLayoutSet>());
    app.add_systems(PostUpdate, named<&size_ui_images>()).in_set<UiContentSet>();
}

}  // namespace engine::ui
