#pragma once
// How the next click or drag on the game is read: plainly, as the end of an
// item drag, or as the pick of a target for a pending purpose.
#include "src/core/items/item_config.hpp"
#include "src/network/events/events.hpp"
#include "src/player/interaction/intent.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/window/window.hpp"

#include <cstdint>
#include <variant>

namespace player::interaction::mode {

using intent::ThingLocation;
namespace msg = network::messages;

// Use this item with the thing picked.
struct UseWithPurpose {
    msg::ItemId item_id;
    ThingLocation source;
    friend bool operator==(const UseWithPurpose&, const UseWithPurpose&) = default;
};
// Cast this spell at the tile picked.
struct CastAtTile {
    msg::SpellId spell_id;
    friend bool operator==(const CastAtTile&, const CastAtTile&) = default;
};
// Give the item picked to this action-bar slot.
struct PickObject {
    std::uint16_t slot = 0;
    friend bool operator==(const PickObject&, const PickObject&) = default;
};
using TargetingPurpose = std::variant<UseWithPurpose, CastAtTile, PickObject>;

struct Idle {
    friend bool operator==(const Idle&, const Idle&) = default;
};
struct Dragging {
    bool moved = false;  // true after one pixel of travel
    core::items::SharedTileItem item;
    ThingLocation from;
    friend bool operator==(const Dragging&, const Dragging&) = default;
};
struct Targeting {
    TargetingPurpose purpose;
    friend bool operator==(const Targeting&, const Targeting&) = default;
};

// The resource; idle at first.
struct InteractionMode {
    std::variant<Idle, Dragging, Targeting> state;
    bool targeting() const { return std::holds_alternative<Targeting>(state); }
};

// The item picked for an action-bar slot in PickObject targeting.
struct ObjectPicked {
    core::items::SharedTileItem item;
    std::uint16_t slot = 0;
};

// The container window whose content the next container the server opens
// replaces.
struct ContainerNavTarget {
    game_ui::window::WindowId window;
};

// Use-with targeting ends when its source item changes or goes away on the
// server; every other mode and purpose is left alone.
void on_targeting_tile_changed(engine::Trigger<network::events::TileChanged> event,
                               engine::ResMut<InteractionMode> mode);
void on_targeting_container_updated(engine::Trigger<network::events::UpdateContainer> event,
                                    engine::ResMut<InteractionMode> mode);
void on_targeting_container_closed(engine::Trigger<network::events::ContainerClosed> event,
                                   engine::ResMut<InteractionMode> mode);
void on_targeting_inventory_updated(engine::Trigger<network::events::IventorySlotUpdated> event,
                                    engine::ResMut<InteractionMode> mode);

// Post-update: the window's cursor is a crosshair while targeting, the
// default one otherwise; written only when the targeting state changes, so
// a cursor set in between by another part of the interface stays.
struct LastTargeting {
    bool value = false;
};
void sync_targeting_cursor(engine::Res<InteractionMode> mode, engine::Local<LastTargeting> last,
                           engine::OptResMut<engine::window::PrimaryWindow> window);

}  // namespace player::interaction::mode
