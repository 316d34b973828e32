// CPU cost of drawing many instanced sprites of one material: keeping and
// sorting them back to front, building the instance data and submitting the
// draws. The full measure needs a GL context (SDL's offscreen driver works);
// without one it reports an error and only the sorting measure runs.
#include "engine/platform/platform.hpp"
#include "engine/render/phase.hpp"
#include "engine/render/renderer.hpp"
#include "bench/engine/sprite_scene.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace engine::render;

// One item per place of the busy-map scene, tagged with its index.
std::vector<MeshItem> make_items(std::size_t count, MaterialId material, MeshId mesh) {
    const auto places = bench_scene::busy_map_placements(count);
    std::vector<MeshItem> items(count);
    for (std::size_t i = 0; i < count; ++i) {
        items[i].material = material;
        items[i].mesh = mesh;
        items[i].tag = static_cast<std::uint32_t>(i);
        items[i].transform = Affine2::translation(places[i].x, places[i].y);
        items[i].z = places[i].z;
    }
    return items;
}

CameraView game_view() {
    CameraView view;
    bench_scene::cover_map_depths(view.projection);
    return view;
}

void BM_SortAndBatch(benchmark::State& state) {
    auto items = make_items(static_cast<std::size_t>(state.range(0)), MaterialId{1}, MeshId{2});
    CameraView view = game_view();
    TransparentPhase phase;
    const ReadyFn ready = [](ItemKind, std::uint32_t) { return true; };
    for (auto _ : state) {
        phase.build(view, {}, items, ready);
        benchmark::DoNotOptimize(phase.batches().data());
    }
    state.counters["per_sprite"] =
        benchmark::Counter(static_cast<double>(items.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_SortAndBatch)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

struct Gpu {
    std::unique_ptr<engine::platform::Platform> platform;
    std::unique_ptr<Renderer> renderer;
    std::string error;
};

Gpu& gpu() {
    static Gpu g = [] {
        Gpu out;
        engine::platform::WindowSettings settings;
        settings.width = 64;
        settings.height = 64;
        auto platform = engine::platform::Platform::create(engine::platform::PlatformMode::Offscreen, settings);
        if (!platform) {
            out.error = platform.error();
            return out;
        }
        out.platform = std::move(platform.value());
        auto renderer = Renderer::create(*out.platform->window());
        if (!renderer) {
            out.error = renderer.error();
            return out;
        }
        out.renderer = std::move(renderer.value());
        return out;
    }();
    return g;
}

// range(1) = 1: the mesh has no triangles, so the software rasteriser does no
// per-instance work and what remains is the renderer's own CPU time (sort,
// instance data, upload, draw call). range(1) = 0: a real quad, which adds
// the emulated GPU's vertex and raster work on this machine.
void BM_RenderSubmit(benchmark::State& state) {
    Gpu& g = gpu();
    if (!g.renderer) {
        state.SkipWithError(("no GL context: " + g.error).c_str());
        return;
    }
    Renderer& r = *g.renderer;
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<std::byte> records(count * bench_scene::kRecordBytes, std::byte{0});
    StorageBufferId buffer = r.add_storage_buffer(records);
    MaterialDesc desc;
    desc.shader = r.add_shader("bench", bench_scene::kRecordShader);
    desc.storage.push_back({bench_scene::kRecordBinding, buffer});
    MaterialId material = r.add_material(desc);
    MeshId quad = r.add_mesh(state.range(1) ? Mesh{} : Mesh::rectangle(1, 1));
    // A small image target keeps the software rasteriser's share low.
    ImageId target = r.add_image(Image(32, 32));

    CameraDraw camera;
    camera.view = game_view();
    camera.view.target = RenderTarget::to_image(target);
    camera.view.clear = ClearMode::Transparent;
    camera.meshes = make_items(count, material, quad);
    for (auto _ : state) {
        r.render({&camera, 1});
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["per_sprite"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["draw_calls"] = static_cast<double>(r.last_draw_calls());
    r.remove_material(material);
    r.remove_mesh(quad);
    r.remove_storage_buffer(buffer);
    r.remove_image(target);
}
BENCHMARK(BM_RenderSubmit)
    ->ArgNames({"sprites", "empty_mesh"})
    ->ArgsProduct({{5000, 20000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
