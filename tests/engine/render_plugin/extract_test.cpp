// Extraction without a GPU: the plugin fills the frame's lists headless.
#include "support.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace render_plugin_test {
namespace {

class ExtractTest : public testing::Test {
protected:
    // No window is added and no update run, so each test sets up its world before the first
    // extraction.
    void SetUp() override { add_plugins(app); }
    World& world() { return app.world(); }
    // Looks the resource up on each call. The lists are filled again by each update, so pointers
    // and references into them are fetched anew after one.
    const ExtractedFrame& frame() { return *world().resource<ExtractedFrame>(); }
    // Sets just the order and the layers; the target and the projection stay at their defaults.
    Entity camera(int order, RenderLayers layers = {}) {
        Camera2d c;
        c.order = order;
        return world().spawn(c, layers);
    }
    // The red channel of each sprite a view drew identifies it.
    static std::vector<float> reds(const CameraDraw& view) {
        // Keeps the order of the view's list, so comparing the result checks the sequence as well
        // as the members.
        std::vector<float> out;
        for (const auto& s : view.sprites) out.push_back(s.color.r);
        return out;
    }
    App app;
};

TEST_F(ExtractTest, LayersPickTheCamerasThatDrawAnEntity) {
    // The camera spawned first has the higher order, so a list left in spawn order would fail the
    // ascending check below.
    Entity on_0 = camera(1);
    Entity on_1 = camera(0, RenderLayers::layer(1));
    Entity plain = world().spawn(coloured(Color::linear(0.1f, 0, 0), 4), Transform{});
    Entity layer_1 = world().spawn(coloured(Color::linear(0.2f, 0, 0), 4), Transform{}, RenderLayers::layer(1));
    // Bits 0 and 1 are set, which puts this entity on layers 0 and 1 and in both cameras' views.
    Entity both = world().spawn(coloured(Color::linear(0.3f, 0, 0), 4), Transform{}, RenderLayers{0b11});
    Entity unseen = world().spawn(coloured(Color::linear(0.4f, 0, 0), 4), Transform{}, RenderLayers::layer(5));
    // Stays on the default layer, which `on_0` draws, so being hidden is the one thing that keeps
    // it out.
    Entity hidden = world().spawn(coloured(Color::linear(0.5f, 0, 0), 4), Transform{}, Visibility::Hidden);
    app.update();

    ASSERT_EQ(frame().cameras.size(), 2u);
    EXPECT_EQ(frame().cameras[0].entity, on_1) << "cameras in ascending order";
    EXPECT_EQ(reds(*frame().view_of(on_0)), (std::vector<float>{0.1f, 0.3f}));
    EXPECT_EQ(reds(*frame().view_of(on_1)), (std::vector<float>{0.2f, 0.3f}));
    // One flag per entity covers all cameras: being drawn by a single view is enough, as for
    // `plain` and `layer_1`.
    for (auto [e, seen] : {std::pair{plain, true}, std::pair{layer_1, true}, std::pair{both, true},
                           std::pair{unseen, false}, std::pair{hidden, false}})
        EXPECT_EQ(world().get<ViewVisibility>(e)->visible, seen) << e.index;

    // Seen no more once the camera goes: ViewVisibility follows each frame.
    world().get_mut<Camera2d>(on_1)->edit().active = false;
    app.update();
    EXPECT_EQ(frame().cameras.size(), 1u);
    EXPECT_FALSE(world().get<ViewVisibility>(layer_1)->visible);
    EXPECT_TRUE(world().get<ViewVisibility>(both)->visible);
}

TEST_F(ExtractTest, ViewCarriesTheCameraSettings) {
    Camera2d c;
    c.order = 3;
    c.clear = ClearMode::Transparent;
    c.target_scale_factor = 2;
    OrthographicProjection p;
    p.width = 480;
    p.height = 352;
    p.near = -5;
    p.far = 7;
    Entity cam = world().spawn(c, p, Transform::from_xyz(10, 20, 30));
    app.update();
    const CameraDraw* view = frame().view_of(cam);
    // Fatal, because a camera without a view gives null here and the checks below read through the
    // pointer.
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->view.order, 3);
    EXPECT_EQ(view->view.clear, ClearMode::Transparent);
    EXPECT_EQ(view->view.target_scale_factor, 2);
    EXPECT_EQ(view->view.projection.width, 480);
    EXPECT_EQ(view->view.projection.far, 7);
    EXPECT_EQ(view->view.position, (Vec2{10, 20}));
    EXPECT_EQ(view->view.z, 30);
    EXPECT_TRUE(view->view.target.is_window());

