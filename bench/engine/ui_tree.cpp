// Interface layout through the entity adapter: a 2,000-node tree (40 rows of
// 49 leaves under one root) laid out from scratch, and again after one leaf
// changed width.
#include "engine/ui/node.hpp"
#include "engine/ui/ui_layout.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace engine;
using namespace engine::ui;

// At 20 px each, 49 leaves need 980 px plus 4 px of padding, so a row fits on one line of the 1280
// px viewport even though wrapping is on.
constexpr int kRows = 40;
constexpr int kLeaves = 49;  // 1 + 40 × (1 + 49) = 2,001 nodes

Node sized(float w, float h) {
    Node n;
    n.width = Val::px(w);
    n.height = Val::px(h);
    return n;
}

// Builds the tree without running a frame, so the caller decides whether the first layout is
// timed. A non-null a_leaf receives the middle leaf, row 20 and position 24; null skips that.
std::unique_ptr<App> make_app(Entity* a_leaf) {
    auto app = std::make_unique<App>();
    app->add_plugin(UiLayoutPlugin{});
    app->insert_resource(UiViewport{{1280, 720}, 1.0f});
    World& w = app->world();
    Node column;
    column.flex_direction = FlexDirection::Column;
    column.width = Val::percent(100);
    Entity root = w.spawn(column);
    for (int r = 0; r < kRows; ++r) {
        Node row;
        row.flex_wrap = FlexWrap::Wrap;
        row.padding = Sides::all(Val::px(2));
        Entity re = w.spawn(row);
        add_child(w, root, re);
        for (int l = 0; l < kLeaves; ++l) {
            Entity leaf = w.spawn(sized(20, 12));
            add_child(w, re, leaf);
            if (a_leaf && r == kRows / 2 && l == kLeaves / 2) *a_leaf = leaf;
        }
    }
    return app;
}

// Building and destroying the app happen with the clock stopped; the timed part is the whole first
// update.
void BM_LayoutFromScratch(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto app = make_app(nullptr);
        state.ResumeTiming();
        app->update();
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LayoutFromScratch)->Unit(benchmark::kMillisecond);

void BM_LayoutOneLeafChanged(benchmark::State& state) {
    Entity leaf;
    auto app = make_app(&leaf);
    // Lays out the full tree before the loop, leaving the timed frames only the changed leaf to
    // deal with.
    app->update();
    float width = 20;
    for (auto _ : state) {
        // Going from 20 to 24 px shifts the 24 leaves after it but still fits the row on one line.
        width = width == 20 ? 24 : 20;
        app->world().get_mut<Node>(leaf)->edit().width = Val::px(width);
        app->world().mark_changed<Node>(leaf);
        app->update();
    }
}
BENCHMARK(BM_LayoutOneLeafChanged)->Unit(benchmark::kMicrosecond);

// A baseline for the benchmark above: the same tree and update, with no component touched between
// frames.
void BM_FrameWithNothingChanged(benchmark::State& state) {
    auto app = make_app(nullptr);
    app->update();
    for (auto _ : state) app->update();
}
BENCHMARK(BM_FrameWithNothingChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
