#pragma once
// Context menus as their openers see them: the entries, the builder that
// opens a menu at the pointer, the markers of its nodes and the event of a
// picked row. Closing and placing the menus is game_ui/context_menu.hpp's.
#include "src/shared/game_ui/assets.hpp"

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace game_ui::context_menu {

// One entry; items are numbered from 0 in list order, separators included.
struct ContextMenuItem {
    std::string label;
    bool enabled = true;
    bool separator = false;

    static ContextMenuItem action(std::string label, bool enabled = true) { return {std::move(label), enabled, false}; }
    static ContextMenuItem separator_line() { return {{}, false, true}; }
};

struct ContextMenuRoot {};
struct ContextMenuPanel {};
struct ContextMenuRow {
    std::size_t index = 0;
};
struct ContextMenuSeparator {};

// An enabled row was clicked (any mouse button). Triggered globally before
// the menu is despawned, so the opener still finds its marker on `menu`.
struct ContextMenuPicked {
    engine::Entity menu;  // the root
    std::size_t index = 0;
};

struct ContextMenu {
    std::vector<ContextMenuItem> items;

    // Queues the menu with its panel's top-left corner at (x, y), logical
    // window pixels, and returns the root; the caller puts its marker on it.
    engine::Entity spawn(engine::Commands& commands, const assets::GameUiAssets& assets, float x, float y) &&;
};

}  // namespace game_ui::context_menu
