/*
 * Drives the skills window for the tests and reads back what it shows. The constructor adds the
 * bar system, loads the app and spawns the dock, and only then can a test open the window. State
 * goes in as events: `server` triggers one and runs a frame, and `report` goes through it.
 * `toggle` opens or closes the window. The readers query the world at each call, so they show the
 * window as of the last frame run.
 */
#pragma once
// The skills window in the interface toolkit as the client runs it: one
// dock at the right (its window opens there), the bar sizing of the
// creature HUD, and the server's side as the events the network layer
// raises.
#include "src/shared/agent/components.hpp"
#include "src/agent/hud.hpp"
#include "src/game_ui/skills/state.hpp"
#include "src/game_ui/skills/window.hpp"
#include "src/network/events/events.hpp"
#include "src/shared/player/components.hpp"
#include "tests/game_ui/toolkit_app.hpp"

#include "engine/text/components.hpp"

#include <string>
#include <vector>

namespace game_ui_test {

namespace m = network::messages;
using game_ui::skills::ToggleSkillsWindow;
using game_ui::skills::state::SkillsState;
using namespace game_ui::skills::window;

class SkillsApp : public ToolkitApp {
public:
    explicit SkillsApp(engine::window::WindowMode mode = engine::window::WindowMode::Headless, int width = 640,
                       int height = 480)
        : ToolkitApp(mode, width, height) {
        app.add_systems(engine::Update, engine::named<&agent::hud::resize_hud_fill>());
        load();
        without_game_interface();
        engine::ui::Node place;
        // The dock starts 200 pixels from the window's right edge, whatever width a test asks for.
        place.left = engine::ui::Val::px(static_cast<float>(width) - 200);
        place.top = engine::ui::Val::px(20);
        place.height = engine::ui::Val::px(400);
        dock = spawn_right_dock(place);
    }

    template <class E>
    void server(E event) {
        world().trigger(std::move(event));
        frames(1);
    }
    void report(std::uint64_t experience, std::vector<m::SkillEntry> skills) {
        network::events::PlayerSkills e;
        e.experience = experience;
        e.skills = std::move(skills);
        server(e);
    }
    // The same event opens a closed window and closes an open one, so calling this twice on an
    // open window builds it again from the current state.
    void toggle() {
        world().trigger(ToggleSkillsWindow{});
        frames(2);
    }

    std::vector<Entity> contents() {
        std::vector<Entity> out;
        for (Entity e : world().query<Entity, engine::With<SkillsWindow>>()) out.push_back(e);
        return out;
    }
    // Records a failure unless exactly one window is open, but cannot stop the test from here:
    // with none open it returns the null entity.
    Entity content() {
        const auto all = contents();
        EXPECT_EQ(all.size(), 1u) << "one skills window";
        return all.empty() ? Entity::null() : all.front();
    }
    // Each row of the window as its texts joined by " ", a separator as "--".
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        const auto* rows = world().get<engine::Children>(content());
        if (!rows) return out;
        for (Entity row : *rows) {
            std::string line;
            collect(row, line);
            out.push_back(line.empty() ? "--" : line);
        }
        return out;
    }
    std::string text_of(Entity e) { return world().get<engine::text::Text>(e)->sections.at(0).text; }
    // Returns null when the skill has no row. The pointer reaches into the world's storage, so
    // copy the row if it is needed after further frames.
    const SkillRow* row_of(m::Skill skill) {
        for (auto [e, row] : world().query<Entity, const SkillRow&>())
            if (row.skill == skill) return world().get<SkillRow>(e);
        return nullptr;
    }

    Entity dock;

private:
    // Walks depth first, taking an entity's own text before its children's, so a label and its
    // number join as "Sword 12". A row without any text leaves the line empty, which `lines` turns
    // into "--".
    void collect(Entity e, std::string& line) {
        if (const auto* text = world().get<engine::text::Text>(e)) {
            if (!line.empty()) line += ' ';
            line += text->sections.at(0).text;
        }
        if (const auto* kids = world().get<engine::Children>(e))
            for (Entity k : *kids) collect(k, line);
    }
};

}  // namespace game_ui_test
