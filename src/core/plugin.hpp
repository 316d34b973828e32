#pragma once
// The core module's plugin: GameState's neighbours under core (ping, spells,
// statuses, asset loading, sheet eviction, animation, world texts, effects,
// missiles) and the session clean-up set.
#include "engine/app/app.hpp"

namespace core {

struct CorePlugin {
    void build(engine::App& app) const;
};

}  // namespace core
