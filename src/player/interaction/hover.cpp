/*
 * Keeps the game view's share of the hover record up to date and answers questions about it. Each
 * update maps the cursor through the viewport rectangle and the camera to a tile on the player's
 * floor, then takes the top creature there. The two resolvers read the record in the order tile,
 * container, equipment, so a tile left set would hide the item windows; that is why the update
 * clears it once the pointer leaves the view.
 */
#include "src/player/interaction/hover.hpp"

#include "src/camera/cameras.hpp"
#include "src/logging/target.hpp"
#include "src/shared/game_ui/viewport.hpp"
#include "src/shared/items/container.hpp"
#include "src/map/storage.hpp"
#include "src/shared/player/components.hpp"

#include "engine/transform/transform.hpp"
#include "engine/ui/node.hpp"
#include "engine/window/window.hpp"

#include <algorithm>
#include <cmath>

namespace player::interaction::hover {

namespace {

using core::items::ItemFlag;
using map::position::Position;
namespace msg = network::messages;

auto logger() { return logging::target<"player::interaction::hover">(); }

// At 32 units a tile the view spans 15 columns (480 / 32) and 11 rows (352 / 32).
constexpr float kViewWidth = 480;   // world units shown by the game camera
constexpr float kViewHeight = 352;
constexpr float kTileUnit = 0.03125f;  // 1 / 32

// The clamp has to come before the cast, because converting a float outside the target's range is
// undefined. 3216 gives 100.5 and so column 100; -5 floors to -1 and becomes 0.
std::uint16_t tile_coordinate(float v) {
    const float t = std::floor(v * kTileUnit);
    return static_cast<std::uint16_t>(std::clamp(t, 0.0f, 65535.0f));
}

template <class T>
std::string optional_string(const std::optional<T>& v) {
    return v ? fmt::format("Some({})", *v) : std::string("None");
}

}  // namespace

std::string debug_string(const MouseHoverState& h) {
    const std::string container = h.container ? fmt::format("Some({}v{})", h.container->index, h.container->generation) : "None";
    const std::string slot =
        h.inventory_slot ? fmt::format("Some({})", msg::variant_name(*h.inventory_slot)) : std::string("None");
    return fmt::format(
        "MouseHoverState {{ screen_position: ({}, {}), tile_position: {}, agent: {}, container: {}, "
        "container_slot: {}, inventory_slot: {} }}",
        h.screen_position[0], h.screen_position[1], optional_string(h.tile_position), optional_string(h.agent),
        container, optional_string(h.container_slot), slot);
}

// In a 960 by 704 view at the origin with the camera at (3216, -1616) on floor 7, the centre (480,
// 352) is tile (100, 50). Moving the pointer 64 pixels right adds 32 world units and gives column
// 101.
std::optional<Position> tile_under(std::array<float, 2> pointer, const ViewportRect& v, std::array<float, 2> camera,
                                   std::uint8_t floor) {
    const auto [x, y] = pointer;
    if (x < v.min_x || x > v.max_x || y < v.min_y || y > v.max_y) return std::nullopt;
    const float width = v.max_x - v.min_x;
    const float height = v.max_y - v.min_y;
    // A view without width or height still contains its own edge, so the division needs this
    // guard.
    const float fx = width > 0 ? (x - v.min_x) / width : 0.0f;
    const float fy = height > 0 ? (y - v.min_y) / height : 0.0f;
    // The same floor shift that places the hover outline: 0 on floor 7 and one tile more for each
    // floor with a lower number. Both must change together or the outline leaves the pointer.
    const float off = static_cast<float>(224 - 32 * static_cast<int>(floor));
    const float wx = (fx - 0.5f) * kViewWidth + camera[0];
    // Screen y grows downwards and world y upwards, hence the swapped subtraction here; rows grow
    // downwards again, hence off - wy below.
    const float wy = (0.5f - fy) * kViewHeight + camera[1];
    return Position{tile_coordinate(wx + off), tile_coordinate(off - wy), floor};
}

void update_hover_state(
    engine::OptRes<engine::window::CursorPosition> cursor,
    engine::Query<const engine::GlobalTransform&, engine::With<camera::GameCamera>> cameras,
    engine::Query<const Position&, engine::With<components::Player>> players, engine::Res<map::storage::Map> map,
    engine::Query<const engine::ui::ComputedNode&, const engine::ui::UiGlobalTransform&,
                  engine::With<game_ui::game_overlay::GameViewport>>
        viewports,
    engine::ResMut<MouseHoverState> hover) {
    const engine::GlobalTransform* camera = cameras.single();
    const Position* player = players.single();
    // Without a cursor, a single camera or a single player the record keeps its last values.
    if (!cursor || !camera || !player) return;

    // Asks for write access only when there is something to clear. The slot fields are not
    // touched, as they belong to the item windows.
    const auto clear_viewport = [&] {
        if (hover->tile_position || hover->agent) {
            auto& h = hover.edit();
            h.tile_position.reset();
            h.agent.reset();
        }
    };
    // The pointer has no position, so the tile and creature go, while screen_position keeps the
    // last known point.
    if (!cursor->position) {
        clear_viewport();
        return;
    }
    const std::array<float, 2> pointer{cursor->position->x, cursor->position->y};
    // Written before the viewport is looked at, so it also follows the pointer over the item
    // windows.
    if (hover->screen_position != pointer) hover.edit().screen_position = pointer;

    const engine::ui::ComputedNode* node = nullptr;
    const engine::ui::UiGlobalTransform* placed = nullptr;
    for (auto [n, t] : viewports) {
        node = &n;
        placed = &t;
        break;
    }
    if (!node) return;
    // Size and centre are brought to logical pixels, the unit of the pointer: a width of 1920 with
    // a factor of 0.5 becomes 960.
    const float s = node->inverse_scale_factor;
    const float w = node->size.x * s, h = node->size.y * s;
    const float cx = placed->center.x * s, cy = placed->center.y * s;
    const ViewportRect rect{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
    const auto translation = camera->translation();
    // The floor is the player's own, so a tile drawn from another floor is never the result.
    const std::optional<Position> tile = tile_under(pointer, rect, {translation.x, translation.y}, player->z);
    if (!tile) {
        clear_viewport();
        return;
    }
    const std::vector<msg::AgentId> agents = map->agents_at(*tile);
    const std::optional<msg::AgentId> top = agents.empty() ? std::nullopt : std::optional(agents.back());
    // A leftover container slot also forces a write, because it has to be reset once the pointer
    // is on a tile. The other slot fields stay, but the resolvers look at the tile first.
    if (hover->tile_position != tile || hover->agent != top || hover->container_slot) {
        auto& out = hover.edit();
        out.tile_position = tile;
        out.agent = top;
        out.container_slot.reset();
    }
}

std::optional<HoveredThing> resolve_hover_thing(const MouseHoverState& hover, const map::storage::Map& map,
                                                const ContainerWindows& containers,
                                                const components::PlayerInventory* inventory, bool for_use) {
    // A hovered tile settles the answer: if it is unknown or empty the result is none, and the
    // slots are not tried.
    if (hover.tile_position) {
        const map::storage::Tile* tile = map.tile(*hover.tile_position);
        if (!tile || tile->items.empty()) return std::nullopt;
        // Items lie bottom to top, so the last is the top one. With three items and Forceuse on
        // the middle one, the index is 2, or 1 when resolved for use.
        std::size_t index = tile->items.size() - 1;
        if (for_use) {
            const auto forced = std::find_if(tile->items.begin(), tile->items.end(), [](const auto& item) {
                return item && item->config && item->config->has(ItemFlag::Forceuse);
            });
            if (forced != tile->items.end()) index = static_cast<std::size_t>(forced - tile->items.begin());
        }
        return HoveredThing{std::nullopt, intent::OnTile{*hover.tile_position, index}, tile->items[index]};
    }
    if (hover.container) {
        auto found = containers.get(*hover.container);
        // A container whose window is gone, or that has no slot hovered, ends the search without
        // trying the equipment.
        if (!found || !hover.container_slot) return std::nullopt;
        const auto& [content, window] = *found;
        // Slots past the contents are empty: with 3 items, slot 5 holds nothing.
        if (*hover.container_slot >= content.items.size()) return std::nullopt;
        return HoveredThing{window.window, intent::InContainer{content.id, *hover.container_slot},
                            content.items[*hover.container_slot]};
    }
    if (hover.inventory_slot && inventory) {
        const auto it = inventory->slots.find(*hover.inventory_slot);
        if (it == inventory->slots.end() || !it->second) return std::nullopt;
        return HoveredThing{std::nullopt, intent::InInventory{*hover.inventory_slot}, it->second};
    }
    return std::nullopt;
}

std::optional<intent::ThingLocation> valid_drop_target(const MouseHoverState& hover, const map::storage::Map& map,
                                                       const ContainerWindows& containers,
                                                       const core::items::TileItem& item) {
    if (hover.tile_position) {
        const map::storage::Tile* tile = map.tile(*hover.tile_position);
        if (!tile || tile->items.empty()) return std::nullopt;
        const auto has = [&](ItemFlag flag) {
            return std::any_of(tile->items.begin(), tile->items.end(),
                               [&](const auto& i) { return i && i->config && i->config->has(flag); });
        };
        // One item with Fullbank is enough to allow the drop, and one with Bottom is enough to
        // forbid it, wherever they lie in the stack.
        if (!has(ItemFlag::Fullbank) || has(ItemFlag::Bottom)) return std::nullopt;
        return intent::OnTile{*hover.tile_position, 0};
    }
    // Unlike in resolve_hover_thing, a container without a hovered slot falls through to the
    // equipment check.
    if (hover.container && hover.container_slot) {
        auto found = containers.get(*hover.container);
        if (!found) return std::nullopt;
        const auto& [content, window] = *found;
        // Room is judged by the whole container, not by the hovered slot: at 20 items of 20 every
        // slot refuses.
        if (content.items.size() >= content.capacity) return std::nullopt;
        return intent::InContainer{content.id, *hover.container_slot};
    }
    logger()->info("valid_drop_target");
    logger()->info("Hover: {}", debug_string(hover));
    // An item whose config names no slot cannot be worn, so it fits nowhere in the equipment.
    if (!hover.inventory_slot || !item.config || !item.config->slot) return std::nullopt;
    const msg::InventorySlot from = *item.config->slot;
    const msg::InventorySlot to = *hover.inventory_slot;
    logger()->info("{} -> {}", msg::variant_name(from), msg::variant_name(to));
    // An item for BothHands may also be dropped on LeftHand. The reverse does not hold: a LeftHand
    // item is refused on BothHands.
    if (from == to || (from == msg::InventorySlot::BothHands && to == msg::InventorySlot::LeftHand))
        return intent::InInventory{to};
    return std::nullopt;
}

}  // namespace player::interaction::hover
