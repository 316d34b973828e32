// A frame of 1,000 unchanged short labels, headless, with none or all of
// them outlined: the difference is what outlines add to a frame (interface
// text: four shifted copies of every glyph pushed into the camera's list;
// world text: only the rim its glyph quads carry, drawn by the shader). The
// first argument is 0 for world text and 1 for interface text, the second
// whether the labels carry a `TextOutline`.
#include "engine/asset/plugin.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/render/plugin.hpp"
#include "engine/text/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_layout.hpp"
#include "text_outline/component.hpp"
#include "text_outline/plugin.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

using namespace engine;
using text_outline::component::TextOutline;

constexpr int kLabels = 1000;

void BM_OutlinedLabelsFrame(benchmark::State& state) {
    const bool interface_text = state.range(0) == 1;
    const bool outlined = state.range(1) == 1;
    const std::filesystem::path root = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";
    auto loaded = text::Font::from_file(root / "fonts/Verdana.ttf");
    if (!loaded) {
        state.SkipWithError(("no font: " + loaded.error).c_str());
        return;
    }
    App app;
    app.add_plugin(asset::AssetPlugin{root});
    app.add_plugin(TransformPlugin{});
    app.add_plugin(render::RenderPlugin{});
    app.add_plugin(text::TextPlugin{});
    app.add_plugin(ui::UiPlugin{});
    app.add_plugin(ui::UiRenderPlugin{});
    app.add_plugin(text_outline::TextOutlinePlugin{});
    World& world = app.world();
    app.insert_resource(ui::UiViewport{{1280, 720}, 1});
    text::FontHandle font = world.resource_mut<asset::Assets<asset::FontAsset>>()->edit().add(asset::FontAsset{loaded.font});
    render::OrthographicProjection projection;
    projection.width = 1280;
    projection.height = 720;
    Entity camera = world.spawn(render::Camera2d{}, projection, Transform{});
    if (interface_text) world.insert(camera, ui::UiCamera{});

    for (int i = 0; i < kLabels; ++i) {
        const float x = static_cast<float>(i % 20) * 60, y = static_cast<float>(i / 20) * 14;
        text::Text label = text::Text::single("Label " + std::to_string(i), font, 11);
        Entity e;
        if (interface_text) {
            ui::Node n;
            n.position_type = ui::PositionType::Absolute;
            n.left = ui::Val::px(x);
            n.top = ui::Val::px(y);
            e = world.spawn(ui::UiText{}, n, std::move(label));
        } else {
            e = world.spawn(text::Text2d{}, std::move(label), Transform::from_xyz(x - 600, 350 - y, 0));
        }
        if (outlined) world.insert(e, TextOutline{});
    }
    app.update();
    app.update();

    for (auto _ : state) app.update();

    const render::CameraDraw* view = world.resource<render::ExtractedFrame>()->view_of(camera);
    std::size_t quads = 0;
    if (view)
        for (const auto& s : view->sprites) quads += s.image ? 1 : 0;
    state.counters["glyph_quads"] = static_cast<double>(quads);
    state.counters["labels_per_s"] =
        benchmark::Counter(static_cast<double>(kLabels) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OutlinedLabelsFrame)
    ->ArgNames({"interface", "outlined"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
