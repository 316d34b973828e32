#pragma once
// The game interface's plugin: the in-game interface tree and, in this order,
// the text-input support and the interface modules' own plugins. The settings
// come last; building them reads settings.json.
#include "engine/app/app.hpp"

namespace game_ui {

struct GameUiPlugin {
    void build(engine::App& app) const;
};

}  // namespace game_ui
