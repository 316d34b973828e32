#pragma once
// The shop: what the server says of the open trade (ShopState) and the
// "NPC Trade" dialog that shows it.
#include "engine/app/app.hpp"

namespace game_ui::shop {

struct ShopPlugin {
    void build(engine::App& app) const;
};

}  // namespace game_ui::shop
