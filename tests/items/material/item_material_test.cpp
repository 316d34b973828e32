// Item sprites drawn offscreen with ItemMaterial and shaders/items.glsl from
// the sample pack's item sheet: each instance shows the cell of the record
// its mesh tag names, cut to the record's box and moved by its shift.
#include "src/core/instances/instance_manager.hpp"
#include "src/core/instances/instanced_material.hpp"
#include "src/items/material/item_instance.hpp"
#include "src/items/material/item_material.hpp"
#include "tests/support/sheet_draw.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

using core::instances::InstanceManager;
using core::instances::InstancedMaterialPlugin;
using core::instances::MaterialShader;
using engine::asset::Handle;
using items::material::ItemInstance;
using items::material::ItemMaterial;

class ItemMaterialDraw : public test_support::SheetDrawTest {
protected:
    void SetUp() override {
        SheetDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        app.add_plugin(InstancedMaterialPlugin<ItemMaterial>{});
        const core::sprite::SheetInfo& items = insert_sample_appearances().get_sheet("items");
        sheet = {items.sheet_name, items.grid_size, items.sprite_size};
        pixels = read_sheet(sheet.sheet_name);
        buffer = core::instances::new_instance_buffer(assets<engine::asset::StorageBuffer>());
        material = assets<engine::render::Material2d>().add(ItemMaterial::for_sheet(items, buffer).to_material2d(
            world().resource<MaterialShader<ItemMaterial>>()->shader));
        mesh = assets<engine::render::Mesh>().add(engine::render::Mesh::rectangle(sheet.sprite_size[0], sheet.sprite_size[1]));
    }

    std::uint32_t add_record(const ItemInstance& record) {
        const std::uint32_t slot = instances.allocate();
        instances.get_mut(slot) = record;
        return slot;
    }
    void upload() {
        if (core::instances::upload_instances(instances, assets<engine::asset::StorageBuffer>(), buffer))
            core::instances::touch(assets<engine::render::Material2d>(), material);
    }
    void spawn(std::uint32_t slot, float x, float y) {
        world().spawn(engine::render::Mesh2d{mesh}, engine::render::MeshMaterial2d{material},
                      engine::render::MeshTag{slot}, engine::Transform::from_xyz(x, y, 0));
    }

    // What the window must show around a record drawn at world (x, y): the
    // cell's texel inside the box, moved by the shift, else the black clear
    // colour. Half-transparent texels are skipped; a mismatch fails once.
    void expect_drawn(const engine::render::CapturedImage& image, const ItemInstance& r, float x, float y) {
        const int w = static_cast<int>(sheet.sprite_size[0]), h = static_cast<int>(sheet.sprite_size[1]);
        const int columns = static_cast<int>(sheet.grid_size[0]);
        const int cell_x = static_cast<int>(r.sprite) % columns * w, cell_y = static_cast<int>(r.sprite) / columns * h;
        const int shift_x = static_cast<int>(r.shift[0]), shift_y = static_cast<int>(r.shift[1]);
        int drawn = 0;
        for (int j = -4; j < h + 4; ++j)
            for (int i = -4; i < w + 4; ++i) {
                // Cell pixel (i, j) lands shift_x left and shift_y up.
                const auto [sx, sy] = screen_of(x, y, sheet.sprite_size, i - shift_x, j - shift_y);
                const bool inside = i >= r.box[0] && i < r.box[0] + r.box[2] && j >= r.box[1] &&
                                    j < r.box[1] + r.box[3] && i >= 0 && i < w && j >= 0 && j < h;
                Rgba want{0, 0, 0, 255};
                if (inside) {
                    want = texel(pixels, cell_x + i, cell_y + j);
                    if (want[3] != 0 && want[3] != 255) continue;
                    if (want[3] == 0) want = {0, 0, 0, 255};
                    else ++drawn;
                }
                const Rgba got = pixel(image, sx, sy);
                if (got != want) {
                    ADD_FAILURE() << "cell pixel (" << i << ", " << j << ") at window (" << sx << ", " << sy << ")";
                    return;
                }
            }
        if (r.box[2] > 0 && r.box[3] > 0) {
            EXPECT_GT(drawn, 0) << "the chosen cell has opaque pixels in its box";
        }
    }

    core::sprite::SheetInfo sheet;
    engine::render::Image pixels;
    InstanceManager<ItemInstance> instances;
    Handle<engine::asset::StorageBuffer> buffer;
    Handle<engine::render::Material2d> material;
    Handle<engine::render::Mesh> mesh;
};

ItemInstance record(std::uint32_t sprite, std::array<float, 4> box = {0, 0, 32, 32}, std::array<float, 2> shift = {}) {
    ItemInstance r;
    r.sprite = sprite;
    r.box = box;
    r.shift = shift;
    return r;
}

// Sprite 32 is the container, 9 a blue potion, 4 a heap of coins.
TEST_F(ItemMaterialDraw, EachInstanceShowsTheCellOfTheRecordItsTagNames) {
    const ItemInstance container = record(32), potion = record(9);
    const std::uint32_t a = add_record(container), b = add_record(potion);
    upload();
    spawn(b, -32, 0);
    spawn(a, 32, 0);
    app.update();
    // A frame in which the sheet was still loading draws nothing with it. The
    // load may also have finished within that frame (a fast disk): then there
    // is nothing to check here.
    if (server().pending() > 0) expect_drawn(shot(), record(0, {0, 0, 0, 0}), -32, 0);
    finish_loads();

    const auto image = shot();
    expect_drawn(image, potion, -32, 0);
    expect_drawn(image, container, 32, 0);
}

TEST_F(ItemMaterialDraw, BoxCutsAndShiftMoves) {
    struct Case {
        const char* name;
        ItemInstance record;
    };
    const Case cases[] = {
        {"left half", record(4, {0, 0, 16, 32})},
        {"bottom-right quarter", record(4, {16, 16, 16, 16})},
        {"shifted left and up", record(4, {0, 0, 32, 32}, {6, 3})},
        {"zeroed record draws nothing", ItemInstance{}},
    };
    // 48 units apart: the checked margins and the shift stay clear of the
    // neighbours.
    float x = -72;
    for (const Case& c : cases) {
        spawn(add_record(c.record), x, 0);
        x += 48;
    }
    upload();
    finish_loads();
    const auto image = shot();
    x = -72;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_drawn(image, c.record, x, 0);
        x += 48;
    }
}

// The upload that grows the table replaces the buffer; the material, marked
// modified, binds the grown one, so the new slot is drawn from its record.
TEST_F(ItemMaterialDraw, GrownBufferIsBound) {
    const ItemInstance rune = record(33), coins = record(7);
    spawn(add_record(rune), -32, 0);
    upload();
    finish_loads();
    expect_drawn(shot(), rune, -32, 0);

    spawn(add_record(coins), 32, 0);
    upload();
    app.update();
    const auto image = shot();
    expect_drawn(image, rune, -32, 0);
    expect_drawn(image, coins, 32, 0);
}

}  // namespace
