#pragma once
// What the server last said about the open trade: the merchant, the player's
// money, the offers and the goods the player holds. Written only by the two
// server-event observers here, by the shop window's close button and by the
// session reset; the window follows it.
#include "engine/ecs/ecs.hpp"
#include "src/network/events/events.hpp"
#include "src/network/messages/value_types.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace game_ui::shop::state {

using network::messages::ShopOffer;

// An offer's identity: the item and its variant.
struct OfferKey {
    std::uint16_t item_id = 0;
    std::uint8_t subtype = 0;
    friend auto operator<=>(const OfferKey&, const OfferKey&) = default;
};

// The trade the server has opened; replaced as a whole, never patched.
struct OpenShop {
    // Also the trade's identity: the window compares it byte for byte.
    std::string npc_name;
    std::uint64_t money = 0;
    // In the order received, duplicates included.
    std::vector<ShopOffer> offers;
    // How many of each traded item the player holds.
    std::map<OfferKey, std::uint16_t> goods;
    friend bool operator==(const OpenShop&, const OpenShop&) = default;
};

struct ShopState {
    std::optional<OpenShop> shop;
};

// The trade a Shop message describes; a goods key listed twice keeps the
// later count.
OpenShop open_shop_from(const network::messages::Shop& message);

void on_shop_received(engine::Trigger<network::events::ShopReceived> event, engine::ResMut<ShopState> state);

// The server closed the trade itself: nothing is sent back.
void on_shop_closed(engine::Trigger<network::events::ShopClosed> event, engine::ResMut<ShopState> state);

}  // namespace game_ui::shop::state