    // The scale factor can change while running.
    world().get_mut<Camera2d>(cam)->edit().target_scale_factor = 3;
    app.update();
    // Asks for the view again instead of using `view`, which points into the previous frame's
    // list.
    EXPECT_EQ(frame().view_of(cam)->view.target_scale_factor, 3);
}

TEST_F(ExtractTest, SpriteItemsCarryPlacementAtlasCellAndFlip) {
    camera(0);
    auto image = assets<Image>(app).add(Image(64, 32));
    // 64 × 32 in cells of 16 × 16 gives 4 columns by 2 rows, indices 0..7. Index 5 is column 1 of
    // row 1, hence the rectangle starting at (16, 16); index 8 is the first one past the end.
    auto layout = assets<asset::TextureAtlasLayout>(app).add(asset::TextureAtlasLayout::from_grid({16, 16}, 4, 2));
    Sprite s;
    s.image = image;
    s.anchor = {-0.5f, 0.25f};
    s.atlas = TextureAtlas{layout, 5};
    s.flip_x = true;
    world().spawn(s, Transform::from_xyz(3, 4, 9).with_scale({2, 1}));
    Sprite past_last = s;
    past_last.atlas->index = 8;
    world().spawn(past_last, Transform{});
    app.update();

    const auto& sprites = frame().views.at(0).sprites;
    ASSERT_EQ(sprites.size(), 1u) << "an atlas index past the last cell draws nothing";
    const SpriteItem& item = sprites[0];
    EXPECT_EQ(item.image, world().resource<RenderAssets>()->image(image.id()));
    EXPECT_EQ(item.rect, (Rect{16, 16, 16, 16}));
    EXPECT_EQ(item.z, 9);
    EXPECT_EQ(item.transform.tx, 3);
    EXPECT_EQ(item.transform.ty, 4);
    // Mirrored in x about the anchor point, which keeps its place.
    EXPECT_EQ(item.transform.a, -2);
    EXPECT_EQ(item.anchor, (Vec2{0.5f, 0.25f}));
}

TEST_F(ExtractTest, CameraIntoAnImageWaitsForTheImage) {
    // Reserving gives a valid handle with no image behind it yet, so the camera exists but gets no
    // view.
    Handle<Image> target = assets<Image>(app).reserve();
    Camera2d c;
    c.target = CameraTarget::to_image(target);
    Entity cam = world().spawn(c);
    app.update();
    EXPECT_EQ(frame().view_of(cam), nullptr);

    // Filling the reserved handle is enough; the camera component is not touched again.
    assets<Image>(app).insert(target, Image(8, 8));
    app.update();
    ASSERT_NE(frame().view_of(cam), nullptr);
    // The view names its target by the renderer's image id, the camera list by the asset's id.
    EXPECT_EQ(frame().view_of(cam)->view.target.image, world().resource<RenderAssets>()->image(target.id()));
    EXPECT_EQ(frame().cameras[0].target_image, target.id());
}

