// Mesh draw items are kept between frames and remade only for what changed.
// Each case changes one thing in a small scene of floors, tiles and meshes
// and compares the views' mesh lists and the ViewVisibility of every mesh
// with what a from-scratch extraction of the world gives: an invalidation
// that missed the change leaves a stale item (a visible bug) and fails here.
#include "support.hpp"

#include "engine/hierarchy/hierarchy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace render_plugin_test {
namespace {

// 2 floors × 3 tiles × 2 meshes on layer 0, one mesh on layer 1 and one on
// both, seen by a camera on layer 0 and one on layer 1.
struct Scene {
    // The two materials are built alike from the same shader and buffer but are separate assets,
    // so swapping one for the other changes only the id in a draw item.
    Handle<Material2d> material, other_material;
    Handle<Mesh> mesh, other_mesh;
    Entity camera_0, camera_1;
    std::vector<Entity> floors, tiles, leaves;
    Entity on_layer_1, on_both;
};

// Owns the app and compares two accounts of it: drawn() reads the lists the plugin left in
// ExtractedFrame, while expected() works them out anew from components. Both speak of the last
// update, so a change to the world needs app.update() before expect_fresh().
class MeshScene {
public:
    MeshScene() {
        add_plugins(app);
        World& w = app.world();
        auto shader = w.resource_mut<asset::AssetServer>()->edit().load<asset::Shader>("render/data/records.glsl");
        // The buffer has its contents from the start, so both materials can be on the GPU once
        // finish_loads returns. LateMaterialIsPickedUp reserves a buffer without contents to get
        // the opposite.
        auto buffer = assets<asset::StorageBuffer>(app).add(asset::StorageBuffer{std::vector<std::byte>(64)});
        const auto make_material = [&] {
            Material2d m;
            m.shader = shader;
            m.storage.push_back({3, buffer});
            return assets<Material2d>(app).add(std::move(m));
        };
        s.material = make_material();
        s.other_material = make_material();
        s.mesh = assets<Mesh>(app).add(Mesh::rectangle(4, 4));
        s.other_mesh = assets<Mesh>(app).add(Mesh::rectangle(8, 2));
        Camera2d c0, c1;
        c1.order = 1;
        s.camera_0 = w.spawn(c0);
        s.camera_1 = w.spawn(c1, RenderLayers::layer(1));
        // Tags count up in spawn order, so a leaf's tag equals its index in `leaves`: floor * 6 +
        // tile * 2 + i. The second mesh of floor 1's first tile is 6 + 0 + 1 = 7. Tags from 100 up
        // are left for meshes outside the grid.
        std::uint32_t tag = 0;
        for (int f = 0; f < 2; ++f) {
            const Entity floor = w.spawn(Transform::from_xyz(0, 0, float(f) * 100), Visibility::Inherited);
            s.floors.push_back(floor);
            for (int t = 0; t < 3; ++t) {
                const Entity tile = w.spawn(Transform::from_xyz(float(t) * 32, 0, float(t)), Visibility::Inherited);
                add_child(w, floor, tile);
                s.tiles.push_back(tile);
                for (int i = 0; i < 2; ++i) {
                    const Entity leaf = w.spawn(Mesh2d{s.mesh}, MeshMaterial2d{s.material}, MeshTag{tag++},
                                                Transform::from_xyz(float(i), float(i), float(i) * 0.5f));
                    add_child(w, tile, leaf);
                    s.leaves.push_back(leaf);
                }
            }
        }
        s.on_layer_1 = w.spawn(Mesh2d{s.mesh}, MeshMaterial2d{s.material}, MeshTag{100}, Transform::from_xyz(5, 5, 5),
                               RenderLayers::layer(1));
        // Bits 0 and 1 put this mesh in both views: camera_0 draws the 12 leaves and this one,
        // camera_1 draws this one and on_layer_1.
        s.on_both = w.spawn(Mesh2d{s.mesh}, MeshMaterial2d{s.material}, MeshTag{101}, Transform::from_xyz(6, 6, 6),
                            RenderLayers{0b11});
        // Runs frames until the assets are uploaded, so every case starts from lists that are
        // already filled and has kept items to invalidate.
        finish_loads(app);
    }

    World& world() { return app.world(); }

