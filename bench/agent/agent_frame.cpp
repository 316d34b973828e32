// Frames of 100 creatures walking, as the server moves them: every creature
// steps back and forth between two tiles without pause, and ten of them get
// a health update each frame. One frame is the creature movement, the
// animation and instance records, the record upload, the bars and names,
// the tile stacks and draw order, and transform propagation (goal: at most
// 0.3 ms of CPU on one core). Headless, so without GL submission. The same
// creatures standing still give the floor under it.
#include "bench/agent/creature_world.hpp"

#include <benchmark/benchmark.h>

namespace {

using bench_world::CreatureWorld;

void BM_HundredCreaturesWalking(benchmark::State& state) {
    CreatureWorld w;
    if (w.outfits == 0) return state.SkipWithError("run scripts/prepare-assets.sh");
    int frame = 0;
    for (auto _ : state) {
        w.walk();
        w.hurt(frame++);
        w.app.update();
    }
    const auto& instances = *w.app.world().resource<agent::instancing::AgentInstances>();
    state.counters["creatures"] = static_cast<double>(instances.records().size());
}
BENCHMARK(BM_HundredCreaturesWalking)->Unit(benchmark::kMicrosecond);

void BM_HundredCreaturesStanding(benchmark::State& state) {
    CreatureWorld w;
    if (w.outfits == 0) return state.SkipWithError("run scripts/prepare-assets.sh");
    for (auto _ : state) w.app.update();
}
BENCHMARK(BM_HundredCreaturesStanding)->Unit(benchmark::kMicrosecond);

}  // namespace
