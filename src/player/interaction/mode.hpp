#pragma once
// How the next click or drag on the game is read: plainly, as the end of an
// item drag, or as the pick of a target for a pending purpose.
#include "src/network/events/events.hpp"
#include "src/shared/player/mode.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/window/window.hpp"

#include <cstdint>
#include <variant>

namespace player::interaction::mode {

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
