// A sheet evicted after its last item sprite went, then requested again,
// is loaded anew and drawn again: offscreen, with the eviction sweep on
// a fake real-time clock and the item material of the sample pack's sheet.
#include "src/core/instances/instance_manager.hpp"
#include "src/core/instances/instanced_material.hpp"
#include "src/core/sheet_eviction/sheet_eviction.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/items/material/item_instance.hpp"
#include "src/items/material/item_material.hpp"
#include "tests/support/sheet_draw.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using core::sheet_eviction::SheetEvicted;
using core::sheet_eviction::SheetUser;
using core::sprite::Appearances;
using engine::asset::Handle;
using items::material::ItemInstance;
using items::material::ItemMaterial;

constexpr std::uint32_t kPotion = 9;  // a blue potion on the item sheet

class EvictedSheetDraw : public test_support::SheetDrawTest {
protected:
    void SetUp() override {
        SheetDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        app.add_plugin(core::sheet_eviction::SheetEvictionPlugin{});
        app.add_plugin(core::instances::InstancedMaterialPlugin<ItemMaterial>{});
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.5}});
        insert_sample_appearances();
        pixels = read_sheet("items.png");
        buffer = core::instances::new_instance_buffer(assets<engine::asset::StorageBuffer>());
        // What the item code does on eviction: forget the sheet's material.
        app.add_observer([this](engine::Trigger<SheetEvicted> t) {
            ++evictions;
            if (t->group == "items") material.reset();
        });
    }

    Appearances& appearances() { return world().resource_mut<Appearances>()->edit(); }

    // An item sprite of the sheet at the centre, its material made from the
    // sheet's texture as the item code makes it on first use.
    engine::Entity spawn_item() {
        const core::sprite::SheetInfo& sheet = appearances().get_sheet("items");
        if (!material) {
            material = assets<engine::render::Material2d>().add(ItemMaterial::for_sheet(sheet, buffer).to_material2d(
                world().resource<core::instances::MaterialShader<ItemMaterial>>()->shader));
        }
        const std::uint32_t slot = instances.allocate();
        ItemInstance& r = instances.get_mut(slot);
        r.sprite = kPotion;
        r.box = {0, 0, 32, 32};
        if (core::instances::upload_instances(instances, assets<engine::asset::StorageBuffer>(), buffer))
            core::instances::touch(assets<engine::render::Material2d>(), *material);
        const auto mesh = assets<engine::render::Mesh>().add(engine::render::Mesh::rectangle(32, 32));
        return world().spawn(engine::render::Mesh2d{mesh}, engine::render::MeshMaterial2d{*material},
                             engine::render::MeshTag{slot}, engine::Transform{}, SheetUser{"items"});
    }

    // Whether every opaque pixel of the potion shows at the centre.
    bool potion_drawn() {
        const auto image = shot();
        int opaque = 0;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) {
                const Rgba want = texel(pixels, kPotion % 8 * 32 + i, kPotion / 8 * 32 + j);
                if (want[3] != 255) continue;
                ++opaque;
                const auto [sx, sy] = screen_of(0, 0, {32, 32}, i, j);
                if (pixel(image, sx, sy) != want) return false;
            }
        return opaque > 0;
    }

    void run_real_seconds(double seconds) {
        const double until = world().resource<engine::RealTime>()->elapsed.count() + seconds;
        while (world().resource<engine::RealTime>()->elapsed.count() < until) app.update();
    }

    engine::render::Image pixels;
    core::instances::InstanceManager<ItemInstance> instances;
    Handle<engine::asset::StorageBuffer> buffer;
    std::optional<Handle<engine::render::Material2d>> material;
    int evictions = 0;
};

TEST_F(EvictedSheetDraw, EvictedSheetRequestedAgainIsDrawnAgain) {
    engine::Entity item = spawn_item();
    finish_loads();
    ASSERT_TRUE(potion_drawn());
    const engine::asset::AssetId first_image = appearances().get_sheet("items").texture().id();

    world().despawn(item);
    instances.free(0);
    run_real_seconds(302);
    ASSERT_EQ(evictions, 1);
    EXPECT_FALSE(material.has_value());
    // Frees run in the next frames: the material first, then the image it held.
    app.update();
    app.update();
    EXPECT_FALSE(assets<engine::render::Image>().contains(first_image)) << "the sheet's image was freed";
    EXPECT_FALSE(potion_drawn());

    item = spawn_item();
    finish_loads();
    EXPECT_NE(appearances().get_sheet("items").texture().id(), first_image) << "loaded anew";
    EXPECT_TRUE(potion_drawn());
}

}  // namespace