    // What a from-scratch extraction draws for a camera on `layers`, by tag.
    std::vector<MeshItem> expected(RenderLayers layers) {
        // Mesh and material ids are looked up again on each call, so an asset that got a new GPU
        // id shows up here even if a kept item still carries the old one.
        const RenderAssets& ra = *world().resource<RenderAssets>();
        std::vector<MeshItem> out;
        for (auto [mesh, material, global, tag, own_layers, inherited] :
             world().query<const Mesh2d&, const MeshMaterial2d&, const GlobalTransform&, const MeshTag*,
                           const RenderLayers*, const InheritedVisibility*>()) {
            // The components taken by pointer may be missing without dropping the mesh: no
            // InheritedVisibility counts as visible, no RenderLayers as the default layers, no
            // MeshTag as tag 0.
            if (inherited && !inherited->visible) continue;
            if (!(own_layers ? *own_layers : RenderLayers{}).intersects(layers)) continue;
            MeshItem item;
            item.material = ra.material(material.material.id());
            item.mesh = ra.mesh(mesh.mesh.id());
            // A mesh whose asset or material has not reached the GPU is expected to be absent, not
            // drawn with an empty id.
            if (!item.material || !item.mesh) continue;
            item.tag = tag ? tag->value : 0;
            const auto& a = global.affine;
            item.transform = {a.a, a.b, a.c, a.d, a.tx, a.ty};
            item.z = global.z;
            out.push_back(item);
        }
        return by_tag(std::move(out));
    }
    static std::vector<MeshItem> by_tag(std::vector<MeshItem> v) {
        // Both sides are sorted by tag before they are compared, so the order in which a view
        // holds its items plays no part in these tests.
        std::sort(v.begin(), v.end(), [](const MeshItem& a, const MeshItem& b) { return a.tag < b.tag; });
        return v;
    }
    std::vector<MeshItem> drawn(Entity camera) {
        // A camera without a view gives an empty list, which is what expect_fresh() wants of an
        // inactive one. The list is copied, so a result taken before an update can be compared
        // with one taken after it.
        const CameraDraw* view = world().resource<ExtractedFrame>()->view_of(camera);
        return view ? by_tag(view->meshes) : std::vector<MeshItem>{};
    }
    // Comparing text makes a failure readable, and only what is printed takes part: of the
    // transform that is the translation, not a, b, c and d.
    static std::string describe(const std::vector<MeshItem>& items) {
        std::string out;
        for (const MeshItem& m : items)
            out += fmt::format("[tag {} mesh {} material {} at {},{} z {}] ", m.tag, m.mesh.value, m.material.value,
                               m.transform.tx, m.transform.ty, m.z);
        return out;
    }

    // The views of the active cameras and every mesh's ViewVisibility
    // agree with the world.
    void expect_fresh() {
        std::vector<RenderLayers> active;
        for (auto [camera, c, layers] : world().query<Entity, const Camera2d&, const RenderLayers*>()) {
            const RenderLayers l = layers ? *layers : RenderLayers{};
            if (c.active) active.push_back(l);
            EXPECT_EQ(describe(drawn(camera)), c.active ? describe(expected(l)) : "") << "camera " << camera.index;
        }
        // A mesh counts as seen if one active camera draws it. With camera_1 off, tag 100 must
        // turn false while tag 101 stays true through camera_0.
        const auto seen_by_any = [&](std::uint32_t tag) {
            for (RenderLayers l : active)
                for (const MeshItem& m : expected(l))
                    if (m.tag == tag) return true;
            return false;
        };
        for (auto [e, tag, vv] : world().query<Entity, const MeshTag&, const ViewVisibility&>())
            EXPECT_EQ(vv.visible, seen_by_any(tag.value)) << "ViewVisibility of the mesh tagged " << tag.value;
    }

