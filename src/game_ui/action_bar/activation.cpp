/*
 * Translates an activated slot into an event for player control or into a crosshair mode. The
 * handler first resolves the player and the combat target to an id and a tile, then cancels a
 * pending crosshair, and only then looks up the slot and branches on its action and aim. Spells
 * leave as CastSpellRequested and items as InteractionIntent. A crosshair aim sends nothing yet:
 * it parks the spell or item in InteractionMode until a tile or thing is picked.
 */
#include "src/game_ui/action_bar/activation.hpp"

#include "src/network/events/events.hpp"
#include "src/player/interaction/intent.hpp"
#include "src/player/spells.hpp"

#include <optional>

namespace game_ui::action_bar::activation {

namespace {

namespace msg = network::messages;
namespace intent = player::interaction::intent;
namespace mode_ns = player::interaction::mode;

// A snapshot taken at activation, so that the player and the combat target can go through the same
// code.
struct Creature {
    msg::AgentId id;
    map::position::Position position;
};

void deny_no_target(engine::Commands& commands) {
    commands.trigger(network::events::ShowTextMessage{{"You have no target.", msg::TextMessageType::ActionDenied}});
}

// Uses the item on the creature's tile: the tile's top item, with the
// creature as the target.
void use_item_on(engine::Commands& commands, std::uint16_t item_id, const Creature& creature,
                 const map::storage::Map* map) {
    // Without a map or a top item, the request still goes out with item id 0 and stack index 0;
    // the creature's id and tile are filled in regardless.
    const auto top = map ? map->top_item(creature.position) : std::nullopt;
    intent::UseWith use;
    use.source_item_id = msg::ItemId{item_id};
    use.target_item_id = msg::ItemId{top ? top->item->config->id : std::uint16_t{0}};
    use.target_agent = creature.id;
    use.source = intent::ById{};
    use.target = intent::OnTile{creature.position, top ? top->index : 0};
    commands.trigger(intent::InteractionIntent{use});
}

}  // namespace

void on_action_slot_activated(
    engine::Trigger<ActionSlotActivated> event, engine::Res<ActionBar> bar, engine::OptRes<map::storage::Map> map,
    engine::OptResMut<player::interaction::mode::InteractionMode> mode, engine::OptRes<player::target::CombatTarget> combat,
    engine::Query<const player::components::Player&, const map::position::Position&> own,
    engine::Query<const map::position::Position&> positions, engine::Commands commands) {
    // Stays empty unless there is exactly one player entity; the Yourself aims then do nothing,
    // without a message.
    std::optional<Creature> self;
    if (const auto one = own.single()) self = Creature{std::get<0>(*one).id, std::get<1>(*one)};
    std::optional<Creature> target;
    // The combat target is known only by agent id, so the map must supply its entity and the
    // entity its position. If any link is missing, the target stays empty and the player is told
    // there is none.
    if (combat && combat->target && map) {
        const auto entity = map->agent_entities.find(*combat->target);
        if (entity != map->agent_entities.end())
            if (const auto* at = positions.get(entity->second)) target = Creature{*combat->target, *at};
    }

    // Comes before the slot lookup, so activating an empty slot also cancels the crosshair. The
    // targeting() test leaves other modes untouched and avoids marking the resource as changed for
    // nothing.
    if (mode && (*mode)->targeting()) mode->edit().state = mode_ns::Idle{};
    const auto found = bar->slots.find(event->slot);
    if (found == bar->slots.end()) return;

    if (const auto* spell = std::get_if<SpellAction>(&found->second)) {
        const msg::SpellId id{spell->id};
        const auto cast = [&](msg::SpellTarget at) {
            commands.trigger(player::spells::CastSpellRequested{id, at, std::nullopt});
        };
        // A spell without an aim is cast with no target at all, which differs from aiming it at
        // the player.
        if (!spell->aim) return cast(msg::SpellTarget::none());
        switch (*spell->aim) {
            case Aim::Yourself:
                if (self) cast(msg::SpellTarget::at_agent(self->id));
                return;
            case Aim::Target:
                if (target) return cast(msg::SpellTarget::at_agent(target->id));
                return deny_no_target(commands);
            case Aim::Crosshair:
                // Stores the spell id in the mode, so later edits to the slot do not alter the
                // pending cast.
                if (mode) mode->edit().state = mode_ns::Targeting{mode_ns::CastAtTile{id}};
                return;
        }
        return;
    }
    // Spells have all returned by now; std::get would throw if the slot held anything but an item
    // here.
    const auto& item = std::get<ItemAction>(found->second);
    // No aim means the item is used by itself, as a plain Use instead of the UseWith that
    // use_item_on builds.
    if (!item.aim) {
        commands.trigger(intent::InteractionIntent{intent::Use{msg::ItemId{item.item_id}, intent::ById{}, std::nullopt}});
        return;
    }
    switch (*item.aim) {
        case Aim::Yourself:
            if (self) use_item_on(commands, item.item_id, *self, map.get());
            return;
        case Aim::Target:
            if (target) return use_item_on(commands, item.item_id, *target, map.get());
            return deny_no_target(commands);
        case Aim::Crosshair:
            if (mode) mode->edit().state = mode_ns::Targeting{mode_ns::UseWithPurpose{msg::ItemId{item.item_id}, intent::ById{}}};
            return;
    }
}

}  // namespace game_ui::action_bar::activation
