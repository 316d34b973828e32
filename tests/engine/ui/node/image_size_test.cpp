// Image nodes take their picture's size where the layout leaves it open.
#include "engine/ui/image_size.hpp"

#include "engine/asset/assets.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/ui_layout.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace engine::ui {
namespace {

// Each test gets its own app with one container row, and the image nodes under test are that row's
// children.
struct ImageSizeTest : ::testing::Test {
    ImageSizeTest() {
        app.add_plugin(UiLayoutPlugin{});
        app.add_plugin(UiImagePlugin{});
        // Two physical pixels per logical one: sizes stay logical.
        app.insert_resource(UiViewport{{400, 300}, 2.0f});
        app.insert_resource(asset::Assets<render::Image>{});
        app.insert_resource(asset::Assets<asset::TextureAtlasLayout>{});
        Node row;
        // Row children stretch in height unless told otherwise; Start leaves an open height for
        // the picture to decide.
        row.align_items = AlignItems::Start;
        container = app.world().spawn(row);
    }
    asset::Assets<render::Image>& images() { return app.world().resource_mut<asset::Assets<render::Image>>()->edit(); }
    Entity image_node(Node style, ImageNode image) {
        const Entity e = app.world().spawn(style, std::move(image));
        add_child(app.world(), container, e);
        return e;
    }
    // The node must have been through an update, and the result is logical, so a 24 × 16 picture
    // reads as {24, 16} even at scale factor 2.
    Vec2 size_of(Entity e) { return app.world().get<ComputedNode>(e)->logical_size(); }

    App app;
    Entity container;
};

TEST_F(ImageSizeTest, OpenSidesFollowThePicture) {
    const auto picture = images().add(render::Image(24, 16));
    // Eight cells of 20 × 10, so index 5 exists. The cell differs from the 24 × 16 picture, which
    // shows which of the two set the size.
    const auto grid = app.world().resource_mut<asset::Assets<asset::TextureAtlasLayout>>()->edit().add(
        asset::TextureAtlasLayout::from_grid({20, 10}, 4, 2));
    struct Case {
        std::string name;
        std::function<void(Node&, ImageNode&)> set;
        Vec2 size;
    };
    // Width 48 is twice 24, so the height becomes 2 × 16 = 32; height 8 is half of 16, so the
    // width becomes 12. The last two numbers of the rect are its size, not a far corner, which
    // would give 4 × 2.
    const std::vector<Case> cases{
        {"nothing set: the picture's size", [](Node&, ImageNode&) {}, {24, 16}},
        {"width set: height in proportion", [](Node& n, ImageNode&) { n.width = Val::px(48); }, {48, 32}},
        {"height set: width in proportion", [](Node& n, ImageNode&) { n.height = Val::px(8); }, {12, 8}},
        {"both set: as set", [](Node& n, ImageNode&) { n.width = n.height = Val::px(10); }, {10, 10}},
        {"an atlas cell", [&](Node&, ImageNode& i) { i.atlas = render::TextureAtlas{grid, 5}; }, {20, 10}},
        {"a sub-rectangle", [](Node&, ImageNode& i) { i.rect = render::Rect{2, 2, 6, 4}; }, {6, 4}},
        {"a child decides", [&](Node&, ImageNode&) {}, {5, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node style;
        ImageNode image;
        image.image = picture;
        c.set(style, image);
        const Entity e = image_node(style, image);
        // A child can be attached only once its parent exists, so this case is picked out by name
        // here; the string must match the table.
        if (c.name == "a child decides") {
            Node child;
            child.width = Val::px(5);
            child.height = Val::px(7);
            add_child(app.world(), e, app.world().spawn(child));
        }
        app.update();
        EXPECT_EQ(size_of(e), c.size);
        app.world().despawn(e);
    }
}

TEST_F(ImageSizeTest, APictureLoadedLaterResizesTheNode) {
    // Reserved as a load does it: the handle exists before its picture.
    const auto later = images().reserve();
    ImageNode image;
    image.image = later;
    const Entity e = image_node(Node{}, image);
    app.update();
    EXPECT_EQ(size_of(e), (Vec2{0, 0}));

    // Neither the node nor its ImageNode is touched here, so the new size has to come from
    // noticing the change in the assets.
    images().insert(later, render::Image(30, 12));
    app.update();
    EXPECT_EQ(size_of(e), (Vec2{30, 12}));
}

}  // namespace
}  // namespace engine::ui