    App app;
    Scene s;
};

TEST(MeshCache, KeptItemsFollowEveryChange) {
    struct Case {
        const char* name;
        std::function<void(World&, Scene&)> change;
    };
    // Indices follow the constructor's loops: tiles[k] is tile k % 3 of floor k / 3 and holds
    // leaves[2k] and leaves[2k + 1]. So hiding tiles[4] must take out tags 8 and 9.
    const std::vector<Case> cases = {
        {"moved", [](World& w, Scene& s) { w.get_mut<Transform>(s.leaves[3])->edit().translation.x += 7; }},
        {"parent moved", [](World& w, Scene& s) { w.get_mut<Transform>(s.floors[1])->edit().translation.y -= 3; }},
        {"raised", [](World& w, Scene& s) { w.get_mut<Transform>(s.tiles[2])->edit().translation.z += 40; }},
        {"recoloured (other material)",
         [](World& w, Scene& s) { w.insert(s.leaves[0], MeshMaterial2d{s.other_material}); }},
        {"other mesh", [](World& w, Scene& s) { w.get_mut<Mesh2d>(s.leaves[1])->edit().mesh = s.other_mesh; }},
        {"retagged", [](World& w, Scene& s) { w.get_mut<MeshTag>(s.leaves[5])->edit().value = 55; }},
        {"tag removed", [](World& w, Scene& s) { w.remove<MeshTag>(s.leaves[6]); }},
        {"hidden", [](World& w, Scene& s) { w.insert(s.leaves[2], Visibility::Hidden); }},
        {"tile hidden", [](World& w, Scene& s) { w.insert(s.tiles[4], Visibility::Hidden); }},
        {"floor hidden, the other shown",
         [](World& w, Scene& s) {
             // Tags 0 to 5 leave the list, while floor 1 was already shown and its meshes must
             // stay.
             w.insert(s.floors[0], Visibility::Hidden);
             w.insert(s.floors[1], Visibility::Visible);
         }},
        {"despawned", [](World& w, Scene& s) { w.despawn(s.leaves[7]); }},
        {"tile despawned", [](World& w, Scene& s) { w.despawn(s.tiles[1]); }},
        {"despawned, index reused",
         [](World& w, Scene& s) {
             // The despawn comes first so that the new entity can take the freed index; an item
             // kept by index alone would then pass for the new mesh's.
             w.despawn(s.leaves[8]);
             w.spawn(Mesh2d{s.other_mesh}, MeshMaterial2d{s.material}, MeshTag{200}, Transform::from_xyz(9, 9, 9));
         }},
        {"re-parented", [](World& w, Scene& s) { add_child(w, s.tiles[5], s.leaves[0]); }},
        {"made a root", [](World& w, Scene& s) { remove_parent(w, s.leaves[9]); }},
        {"mesh removed", [](World& w, Scene& s) { w.remove<Mesh2d>(s.leaves[10]); }},
        {"spawned", [](World& w, Scene& s) {
             const Entity e = w.spawn(Mesh2d{s.mesh}, MeshMaterial2d{s.material}, MeshTag{300}, Transform{});
             add_child(w, s.tiles[0], e);
         }},
        {"moved to layer 1", [](World& w, Scene& s) { w.insert(s.leaves[11], RenderLayers::layer(1)); }},
        {"layers changed", [](World& w, Scene& s) { w.get_mut<RenderLayers>(s.on_both)->edit() = RenderLayers{}; }},
        {"layers removed", [](World& w, Scene& s) { w.remove<RenderLayers>(s.on_layer_1); }},
        {"camera of layer 1 off", [](World& w, Scene& s) { w.get_mut<Camera2d>(s.camera_1)->edit().active = false; }},
        {"mesh asset edited (new GPU id)",
         [](World& w, Scene& s) {
             // Asking for mutable access is enough to count as an edit. No component of any mesh
             // changes, so the items must be remade because of the asset alone.
             w.resource_mut<asset::Assets<Mesh>>()->edit().get_mut(s.mesh.id());
         }},
        {"despawned while GPU ids move",
         [](World& w, Scene& s) {
             w.despawn(s.leaves[4]);
             // No mesh in the scene uses other_mesh, so the visible change is the loss of tag 4
             // alone.
             w.resource_mut<asset::Assets<Mesh>>()->edit().get_mut(s.other_mesh.id());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new scene, so changes do not add up and the indices above stay valid.
        MeshScene scene;
        scene.expect_fresh();
        const auto before_0 = scene.drawn(scene.s.camera_0), before_1 = scene.drawn(scene.s.camera_1);
        // 2 * 3 * 2 leaves plus on_both. Without this count, two empty lists would agree and the
        // case would prove nothing.
        ASSERT_EQ(before_0.size(), 13u);
        c.change(scene.world(), scene.s);
        scene.app.update();
        // Guards the case itself: a change that left both lists alike would pass expect_fresh()
        // even if nothing had been invalidated.
        const bool seen = MeshScene::describe(scene.drawn(scene.s.camera_0)) != MeshScene::describe(before_0) ||
                          MeshScene::describe(scene.drawn(scene.s.camera_1)) != MeshScene::describe(before_1);
        EXPECT_TRUE(seen) << "the change shows in the draw lists";
        scene.expect_fresh();
        scene.app.update();  // and stays right once nothing changes
        scene.expect_fresh();
    }
}

// A mesh whose material reaches the GPU late is drawn from then on, while
// the rest are kept.
TEST(MeshCache, LateMaterialIsPickedUp) {
    MeshScene scene;
    App& app = scene.app;
    auto shader =
        scene.world().resource_mut<asset::AssetServer>()->edit().load<asset::Shader>("render/data/records.glsl");
    Handle<asset::StorageBuffer> late = assets<asset::StorageBuffer>(app).reserve();
    Material2d m;
    m.shader = shader;
    m.storage.push_back({3, late});
    auto waiting = assets<Material2d>(app).add(std::move(m));
    scene.world().spawn(Mesh2d{scene.s.mesh}, MeshMaterial2d{waiting}, MeshTag{400}, Transform{});
    app.update();
    // The second frame shows that the mesh is held back by its missing buffer and not merely by an
    // upload that takes a frame.
    app.update();
    scene.expect_fresh();
    EXPECT_EQ(scene.drawn(scene.s.camera_0).size(), 13u);
    // Fills the handle the material already refers to. The mesh entity is not touched, so the
    // cache has to notice the material's arrival by itself.
    assets<asset::StorageBuffer>(app).insert(late, asset::StorageBuffer{std::vector<std::byte>(64)});
    app.update();
    scene.expect_fresh();
    EXPECT_EQ(scene.drawn(scene.s.camera_0).size(), 14u);
}

}  // namespace
}  // namespace render_plugin_test
