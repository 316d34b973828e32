// A frame of 10,000 item sprites: rewriting every record (as when all of
// them animate in the same frame) and uploading the table into the storage
// buffer, then the whole frame with the item material drawing them through
// the renderer. The drawing measure needs SDL's offscreen driver; without a
// renderer it reports an error and only the record measure runs.
#include "engine/asset/plugin.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/render/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/window/window.hpp"
#include "src/core/instances/instance_manager.hpp"
#include "src/core/instances/instanced_material.hpp"
#include "src/items/material/item_instance.hpp"
#include "src/items/material/item_material.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using core::instances::InstanceManager;
using engine::asset::Assets;
using engine::asset::Handle;
using engine::asset::StorageBuffer;
using items::material::ItemInstance;
using items::material::ItemMaterial;

constexpr std::uint32_t kColumns = 100;  // items laid out 100 by 100, one per 32-unit tile

// Every record gets a new sprite (two alternating frames), so each frame
// really changes all of them and the upload happens.
void write_all(InstanceManager<ItemInstance>& table, std::uint32_t frame) {
    const std::uint32_t count = static_cast<std::uint32_t>(table.records().size());
    for (std::uint32_t slot = 0; slot < count; ++slot)
        table.update(slot, [&](ItemInstance& r) { r.sprite = (slot + frame) % 2; });
}

InstanceManager<ItemInstance> make_table(std::uint32_t count) {
    InstanceManager<ItemInstance> table;
    for (std::uint32_t i = 0; i < count; ++i) {
        ItemInstance& r = table.get_mut(table.allocate());
        r.box = {0, 0, 32, 32};
    }
    return table;
}

void BM_UpdateAndUploadItemRecords(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    auto table = make_table(count);
    Assets<StorageBuffer> buffers;
    const Handle<StorageBuffer> buffer = core::instances::new_instance_buffer(buffers);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        write_all(table, ++frame);
        if (!core::instances::upload_instances(table, buffers, buffer)) state.SkipWithError("nothing uploaded");
        benchmark::DoNotOptimize(buffers.get(buffer)->bytes.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_UpdateAndUploadItemRecords)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same work inside a whole frame of the app: records rewritten and
// uploaded, the material marked modified, then extraction of the 10,000
// meshes, sorting, instance data, the draw calls and presenting, into a
// 256 × 256 offscreen window whose camera shows the whole 3,200-unit field.
void BM_ItemFrameWithDrawing(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    engine::App app;
    engine::window::WindowSettings settings;
    settings.width = 256;
    settings.height = 256;
    settings.mode = engine::window::WindowMode::Offscreen;
    app.add_plugin(engine::window::WindowPlugin{settings});
    app.add_plugin(engine::asset::AssetPlugin{std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets"});
    app.add_plugin(engine::TransformPlugin{});
    app.add_plugin(engine::render::RenderPlugin{});
    app.add_plugin(core::instances::InstancedMaterialPlugin<ItemMaterial>{});
    app.update();
    engine::World& world = app.world();
    const auto* device = world.resource<engine::render::RenderDevice>();
    if (!device || !device->renderer) {
        state.SkipWithError("no offscreen renderer (run with SDL_VIDEODRIVER=offscreen)");
        return;
    }
    engine::render::OrthographicProjection projection;
    projection.width = projection.height = static_cast<float>(kColumns * 32);
    world.spawn(engine::render::Camera2d{}, projection);

    auto& server = world.resource_mut<engine::asset::AssetServer>()->edit();
    auto& buffers = world.resource_mut<Assets<StorageBuffer>>()->edit();
    auto& materials = world.resource_mut<Assets<engine::render::Material2d>>()->edit();
    const Handle<StorageBuffer> buffer = core::instances::new_instance_buffer(buffers);
    ItemMaterial m;
    m.texture = server.load<engine::render::Image>("sheets/items.png", {.gpu_only = true});
    m.instances = buffer;
    m.grid_size = {8, 5};
    m.sprite_size = {32, 32};
    const auto material = materials.add(m.to_material2d(world.resource_mut<core::instances::MaterialShader<ItemMaterial>>()->edit().shader));
    const auto mesh = world.resource_mut<Assets<engine::render::Mesh>>()->edit().add(engine::render::Mesh::rectangle(32, 32));
    auto table = make_table(count);
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        const float x = (static_cast<float>(slot % kColumns) - kColumns / 2.0f) * 32 + 16;
        const float y = (static_cast<float>(slot / kColumns) - kColumns / 2.0f) * 32 + 16;
        world.spawn(engine::render::Mesh2d{mesh}, engine::render::MeshMaterial2d{material},
                    engine::render::MeshTag{slot}, engine::Transform::from_xyz(x, y, static_cast<float>(slot)));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.pending() != 0 && std::chrono::steady_clock::now() < deadline) {
        app.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (server.pending() != 0) {
        state.SkipWithError("the item sheet or the shader did not load; run scripts/prepare-assets.sh");
        return;
    }

    std::uint32_t frame = 0;
    for (auto _ : state) {
        write_all(table, ++frame);
        if (core::instances::upload_instances(table, buffers, buffer)) core::instances::touch(materials, material);
        app.update();
    }
    const auto& extract = *world.resource<engine::render::ExtractedFrame>();
    const std::size_t extracted = extract.views.empty() ? 0 : extract.views.front().meshes.size();
    if (extracted != count) state.SkipWithError("not every item was extracted for drawing");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_ItemFrameWithDrawing)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
