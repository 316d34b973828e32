/*
 * Turns the server's shop messages into ShopState, whose change makes the shop window open,
 * refresh or close.
 */
#include "src/game_ui/shop/state.hpp"

namespace game_ui::shop::state {

OpenShop open_shop_from(const network::messages::Shop& message) {
    OpenShop shop{message.npc_name, message.money, message.offers, {}};
    // Counts of 5 and then 3 for one key leave 3, not 8.
    for (const auto& entry : message.goods) shop.goods[{entry.item_id.value, entry.subtype}] = entry.count;
    return shop;
}

void on_shop_received(engine::Trigger<network::events::ShopReceived> event, engine::ResMut<ShopState> state) {
    state.edit().shop = open_shop_from(*event);
}

void on_shop_closed(engine::Trigger<network::events::ShopClosed>, engine::ResMut<ShopState> state) {
    state.edit().shop.reset();
}

}  // namespace game_ui::shop::state
