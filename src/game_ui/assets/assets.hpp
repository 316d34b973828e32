#pragma once
// The images and fonts every interface module shares, requested once at
// start-up and kept for the whole run; modules clone the handles they need
// instead of loading files themselves.
#include "engine/asset/asset_server.hpp"
#include "engine/asset/handle.hpp"
#include "engine/asset/types.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/render/image.hpp"
#include "src/shared/game_ui/assets.hpp"

namespace game_ui::assets {

// Start-up: requests the 21 files (the loads finish later; the handles are
// valid at once) and queues the insertion of GameUiAssets. A file that
// cannot be loaded is reported by the asset loader and shows as nothing.
void setup_game_ui_assets(engine::Commands commands, engine::ResMut<engine::asset::AssetServer> server);

}  // namespace game_ui::assets
