/*
 * Scans the docks linearly and returns at the first id that matches.
 */
#include "src/game_ui/window/dock.hpp"

namespace game_ui::window {

std::optional<Entity> find_dock(const DockQuery& docks, DockId id) {
    for (auto [entity, dock] : docks)
        if (dock.id == id) return entity;
    return std::nullopt;
}

}  // namespace game_ui::window
