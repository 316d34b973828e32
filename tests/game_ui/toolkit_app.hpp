#pragma once
// The interface toolkit as the client runs it: the engine's default modules
// in a headless (or offscreen) window, the interface and game cameras and
// drawing, the text outline and the interface plugin over the sample asset
// pack, with GameState at InGame (so the game interface is built in the
// first frame) unless another state is asked for. Pointer and keys go in
// through the window layer, so every test walks the player's own path:
// platform event, input state, picking, pointer events, observers.
#include "src/camera/cameras.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/core/spells/cooldowns.hpp"
#include "src/core/status/player_statuses.hpp"
#include "src/core/systems/ping.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/main_ui.hpp"
#include "src/game_ui/modal.hpp"
#include "src/game_ui/plugin.hpp"
#include "src/shared/game_ui/window.hpp"
#include "src/shared/game_ui/window_ids.hpp"
#include "text_outline/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/default_plugins/default_plugins.hpp"
#include "engine/asset/asset_server.hpp"
#include "engine/render/components.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/components.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"
#include "engine/window/window.hpp"

#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace game_ui_test {

using engine::Entity;
using engine::input::KeyCode;
using engine::input::MouseButton;

// Records every event of one type that is triggered globally.
template <class E>
struct Recorder {
    std::shared_ptr<std::vector<E>> seen = std::make_shared<std::vector<E>>();
    explicit Recorder(engine::App& app) {
        app.add_observer([seen = seen](engine::Trigger<E> t) { seen->push_back(*t); });
    }
    std::size_t size() const { return seen->size(); }
    const E& operator[](std::size_t i) const { return (*seen)[i]; }
    void clear() { seen->clear(); }
};

// Drives an app as a player does (pointer, wheel, keys and text through the
// window layer, each followed by a frame) and looks at where its interface
// nodes were laid out.
class UiDriver {
public:
    explicit UiDriver(engine::App& driven) : app(driven) {}

    engine::World& world() { return app.world(); }
    const game_ui::assets::GameUiAssets& assets() { return *world().resource<game_ui::assets::GameUiAssets>(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) app.update();
    }

    // Calls `fn(commands)` and applies what it queued, as a system would.
    template <class F>
    decltype(auto) with_commands(F&& fn) {
        engine::CommandQueue queue;
        engine::Commands commands(world(), queue);
        struct Apply {
            engine::World& w;
            engine::CommandQueue& q;
            ~Apply() { w.apply(q); }
        } apply{world(), queue};
        return fn(commands);
    }

    // The pointer and the keys, each followed by one frame.
    void move_to(engine::Vec2 p) {
        engine::window::inject_event(app, engine::platform::CursorMoved{p.x, p.y});
        app.update();
    }
    void press(MouseButton b = MouseButton::Left) {
        engine::window::inject_event(app, engine::platform::MouseButtonPressed{b});
        app.update();
    }
    void release(MouseButton b = MouseButton::Left) {
        engine::window::inject_event(app, engine::platform::MouseButtonReleased{b});
        app.update();
    }
    void click_at(engine::Vec2 p, MouseButton b = MouseButton::Left) {
        move_to(p);
        press(b);
        release(b);
    }
    void click(Entity e, MouseButton b = MouseButton::Left) { click_at(center_of(e), b); }
    // A wheel turn, lines unless said otherwise, positive away from the user.
    void wheel(float amount, engine::platform::WheelUnit unit = engine::platform::WheelUnit::Line) {
        wheel_turns({{unit, 0, amount}});
    }
    // Turns the window layer reports within one frame, as a smooth wheel or
    // a touchpad may.
    void wheel_turns(const std::vector<engine::platform::MouseWheel>& turns) {
        for (const auto& turn : turns) engine::window::inject_event(app, turn);
        app.update();
    }
    // Keys pressed together in one frame, released in the next.
    void keys(const std::vector<KeyCode>& keys) {
        for (KeyCode k : keys) engine::window::inject_event(app, engine::platform::KeyPressed{k});
        app.update();
        for (KeyCode k : keys) engine::window::inject_event(app, engine::platform::KeyReleased{k});
        app.update();
    }
    // Text typed at the keyboard.
    void type(const std::string& text) {
        engine::window::inject_event(app, engine::platform::TextEntered{text});
        app.update();
    }

    template <class T>
    std::size_t count_with() {
        return world().query<Entity, engine::With<T>>().count();
    }

    // Where a node was laid out, logical window pixels.
    engine::Vec2 center_of(Entity e) {
        const auto* c = world().get<engine::ui::ComputedNode>(e);
        const auto* g = world().get<engine::ui::UiGlobalTransform>(e);
        EXPECT_TRUE(c && g) << "not a laid-out node";
        if (!c || !g) return {};
        return {g->center.x * c->inverse_scale_factor, g->center.y * c->inverse_scale_factor};
    }
    struct Box {
        float left, top, width, height;
    };
    Box box_of(Entity e) {
        const auto* c = world().get<engine::ui::ComputedNode>(e);
        const engine::Vec2 centre = center_of(e);
        if (!c) return {};
        const engine::Vec2 size = c->logical_size();
        return {centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y};
    }

    void go_to(core::GameState state) {
        world().resource_mut<engine::PendingState<core::GameState>>()->edit().value = state;
        app.update();
    }

