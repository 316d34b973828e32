#pragma once
// The game interface with its chat, driven like the player drives it: the
// pointer and the keyboard through the window layer. Enter opens the chat
// input through player control's own key reading (its bindings, key repeat
// and the checks that the player is not typing or in a dialog); the whole
// client brings it with its plugins, the toolkit's app gets just that system.
#include "tests/game_ui/toolkit_app.hpp"

#include "src/game_ui/chat/events.hpp"
#include "src/game_ui/chat/input.hpp"
#include "src/game_ui/chat/messages.hpp"
#include "src/game_ui/chat/state.hpp"
#include "src/game_ui/chat/tabs.hpp"
#include "src/game_ui/modal.hpp"
#include "src/network/systems/systems.hpp"
#include "src/player/keyboard.hpp"

#include "engine/hierarchy/hierarchy.hpp"
#include "engine/input/button_input.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/text_input.hpp"

#include <string>
#include <vector>

namespace chat_test {

using engine::Entity;
using engine::input::KeyCode;
using engine::input::MouseButton;
using game_ui::chat::ChatChannelKey;
using game_ui::chat::state::ChatMode;
using game_ui::chat::state::ChatState;
using game_ui_test::Recorder;
using game_ui_test::ToolkitApp;
namespace ev = game_ui::chat::events;

// The chat of the game interface that `ui` drives: its tabs, strip buttons,
// drawn lines and field, and the player's gestures on them, each followed by
// a frame.
class ChatView {
public:
    explicit ChatView(game_ui_test::UiDriver& driver) : ui(driver) {}

    engine::World& world() { return ui.world(); }
    const ChatState& state() { return *world().resource<ChatState>(); }
    bool state_typing() { return world().resource<ChatMode>()->typing; }
    template <class E>
    void trigger(const E& event) {
        world().trigger(event);
        ui.frames(2);  // laid out
    }

    template <class T>
    Entity the() {
        const auto e = world().query<Entity, engine::With<T>>().single();
        EXPECT_TRUE(e) << "not exactly one such node";
        return e ? *e : Entity::null();
    }
    std::vector<Entity> children_of(Entity e) {
        std::vector<Entity> out;
        if (const auto* c = world().get<engine::Children>(e)) out.assign(c->begin(), c->end());
        return out;
    }
    std::string text_of(Entity e) {
        const auto* text = world().get<engine::text::Text>(e);
        return text && !text->sections.empty() ? text->sections[0].text : std::string();
    }
    engine::render::Color color_of(Entity e) { return world().get<engine::text::Text>(e)->sections[0].color; }

    struct Tab {
        Entity node, title;
        ChatChannelKey key;
        std::string name;
    };
    std::vector<Tab> tabs() {
        std::vector<Tab> out;
        for (const Entity tab : children_of(the<game_ui::chat::tabs::TabsRow>())) {
            const Entity background = children_of(tab).at(0);
            const Entity title = children_of(background).at(0);
            out.push_back({tab, title, world().get<game_ui::chat::tabs::ChannelTab>(tab)->key, text_of(title)});
        }
        return out;
    }
    std::vector<std::string> tab_names() {
        std::vector<std::string> out;
        for (const Tab& tab : tabs()) out.push_back(tab.name);
        return out;
    }
    Tab tab(const std::string& name) {
        for (const Tab& tab : tabs())
            if (tab.name == name) return tab;
        ADD_FAILURE() << "no tab " << name;
        return {};
    }
    // The strip buttons' labels, left to right, and a button by its label.
    std::vector<std::string> strip_buttons() {
        std::vector<std::string> out;
        for (const Entity b : children_of(the<game_ui::chat::tabs::ChannelButtons>()))
            out.push_back(text_of(children_of(b).at(1)));
        return out;
    }
    Entity strip_button(const std::string& label) {
        for (const Entity b : children_of(the<game_ui::chat::tabs::ChannelButtons>()))
            if (text_of(children_of(b).at(1)) == label) return b;
        ADD_FAILURE() << "no button " << label;
        return Entity::null();
    }
    // A text node showing `label` (a dialog's row or button), or null.
    Entity labelled(const std::string& label) {
        for (auto [e, text] : world().query<Entity, const engine::text::Text&>())
            if (!text.sections.empty() && text.sections[0].text == label) return e;
        ADD_FAILURE() << "nothing shows " << label;
        return Entity::null();
    }
    // The drawn lines, each its texts joined.
    std::vector<std::string> drawn_lines() {
        std::vector<std::string> out;
        for (const Entity line : children_of(the<game_ui::chat::messages::MessageScroller>())) {
            std::string joined;
            for (const Entity part : children_of(line)) joined += text_of(part);
            out.push_back(joined);
        }
        return out;
    }
    // A drawn line's text without its time.
    std::vector<std::string> drawn_lines_without_time() {
        std::vector<std::string> out;
        for (std::string line : drawn_lines()) out.push_back(line.substr(line.find("] ") + 2));
        return out;
    }

    void click(Entity node, MouseButton button = MouseButton::Left) {
        ui.click_at(ui.center_of(node), button);
        ui.frames(1);
    }
    void key(KeyCode k) {
        ui.keys({k});
        ui.frames(1);
    }
    void type(const std::string& text) {
        engine::window::inject_event(ui.app, engine::platform::TextEntered{text});
        ui.frames(1);
    }
    Entity field() { return the<game_ui::chat::input::ChatInputField>(); }
    const engine::ui::TextInputField& field_state() { return *world().get<engine::ui::TextInputField>(field()); }
    Entity focus() { return world().resource<engine::ui::InputFocus>()->entity; }

    float scroll_offset() {
        return world().get<engine::ui::ComputedNode>(the<game_ui::chat::messages::MessagePanel>())->scroll_position.y;
    }
    float scroll_max() {
        const auto* c = world().get<engine::ui::ComputedNode>(the<game_ui::chat::messages::MessagePanel>());
        return std::max(0.0f, (c->content_size.y - c->size.y) * c->inverse_scale_factor);
    }
    void wheel(float lines) {
        engine::window::inject_event(ui.app, engine::platform::MouseWheel{engine::platform::WheelUnit::Line, 0, lines});
        ui.frames(2);
    }

    game_ui_test::UiDriver& ui;
};

// The chat in the toolkit's test app, which enters the game at once unless
// another first state is asked for.
struct OwnedToolkitApp {
    ToolkitApp app;
};
class ChatUi : private OwnedToolkitApp, public ChatView {
public:
    explicit ChatUi(engine::window::WindowMode mode = engine::window::WindowMode::Headless, int width = 1280,
                    int height = 720, core::GameState initial = core::GameState::InGame)
        : OwnedToolkitApp{ToolkitApp(mode, width, height, initial)}, ChatView(OwnedToolkitApp::app) {
        // Player control's key reading, as its plugin registers it: in the
        // pre-update, before the chat's systems see this frame's Enter.
        t.app.insert_resource(player::keyboard::default_keybinds());
        t.app.add_systems(engine::Startup, &player::keyboard::init_repeat_state);
        t.app.add_systems(engine::PreUpdate, &player::keyboard::read_player_input)
            .run_if(engine::in_state(core::GameState::InGame));
    }

    ToolkitApp& t = OwnedToolkitApp::app;
};

}  // namespace chat_test
