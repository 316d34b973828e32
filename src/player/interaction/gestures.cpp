/*
 * Turns pointer events on the interface root into triggered requests, with the interaction mode
 * carrying a gesture from one handler to the next. A press stores the hover record, the drag start
 * resolves it to a thing and enters Dragging, the first pixel of travel marks it moved, and the
 * drag end returns to Idle and asks for the move. A click either finishes targeting or is read by
 * button and modifier keys. The click that closes a moved drag is dropped only while the mode is
 * still Dragging, so it has to arrive before the drag end handler resets the mode.
 */
#include "src/player/interaction/gestures.hpp"

#include "src/shared/items/events.hpp"
#include "src/player/interaction/thing_menu.hpp"
#include "src/player/spells.hpp"

#include <algorithm>
#include <cmath>

namespace player::interaction::gestures {

namespace {

using engine::input::KeyCode;
using engine::input::MouseButton;
using core::items::ItemFlag;
namespace msg = network::messages;

bool held(const Keys& keys, KeyCode left, KeyCode right) { return keys.pressed(left) || keys.pressed(right); }
bool shift(const Keys& k) { return held(k, KeyCode::ShiftLeft, KeyCode::ShiftRight); }
bool ctrl(const Keys& k) { return held(k, KeyCode::ControlLeft, KeyCode::ControlRight); }
bool alt(const Keys& k) { return held(k, KeyCode::AltLeft, KeyCode::AltRight); }

bool has(const core::items::TileItem& item, ItemFlag flag) { return item.config && item.config->has(flag); }
// An item without a config gets id 0.
msg::ItemId item_id(const core::items::TileItem& item) {
    return msg::ItemId{item.config ? item.config->id : std::uint16_t{0}};
}
std::optional<intent::UseKind> use_kind_of(const core::items::TileItem& item) {
    return item.config ? intent::use_kind(*item.config) : std::nullopt;
}

// The pick of a target while targeting, by its purpose.
void pick_target(const mode::TargetingPurpose& purpose, const hover::MouseHoverState& hover,
                 const map::storage::Map& map, const components::PlayerInventory* inventory,
                 const hover::ContainerWindows& containers, engine::Commands& commands) {
    // Resolved for use, so a Forceuse item lower in the stack is chosen over the top one. The
    // hovered creature, if there is one, goes along with the item.
    if (const auto* with = std::get_if<mode::UseWithPurpose>(&purpose)) {
        const auto thing = hover::resolve_hover_thing(hover, map, containers, inventory, true);
        if (!thing) return;
        commands.trigger(intent::InteractionIntent{
            intent::UseWith{with->item_id, item_id(*thing->item), hover.agent, with->source, thing->location}});
    } else if (const auto* cast = std::get_if<mode::CastAtTile>(&purpose)) {
        // Off the game view there is no tile and nothing is cast, though the click has already
        // ended the targeting.
        if (!hover.tile_position) return;
        commands.trigger(spells::CastSpellRequested{
            cast->spell_id, msg::SpellTarget::at_position(*hover.tile_position), std::nullopt});
    } else if (const auto* pick = std::get_if<mode::PickObject>(&purpose)) {
        const auto thing = hover::resolve_hover_thing(hover, map, containers, inventory, false);
        if (!thing) return;
        commands.trigger(mode::ObjectPicked{thing->item, pick->slot});
    }
}

}  // namespace

// Tiles are compared by position alone because a drop on a tile always carries stack index 0. An
// item taken from index 3 and released on its own tile would otherwise count as moved. Different
// kinds of place fall through to the variant comparison, which is false for them.
bool same_place(const intent::ThingLocation& from, const intent::ThingLocation& to) {
    if (const auto* a = std::get_if<intent::OnTile>(&from))
        if (const auto* b = std::get_if<intent::OnTile>(&to)) return a->position == b->position;
    return from == to;
}

void attach_observers(engine::Trigger<engine::OnAdd<game_ui::MainUI>> trigger, engine::Commands commands) {
    commands.entity(trigger.target())
        .observe(&on_press)
        .observe(&on_drag_start)
        .observe(&on_drag)
        .observe(&on_drag_end)
        .observe(&on_click);
}

void on_click(engine::Trigger<engine::ui::Pointer<engine::ui::Click>> click, engine::Res<Keys> keys,
              engine::Res<hover::MouseHoverState> hover, engine::Res<map::storage::Map> map,
              engine::OptRes<components::PlayerInventory> inventory, hover::ContainerWindows containers,
              engine::Query<const components::Player&> players, engine::Query<const agent::components::Agent&> agents,
              engine::ResMut<mode::InteractionMode> mode, engine::ResMut<target::CombatTarget> combat,
              Squares squares, engine::Commands commands) {
    const components::PlayerInventory* carried = inventory ? &*inventory : nullptr;
    const MouseButton button = click->event.button;
    // The release that ends an item drag also arrives here as a click; without this test it would
    // walk or look at the drop point as well.
    if (const auto* dragging = std::get_if<mode::Dragging>(&mode->state); dragging && dragging->moved) return;
    if (const auto* targeting = std::get_if<mode::Targeting>(&mode->state)) {
        // A copy, because setting the state to Idle on the next line destroys the Targeting that
        // holds the purpose.
        const mode::TargetingPurpose purpose = targeting->purpose;
        // Any button ends the targeting, but only the left one picks; another button is thus a
        // plain cancel and does nothing else.
        mode.edit().state = mode::Idle{};
        if (button == MouseButton::Left) pick_target(purpose, *hover, *map, carried, containers, commands);
        return;
    }

    const components::Player* player = players.single();
    // Empty unless there is exactly one player. No id equals an empty value, so then no creature
    // counts as the player's own below.
    const std::optional<msg::AgentId> self = player ? std::optional(player->id) : std::nullopt;
    if (button == MouseButton::Left) {
        // Shift is tested first and wins over Ctrl and Alt. With only Ctrl or Alt held, a left
        // click does nothing.
        if (shift(*keys)) {
            if (auto thing = hover::resolve_hover_thing(*hover, *map, containers, carried, false))
                commands.trigger(intent::InteractionIntent{intent::LookAt{thing->location}});
        } else if (!ctrl(*keys) && !alt(*keys) && hover->tile_position) {
            commands.trigger(intent::InteractionIntent{intent::WalkTo{*hover->tile_position}});
        }
        return;
    }
    if (button != MouseButton::Right) return;

    if (ctrl(*keys)) {
        // The menu needs a thing: without one it stays closed even over a creature.
        const auto thing = hover::resolve_hover_thing(*hover, *map, containers, carried, false);
        if (!thing) return;
        std::optional<thing_menu::ThingMenuAgent> agent;
        // The creature's part of the menu is filled only when its id leads to an entity that has
        // an Agent; otherwise the menu opens for the thing alone.
        if (hover->agent) {
            const auto found = map->agent_entities.find(*hover->agent);
            if (found != map->agent_entities.end())
                if (const agent::components::Agent* a = agents.get(found->second))
                    agent = thing_menu::ThingMenuAgent{a->name, a->id, a->id == self, a->kind};
        }
        commands.trigger(thing_menu::OpenThingMenu{thing->window, std::move(agent), thing->location,
                                                   item_id(*thing->item), use_kind_of(*thing->item),
                                                   hover->screen_position});
        return;
    }

    // The top creature that is not the player's own is attacked (or let go).
    if (hover->tile_position) {
        // The last id is the topmost creature, hence the search from the back. With a stack of 5,
        // 9 and the player's own on top, 9 is found; if 9 is already the target, next is empty and
        // it is let go.
        const std::vector<msg::AgentId> stack = map->agents_at(*hover->tile_position);
        const auto other = std::find_if(stack.rbegin(), stack.rend(), [&](msg::AgentId id) { return id != self; });
        if (other != stack.rend()) {
            const std::optional<msg::AgentId> next =
                combat->target == *other ? std::nullopt : std::optional<msg::AgentId>(*other);
            target::change_target(combat.edit(), next, *map, squares, commands);
            // A creature takes the click, so the item under it is not used.
            return;
        }
    }
    const auto thing = hover::resolve_hover_thing(*hover, *map, containers, carried, false);
    if (!thing) return;
    // Items without a use kind, or without a config, ignore the click.
    if (const auto kind = use_kind_of(*thing->item))
        use_thing(*kind, thing->location, item_id(*thing->item), thing->window, commands, mode.edit());
}

void on_press(engine::Trigger<engine::ui::Pointer<engine::ui::Pressed>> press,
              engine::Res<hover::MouseHoverState> hover, engine::ResMut<PressedHover> pressed) {
    if (press->event.button != MouseButton::Left) return;
    // The node is kept with the record so that the drag start can tell whether this press belongs
    // to its own drag. Presses of other buttons leave the last record in place.
    pressed.edit() = PressedHover{press->entity, *hover};
}

void on_drag_start(engine::Trigger<engine::ui::Pointer<engine::ui::DragStart>> drag,
                   engine::Res<hover::MouseHoverState> hover, engine::Res<PressedHover> pressed,
                   engine::Res<map::storage::Map> map,
                   engine::OptRes<components::PlayerInventory> inventory, hover::ContainerWindows containers,
                   engine::ResMut<mode::InteractionMode> mode) {
    // Leaves a pending target choice alone, so a slightly shaky click can still make the pick.
    if (mode->targeting()) return;
    // Comes before the button test, so a drag begun with another button also ends a leftover mode.
    if (!std::holds_alternative<mode::Idle>(mode->state)) mode.edit().state = mode::Idle{};
    if (drag->event.button != MouseButton::Left) return;
    // The drag's node is the one the button went down on.
    const hover::MouseHoverState& at_press = pressed->node == drag->entity ? pressed->hover : *hover;
    const auto thing = hover::resolve_hover_thing(at_press, *map, containers, inventory ? &*inventory : nullptr, false);
    // An item without a config has no flags and therefore passes as movable.
    if (!thing || has(*thing->item, ItemFlag::NotMovable)) return;
    // The place is fixed here and is what the move request later names as its source. The drag
    // does not count as moved until on_drag has seen enough travel.
    mode.edit().state = mode::Dragging{false, thing->item, thing->location};
}

void on_drag(engine::Trigger<engine::ui::Pointer<engine::ui::Drag>> drag, engine::ResMut<mode::InteractionMode> mode,
             engine::Commands commands) {
    const auto* dragging = std::get_if<mode::Dragging>(&mode->state);
    // Once moved is set, further drag events stop here, so ItemDragStarted is triggered once for a
    // drag.
    if (!dragging || dragging->moved) return;
    const engine::Vec2 travel = drag->event.distance;
    // The longer axis decides: (0.6, 0.9) is not yet a drag, (0.2, -1) is.
    if (std::max(std::abs(travel.x), std::abs(travel.y)) < 1.0f) return;
    auto& d = std::get<mode::Dragging>(mode.edit().state);
    d.moved = true;
    commands.trigger(items::events::ItemDragStarted{d.from, d.item});
}

void on_drag_end(engine::Trigger<engine::ui::Pointer<engine::ui::DragEnd>>, engine::Res<Keys> keys,
                 engine::Res<hover::MouseHoverState> hover, engine::Res<map::storage::Map> map,
                 hover::ContainerWindows containers, engine::ResMut<mode::InteractionMode> mode,
                 engine::Commands commands) {
    const auto* dragging = std::get_if<mode::Dragging>(&mode->state);
    if (!dragging) return;
    // Sent also for a drag that never travelled a pixel, so a listener can receive the end without
    // having seen a start.
    commands.trigger(items::events::ItemDragEnded{});
    // Copied before the mode is overwritten, since the pointer refers into the state that the next
    // line replaces.
    const mode::Dragging drag = *dragging;
    mode.edit().state = mode::Idle{};
    if (!drag.moved || !drag.item) return;
    const auto to = hover::valid_drop_target(*hover, *map, containers, *drag.item);
    if (!to || same_place(drag.from, *to)) return;
    // Ctrl counts at the release, not at the start of the drag. A stack of one has nothing to
    // divide and moves like a plain drop.
    if (ctrl(*keys) && has(*drag.item, ItemFlag::Cumulative) && drag.item->data >= 2) {
        commands.trigger(items::events::OpenSplitDialog{drag.from, *to, drag.item});
        return;
    }
    // The item's whole data value is sent as the amount, so a stack of 40 moves entire.
    commands.trigger(
        intent::InteractionIntent{intent::Move{drag.item->data, item_id(*drag.item), drag.from, *to}});
}

}  // namespace player::interaction::gestures
