// The map module's share of the end of a game session with a slow disk: the
// chunks a session explored are handed to the minimap's writer while its I/O
// pool is busy (a write that does not come back for the whole run). The
// frame's time in the session-end system is what is measured (goal: only
// the encoding of the chunks, about a millisecond for a session's 64 dirty
// chunks, however long the disk takes). The queued chunk files are written
// when the store goes, at the end of the run, as at the program's exit.
#include "bench/support/data_folder.hpp"
#include "src/map/minimap.hpp"
#include "src/map/session.hpp"
#include "src/network/io_pool.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/schedule/schedule.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

namespace {

using bench_support::DataFolder;

void BM_SessionEndWithASlowWriter(benchmark::State& state) {
    const auto dirty_chunks = static_cast<std::uint16_t>(state.range(0));
    const DataFolder data;
    std::promise<void> disk_back;
    {
        engine::World world;
        auto pool = std::make_shared<engine::TaskPool>(1);
        pool->spawn([held = disk_back.get_future().share()] { held.wait(); });
        world.insert_resource(network::IoTaskPool{pool});
        world.insert_resource(map::minimap::MinimapData{});
        engine::Schedule session_end("session end", true);
        session_end.add(engine::make_system(engine::named<&map::session::cleanup_session>()));

        std::uint8_t colour = 0;
        for (auto _ : state) {
            state.PauseTiming();
            ++colour;
            auto& minimap = world.resource_mut<map::minimap::MinimapData>()->edit();
            for (std::uint16_t c = 0; c < dirty_chunks; ++c)
                minimap.record({static_cast<std::uint16_t>(64 * c), 100, 7}, 100, colour);
            state.ResumeTiming();
            session_end.run(world);
        }
        state.SetItemsProcessed(state.iterations() * dirty_chunks);
        // The disk comes back; the store's end writes what is still queued.
        disk_back.set_value();
    }
}
// A bounded number of sessions: every one leaves its chunks queued.
BENCHMARK(BM_SessionEndWithASlowWriter)->Arg(64)->Iterations(50)->Unit(benchmark::kMicrosecond);

}  // namespace
