/*
 * Loads the status icon sheet at start-up and afterwards switches each icon's display according to
 * its bit in the player's statuses.
 */
#include "src/game_ui/status_bar.hpp"

#include "engine/render/image.hpp"

namespace game_ui::status_bar {

// The mask keeps the shift below 32, since a larger one is undefined; index 32 would read bit 0.
// For bits 5, icons 0 and 2 show.
bool status_shown(std::uint32_t bits, std::uint8_t index) { return (bits >> (index & 31u)) & 1u; }

void setup_status_assets(engine::Commands commands, engine::ResMut<engine::asset::AssetServer> server,
                         engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts) {
    // Loading needs mutable access, but should not mark the asset server as changed.
    auto image = server.bypass_change_detection().load<engine::render::Image>("ui/statuses.png");
    auto layout = layouts.edit().add(engine::asset::TextureAtlasLayout::from_grid({9, 9}, kStatusIcons, 1));
    commands.insert_resource(StatusAssets{std::move(image), std::move(layout)});
}

void update_status_icons(engine::Res<core::status::PlayerStatuses> statuses,
                         engine::Query<const StatusIcon&, engine::Mut<engine::ui::Node>> icons) {
    using engine::ui::Display;
    for (auto [icon, node] : icons) {
        const Display wanted = status_shown(statuses->bits, icon.index) ? Display::Flex : Display::None;
        if (node->display != wanted) node.edit().display = wanted;
    }
}

}  // namespace game_ui::status_bar
