// Cost of a frame's transform and visibility propagation over a map-like
// scene: 16 floor parents holding 20,000 entities, every tenth with a
// two-level plate below it. The argument is how many entities move per
// frame; with none moving the frame should cost next to nothing.
#include "engine/transform/plugin.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace engine;

constexpr int kFloors = 16;
constexpr int kEntities = 20000;

struct Scene {
    App app;
    std::vector<Entity> movers;

    Scene() {
        app.add_plugin(TransformPlugin{});
        World& w = app.world();
        std::vector<Entity> floors;
        for (int f = 0; f < kFloors; ++f)
            floors.push_back(w.spawn(Transform::from_xyz(-32.0f * f, 32.0f * f, 0), Visibility::Inherited));
        for (int i = 0; i < kEntities; ++i) {
            Entity e = w.spawn(Transform::from_xyz(32.0f * (i % 100), 32.0f * (i / 100), static_cast<float>(i)),
                               Visibility::Inherited);
            add_child(w, floors[static_cast<std::size_t>(i % kFloors)], e);
            if (i % 10 == 0) {
                Entity plate = w.spawn(Transform::from_xyz(16, 4, 0).with_scale({0.5f, 0.5f}), Visibility::Visible);
                Entity name = w.spawn(Transform::from_xyz(0, 2, 2), Visibility::Inherited);
                add_child(w, e, plate);
                add_child(w, plate, name);
            }
            movers.push_back(e);
        }
        app.update();
    }
};

void BM_PropagateFrame(benchmark::State& state) {
    Scene scene;
    World& w = scene.app.world();
    const auto moving = static_cast<std::size_t>(state.range(0));
    float step = 0;
    for (auto _ : state) {
        step += 1;
        for (std::size_t i = 0; i < moving; ++i) {
            Entity e = scene.movers[i];
            w.get_mut<Transform>(e)->edit().translation.x = step;
            w.mark_changed<Transform>(e);
        }
        scene.app.update();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(moving));
}
BENCHMARK(BM_PropagateFrame)->Arg(0)->Arg(200)->Arg(kEntities)->Unit(benchmark::kMicrosecond);

}  // namespace