    // Draws a small scene into the game image with the game camera: grass,
    // a pond, a sand path, a stone floor and a creature, 15 by 11 tiles.
    void paint_game_view() {
        auto& server = world().resource_mut<engine::asset::AssetServer>()->edit();
        auto& layouts = world().resource_mut<engine::asset::Assets<engine::asset::TextureAtlasLayout>>()->edit();
        const auto terrain = server.load<engine::render::Image>("sheets/terrain.png");
        const auto outfits = server.load<engine::render::Image>("sheets/outfits.png");
        const auto terrain_grid = layouts.add(engine::asset::TextureAtlasLayout::from_grid({32, 32}, 8, 2));
        const auto outfit_grid = layouts.add(engine::asset::TextureAtlasLayout::from_grid({32, 32}, 8, 6));
        const auto tile = [&](int x, int y, std::uint32_t cell, const auto& image, const auto& grid, float z) {
            engine::render::Sprite s;
            s.image = image;
            s.atlas = engine::render::TextureAtlas{grid, cell};
            world().spawn(s, engine::Transform::from_xyz(-240 + 16 + 32.0f * x, 176 - 16 - 32.0f * y, z));
        };
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 15; ++x) {
                std::uint32_t cell = (x * 7 + y * 3) % 2;  // grass
                if (x >= 9 && x <= 12 && y >= 2 && y <= 4) cell = 4 + (x + y) % 2;  // the pond
                if (x == 5 || (y == 7 && x < 5)) cell = 9;                           // the path
                if (x >= 1 && x <= 3 && y >= 1 && y <= 3) cell = 8;                  // a stone floor
                tile(x, y, cell, terrain, terrain_grid, 0);
            }
        tile(7, 5, 0, outfits, outfit_grid, 1);
        // Wait for the sheets.
        for (int i = 0; i < 2000 && server.pending() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            app.update();
        }
    }

    // Draws a frame and writes the window's pixels to `name` under the
    // folder of test pictures (VELMORAN_SHOTS_DIR, else the temporary one).
    engine::render::CapturedImage screenshot(const std::string& name) {
        app.update();
        auto shot = engine::render::capture(world(), engine::render::CameraTarget::window());
        EXPECT_TRUE(shot) << shot.error;
        const char* dir = std::getenv("VELMORAN_SHOTS_DIR");
        const std::filesystem::path folder =
            dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path() / "velmoran_shots";
        std::filesystem::create_directories(folder);
        const auto written =
            engine::render::write_png(folder / name, shot.image.width, shot.image.height, shot.image.pixels);
        EXPECT_TRUE(written.ok()) << (folder / name).string();
        return shot.image;
    }

    // Covers the window with the dark interface background, as the game's
    // panels do, for pictures of dialogs in their usual setting.
    void backdrop() {
        engine::ui::Node back;
        back.width = engine::ui::Val::percent(100);
        back.height = engine::ui::Val::percent(100);
        engine::ui::ImageNode dark;
        dark.image = assets().background_dark;
        dark.mode = engine::ui::ImageScaleMode::Tiled;
        world().spawn(back, dark);
    }

    // A window dock marked as the right panel's, 184 px wide, placed by
    // `node`'s insets and height, as the game interface has one.
    Entity spawn_right_dock(engine::ui::Node node) {
        node.position_type = engine::ui::PositionType::Absolute;
        node.width = engine::ui::Val::px(184);
        node.flex_direction = engine::ui::FlexDirection::Column;
        engine::ui::ImageNode background;
        background.image = assets().background_dark;
        background.mode = engine::ui::ImageScaleMode::Tiled;
        const Entity dock =
            world().spawn(node, background, game_ui::window::UIWindowDock{game_ui::window::next_dock_id()},
                          game_ui::window::Index{0}, game_ui::window::RightPanelDock{},
                          engine::render::RenderLayers::layer(camera::kUiLayer));
        frames(2);
        return dock;
    }

    engine::App& app;
};

class ToolkitApp : public UiDriver {
public:
    explicit ToolkitApp(engine::window::WindowMode mode = engine::window::WindowMode::Headless, int width = 640,
                        int height = 480, core::GameState initial = core::GameState::InGame)
        : UiDriver(own_app_), env_("APPDATA", dir_.path().string()) {
        engine::DefaultPlugins defaults;
        defaults.window.mode = mode;
        defaults.window.width = width;
        defaults.window.height = height;
        app.add_plugin(defaults);
        app.add_plugin(engine::ui::UiRenderPlugin{});
        app.add_systems(engine::Startup, &camera::spawn_ui_camera);
        app.add_systems(engine::Startup, &camera::spawn_game_camera);
        app.add_plugin(text_outline::TextOutlinePlugin{});
        // What the core module provides in the client.
        app.insert_resource(core::spells::SpellCooldowns{});
        app.insert_resource(core::status::PlayerStatuses{});
        app.insert_resource(core::systems::PingState{});
        app.init_state(initial);
        app.add_plugin(game_ui::GameUiPlugin{});
    }

    // Runs frames until every file asked for has loaded, then two more so
    // that the texts are measured and laid out.
    void load() {
        app.update();
        auto& server = *world().resource<engine::asset::AssetServer>();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (server.pending() > 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            app.update();
        }
        ASSERT_EQ(server.load_state(assets().font_bold).kind, engine::asset::LoadState::Kind::Loaded)
            << "the sample pack did not load (run from the source folder)";
        frames(2);
    }
    // Takes down the game interface that entering the game built, for tests
    // of toolkit parts that want the window to themselves.
    void without_game_interface() {
        std::vector<Entity> roots;
        for (const Entity root : world().query<Entity, engine::With<game_ui::MainUI>>()) roots.push_back(root);
        for (const Entity root : roots) world().despawn(root);
        frames(1);
    }
    game_ui::modal::ModalOrder& modal_order() { return world().resource_mut<game_ui::modal::ModalOrder>()->edit(); }

private:
    test_support::TempDir dir_;
    test_support::ScopedEnv env_;
    engine::App own_app_;
};

}  // namespace game_ui_test
