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

// The shared renderer, or none after marking the benchmark skipped.
Renderer* renderer_or_skip(benchmark::State& state) {
    Gpu& g = gpu();
    if (!g.renderer) state.SkipWithError(("no GL context: " + g.error).c_str());
    return g.renderer.get();
}

// The camera of the game's view drawing into `target`, a small image that
// keeps the software rasteriser's share low.
CameraDraw image_camera(ImageId target) {
    CameraDraw camera;
    camera.view = game_view();
    camera.view.target = RenderTarget::to_image(target);
    camera.view.clear = ClearMode::Transparent;
    return camera;
}

// Times `camera`'s frames, each waited for outside the timing, and reports
// the time per one of its `count` items and the draw calls of a frame.
void time_frames(benchmark::State& state, Renderer& r, const CameraDraw& camera, const char* per,
                 std::size_t count) {
    for (auto _ : state) {
        r.render({&camera, 1});
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters[per] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["draw_calls"] = static_cast<double>(r.last_draw_calls());
}

// range(1) = 1: the mesh has no triangles, so the software rasteriser does no
// per-instance work and what remains is the renderer's own CPU time (sort,
// instance data, upload, draw call). range(1) = 0: a real quad, which adds
// the emulated GPU's vertex and raster work on this machine.
void BM_RenderSubmit(benchmark::State& state) {
    Renderer* renderer = renderer_or_skip(state);
    if (!renderer) return;
    Renderer& r = *renderer;
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<std::byte> records(count * bench_scene::kRecordBytes, std::byte{0});
    StorageBufferId buffer = r.add_storage_buffer(records);
    MaterialDesc desc;
    desc.shader = r.add_shader("bench", bench_scene::kRecordShader);
    desc.storage.push_back({bench_scene::kRecordBinding, buffer});
    MaterialId material = r.add_material(desc);
    MeshId quad = r.add_mesh(state.range(1) ? Mesh{} : Mesh::rectangle(1, 1));
    ImageId target = r.add_image(Image(32, 32));
    CameraDraw camera = image_camera(target);
    camera.meshes = make_items(count, material, quad);
    time_frames(state, r, camera, "per_sprite", count);
    r.remove_material(material);
    r.remove_mesh(quad);
    r.remove_storage_buffer(buffer);
    r.remove_image(target);
}
BENCHMARK(BM_RenderSubmit)
    ->ArgNames({"sprites", "empty_mesh"})
    ->ArgsProduct({{5000, 20000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

// World-text glyphs as the text extraction lists them: `labels` texts of 8
// glyphs on one atlas page, each text at a depth of its own, with or without
// a rim (range(1)). They lie beside the camera's view, so the software
// rasteriser has no pixels to fill and what is measured is the renderer's
// CPU time for glyph quads: sort, instance data, upload and draw calls.
void BM_TextSubmit(benchmark::State& state) {
    Renderer* renderer = renderer_or_skip(state);
    if (!renderer) return;
    Renderer& r = *renderer;
    const auto labels = static_cast<std::size_t>(state.range(0));
    const bool outlined = state.range(1) != 0;
    constexpr int kGlyphs = 8;
    ImageId atlas = r.add_image(Image::filled(256, 256, {255, 255, 255, 255}));
    ImageId target = r.add_image(Image(32, 32));
    CameraDraw camera = image_camera(target);
    camera.view.projection.width = 480;
    camera.view.projection.height = 352;
    const auto places = bench_scene::busy_map_placements(labels);
    for (std::size_t i = 0; i < labels; ++i) {
        const std::uint32_t rim = outlined ? camera.add_outline({1, Color::linear(0, 0, 0, 1)}) : 0;
        for (int k = 0; k < kGlyphs; ++k) {
            SpriteItem& s = camera.sprites.emplace_back();
            s.image = atlas;
            s.rect = Rect{static_cast<float>(k * 8), 0, 7, 11};
            s.transform = Affine2::translation(places[i].x + static_cast<float>(k * 7) + 1000, places[i].y);
            s.z = places[i].z;
            s.outline = rim;
        }
    }
    time_frames(state, r, camera, "per_glyph", camera.sprites.size());
    r.remove_image(atlas);
    r.remove_image(target);
}
BENCHMARK(BM_TextSubmit)
    ->ArgNames({"labels", "outlined"})
    ->ArgsProduct({{400, 2000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
