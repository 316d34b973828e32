#pragma once
// The shop window.
#include "engine/app/app.hpp"

namespace game_ui::shop {

struct ShopPlugin {
    // Nothing is registered until the module's systems exist.
    void build(engine::App&) const {}
};

}  // namespace game_ui::shop
