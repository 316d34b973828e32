// CPU cost of a frame's render work for many instanced sprites of one
// material, through the render plugin: extracting the mesh instances from
// the world into the camera's list, then sorting them back to front and
// submitting the draws (the Extract stage as a frame runs it).
//
// gpu = 0: headless, extraction only. gpu = 1: an offscreen GL context; the
// mesh has no triangles, so the software rasteriser does no per-instance work
// and what remains is CPU time (extraction, sort, instance data, upload,
// draw call). Without a GL context the gpu = 1 cases report an error.
#include "engine/asset/plugin.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/render/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/window/window.hpp"
#include "bench/engine/sprite_scene.hpp"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <string>

namespace {

using namespace engine;
using namespace engine::render;

void BM_ExtractSortSubmit(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const bool gpu = state.range(1) != 0;

    App app;
    window::WindowSettings settings;
    settings.width = 64;
    settings.height = 64;
    settings.mode = gpu ? window::WindowMode::Offscreen : window::WindowMode::Headless;
    app.add_plugin(window::WindowPlugin{settings});
    app.add_plugin(asset::AssetPlugin{}).add_plugin(TransformPlugin{}).add_plugin(RenderPlugin{});
    World& world = app.world();
    app.update();
    const auto* device = world.resource<RenderDevice>();
    if (gpu && (!device || !device->renderer)) {
        state.SkipWithError("no GL context");
        return;
    }

    auto& materials = world.resource_mut<asset::Assets<Material2d>>()->edit();
    Material2d m;
    m.shader = world.resource_mut<asset::Assets<asset::Shader>>()->edit().add({"bench", std::string(bench_scene::kRecordShader)});
    auto records = world.resource_mut<asset::Assets<asset::StorageBuffer>>()->edit().add(
        {std::vector<std::byte>(count * bench_scene::kRecordBytes)});
    m.storage.push_back({bench_scene::kRecordBinding, records});
    auto material = materials.add(std::move(m));
    auto mesh = world.resource_mut<asset::Assets<Mesh>>()->edit().add(Mesh{});
    // A small image target keeps the software rasteriser's share low.
    auto target = world.resource_mut<asset::Assets<Image>>()->edit().add(Image(32, 32));

    Camera2d camera;
    camera.target = CameraTarget::to_image(target);
    camera.clear = ClearMode::Transparent;
    OrthographicProjection projection;
    bench_scene::cover_map_depths(projection);
    world.spawn(camera, projection);

    const auto places = bench_scene::busy_map_placements(count);
    for (std::size_t i = 0; i < count; ++i)
        world.spawn(Mesh2d{mesh}, MeshMaterial2d{material}, MeshTag{static_cast<std::uint32_t>(i)},
                    Transform::from_xyz(places[i].x, places[i].y, places[i].z));
    app.update();  // uploads, propagation
    app.update();
    if (world.resource<ExtractedFrame>()->views.at(0).meshes.size() != count) {
        state.SkipWithError("the instances were not extracted");
        return;
    }

    Schedule& extract = app.schedule(Extract);
    for (auto _ : state) {
        extract.run(world);
        if (gpu) {
            state.PauseTiming();
            glFinish();
            state.ResumeTiming();
        }
    }
    state.counters["per_sprite"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExtractSortSubmit)
    ->ArgNames({"sprites", "gpu"})
    ->ArgsProduct({{5000, 20000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
