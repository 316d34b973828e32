#pragma once
// Start-up loading of the three asset catalogues. The files are read and
// parsed on the I/O pool while the frame loop runs in LoadingAssets; pollers
// on the fixed-rate update turn the results into Appearances and ItemConfigs
// and, once both are queued, move the game to LoginScreen. The catalogues are
// read this once in the life of the process.
//
// Any failure ends the program with the failing task's message: a client
// without its catalogues has nothing to show.
#include "src/core/assets/game_assets_loaded.hpp"
#include "src/shared/core/item_config.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/network/io_pool.hpp"

#include "engine/asset/asset_server.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/task/task.hpp"

#include <filesystem>
#include <functional>
#include <string>

namespace core::assets {

// The handles of the three catalogue tasks. Removing the resource drops them.
struct LoadTasks {
    engine::Task<sprite::SpriteTables> sprites;
    engine::Task<sprite::SheetTable> sheets;
    engine::Task<items::ItemConfigs> items;
};

// Where the catalogues are read from and what a failed load does. The client
// inserts none, so the catalogues are read relative to the working directory
// and a failure stops the program; tests point it at a folder of their own
// and receive the failure instead of dying of it.
struct CatalogueSource {
    std::filesystem::path folder;
    // Receives the failure message in place of the stop; the poller then
    // takes nothing more in that run.
    std::function<void(const std::string& message)> on_failure;
};

// Start-up: spawns the sprite, sheet and item tasks on the I/O pool, in that
// order, and queues the insertion of LoadTasks.
void start_load_tasks(engine::Commands commands, engine::Res<network::IoTaskPool> pool,
                      engine::OptRes<CatalogueSource> source);

// Each fixed-rate step while LoadTasks exists: takes the sprite and sheet
// results together once both tasks have finished, and the item result on its
// own, never waiting; each becomes its resource and sets its flag. A task's
// failure stops the program with its message; a task ended without one
// stops it with "Failed to load sprites" or "Failed to load map". When both
// catalogues are known they are checked against each other first.
void pool_load_task(engine::Commands commands, engine::ResMut<LoadTasks> tasks,
                    engine::ResMut<GameAssetsLoaded> loaded, engine::ResMut<engine::asset::AssetServer> loader,
                    engine::OptRes<sprite::Appearances> appearances, engine::OptRes<items::ItemConfigs> items,
                    engine::OptRes<CatalogueSource> source);

// Each fixed-rate step while GameAssetsLoaded exists: once both flags are
// set, requests LoginScreen and removes GameAssetsLoaded and LoadTasks.
void pool_all_assets_loaded(engine::Commands commands, engine::Res<GameAssetsLoaded> loaded);

}  // namespace core::assets
