// Start-up of the client to its first presented frame: the application
// assembled as the program entry does it (log file, settings, cameras, every
// plugin), then one frame run, which opens the window, makes the renderer,
// runs every start-up system, draws and presents. Run from the repository
// root with the sample assets prepared; without a display the offscreen
// video driver is used.
#include "bench/support/data_folder.hpp"
#include "src/app/assembly.hpp"
#include "src/logging/file_layer.hpp"

#include "engine/log/log.hpp"
#include "engine/render/components.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using bench_support::DataFolder;

void BM_StartupToFirstPresentedFrame(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::filesystem::current_path(VELMORAN_SOURCE_DIR);
    const DataFolder data;
    for (auto _ : state) {
        std::shared_ptr<logging::FileLayer> layer;
        {
            // Up to the first presented frame; tearing down (joining the
            // I/O tasks, closing the window) is not part of start-up.
            const auto start = std::chrono::steady_clock::now();
            engine::App app;
            app::assemble(app, [&]() -> spdlog::sink_ptr {
                layer = logging::open_file_layer(data.path / "Velmoran");
                return layer;
            });
            app.update();
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            const auto* device = app.world().resource<engine::render::RenderDevice>();
            if (!device || !device->renderer) {
                state.SkipWithError("no window or renderer: nothing was presented");
                break;
            }
        }
        if (layer) engine::log::remove_sink(layer);
    }
}
BENCHMARK(BM_StartupToFirstPresentedFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

}  // namespace
