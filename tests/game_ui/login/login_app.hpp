#pragma once
// The login screens in an app of their own: the engine's default modules
// (headless, or offscreen for pictures), the interface plugins with the
// login screens, and stand-ins for the account site's side: the version
// verdict is set by the test, and the requests the screens raise
// (CheckVersion, FetchCharacters, GenerateLoginToken) are only recorded.
// Keys, text and clicks go in through the window layer, as a player's do.
#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/input/key_code.hpp"
#include "engine/state/state.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/window/window.hpp"
#include "src/core/game_state.hpp"
#include "src/game_ui/login/states.hpp"
#include "src/game_ui/plugin.hpp"
#include "src/network/login/login.hpp"
#include "src/network/version/version.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"
#include "text_outline/plugin.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace login_test {

using core::GameState;
using engine::Entity;
using engine::input::KeyCode;
using game_ui::login::LoginPhase;
using network::version::VersionCheck;

// What the screens asked of the network.
struct Requests {
    int version_checks = 0;
    std::vector<network::login::FetchCharacters> fetches;
    std::vector<std::uint32_t> game_tokens;
};

inline constexpr double kFrameSeconds = 1.0 / 60.0;

class LoginApp {
public:
    explicit LoginApp(engine::window::WindowMode mode = engine::window::WindowMode::Headless, int width = 1280,
                      int height = 720)
        : env_("APPDATA", data_.path().string()) {
        engine::DefaultPlugins defaults;
        defaults.window.mode = mode;
        defaults.window.width = width;
        defaults.window.height = height;
        app.add_plugin(defaults);
        app.add_plugin(text_outline::TextOutlinePlugin{});
        app.add_plugin(game_ui::GameUiPlugin{});
        app.init_state(GameState::LoadingAssets);
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{kFrameSeconds}});
        app.insert_resource(VersionCheck{VersionCheck::Current{}});
        app.add_observer([r = requests_](engine::Trigger<network::version::CheckVersion>,
                                         engine::ResMut<VersionCheck> check) {
            ++r->version_checks;
            check.set(VersionCheck{VersionCheck::Pending{}});
        });
        app.add_observer([r = requests_](engine::Trigger<network::login::FetchCharacters> t) {
            r->fetches.push_back(*t);
        });
        app.add_observer([r = requests_](engine::Trigger<network::login::GenerateLoginToken> t) {
            r->game_tokens.push_back(t->character_id);
        });
        app.update();
    }

    engine::World& world() { return app.world(); }
    const Requests& requests() const { return *requests_; }

    void update(int frames = 1) {
        for (int i = 0; i < frames; ++i) app.update();
    }
    // Requests a state and runs the frame that enters it.
    template <class S>
    void go(S value) {
        world().resource<engine::PendingState<S>>()->value = value;
        update();
    }
    // Enters the login screen as the asset loader does, with the site's
    // characters already fetched.
    void open_character_list(std::vector<network::login::CharacterSummary> characters) {
        world().insert_resource(network::login::CharacterList{std::move(characters), "session"});
        go(GameState::LoginScreen);
        go(LoginPhase::CharacterList);
    }

    std::optional<LoginPhase> phase() {
        auto* s = world().resource<engine::State<LoginPhase>>();
        return s ? std::optional(s->value) : std::nullopt;
    }
    GameState game_state() { return world().resource<engine::State<GameState>>()->value; }
    void set_verdict(VersionCheck check) { *world().resource<VersionCheck>() = std::move(check); }

    // ---- input, through the window layer ----
    void type(const std::string& text) {
        engine::window::inject_event(app, engine::platform::TextEntered{text});
        update();
    }
    // Presses and releases a key over two frames.
    void press(KeyCode key) {
        engine::window::inject_event(app, engine::platform::KeyPressed{key});
        update();
        engine::window::inject_event(app, engine::platform::KeyReleased{key});
        update();
    }
    // Presses and releases the button over `at` (logical pixels) in one frame.
    void click_at(engine::Vec2 at, engine::input::MouseButton button = engine::input::MouseButton::Left) {
        engine::window::inject_event(app, engine::platform::CursorMoved{at.x, at.y});
        engine::window::inject_event(app, engine::platform::MouseButtonPressed{button});
        update();
        engine::window::inject_event(app, engine::platform::MouseButtonReleased{button});
        update();
    }
    // The centre of a laid-out node, logical pixels.
    engine::Vec2 centre_of(Entity node) {
        const auto* global = world().get<engine::ui::UiGlobalTransform>(node);
        const auto* computed = world().get<engine::ui::ComputedNode>(node);
        EXPECT_TRUE(global && computed) << "not a laid-out node";
        if (!global || !computed) return {};
        const float k = computed->inverse_scale_factor;
        return {global->center.x * k, global->center.y * k};
    }
    void click(Entity node, engine::input::MouseButton button = engine::input::MouseButton::Left) {
        click_at(centre_of(node), button);
    }

    // ---- looking ----
    template <class... Filter>
    std::vector<Entity> all() {
        engine::QueryState state;
        std::vector<Entity> out;
        for (Entity e : engine::Query<Entity, engine::With<Filter>...>(world(), state, 0, world().change_tick()))
            out.push_back(e);
        return out;
    }
    template <class Marker>
    std::size_t count() {
        return all<Marker>().size();
    }
    template <class Marker>
    Entity only() {
        auto found = all<Marker>();
        EXPECT_EQ(found.size(), 1u) << "entities with the marker";
        return found.empty() ? Entity::null() : found.front();
    }
    Entity focus() { return world().resource<engine::ui::InputFocus>()->entity; }
    std::optional<game_ui::login::PendingLoginError::Error> pending_error() {
        return world().resource<game_ui::login::PendingLoginError>()->error;
    }

    engine::App app;

private:
    test_support::TempDir data_;
    test_support::ScopedEnv env_;
    std::shared_ptr<Requests> requests_ = std::make_shared<Requests>();
};

}  // namespace login_test
