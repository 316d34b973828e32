/*
 * Ends use-with targeting once its source item is no longer where it was picked, and keeps the
 * window cursor in step with the mode. Each event handler gets the purpose through use_with,
 * narrows its source to the kind of place the event is about, and returns unless it is the same
 * place. Leaving sets the mode to Idle, which sync_targeting_cursor then notices as a change.
 */
#include "src/player/interaction/mode.hpp"

#include "src/logging/target.hpp"

namespace player::interaction::mode {

namespace {

auto logger() { return logging::target<"player::interaction::mode">(); }

// The use-with purpose, when the mode is use-with targeting.
const UseWithPurpose* use_with(const InteractionMode& mode) {
    // Null both outside targeting and for a targeting purpose of another kind, so the handlers
    // need one check to leave those modes alone.
    const auto* targeting = std::get_if<Targeting>(&mode.state);
    return targeting ? std::get_if<UseWithPurpose>(&targeting->purpose) : nullptr;
}

void leave(engine::ResMut<InteractionMode>& mode) { mode.edit().state = Idle{}; }

}  // namespace

void on_targeting_tile_changed(engine::Trigger<network::events::TileChanged> event,
                               engine::ResMut<InteractionMode> mode) {
    const UseWithPurpose* purpose = use_with(*mode);
    const auto* source = purpose ? std::get_if<intent::OnTile>(&purpose->source) : nullptr;
    if (!source || source->position != event->position) return;
    // Empty entries are not counted: the n-th entry holding an item is index n.
    std::size_t index = 0;
    for (const auto& entry : event->items.items) {
        if (!entry) continue;
        // With entries A, empty, B, a stack index of 1 names B. The same id at that index keeps
        // the targeting alive.
        if (index++ == source->stack_index) {
            if (entry->id != purpose->item_id) leave(mode);
            return;
        }
    }
    // The tile now holds too few items to reach the stack index, so the source is gone.
    leave(mode);
}

void on_targeting_container_updated(engine::Trigger<network::events::UpdateContainer> event,
                                    engine::ResMut<InteractionMode> mode) {
    const UseWithPurpose* purpose = use_with(*mode);
    const auto* source = purpose ? std::get_if<intent::InContainer>(&purpose->source) : nullptr;
    if (!source || source->container_id != event->container_id) return;
    // The bounds test comes first: slot 4 in a list of four items lies past the end and counts as
    // gone.
    if (source->slot < event->items.size() && event->items[source->slot].id == purpose->item_id) return;
    leave(mode);
}

void on_targeting_container_closed(engine::Trigger<network::events::ContainerClosed> event,
                                   engine::ResMut<InteractionMode> mode) {
    const UseWithPurpose* purpose = use_with(*mode);
    const auto* source = purpose ? std::get_if<intent::InContainer>(&purpose->source) : nullptr;
    if (source && source->container_id == event->container_id) leave(mode);
}

void on_targeting_inventory_updated(engine::Trigger<network::events::IventorySlotUpdated> event,
                                    engine::ResMut<InteractionMode> mode) {
    const UseWithPurpose* purpose = use_with(*mode);
    const auto* source = purpose ? std::get_if<intent::InInventory>(&purpose->source) : nullptr;
    if (!source || source->slot != event->slot) return;
    if (event->item_id != purpose->item_id) leave(mode);
}

void sync_targeting_cursor(engine::Res<InteractionMode> mode, engine::Local<LastTargeting> last,
                           engine::OptResMut<engine::window::PrimaryWindow> window) {
    const bool targeting = mode->targeting();
    if (targeting == last->value) return;
    logger()->info("Is targeting: {}. Last active: {}", targeting, last->value);
    // Recorded before the window check, so a change is logged and handled once even when there is
    // no window.
    last->value = targeting;
    if (!window) return;
    const auto icon = targeting ? engine::window::CursorIcon::Crosshair : engine::window::CursorIcon::Default;
    if ((*window)->cursor_icon != icon) (*window).edit().cursor_icon = icon;
}

}  // namespace player::interaction::mode
