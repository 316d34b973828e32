#pragma once
// The game interface with the action bar as the client runs it, offscreen or
// headless: what player control and the core module provide (key bindings,
// the interaction mode, the spell book and the sample catalogues), a chosen
// character, and events the bar raises recorded.
#include "src/shared/core/session.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/game_ui/action_bar/bar.hpp"
#include "src/game_ui/action_bar/persistence.hpp"
#include "src/game_ui/action_bar/state.hpp"
#include "src/network/events/events.hpp"
#include "src/player/interaction/intent.hpp"
#include "src/player/interaction/mode.hpp"
#include "src/player/keyboard.hpp"
#include "src/player/spells.hpp"
#include "tests/game_ui/sample_catalogues.hpp"
#include "tests/game_ui/toolkit_app.hpp"

#include <algorithm>
#include <vector>

namespace action_bar_test {

namespace msg = network::messages;
using engine::Entity;
using game_ui::action_bar::ActionBar;
using game_ui::action_bar::ActionSlotCell;
using game_ui::action_bar::Aim;
using game_ui::action_bar::ItemAction;
using game_ui::action_bar::SpellAction;
using game_ui_test::Recorder;
using player::keyboard::Hotkey;
using player::keyboard::Keybinds;

inline constexpr std::uint32_t kCharacter = 42;

// The local world's four spells: Mend (not aimable), Fire Bolt (aimable),
// Poison Cloud and Haste, with icons 1 to 4.
inline std::vector<msg::SpellInfo> sample_spells() {
    return {{msg::SpellId{1}, "Mend", "vel sana", 1, 1, false, msg::SpellGroup::Healing},
            {msg::SpellId{2}, "Fire Bolt", "vel ignis", 1, 2, true, msg::SpellGroup::Attack},
            {msg::SpellId{3}, "Poison Cloud", "vel nebula", 5, 3, false, msg::SpellGroup::Attack},
            {msg::SpellId{4}, "Haste", "vel cito", 3, 4, false, msg::SpellGroup::Support}};
}

class BarApp : public game_ui_test::ToolkitApp {
public:
    // The first frame enters the game: the interface is built and the bar
    // of character kCharacter (in this app's own data folder) loaded.
    explicit BarApp(engine::window::WindowMode mode = engine::window::WindowMode::Headless, int width = 640,
                    int height = 480)
        : ToolkitApp(mode, width, height) {
        world().insert_resource(player::keyboard::default_keybinds());
        world().insert_resource(player::interaction::mode::InteractionMode{});
        world().insert_resource(core::session::ActiveCharacter{kCharacter});
        world().insert_resource(core::spells::SpellBook{});
        game_ui_test::insert_sample_catalogues(world());
    }

    const ActionBar& bar() { return *world().resource<ActionBar>(); }
    const Keybinds& binds() { return *world().resource<Keybinds>(); }
    void set_bar(std::map<std::uint16_t, game_ui::action_bar::SlotAction> slots) {
        world().resource_mut<ActionBar>()->edit().slots = std::move(slots);
    }
    void bind(std::uint16_t slot, Hotkey key) { world().resource_mut<Keybinds>()->edit().bind_action_slot(slot, key); }
    void learn_spells(std::vector<msg::SpellInfo> spells = sample_spells()) {
        world().resource_mut<core::spells::SpellBook>()->edit().spells = std::move(spells);
    }
    std::optional<std::string> file_text() {
        const auto path = game_ui::action_bar::persistence::action_bar_path(kCharacter);
        if (!std::filesystem::exists(path)) return std::nullopt;
        return test_support::read_file(path);
    }
    // The cells in slot order.
    std::vector<Entity> cells() {
        std::vector<std::pair<std::uint16_t, Entity>> found;
        for (auto [e, cell] : world().query<Entity, const ActionSlotCell&>()) found.emplace_back(cell.slot, e);
        std::sort(found.begin(), found.end());
        std::vector<Entity> out;
        for (const auto& [slot, e] : found) out.push_back(e);
        return out;
    }
    std::vector<Entity> children_of(Entity e) {
        const auto* children = world().get<engine::Children>(e);
        return children ? std::vector<Entity>(children->begin(), children->end()) : std::vector<Entity>{};
    }
    // The text of every text node under `e`.
    std::vector<std::string> texts_under(Entity e) {
        std::vector<std::string> out;
        std::vector<Entity> todo{e};
        while (!todo.empty()) {
            const Entity at = todo.back();
            todo.pop_back();
            if (const auto* text = world().get<engine::text::Text>(at))
                for (const auto& span : text->sections) out.push_back(span.text);
            for (Entity child : children_of(at)) todo.push_back(child);
        }
        return out;
    }
    // The first node whose text is `label`.
    Entity labelled(std::string_view label) {
        for (auto [e, text] : world().query<Entity, const engine::text::Text&>())
            if (!text.sections.empty() && text.sections[0].text == label) return e;
        ADD_FAILURE() << "no text \"" << label << "\"";
        return Entity{};
    }
    template <class T>
    Entity the() {
        for (Entity e : world().query<Entity, engine::With<T>>()) return e;
        ADD_FAILURE() << "nothing carries the component";
        return Entity{};
    }
};

}  // namespace action_bar_test
