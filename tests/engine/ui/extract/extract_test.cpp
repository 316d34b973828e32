// Interface drawing lists, headless: what the interface camera is given.
#include "engine/asset/plugin.hpp"
#include "engine/render/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/ui_layout.hpp"

#include "tests/engine/ui/absolute_box.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <tuple>
#include <vector>

namespace engine::ui {
namespace {

using render::Color;
using test::absolute_box;

// A 400 × 300 window at scale factor 2, and a camera showing a 400 × 300
// world area centred on the origin: logical pixel (x, y) is world
// (x − 200, 150 − y).
struct ExtractApp : ::testing::Test {
    ExtractApp() {
        app.add_plugin(asset::AssetPlugin{VELMORAN_SOURCE_DIR});
        app.add_plugin(TransformPlugin{});
        app.add_plugin(render::RenderPlugin{});
        app.add_plugin(UiPlugin{});
        app.add_plugin(UiRenderPlugin{});
        app.insert_resource(UiViewport{{400, 300}, 2.0f});
        render::OrthographicProjection p;
        p.width = 400;
        p.height = 300;
        camera = w().spawn(render::Camera2d{}, p, UiCamera{});
    }
    World& w() { return app.world(); }
    const std::vector<render::SpriteItem>& sprites() {
        return w().resource<render::ExtractedFrame>()->view_of(camera)->sprites;
    }
    struct Seen {
        float x, y, w, h;
        // To a thousandth of a world unit: the mapping divides by the target size.
        friend bool operator==(const Seen& a, const Seen& b) {
            auto near = [](float u, float v) { return std::abs(u - v) < 1e-3f; };
            return near(a.x, b.x) && near(a.y, b.y) && near(a.w, b.w) && near(a.h, b.h);
        }
    };
    friend std::ostream& operator<<(std::ostream& os, const Seen& s) {
        return os << "(" << s.x << "," << s.y << " " << s.w << "x" << s.h << ")";
    }
    std::vector<Seen> seen() {
        std::vector<Seen> out;
        for (const auto& s : sprites())
            out.push_back({s.transform.tx, s.transform.ty, s.custom_size->x, s.custom_size->y});
        return out;
    }
    App app;
    Entity camera;
};

TEST_F(ExtractApp, BackgroundThenBorderSidesInWorldUnits) {
    Node n = absolute_box(10, 20, 100, 50);
    n.border = Sides{Val::px(1), Val::px(2), Val::px(3), Val::px(4)};
    w().spawn(n, BackgroundColor{Color::linear(1, 0, 0)},
              BorderColor{Color::linear(0, 0, 1), Color::linear(0, 0, 1), Color::linear(0, 1, 0), Color::transparent()});
    app.update();
    // Background, top, left, right; the transparent bottom side is skipped.
    EXPECT_EQ(seen(), (std::vector<Seen>{{-140, 105, 100, 50},
                                         {-140, 128.5f, 100, 3},
                                         {-189.5f, 105.5f, 1, 43},
                                         {-91, 105.5f, 2, 43}}));
    EXPECT_EQ(sprites()[0].color, Color::linear(1, 0, 0));
    for (std::size_t i = 1; i < sprites().size(); ++i) EXPECT_GT(sprites()[i].z, sprites()[i - 1].z);
}

TEST_F(ExtractApp, ClippedByTheAncestorsPaddingBox) {
    Node clip = absolute_box(0, 0, 100, 100);
    clip.overflow = Overflow{OverflowAxis::Hidden, OverflowAxis::Visible};
    clip.border = Sides::all(Val::px(10));
    Entity parent = w().spawn(clip);
    Entity child = w().spawn(absolute_box(50, -20, 100, 40), BackgroundColor{Color::white()});
    add_child(w(), parent, child);
    app.update();
    // x from 60 (inside the border) to 90; y not clipped: from -10 to 30.
    EXPECT_EQ(seen(), (std::vector<Seen>{{75 - 200, 150 - 10, 30, 40}}));
}

// Clips met one pass at a time (ClipCache) are the clips found one node at
// a time: an outer box clipping x, an inner one clipping y and offset, a
// plain node between them, siblings sharing ancestors, and a node whose
// parent is not a laid-out node (nothing above it counts).
TEST_F(ExtractApp, ClipsFoundOncePerPassAreTheClipsFoundPerNode) {
    Node outer_node = absolute_box(10, 10, 200, 200);
    outer_node.overflow = Overflow{OverflowAxis::Hidden, OverflowAxis::Visible};
    outer_node.border = Sides::all(Val::px(5));
    Node inner_node = absolute_box(40, -30, 300, 100);
    inner_node.overflow = Overflow{OverflowAxis::Visible, OverflowAxis::Clip};
    const Entity outer = w().spawn(outer_node);
    const Entity plain = w().spawn(absolute_box(5, 5, 50, 50));
    const Entity inner = w().spawn(inner_node);
    const Entity a = w().spawn(absolute_box(-20, -20, 400, 400));
    const Entity b = w().spawn(absolute_box(100, 50, 10, 10));
    const Entity c = w().spawn(absolute_box(0, 0, 10, 10));
    add_child(w(), outer, plain);
    add_child(w(), plain, inner);
    add_child(w(), inner, a);
    add_child(w(), inner, b);
    add_child(w(), outer, c);
    const Entity loose = w().spawn(Transform{});
    const Entity under_loose = w().spawn(absolute_box(0, 0, 10, 10));
    add_child(w(), loose, under_loose);
    app.update();
    ClipCache clips(w());
    for (const Entity e : {a, b, c, inner, plain, outer, under_loose}) {
        const ScreenRect once = clips.of(e), alone = clip_of(w(), e);
        EXPECT_EQ(std::tie(once.x0, once.y0, once.x1, once.y1), std::tie(alone.x0, alone.y0, alone.x1, alone.y1));
    }
    EXPECT_EQ(clip_of(w(), a).x0, 2 * 15.0f) << "cut by the outer box inside its border, physical pixels";
    EXPECT_EQ(clip_of(w(), a).y0, 2 * (10.0f + 5 + 5 - 30)) << "cut by the inner box";
}

TEST_F(ExtractApp, OutlineAroundTheBoxAndHiddenNodesSkipped) {
    Entity shown = w().spawn(absolute_box(100, 100, 10, 10), Outline{2, 1, Color::white()});
    Node hidden = absolute_box(0, 0, 10, 10);
    hidden.display = Display::None;
    w().spawn(hidden, BackgroundColor{Color::white()});
    app.update();
    ASSERT_EQ(sprites().size(), 4u);
    EXPECT_EQ(seen()[0], (Seen{105 - 200, 150 - 98, 16, 2}));  // top edge, 3 out from the box
    (void)shown;
}

TEST_F(ExtractApp, StackingOrderDecidesDrawingOrder) {
    Entity top = w().spawn(absolute_box(0, 0, 10, 10), BackgroundColor{Color::linear(0.2f, 0, 0)}, GlobalZIndex{1});
    w().spawn(absolute_box(0, 0, 10, 10), BackgroundColor{Color::linear(0.1f, 0, 0)});
    app.update();
    ASSERT_EQ(sprites().size(), 2u);
    EXPECT_EQ(sprites()[1].color.r, 0.2f);
    EXPECT_GT(sprites()[1].z, sprites()[0].z);
    (void)top;
}

TEST_F(ExtractApp, StretchedImageCutToItsClipKeepsTheMatchingPartOfThePicture) {
    auto handle = w().resource_mut<asset::Assets<render::Image>>()->edit().add(render::Image::filled(64, 32, {255, 0, 0, 255}));
    Node clip = absolute_box(0, 0, 50, 100);
    clip.overflow = Overflow::both(OverflowAxis::Clip);
    Entity parent = w().spawn(clip);
    ImageNode image;
    image.image = handle;
    image.color = Color::linear(0.5f, 1, 1);
    image.rect = render::Rect{0, 0, 40, 20};
    Entity child = w().spawn(absolute_box(10, 10, 80, 20), image);
    add_child(w(), parent, child);
    app.update();
    app.update();
    ASSERT_EQ(sprites().size(), 1u);
    const auto& item = sprites()[0];
    EXPECT_TRUE(item.image);
    EXPECT_EQ(item.color, Color::linear(0.5f, 1, 1));
    // 40 of the 80 logical pixels show: the left half of the sub-rectangle.
    EXPECT_EQ(seen()[0], (Seen{30 - 200, 150 - 20, 40, 20}));
    ASSERT_TRUE(item.rect);
    EXPECT_EQ(*item.rect, (render::Rect{0, 0, 20, 20}));
}

TEST_F(ExtractApp, TiledImageRepeatsAtItsScaleAndIsCutAtTheEdge) {
    auto handle = w().resource_mut<asset::Assets<render::Image>>()->edit().add(render::Image::filled(8, 8, {255, 0, 0, 255}));
    ImageNode image;
    image.image = handle;
    image.mode = ImageScaleMode::Tiled;
    image.tile_scale = 2;  // 16 × 16 logical per tile
    w().spawn(absolute_box(0, 0, 40, 16), image);
    app.update();
    app.update();
    ASSERT_EQ(sprites().size(), 3u);
    EXPECT_EQ(seen()[2], (Seen{36 - 200, 150 - 8, 8, 16}));
    EXPECT_EQ(*sprites()[2].rect, (render::Rect{0, 0, 4, 8}));
}

// Tiled along one axis only, the picture repeats along it and is stretched
// over the box along the other: the last tile is cut, the other side whole.
TEST_F(ExtractApp, TiledAlongOneAxisStretchesAlongTheOther) {
    auto handle = w().resource_mut<asset::Assets<render::Image>>()->edit().add(render::Image::filled(8, 8, {255, 0, 0, 255}));
    struct Case {
        const char* name;
        bool tile_x, tile_y;
        float width, height;
        Seen last;
        render::Rect last_rect;
    };
    const Case cases[] = {
        {"across only", true, false, 40, 10, {36 - 200, 150 - 5, 8, 10}, {0, 0, 4, 8}},
        {"down only", false, true, 10, 40, {5 - 200, 150 - 36, 10, 8}, {0, 0, 8, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageNode image;
        image.image = handle;
        image.mode = ImageScaleMode::Tiled;
        image.tile_scale = 2;  // 16 logical per tile along a repeating axis
        image.tile_x = c.tile_x;
        image.tile_y = c.tile_y;
        Entity e = w().spawn(absolute_box(0, 0, c.width, c.height), image);
        app.update();
        app.update();
        ASSERT_EQ(sprites().size(), 3u);
        EXPECT_EQ(seen()[2], c.last);
        EXPECT_EQ(*sprites()[2].rect, c.last_rect);
        w().despawn(e);
    }
}

// A tiny tile in a large box stops at the per-node bound instead of
// flooding the frame.
TEST_F(ExtractApp, TiledImageDrawsAtMostTheBoundOfTiles) {
    auto handle = w().resource_mut<asset::Assets<render::Image>>()->edit().add(render::Image::filled(1, 1, {255, 0, 0, 255}));
    ImageNode image;
    image.image = handle;
    image.mode = ImageScaleMode::Tiled;
    image.tile_scale = 0.5f;  // one physical pixel per tile: 200 × 200 of them
    w().spawn(absolute_box(0, 0, 100, 100), image);
    app.update();
    app.update();
    EXPECT_EQ(sprites().size(), static_cast<std::size_t>(kMaxTilesPerImage));
}

// The tiles of one image lie side by side and share a depth: however many
// there are, the nodes drawn after the image still each get a depth of
// their own above it, so what is stacked later is drawn later.
TEST_F(ExtractApp, ManyTilesLeaveLaterNodesAbove) {
    auto handle = w().resource_mut<asset::Assets<render::Image>>()->edit().add(render::Image::filled(8, 8, {255, 0, 0, 255}));
    ImageNode image;
    image.image = handle;
    image.mode = ImageScaleMode::Tiled;
    image.tile_scale = 0.5f;  // 4 × 4 logical per tile: 100 of them
    w().spawn(absolute_box(0, 0, 40, 40), image, ZIndex{0});
    w().spawn(absolute_box(0, 0, 10, 10), BackgroundColor{Color::linear(0.1f, 0, 0)}, ZIndex{1});
    w().spawn(absolute_box(0, 0, 10, 10), BackgroundColor{Color::linear(0.2f, 0, 0)}, ZIndex{2});
    app.update();
    app.update();
    ASSERT_EQ(sprites().size(), 102u);
    float highest_tile = -INFINITY;
    for (std::size_t i = 0; i < 100; ++i) {
        ASSERT_TRUE(sprites()[i].image);
        highest_tile = std::max(highest_tile, sprites()[i].z);
    }
    EXPECT_EQ(sprites()[100].color.r, 0.1f);
    EXPECT_GT(sprites()[100].z, highest_tile);
    EXPECT_GT(sprites()[101].z, sprites()[100].z);
}

// A 3 × 2 grid of 8 × 8 cells: the image shows the indexed cell, and an
// index past the last cell draws nothing.
TEST_F(ExtractApp, AtlasCellIsThePartOfThePictureShown) {
    auto handle = w().resource_mut<asset::Assets<render::Image>>()->edit().add(render::Image::filled(24, 16, {255, 0, 0, 255}));
    auto layout = w().resource_mut<asset::Assets<asset::TextureAtlasLayout>>()->edit().add(
        asset::TextureAtlasLayout::from_grid({8, 8}, 3, 2));
    ImageNode image;
    image.image = handle;
    image.rect = render::Rect{0, 0, 1, 1};  // the atlas takes precedence
    image.atlas = render::TextureAtlas{layout, 4};
    Entity e = w().spawn(absolute_box(0, 0, 16, 16), image);
    app.update();
    app.update();
    ASSERT_EQ(sprites().size(), 1u);
    EXPECT_EQ(*sprites()[0].rect, (render::Rect{8, 8, 8, 8}));

    w().get_mut<ImageNode>(e)->edit().atlas->index = 6;
    app.update();
    EXPECT_TRUE(sprites().empty());
}

// The default modules bring the interface's drawing; an app that adds it
// again beside them still draws each node once.
TEST_F(ExtractApp, AddingTheDrawingTwiceDrawsOnce) {
    app.add_plugin(UiRenderPlugin{});
    w().spawn(absolute_box(10, 20, 100, 50), BackgroundColor{Color::linear(1, 0, 0)});
    app.update();
    EXPECT_EQ(seen(), (std::vector<Seen>{{-140, 105, 100, 50}}));
}

}  // namespace
}  // namespace engine::ui
