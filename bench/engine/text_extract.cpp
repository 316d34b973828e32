// A frame of world-text work for 1,000 short labels, headless: layout in
// post-update (only for labels whose text changed) and extraction of their
// glyph quads into the camera's list. The argument is how many labels get a
// new text each frame: 0 shows the cost of unchanged text, which must not
// be laid out again.
#include "engine/asset/plugin.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/render/plugin.hpp"
#include "engine/text/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/transform/transform.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace engine;
using namespace engine::text;

constexpr int kLabels = 1000;

void BM_TextFrame(benchmark::State& state) {
    const int changed_per_frame = static_cast<int>(state.range(0));
    const std::filesystem::path root = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";
    auto loaded = Font::from_file(root / "fonts/Verdana.ttf");
    if (!loaded) {
        state.SkipWithError(("no font: " + loaded.error).c_str());
        return;
    }
    App app;
    app.add_plugin(asset::AssetPlugin{root});
    app.add_plugin(TransformPlugin{});
    app.add_plugin(render::RenderPlugin{});
    app.add_plugin(TextPlugin{});
    World& world = app.world();
    FontHandle font = world.resource_mut<asset::Assets<asset::FontAsset>>()->edit().add(asset::FontAsset{loaded.font});
    world.spawn(render::Camera2d{}, Transform{});

    std::vector<Entity> labels;
    for (int i = 0; i < kLabels; ++i)
        labels.push_back(world.spawn(Text2d{}, Text::single("Label " + std::to_string(i), font, 11),
                                     Transform::from_xyz(static_cast<float>(i % 40) * 12, static_cast<float>(i / 40) * 14, 0)));
    app.update();

    int next = 0;
    int counter = 0;
    for (auto _ : state) {
        for (int i = 0; i < changed_per_frame; ++i) {
            Entity e = labels[static_cast<std::size_t>(next)];
            next = (next + 1) % kLabels;
            world.get_mut<Text>(e)->edit().sections[0].text = "Hit " + std::to_string(counter++ % 997);
            world.mark_changed<Text>(e);
        }
        app.update();
    }
    const auto& frame = *world.resource<render::ExtractedFrame>();
    state.counters["glyph_quads"] = static_cast<double>(frame.views.empty() ? 0 : frame.views[0].sprites.size());
    state.counters["labels_per_s"] = benchmark::Counter(static_cast<double>(kLabels) * state.iterations(),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextFrame)->Arg(0)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