TEST_F(ExtractTest, MeshWaitsUntilItsMaterialsShaderAndBufferExist) {
    camera(0);
    auto shader = world().resource_mut<asset::AssetServer>()->edit().load<asset::Shader>("render/data/records.glsl");
    Handle<asset::StorageBuffer> buffer = assets<asset::StorageBuffer>(app).reserve();
    Material2d m;
    m.shader = shader;
    m.storage.push_back({3, buffer});
    auto material = assets<Material2d>(app).add(std::move(m));
    auto mesh = assets<Mesh>(app).add(Mesh::rectangle(4, 4));
    world().spawn(Mesh2d{mesh}, MeshMaterial2d{material}, MeshTag{42}, Transform::from_xyz(1, 2, 3));

    // Settles the shader first, so the reserved buffer is the one thing still missing when the
    // list is found empty.
    finish_loads(app);
    EXPECT_TRUE(frame().views.at(0).meshes.empty()) << "the storage buffer has no content yet";

    assets<asset::StorageBuffer>(app).insert(buffer, asset::StorageBuffer{std::vector<std::byte>(64)});
    app.update();
    const auto& meshes = frame().views.at(0).meshes;
    ASSERT_EQ(meshes.size(), 1u);
    // The tag, the depth and the renderer's ids have to reach the item unchanged, with both ids
    // looked up from the asset ids.
    EXPECT_EQ(meshes[0].tag, 42u);
    EXPECT_EQ(meshes[0].z, 3);
    EXPECT_EQ(meshes[0].material, world().resource<RenderAssets>()->material(material.id()));
    EXPECT_EQ(meshes[0].mesh, world().resource<RenderAssets>()->mesh(mesh.id()));
}

// Steps placed around the named ones see the lists as those left them, and
// what they push is drawn with the rest.
TEST_F(ExtractTest, PluginStepsRunAroundTheNamedSteps) {
    camera(0);
    world().spawn(coloured(Color::white(), 2), Transform{});
    std::vector<std::size_t> seen_before, seen_after;
    // Has to run after the cameras, since `views.at(0)` throws while there is no view, and before
    // the sprites, so that it counts 0. The vectors are captured by reference and must outlive
    // every update.
    app.add_systems(Extract, [&](ResMut<ExtractedFrame> f) {
           seen_before.push_back(f->views.at(0).sprites.size());
       })
        .in_set<RenderExtractSet>()
        .after<ExtractCameras>()
        .before<ExtractSprites>();
    // Counts the one extracted sprite before pushing its own item, so it sees 1 in each frame.
    app.add_systems(Extract, [&](ResMut<ExtractedFrame> f) {
           seen_after.push_back(f->views.at(0).sprites.size());
           SpriteItem outline;
           outline.color = Color::transparent();
           f.edit().views.at(0).sprites.push_back(outline);
       })
        .in_set<RenderExtractSet>()
        .after<ExtractSprites>()
        .before<ExtractMeshes>();
    // The second update shows that the lists start empty each frame: a pushed item that survived
    // would make the counts grow.
    app.update();
    app.update();
    EXPECT_EQ(seen_before, (std::vector<std::size_t>{0, 0}));
    EXPECT_EQ(seen_after, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(frame().views.at(0).sprites.size(), 2u);
}

TEST_F(ExtractTest, DroppedImageLeavesTheRenderAssets) {
    camera(0);
    auto image = assets<Image>(app).add(Image(4, 4));
    // A plain id does not keep the image alive, so it can still be used for lookups after the
    // handles are gone.
    const AssetId id = image.id();
    Entity sprite = world().spawn(Sprite{image}, Transform{});
    app.update();
    EXPECT_TRUE(world().resource<RenderAssets>()->image(id));

    // Handles go one at a time: the sprite's copy still holds the image after the first update,
    // and despawning the sprite releases the last one.
    image = {};
    app.update();
    EXPECT_TRUE(world().resource<RenderAssets>()->image(id)) << "the sprite still holds it";
    world().despawn(sprite);
    app.update();
    // One update after the last handle goes, both the renderer's entry and the asset itself are
    // gone.
    EXPECT_FALSE(world().resource<RenderAssets>()->image(id));
    EXPECT_FALSE(assets<Image>(app).contains(id));
}

}  // namespace
}  // namespace render_plugin_test
