#pragma once
// The sample pack's item, sprite and sheet catalogues as the client holds
// them once loaded: ItemConfigs and Appearances, sheets loaded through the
// world's asset loader.
#include "src/shared/core/item_config.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/core/sprite/catalogue.hpp"

#include "engine/asset/asset_server.hpp"
#include "engine/ecs/world.hpp"

#include <filesystem>

namespace game_ui_test {

inline void insert_sample_catalogues(engine::World& world) {
    const std::filesystem::path source = VELMORAN_SOURCE_DIR;
    world.insert_resource(core::items::load_items_file(source));
    world.insert_resource(core::sprite::Appearances(core::sprite::load_sheets_file(source),
                                                    core::sprite::load_sprites_file(source),
                                                    world.resource_unmarked<engine::asset::AssetServer>()));
}

}  // namespace game_ui_test
