/*
 * Reads the catalogues on background tasks and publishes them as resources. start_load_tasks
 * leaves the task handles in LoadTasks; pool_load_task takes whatever has finished, checks it and
 * sets the flags in GameAssetsLoaded; pool_all_assets_loaded waits for both flags. Failures meet
 * in fail, which hands the message to a callback or ends the program.
 */
#include "src/core/assets/load_tasks.hpp"

#include "src/core/assets/catalogue_json.hpp"
#include "src/core/assets/cross_check.hpp"
#include "src/core/assets/stop.hpp"
#include "src/logging/target.hpp"
#include "src/shared/core/game_state.hpp"

#include "engine/state/state.hpp"

#include <optional>

namespace core::assets {

namespace {

auto logger() { return logging::target<"core::assets">(); }

// Comes back only when a CatalogueSource with a callback is present, so callers must return right
// after it and not go on with a missing result.
void fail(const engine::OptRes<CatalogueSource>& source, const std::string& message) {
    if (source && source->on_failure) return source->on_failure(message);
    stop_program(std::make_exception_ptr(CatalogueError(message)));
}

// The failure a task ended with: its own message when its body failed (an
// unreadable file, invalid JSON, a bad entry), else `ended_without_result`.
template <class T>
std::string failure_of(const engine::TaskResult<T>& result, const char* ended_without_result) {
    if (result.error().kind == engine::TaskError::Kind::Failed) return result.error().message;
    return ended_without_result;
}

}  // namespace

void start_load_tasks(engine::Commands commands, engine::Res<network::IoTaskPool> pool,
                      engine::OptRes<CatalogueSource> source) {
    // Captured by value in each closure, because the tasks can outlast this system and its
    // parameters.
    const std::filesystem::path folder = source ? source->folder : std::filesystem::path{};
    engine::TaskPool& io = *pool->pool;
    LoadTasks tasks;
    tasks.sprites = io.spawn([folder] { return sprite::load_sprites_file(folder); });
    tasks.sheets = io.spawn([folder] { return sprite::load_sheets_file(folder); });
    tasks.items = io.spawn([folder] { return items::load_items_file(folder); });
    commands.insert_resource(std::move(tasks));
}

void pool_load_task(engine::Commands commands, engine::ResMut<LoadTasks> tasks,
                    engine::ResMut<GameAssetsLoaded> loaded, engine::ResMut<engine::asset::AssetServer> loader,
                    engine::OptRes<sprite::Appearances> appearances, engine::OptRes<items::ItemConfigs> items,
                    engine::OptRes<CatalogueSource> source) {
    logger()->info("pooling load tasks");
    // Polling alone would otherwise mark LoadTasks as changed on each run.
    LoadTasks& t = tasks.bypass_change_detection();

    std::optional<sprite::Appearances> new_appearances;
    // The flag keeps a later run from asking for results already taken. Sprites and sheets wait
    // for each other because Appearances is built from both.
    if (!loaded->sprites_loaded && t.sprites.is_ready() && t.sheets.is_ready()) {
        auto sprites = t.sprites.take();
        auto sheets = t.sheets.take();
        // Both results are already taken here; if both tasks failed, the sprites' message is the
        // one reported.
        if (!sprites) return fail(source, failure_of(sprites, "Failed to load sprites"));
        if (!sheets) return fail(source, failure_of(sheets, "Failed to load sprites"));
        new_appearances.emplace(std::move(sheets).value(), std::move(sprites).value(),
                                &loader.bypass_change_detection());
    }
    std::optional<items::ItemConfigs> new_items;
    if (!loaded->items_loaded && t.items.is_ready()) {
        auto result = t.items.take();
        if (!result) return fail(source, failure_of(result, "Failed to load map"));
        new_items.emplace(std::move(result).value());
    }

    // Each catalogue is read on its own; only here are both at hand, so a
    // pack whose items lack sprite groups, or whose groups lack sheets, is
    // refused at start-up rather than failing a lookup in the middle of a game.
    const sprite::Appearances* all_sprites = new_appearances ? &*new_appearances : appearances.get();
    // A half that arrived in an earlier run is read from its resource, a new one from the local
    // above. If the items finish in one run and the sprites two runs later, the check happens in
    // that later run.
    const items::ItemConfigs* all_items = new_items ? &*new_items : items.get();
    if ((new_appearances || new_items) && all_sprites && all_items) {
        try {
            check_catalogues(*all_sprites, *all_items);
        } catch (const CatalogueError& e) {
            return fail(source, e.what());
        }
    }

    // The moves must stay below the check, which reads these same objects through all_sprites and
    // all_items. A refused pack returns above, so it sets no flag in this run.
    if (new_appearances) {
        commands.insert_resource(std::move(*new_appearances));
        loaded.edit().sprites_loaded = true;
        logger()->info("Sprites loaded");
    }
    if (new_items) {
        commands.insert_resource(std::move(*new_items));
        loaded.edit().items_loaded = true;
        logger()->info("Items loaded");
    }
}

void pool_all_assets_loaded(engine::Commands commands, engine::Res<GameAssetsLoaded> loaded) {
    if (!loaded->items_loaded || !loaded->sprites_loaded) return;
    commands.set_state(GameState::LoginScreen);
    // This system runs only while GameAssetsLoaded exists, so removing it keeps LoginScreen from
    // being requested again.
    commands.remove_resource<GameAssetsLoaded>();
    commands.remove_resource<LoadTasks>();
}

}  // namespace core::assets
