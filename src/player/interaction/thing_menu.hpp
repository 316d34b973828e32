#pragma once
// The context menu on a thing: look, use (or open, or use with), attack or
// stop attacking, message the player, copy the name. Its rows are chosen
// when it opens and kept on the menu as a snapshot; the picked row is
// performed here.
#include "src/shared/game_ui/assets.hpp"
#include "src/shared/game_ui/context_menu.hpp"
#include "src/map/storage.hpp"
#include "src/network/events/events.hpp"
#include "src/player/interaction/intent.hpp"
#include "src/player/interaction/mode.hpp"
#include "src/player/target.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/window/window.hpp"

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace player::interaction::thing_menu {

namespace msg = network::messages;

struct ThingMenuAgent {
    std::string name;
    msg::AgentId id;
    bool is_self = false;  // the player's own creature
    msg::AgentKind kind = msg::AgentKind::Creature;
    friend bool operator==(const ThingMenuAgent&, const ThingMenuAgent&) = default;
};

// Raised by Ctrl and a secondary click on a thing.
struct OpenThingMenu {
    std::optional<game_ui::window::WindowId> window;  // the container window the item lies in
    std::optional<ThingMenuAgent> agent;              // the creature under the pointer
    intent::ThingLocation location;
    msg::ItemId item_id;
    std::optional<intent::UseKind> use_kind;
    std::array<float, 2> screen_position{0, 0};  // where the menu opens, logical pixels
};

namespace action {
struct Look {
    friend bool operator==(const Look&, const Look&) = default;
};
struct Use {
    intent::UseKind kind;
    friend bool operator==(const Use&, const Use&) = default;
};
struct Attack {
    msg::AgentId agent;
    friend bool operator==(const Attack&, const Attack&) = default;
};
struct StopAttack {
    msg::AgentId agent;
    friend bool operator==(const StopAttack&, const StopAttack&) = default;
};
struct MessageTo {
    std::string name;
    friend bool operator==(const MessageTo&, const MessageTo&) = default;
};
struct CopyName {
    std::string name;
    friend bool operator==(const CopyName&, const CopyName&) = default;
};
struct Separator {
    friend bool operator==(const Separator&, const Separator&) = default;
};
}  // namespace action
using ThingMenuAction = std::variant<action::Look, action::Use, action::Attack, action::StopAttack,
                                     action::MessageTo, action::CopyName, action::Separator>;

// On the root of an open thing menu: what it was opened on and its rows.
struct ThingMenu {
    std::optional<game_ui::window::WindowId> window;
    std::optional<ThingMenuAgent> agent;
    intent::ThingLocation location;
    msg::ItemId item_id;
    std::optional<intent::UseKind> use_kind;
    std::vector<ThingMenuAction> actions;
};

// Puts `text` on the system clipboard.
struct CopyToClipboard {
    std::string text;
};

// The rows for a thing with `use_kind` and, optionally, a creature; the
// creature's attack row is "Stop Attack" when it is `current_target`.
std::vector<ThingMenuAction> menu_actions(const std::optional<intent::UseKind>& use_kind,
                                          const std::optional<ThingMenuAgent>& agent,
                                          std::optional<msg::AgentId> current_target);
std::string row_label(const ThingMenuAction& action);

void on_open_thing_menu(engine::Trigger<OpenThingMenu> event, engine::Res<game_ui::assets::GameUiAssets> assets,
                        engine::Res<target::CombatTarget> combat, engine::Commands commands);
void on_thing_menu_picked(engine::Trigger<game_ui::context_menu::ContextMenuPicked> event,
                          engine::Query<const ThingMenu&> menus, engine::Res<map::storage::Map> map,
                          engine::Query<engine::Entity, engine::With<target::TargetSquare>> squares,
                          engine::ResMut<target::CombatTarget> combat, engine::ResMut<mode::InteractionMode> mode,
                          engine::Commands commands);
// A refusal of the platform is logged as a warning and otherwise ignored.
void on_copy_to_clipboard(engine::Trigger<CopyToClipboard> event, engine::OptRes<engine::window::Desktop> desktop);
// A menu opened over a creature goes when the creature leaves the view.
void close_thing_menu_when_its_agent_leaves(engine::Trigger<network::events::RemoveAgent> event,
                                            engine::Query<engine::Entity, const ThingMenu&> menus,
                                            engine::Commands commands);

}  // namespace player::interaction::thing_menu
