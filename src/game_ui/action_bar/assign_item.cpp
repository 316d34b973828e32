/*
 * Sorts a picked item by its flags: it opens the target dialog, fills the slot directly or shows a
 * refusal.
 */
#include "src/game_ui/action_bar/assign_item.hpp"

#include "src/shared/game_ui/action_bar_events.hpp"
#include "src/network/events/events.hpp"

namespace game_ui::action_bar::assign_item {

void on_object_picked(engine::Trigger<player::interaction::mode::ObjectPicked> event, engine::ResMut<ActionBar> bar,
                      engine::Commands commands) {
    namespace msg = network::messages;
    using core::items::ItemFlag;
    // A pick without an item or its config is ignored silently.
    if (!event->item || !event->item->config) return;
    const core::items::ItemConfig& config = *event->item->config;
    // Tested before Usable, so an item with both flags gets the dialog; the bar stays unchanged
    // here.
    if (config.has(ItemFlag::Multiuse)) {
        commands.trigger(OpenTargetDialog{msg::ItemId{config.id}, event->slot});
    } else if (config.has(ItemFlag::Usable)) {
        // Replaces whatever the slot held.
        bar.edit().slots.insert_or_assign(event->slot, ItemAction{config.id, std::nullopt});
    } else {
        commands.trigger(
            network::events::ShowTextMessage{{"This object cannot be used.", msg::TextMessageType::ActionDenied}});
    }
}

}  // namespace game_ui::action_bar::assign_item
