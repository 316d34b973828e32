#pragma once
// Cooldown overlays: while a spell or spell group cools down, the cells that
// stand for it are covered by a translucent grey sweep that uncovers the
// cell clockwise from the top as the time runs out, with the time left
// written in the middle in seconds and tenths.
//
// An overlay is keyed by a 32-bit cooldown key, built by its caller:
//   bit 0 set:   the cooldown of the group in bits 8 to 15;
//   bit 0 clear: the spell whose id is in bits 16 to 31, of the group in
//                bits 8 to 15 (the longer of the two cooldowns shows).
#include "engine/asset/asset_server.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/types.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/text/components.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/node.hpp"
#include "src/core/spells/cooldowns.hpp"
#include "src/game_ui/assets/assets.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace game_ui::cooldown {

// On a node covering its cell; its background gradients are the sweep.
struct CooldownOverlay {
    std::uint32_t key = 0;
};
// On the overlay's text node.
struct CooldownTimer {
    std::uint32_t key = 0;
};

// "ui/cooldowns.png" and its grid of 4 by 2 cells of 20 × 20 pixels; cells
// 4, 5 and 6 picture the groups Attack, Healing and Support.
struct CooldownAssets {
    assets::ImageHandle image;
    engine::asset::Handle<engine::asset::TextureAtlasLayout> layout;
};

// The key of `key` in the overlays' 32-bit form, and back. A key naming a
// group that does not exist reads as none.
std::uint32_t encode_key(const core::spells::CooldownKey& key);
std::optional<core::spells::CooldownKey> decode_key(std::uint32_t bits);

// The sweep for a cooldown whose `fill` part (0 to 1) has gone: clear from
// the top clockwise to fill × 360°, grey from there on.
engine::ui::ConicGradient sweep(float fill);
// The time left as shown: tenths of a second rounded up, "{s}.{tenths}".
std::string timer_text(core::spells::Clock remaining);

// Queues the overlay (and, given the interface assets, its timer text) and
// returns it; the caller makes it a child of its cell. It neither blocks
// nor receives the pointer.
engine::Entity spawn_cooldown_overlay(engine::Commands& commands, std::uint32_t key,
                                      const assets::GameUiAssets* assets);

// Start-up: loads the image and inserts CooldownAssets.
void setup_cooldown_assets(engine::Commands commands, engine::ResMut<engine::asset::AssetServer> server,
                           engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts);

// Redraws every overlay from SpellCooldowns at the real-time clock's
// reading, writing a sweep or a text only when it differs from what is
// shown, so that still overlays cause no layout or text work.
void update_cooldown_overlays(
    engine::Res<engine::RealTime> time, engine::Res<core::spells::SpellCooldowns> cooldowns,
    engine::Query<const CooldownOverlay&, engine::Mut<engine::ui::BackgroundGradients>> overlays,
    engine::Query<const CooldownTimer&, engine::Mut<engine::text::Text>> timers);

}  // namespace game_ui::cooldown
