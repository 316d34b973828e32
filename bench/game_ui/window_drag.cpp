// The frame cost of the window system while one window is dragged up and
// down a dock of 20 windows, so that the preview order changes every few
// frames. The whole frame is measured (pointer dispatch with the drag
// observers, the window systems, interface layout); counters give the share
// of the window systems in the update stage and of the pointer dispatch.
// Argument: 1 with the order log at its normal info level (run with stderr
// sent to /dev/null), 0 with that log turned off.
#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/log/log.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/window/window.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/shared/game_ui/window.hpp"
#include "src/shared/game_ui/window_ids.hpp"
#include "src/game_ui/window/plugin.hpp"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace game_ui::window;
using Clock = std::chrono::steady_clock;

constexpr int kWindows = 20;
constexpr float kDockTop = 20;
constexpr float kDockHeight = 720;  // 20 windows of 36 px

// Time spent between two marker systems, summed over the measured frames.
struct Span {
    Clock::time_point started;
    Clock::duration total{};
};
template <class Tag>
struct Timed {
    Span span;
};
struct UpdateTag {};
struct PointerTag {};

template <class Tag>
void start(engine::ResMut<Timed<Tag>> t) {
    t.bypass_change_detection().span.started = Clock::now();
}
template <class Tag>
void stop(engine::ResMut<Timed<Tag>> t) {
    auto& span = t.bypass_change_detection().span;
    span.total += Clock::now() - span.started;
}

struct DragScene {
    DragScene() {
        engine::window::WindowSettings settings;
        settings.mode = engine::window::WindowMode::Headless;
        settings.width = 480;
        settings.height = 800;
        app.add_plugin(engine::window::WindowPlugin{settings});
        app.add_plugin(engine::ui::UiPlugin{});
        app.init_resource<Timed<UpdateTag>>();
        app.init_resource<Timed<PointerTag>>();
        app.add_systems(engine::PreUpdate, &start<PointerTag>).before<engine::ui::UiPointerSet>();
        app.add_systems(engine::PreUpdate, &stop<PointerTag>).after<engine::ui::UiPointerSet>();
        app.add_systems(engine::Update, &start<UpdateTag>);  // registered first: runs first
        app.add_plugin(UIWindowPlugin{});
        app.add_systems(engine::Update, &stop<UpdateTag>);
        engine::World& w = app.world();
        w.insert_resource(game_ui::assets::GameUiAssets{});
        w.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{1.0 / 60.0}});

        engine::ui::Node node;
        node.position_type = engine::ui::PositionType::Absolute;
        node.left = engine::ui::Val::px(20);
        node.top = engine::ui::Val::px(kDockTop);
        node.width = engine::ui::Val::px(184);
        node.height = engine::ui::Val::px(kDockHeight);
        node.flex_direction = engine::ui::FlexDirection::Column;
        w.spawn(node, UIWindowDock{next_dock_id()}, Index{0});
        app.update();
        for (int i = 0; i < kWindows; ++i) {
            engine::ui::Node content;
            content.width = engine::ui::Val::percent(100);
            content.height = engine::ui::Val::px(24);
            w.trigger(AddUIWindow{"Window", {}, w.spawn(content), 24});
        }
        app.update();
        app.update();
        // Grab the first window's title bar and start the drag.
        move(60, kDockTop + 8);
        app.update();
        engine::window::inject_event(app, engine::platform::MouseButtonPressed{engine::input::MouseButton::Left});
        app.update();
        move(61, kDockTop + 10);
        app.update();
    }
    void move(float x, float y) { engine::window::inject_event(app, engine::platform::CursorMoved{x, y}); }
    // The pointer sweeps the dock from top to bottom and back, 7 px a frame.
    void frame(int n) {
        const int period = static_cast<int>(kDockHeight / 7);
        const int step = n % (2 * period);
        const float y = kDockTop + 7.0f * (step < period ? step : 2 * period - step);
        move(61, y);
        app.update();
    }
    engine::App app;
};

void BM_FrameWhileDraggingOverADockOf20(benchmark::State& state) {
    const bool log_on = state.range(0) != 0;
    const auto level = engine::log::level_for("velmoran_client::game_ui::window");
    if (!log_on) engine::log::set_target_level("velmoran_client::game_ui::window", spdlog::level::warn);
    DragScene scene;
    if (scene.app.world().resource<engine::window::PrimaryWindow>() == nullptr) state.SkipWithError("no window layer");
    int n = 0;
    for (int i = 0; i < 200; ++i) scene.frame(n++);  // warm up
    scene.app.world().resource_unmarked<Timed<UpdateTag>>()->span.total = {};
    scene.app.world().resource_unmarked<Timed<PointerTag>>()->span.total = {};
    std::size_t changes = 0;
    std::size_t last = SIZE_MAX;
    for (auto _ : state) {
        scene.frame(n++);
        for (const auto& intent : scene.app.world().query<const DraggingIntent&>()) {
            if (intent.current_index != last) ++changes;
            last = intent.current_index;
        }
    }
    const double frames = static_cast<double>(state.iterations());
    auto us = [&](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / frames; };
    state.counters["window_update_us"] = us(scene.app.world().resource<Timed<UpdateTag>>()->span.total);
    state.counters["pointer_dispatch_us"] = us(scene.app.world().resource<Timed<PointerTag>>()->span.total);
    state.counters["order_changes_per_frame"] = static_cast<double>(changes) / frames;
    engine::log::set_target_level("velmoran_client::game_ui::window", level);
}
BENCHMARK(BM_FrameWhileDraggingOverADockOf20)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
