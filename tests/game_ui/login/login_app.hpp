#pragma once
// The login screens in an app of their own: the engine's default modules
// (headless, or offscreen for pictures), the interface plugins with the
// login screens, and stand-ins for the account site's side: the version
// verdict is set by the test, and the requests the screens raise
// (CheckVersion, FetchCharacters, GenerateLoginToken) are only recorded.
// Keys, text and clicks go in through the window layer, as a player's do.
#include "engine/app/app.hpp"
#include "engine/default_plugins/default_plugins.hpp"
#include "engine/asset/asset_server.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/input/key_code.hpp"
#include "engine/state/state.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/window/window.hpp"
#include "src/camera/cameras.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/shared/core/session.hpp"
#include "src/core/spells/cooldowns.hpp"
#include "src/core/status/player_statuses.hpp"
#include "src/core/systems/ping.hpp"
#include "src/shared/game_ui/login_states.hpp"
#include "src/game_ui/button.hpp"
#include "src/game_ui/modal.hpp"
#include "engine/hierarchy/components.hpp"
#include "engine/text/components.hpp"
#include "src/game_ui/plugin.hpp"
#include "src/network/login/login.hpp"
#include "src/network/version/version.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"
#include "text_outline/plugin.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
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
    // The active character each token request found in place.
    std::vector<std::optional<std::uint32_t>> active_at_token;
};

inline constexpr double kFrameSeconds = 1.0 / 60.0;

// Drives an app as a player would (keys, text and clicks through the window
// layer, frames stepped) and looks at what its interface shows.
class ScreenDriver {
public:
    explicit ScreenDriver(engine::App& driven) : app(driven) {}

    engine::World& world() { return app.world(); }

    void update(int frames = 1) {
        for (int i = 0; i < frames; ++i) app.update();
    }
    // Requests a state and runs the frame that enters it.
    template <class S>
    void go(S value) {
        world().resource_mut<engine::PendingState<S>>()->edit().value = value;
        update();
    }
    std::optional<LoginPhase> phase() {
        auto* s = world().resource<engine::State<LoginPhase>>();
        return s ? std::optional(s->value) : std::nullopt;
    }
    GameState game_state() { return world().resource<engine::State<GameState>>()->value; }

    // Runs frames until every file asked for has loaded (fonts decide where
    // text nodes and buttons lie, so clicks wait for them).
    void wait_for_assets() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (world().resource<engine::asset::AssetServer>()->pending() > 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            update();
        }
        ASSERT_EQ(world().resource<engine::asset::AssetServer>()->pending(), 0u) << "the sample pack did not load";
    }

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
    // Presses the button over `at` (logical pixels) in one frame and
    // releases it in the next.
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
    // The dialog that the keyboard answers: the one with the largest order.
    Entity topmost_dialog() {
        engine::QueryState state;
        Entity top = Entity::null();
        std::uint64_t best = 0;
        for (auto [e, root] : engine::Query<Entity, const game_ui::modal::ModalDialogRoot&>(world(), state, 0,
                                                                                          world().change_tick()))
            if (top.is_null() || root.order >= best) top = e, best = root.order;
        return top;
    }
    // The first node at or below `root` whose text reads `text`.
    Entity find_text(Entity root, std::string_view text) {
        if (text_of(root) == text) return root;
        if (const auto* children = world().get<engine::Children>(root))
            for (Entity child : *children)
                if (Entity found = find_text(child, text); !found.is_null()) return found;
        return Entity::null();
    }
    std::string text_of(Entity e) {
        const auto* t = world().get<engine::text::Text>(e);
        return t && !t->sections.empty() ? t->sections[0].text : "";
    }
    // The panel button of `dialog` labelled `label`.
    Entity button(Entity dialog, std::string_view label) {
        for (Entity e = find_text(dialog, label); !e.is_null();) {
            if (world().has<game_ui::button::PanelButton>(e)) return e;
            const auto* parent = world().get<engine::Parent>(e);
            e = parent ? parent->entity : Entity::null();
        }
        ADD_FAILURE() << "no button " << label;
        return Entity::null();
    }
    Entity focus() { return world().resource<engine::ui::InputFocus>()->entity; }
    std::optional<game_ui::login::PendingLoginError::Error> pending_error() {
        return world().resource<game_ui::login::PendingLoginError>()->error;
    }

    engine::App& app;
};

class LoginApp : public ScreenDriver {
public:
    explicit LoginApp(engine::window::WindowMode mode = engine::window::WindowMode::Headless, int width = 1280,
                      int height = 720)
        : ScreenDriver(own_app_), env_("APPDATA", data_.path().string()) {
        engine::DefaultPlugins defaults;
        defaults.window.mode = mode;
        defaults.window.width = width;
        defaults.window.height = height;
        app.add_plugin(defaults);
        app.add_systems(engine::Startup, &camera::spawn_ui_camera);
        app.add_systems(engine::Startup, &camera::spawn_game_camera);
        app.add_plugin(text_outline::TextOutlinePlugin{});
        app.add_plugin(game_ui::GameUiPlugin{});
        app.init_state(GameState::LoadingAssets);
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{kFrameSeconds}});
        app.insert_resource(VersionCheck{VersionCheck::Current{}});
        // What the core module provides in the program, for the interface's
        // in-game systems.
        app.insert_resource(core::spells::SpellCooldowns{});
        app.insert_resource(core::status::PlayerStatuses{});
        app.insert_resource(core::systems::PingState{});
        app.add_observer([r = requests_](engine::Trigger<network::version::CheckVersion>,
                                         engine::ResMut<VersionCheck> check) {
            ++r->version_checks;
            check.set(VersionCheck{VersionCheck::Pending{}});
        });
        app.add_observer([r = requests_](engine::Trigger<network::login::FetchCharacters> t) {
            r->fetches.push_back(*t);
        });
        app.add_observer([r = requests_](engine::Trigger<network::login::GenerateLoginToken> t,
                                         engine::OptRes<core::session::ActiveCharacter> active) {
            r->game_tokens.push_back(t->character_id);
            r->active_at_token.push_back(active ? std::optional(active->id) : std::nullopt);
        });
        app.update();
        wait_for_assets();
    }

    const Requests& requests() const { return *requests_; }

    // Enters the login screen as the asset loader does, with the site's
    // characters already fetched.
    void open_character_list(std::vector<network::login::CharacterSummary> characters) {
        world().insert_resource(network::login::CharacterList{std::move(characters), "session"});
        go(GameState::LoginScreen);
        go(LoginPhase::CharacterList);
    }
    void set_verdict(VersionCheck check) { world().resource_mut<VersionCheck>()->set(std::move(check)); }

private:
    engine::App own_app_;
    test_support::TempDir data_;
    test_support::ScopedEnv env_;
    std::shared_ptr<Requests> requests_ = std::make_shared<Requests>();
};

}  // namespace login_test
