// ECS throughput: query iteration against a plain vector loop over the same
// data (goal: within 3x), spawn/despawn, and triggering an observed event.
#include "engine/ecs/ecs.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

using namespace engine;

namespace {

struct Position {
    float x = 0, y = 0;
};
// The defaults are not zero, so each pass really changes the positions.
struct Velocity {
    float x = 1, y = 0.5f;
};
struct Hit {
    int amount = 1;
};

constexpr int kEntities = 100'000;

// A world of kEntities moving entities together with the query state, which is kept between calls
// to query() while the Query itself is built anew each time, inside the timed loop.
struct Populated {
    World world;
    QueryState state;
    Populated() {
        for (int i = 0; i < kEntities; ++i) world.spawn(Position{float(i), 0}, Velocity{});
    }
    Query<Mut<Position>, const Velocity&> query() { return Query<Mut<Position>, const Velocity&>(world, state, 0, 1); }
};

// The baseline for the query loops. It is bounded by ps alone, so vs must be at least as long.
void vector_loop(std::vector<Position>& ps, const std::vector<Velocity>& vs) {
    for (std::size_t i = 0; i < ps.size(); ++i) {
        ps[i].x += vs[i].x;
        ps[i].y += vs[i].y;
    }
}

void query_loop(Query<Mut<Position>, const Velocity&> q) {
    for (auto [p, v] : q) {
        // edit() is called once per entity and its reference reused, so the cost of gaining write
        // access is paid once and not per field.
        Position& pos = p.edit();
        pos.x += v.x;
        pos.y += v.y;
    }
}

void BM_VectorLoop(benchmark::State& state) {
    std::vector<Position> ps(kEntities);
    std::vector<Velocity> vs(kEntities);
    for (auto _ : state) {
        vector_loop(ps, vs);
        // Makes the compiler treat the written positions as observed, so it cannot drop the loop's
        // stores.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_VectorLoop);

void BM_QueryIteration(benchmark::State& state) {
    Populated p;
    for (auto _ : state) {
        query_loop(p.query());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_QueryIteration);

// Does the same work as BM_QueryIteration through a callback, so the two figures compare the ways
// of iterating.
void BM_QueryForEach(benchmark::State& state) {
    Populated p;
    for (auto _ : state) {
        p.query().for_each([](Mut<Position> pos, const Velocity& v) {
            Position& w = pos.edit();
            w.x += v.x;
            w.y += v.y;
        });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_QueryForEach);

// Both loops timed in the same iterations; `ratio` is query time / vector time.
void BM_QueryVersusVector(benchmark::State& state) {
    Populated p;
    std::vector<Position> ps(kEntities);
    std::vector<Velocity> vs(kEntities);
    using Clock = std::chrono::steady_clock;
    // Totals over all iterations; the ratio is taken from these sums and not averaged per pass.
    // 900 ms of query against 300 ms of vector gives 3, the limit of the goal.
    Clock::duration query_time{}, vector_time{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        query_loop(p.query());
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        vector_loop(ps, vs);
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        query_time += t1 - t0;
        vector_time += t2 - t1;
    }
    state.counters["ratio"] = double(query_time.count()) / double(vector_time.count());
}
BENCHMARK(BM_QueryVersusVector);

void BM_SpawnDespawn(benchmark::State& state) {
    World w;
    std::vector<Entity> ids;
    // Reserved up front, and clear() keeps the capacity, so the timed loop never pays for growing
    // the vector.
    ids.reserve(10'000);
    for (auto _ : state) {
        for (int i = 0; i < 10'000; ++i) ids.push_back(w.spawn(Position{}, Velocity{}));
        for (Entity e : ids) w.despawn(e);
        ids.clear();
    }
    // One item is a spawn together with its despawn.
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_SpawnDespawn);

void BM_CommandSpawnDespawn(benchmark::State& state) {
    World w;
    std::vector<Entity> ids;
    ids.reserve(10'000);
    CommandQueue queue;
    for (auto _ : state) {
        Commands c(w, queue);
        // Each id is available as soon as the spawn is queued, before the queue is applied.
        for (int i = 0; i < 10'000; ++i) ids.push_back(c.spawn(Position{}, Velocity{}).id());
        // Applied twice per iteration: here to carry out the spawns, and below to carry out the
        // despawns, so that no entities pile up from one iteration to the next.
        w.apply(queue);
        for (Entity e : ids) c.despawn(e);
        w.apply(queue);
        ids.clear();
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_CommandSpawnDespawn);

void BM_TriggerWithObservers(benchmark::State& state) {
    World w;
    // Hit serves both as the event and as the resource in which the observers add up the amounts.
    // With ten observers each trigger raises the total by 10.
    w.insert_resource(Hit{0});
    for (int i = 0; i < state.range(0); ++i)
        w.add_observer([](Trigger<Hit> t, ResMut<Hit> total) { total.bypass_change_detection().amount += t->amount; });
    for (auto _ : state) w.trigger(Hit{1});
    benchmark::DoNotOptimize(w.resource<Hit>()->amount);
    // An item is one trigger, however many observers it runs, so the rates for 1 and 10 observers
    // are not per observer call.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TriggerWithObservers)->Arg(1)->Arg(10);

}  // namespace
