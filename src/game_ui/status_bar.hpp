#pragma once
// The status icons of the top bar: eight 9 × 9 cells of "ui/statuses.png",
// icon i shown while bit i of the player's status bitset is set.
#include "engine/asset/asset_server.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/types.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ui/node.hpp"
#include "src/core/status/player_statuses.hpp"
#include "src/game_ui/assets/assets.hpp"

#include <cstdint>

namespace game_ui::status_bar {

// The status bit an icon shows; its atlas cell has the same number.
struct StatusIcon {
    std::uint8_t index = 0;
};

inline constexpr std::uint8_t kStatusIcons = 8;

// "ui/statuses.png" and its grid of 8 by 1 cells of 9 × 9 pixels.
struct StatusAssets {
    assets::ImageHandle image;
    engine::asset::Handle<engine::asset::TextureAtlasLayout> layout;
};

// Whether the icon of `index` shows for `bits`. Bits 8 to 31 have no icon.
bool status_shown(std::uint32_t bits, std::uint8_t index);

// Start-up: loads the image, makes its atlas layout, inserts StatusAssets.
void setup_status_assets(engine::Commands commands, engine::ResMut<engine::asset::AssetServer> server,
                         engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts);

// Shows and hides the icons from PlayerStatuses, writing an icon's display
// only when it differs, so unchanged icons cause no layout work.
void update_status_icons(engine::Res<core::status::PlayerStatuses> statuses,
                         engine::Query<const StatusIcon&, engine::Mut<engine::ui::Node>> icons);

}  // namespace game_ui::status_bar
