/*
 * Opens the context menu for a thing and performs the row that is picked. on_open_thing_menu makes
 * one menu item for each action from menu_actions and stores the same list in a ThingMenu on the
 * menu's root. on_thing_menu_picked uses the picked index directly on that list, so items and
 * actions must keep the same order and length, separators included. The picked action then leaves
 * as an intent, a targeting mode, a target change, a message or a clipboard request.
 */
#include "src/player/interaction/thing_menu.hpp"

#include "src/network/messages/client_message.hpp"
#include "src/shared/network/send_message.hpp"

#include "src/logging/target.hpp"

#include <fmt/format.h>

namespace player::interaction::thing_menu {

namespace {
auto logger() { return logging::target<"player::interaction::thing_menu">(); }
}  // namespace

std::vector<ThingMenuAction> menu_actions(const std::optional<intent::UseKind>& use_kind,
                                          const std::optional<ThingMenuAgent>& agent,
                                          std::optional<msg::AgentId> current_target) {
    std::vector<ThingMenuAction> out{action::Look{}};
    if (use_kind) out.push_back(action::Use{*use_kind});
    if (!agent) return out;
    out.push_back(action::Separator{});
    // Counted after the first separator, so the second one is added only when an attack or message
    // row came between. The player's own creature, with no use kind and not targeted, gives Look,
    // separator, Copy Name.
    const std::size_t before = out.size();
    // Tested before the kind of creature, so the current target can be dropped whatever it is. An
    // absent target equals no id. An Npc that is not the target gets neither attack row.
    if (current_target == agent->id)
        out.push_back(action::StopAttack{agent->id});
    else if (!agent->is_self && agent->kind != msg::AgentKind::Npc)
        out.push_back(action::Attack{agent->id});
    if (!agent->is_self && agent->kind == msg::AgentKind::Player) out.push_back(action::MessageTo{agent->name});
    if (out.size() > before) out.push_back(action::Separator{});
    out.push_back(action::CopyName{agent->name});
    return out;
}

std::string row_label(const ThingMenuAction& a) {
    struct Visit {
        std::string operator()(const action::Look&) const { return "Look"; }
        std::string operator()(const action::Use& u) const {
            switch (u.kind) {
                case intent::UseKind::UseWith: return "Use with ...";
                case intent::UseKind::Open: return "Open";
                // Leaves the switch for the return below it, which also gives the function a
                // result for a value outside the enumerators.
                case intent::UseKind::Use: break;
            }
            return "Use";
        }
        std::string operator()(const action::Attack&) const { return "Attack"; }
        std::string operator()(const action::StopAttack&) const { return "Stop Attack"; }
        std::string operator()(const action::MessageTo& m) const { return fmt::format("Message to {}", m.name); }
        std::string operator()(const action::CopyName&) const { return "Copy Name"; }
        // The label stays empty because on_open_thing_menu draws separators as lines and does not
        // ask for their text.
        std::string operator()(const action::Separator&) const { return {}; }
    };
    return std::visit(Visit{}, a);
}

void on_open_thing_menu(engine::Trigger<OpenThingMenu> event, engine::Res<game_ui::assets::GameUiAssets> assets,
                        engine::Res<target::CombatTarget> combat, engine::Commands commands) {
    // The combat target is read once, at opening. The row stays Attack or Stop Attack even if the
    // target changes while the menu is open.
    std::vector<ThingMenuAction> actions = menu_actions(event->use_kind, event->agent, combat->target);
    game_ui::context_menu::ContextMenu menu;
    // Separators become items too; skipping one would shift the index of the rows after it away
    // from the stored actions.
    for (const ThingMenuAction& a : actions)
        menu.items.push_back(std::holds_alternative<action::Separator>(a)
                                 ? game_ui::context_menu::ContextMenuItem::separator_line()
                                 : game_ui::context_menu::ContextMenuItem::action(row_label(a)));
    const engine::Entity root =
        std::move(menu).spawn(commands, *assets, event->screen_position[0], event->screen_position[1]);
    // The actions are moved into the component only now, after the loop above has read their
    // labels.
    commands.entity(root).insert(
        ThingMenu{event->window, event->agent, event->location, event->item_id, event->use_kind, std::move(actions)});
}

void on_thing_menu_picked(engine::Trigger<game_ui::context_menu::ContextMenuPicked> event,
                          engine::Query<const ThingMenu&> menus, engine::Res<map::storage::Map> map,
                          engine::Query<engine::Entity, engine::With<target::TargetSquare>> squares,
                          engine::ResMut<target::CombatTarget> combat, engine::ResMut<mode::InteractionMode> mode,
                          engine::Commands commands) {
    const ThingMenu* menu = menus.get(event->menu);
    // A pick from a context menu that has no ThingMenu on its root belongs to someone else and is
    // ignored, as is an index past the stored rows.
    if (!menu || event->index >= menu->actions.size()) return;
    struct Visit {
        const ThingMenu& menu;
        const map::storage::Map& map;
        const engine::Query<engine::Entity, engine::With<target::TargetSquare>>& squares;
        engine::ResMut<target::CombatTarget>& combat;
        engine::ResMut<mode::InteractionMode>& mode;
        engine::Commands& commands;
        void operator()(const action::Look&) const {
            commands.trigger(intent::InteractionIntent{intent::LookAt{menu.location}});
        }
        // Passes on the window and location saved at opening. For a use-with item this starts
        // targeting instead of sending an intent.
        void operator()(const action::Use& u) const {
            use_thing(u.kind, menu.location, menu.item_id, menu.window, commands, mode.edit());
        }
        void operator()(const action::Attack& a) const {
            target::change_target(combat.edit(), a.agent, map, squares, commands);
        }
        void operator()(const action::StopAttack& a) const {
            // The target may have changed since the menu opened. Only the creature the row was
            // made for is dropped, so a newer target survives an old menu.
            if (combat->target != a.agent) return;
            target::change_target(combat.edit(), std::nullopt, map, squares, commands);
        }
        void operator()(const action::MessageTo& m) const {
            commands.trigger(network::systems::SendMessage{msg::OpenPmChat{m.name}});
        }
        void operator()(const action::CopyName& c) const { commands.trigger(CopyToClipboard{c.name}); }
        void operator()(const action::Separator&) const {}
    };
    std::visit(Visit{*menu, *map, squares, combat, mode, commands}, menu->actions[event->index]);
}

void on_copy_to_clipboard(engine::Trigger<CopyToClipboard> event, engine::OptRes<engine::window::Desktop> desktop) {
    // The desktop resource is optional; without it the text is dropped with a warning, so copying
    // does not stop the game.
    if (!desktop) {
        logger()->warn("could not copy to the clipboard: {}", "no desktop to copy to");
        return;
    }
    const engine::Result result = desktop->set_clipboard_text(event->text);
    if (!result) logger()->warn("could not copy to the clipboard: {}", result.error());
}

void close_thing_menu_when_its_agent_leaves(engine::Trigger<network::events::RemoveAgent> event,
                                            engine::Query<engine::Entity, const ThingMenu&> menus,
                                            engine::Commands commands) {
    for (auto [e, menu] : menus)
        if (menu.agent && menu.agent->id == event->agent_id) commands.entity(e).despawn();
}

}  // namespace player::interaction::thing_menu
