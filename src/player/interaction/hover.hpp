#pragma once
// What the mouse pointer is over: the game tile and its top creature, or a
// container or equipment slot; and the thing that lies there.
//
// The viewport part is kept by `update_hover_state` every frame; the slot
// part by the pointer over and out observers of the item windows. The
// gestures decide every click, drag and drop from this record alone.
#include "src/shared/core/item_config.hpp"
#include "src/shared/game_ui/window.hpp"
#include "src/map/position.hpp"
#include "src/network/messages/value_types.hpp"
#include "src/shared/player/components.hpp"
#include "src/player/interaction/intent.hpp"
#include "src/shared/player/hover_state.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/ecs/entity.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace map::storage {
class Map;
}
namespace items::container {
struct LootContainerUI;
}
namespace engine::window {
struct CursorPosition;
}
namespace engine::ui {
struct ComputedNode;
struct UiGlobalTransform;
}  // namespace engine::ui
namespace engine {
struct GlobalTransform;
}
namespace camera {
struct GameCamera;
}
namespace game_ui::game_overlay {
struct GameViewport;
}

namespace player::interaction::hover {

// "MouseHoverState { screen_position: .., tile_position: .., ... }".
std::string debug_string(const MouseHoverState& hover);

// The thing under the pointer.
struct HoveredThing {
    std::optional<game_ui::window::WindowId> window;  // set for a container slot only
    intent::ThingLocation location;
    core::items::SharedTileItem item;
};

using ContainerWindows =
    engine::Query<const items::container::LootContainerUI&, const game_ui::window::UiWindowRef&>;

// The viewport placement that the hover reads, logical pixels.
struct ViewportRect {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};
// The tile under `pointer` (logical pixels) in `viewport`, for the game
// camera at `camera` (world units) and the player on `floor`; none outside
// the rectangle (its borders count as inside). Coordinates left of column 0
// or above row 0 clamp to 0.
std::optional<map::position::Position> tile_under(std::array<float, 2> pointer, const ViewportRect& viewport,
                                                  std::array<float, 2> camera, std::uint8_t floor);

// Pre-update, every state: the pointer, the tile under it and its top
// creature. Skipped by the engine unless there is exactly one game camera
// and one player creature.
void update_hover_state(
    engine::OptRes<engine::window::CursorPosition> cursor,
    engine::Query<const engine::GlobalTransform&, engine::With<camera::GameCamera>> cameras,
    engine::Query<const map::position::Position&, engine::With<components::Player>> players,
    engine::Res<map::storage::Map> map,
    engine::Query<const engine::ui::ComputedNode&, const engine::ui::UiGlobalTransform&,
                  engine::With<game_ui::game_overlay::GameViewport>>
        viewports,
    engine::ResMut<MouseHoverState> hover);

// The thing under the pointer, by precedence: the hovered tile (its top
// item, or with `for_use` its bottom-most `forceuse` item, else the top);
// else the hovered container slot; else the hovered equipment slot.
std::optional<HoveredThing> resolve_hover_thing(const MouseHoverState& hover, const map::storage::Map& map,
                                                const ContainerWindows& containers,
                                                const components::PlayerInventory* inventory, bool for_use);

// Where a dragged `item` may be dropped, by what is hovered: a tile with a
// `fullbank` item and none that is `bottom` (stack index 0); a container
// slot of a window that has room; an equipment slot that fits the item.
// Logs its reasoning for the equipment at info level.
std::optional<intent::ThingLocation> valid_drop_target(const MouseHoverState& hover, const map::storage::Map& map,
                                                       const ContainerWindows& containers,
                                                       const core::items::TileItem& item);

}  // namespace player::interaction::hover
