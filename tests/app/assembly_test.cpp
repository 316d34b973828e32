// The client assembled as the program entry does it, without running it.
#include "src/agent/material/agent_material.hpp"
#include "src/agent/plugin.hpp"
#include "src/app/assembly.hpp"
#include "src/camera/cameras.hpp"
#include "src/core/assets/game_assets_loaded.hpp"
#include "src/core/assets/load_tasks.hpp"
#include "src/core/effects/effect_material.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/core/instances/instanced_material.hpp"
#include "src/core/plugin.hpp"
#include "src/shared/core/session.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/core/status/player_statuses.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"
#include "src/game_ui/plugin.hpp"
#include "src/game_ui/settings/persistence.hpp"
#include "src/shared/game_ui/settings.hpp"
#include "src/items/material/item_material.hpp"
#include "src/items/plugin.hpp"
#include "src/map/plugin.hpp"
#include "src/network/plugin.hpp"
#include "src/shared/overlay/hud.hpp"
#include "src/overlay/plugin.hpp"
#include "src/player/plugin.hpp"
#include "text_outline/plugin.hpp"

#include "engine/default_plugins/default_plugins.hpp"
#include "engine/diag/plugin.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/log/log.hpp"
#include "engine/render/plugin.hpp"
#include "engine/ui/extract.hpp"
#include "engine/window/window.hpp"

#include "tests/engine/support/drawing.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <iostream>

#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using core::GameState;

// Counts what reaches the extra log layer.
struct CountingLayer : spdlog::sinks::base_sink<std::mutex> {
    std::atomic<int> records = 0;

protected:
    void sink_it_(const spdlog::details::log_msg&) override { ++records; }
    void flush_() override {}
};

class AssemblyTest : public ::testing::Test {
protected:
    AssemblyTest() : env_("APPDATA", dir_.path().string()) {}
    ~AssemblyTest() override { engine::log::remove_sink(layer_); }

    void assemble() {
        app::assemble(app_, [this] { return layer_; });
        // The catalogues are looked for in the empty data folder and their
        // failure is ignored, so the frames hold LoadingAssets as long as a
        // test needs (loading itself is tested with the core module).
        app_.insert_resource(core::assets::CatalogueSource{dir_.path(), [](const std::string&) {}});
    }
    GameState state() { return app_.world().resource<engine::State<GameState>>()->value; }

    test_support::TempDir dir_;
    test_support::ScopedEnv env_;
    std::shared_ptr<CountingLayer> layer_ = std::make_shared<CountingLayer>();
    engine::App app_;
};

TEST_F(AssemblyTest, EverythingIsInPlaceBeforeTheFirstFrame) {
    assemble();
    auto& world = app_.world();

    const auto* window = world.resource<engine::window::PrimaryWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->present_mode, engine::window::PresentMode::AutoNoVsync);

    ASSERT_TRUE(world.has_resource<engine::render::DefaultImageSampler>());
    const auto& sampler = world.resource<engine::render::DefaultImageSampler>()->desc;
    using engine::render::gl::Filter;
    using engine::render::gl::Wrap;
    EXPECT_EQ(sampler.mag, Filter::Nearest);
    EXPECT_EQ(sampler.min, Filter::Nearest);
    EXPECT_EQ(sampler.mipmap, Filter::Nearest);
    EXPECT_EQ(sampler.wrap_u, Wrap::ClampToEdge);
    EXPECT_EQ(sampler.wrap_v, Wrap::ClampToEdge);
    EXPECT_EQ(sampler.lod_min, 0.0f);
    EXPECT_EQ(sampler.lod_max, 32.0f);

    const auto* diagnostics = world.resource<engine::diag::FrameTimeDiagnostics>();
    ASSERT_NE(diagnostics, nullptr);
    EXPECT_EQ(diagnostics->fps().history_length(), 120u);
    EXPECT_DOUBLE_EQ(diagnostics->fps().smoothing(), 2.0 / 121.0);

    EXPECT_EQ(engine::log::level_for("velmoran_client::anything"), spdlog::level::info);

    // CorePlugin's and SettingsPlugin's resources exist before any start-up system.
    EXPECT_TRUE(world.has_resource<core::spells::SpellBook>());
    EXPECT_TRUE(world.has_resource<core::spells::SpellCooldowns>());
    EXPECT_TRUE(world.has_resource<core::status::PlayerStatuses>());
    EXPECT_TRUE(world.has_resource<game_ui::settings::Settings>());
    EXPECT_TRUE(world.has_resource<game_ui::settings::persistence::WrittenSettings>());

    // Each instanced material kind has its shader from the module that draws it.
    EXPECT_TRUE(world.has_resource<core::instances::MaterialShader<agent::material::AgentMaterial>>());
    EXPECT_TRUE(world.has_resource<core::instances::MaterialShader<items::material::ItemMaterial>>());
    EXPECT_TRUE(world.has_resource<core::instances::MaterialShader<core::effects::EffectMaterial>>());

    EXPECT_EQ(state(), GameState::LoadingAssets);
    const auto* loaded = world.resource<core::assets::GameAssetsLoaded>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->items_loaded);
    EXPECT_FALSE(loaded->sprites_loaded);
}

// The modules' plugins are built in one fixed order, the outline plugin first
// and the overlay last, each once, and all after the engine's defaults.
TEST_F(AssemblyTest, ModulePluginsAreBuiltInTheirFixedOrder) {
    using engine::detail::type_name;
    const std::vector<std::string> modules = {
        type_name<text_outline::TextOutlinePlugin>(), type_name<core::CorePlugin>(),
        type_name<agent::AgentPlugin>(),              type_name<map::MapPlugin>(),
        type_name<game_ui::GameUiPlugin>(),           type_name<items::ItemsPlugin>(),
        type_name<player::PlayerPlugin>(),            type_name<network::NetworkPlugin>(),
        type_name<overlay::OverlayPlugin>(),
    };
    assemble();
    const std::vector<std::string>& built = app_.plugin_names();
    std::vector<std::string> built_modules;
    std::copy_if(built.begin(), built.end(), std::back_inserter(built_modules), [&](const std::string& name) {
        return std::find(modules.begin(), modules.end(), name) != modules.end();
    });
    EXPECT_EQ(built_modules, modules);

    const auto defaults = std::find(built.begin(), built.end(), type_name<engine::DefaultPlugins>());
    const auto outline = std::find(built.begin(), built.end(), modules.front());
    EXPECT_LT(defaults, outline) << "the engine's defaults are built before the modules";
}

// Two systems of one stage that write the same data with no order between
// them run in registration order, which a plugin added elsewhere can change.
// The assembled client has none but the documented ones.
TEST_F(AssemblyTest, UnorderedWritersAreOnlyTheAcceptedPairs) {
    assemble();
    const std::vector<std::string> report = app_.schedule_conflicts();
    for (const auto& line : report) std::cout << "conflict: " << line << "\n";
    std::vector<std::string> accepted;
    for (const auto& pair : app::accepted_conflicts()) accepted.push_back(pair.line);
    EXPECT_EQ(report, accepted);
}

TEST(ClientDefaults, WindowIsTheClientsOwn) {
    const auto defaults = app::client_default_plugins(nullptr);
    EXPECT_EQ(defaults.window.title, "Velmoran");
    EXPECT_EQ(defaults.window.width, 1280);
    EXPECT_EQ(defaults.window.height, 720);
    EXPECT_EQ(defaults.window.min_width, 668);
    EXPECT_EQ(defaults.window.min_height, 405);
    EXPECT_TRUE(defaults.window.resizable);
    EXPECT_EQ(defaults.window.present_mode, engine::window::PresentMode::AutoNoVsync);
    EXPECT_FALSE(defaults.window.class_name.empty());
    EXPECT_EQ(defaults.log.level, spdlog::level::info);
}

TEST_F(AssemblyTest, LogLayerReceivesInfoButNotDebugRecords) {
    assemble();
    const int before = layer_->records;
    auto logger = engine::log::target("velmoran_client::app_test");
    logger->debug("dropped");
    logger->info("kept");
    logger->warn("kept");
    EXPECT_EQ(layer_->records - before, 2);
}

TEST_F(AssemblyTest, FramesRunFromLoadingAssetsWithStateScopedEntities) {
    test_support::write_file(dir_ / "Velmoran" / "settings.json", R"({"version": 1, "vsync": true})");
    assemble();
    EXPECT_EQ(app_.world().resource<engine::window::PrimaryWindow>()->present_mode, engine::window::PresentMode::AutoNoVsync);
    app_.update();
    EXPECT_EQ(state(), GameState::LoadingAssets);
    for (int i = 0; i < 2; ++i) app_.update();
    EXPECT_EQ(app_.world().resource<engine::window::PrimaryWindow>()->present_mode, engine::window::PresentMode::AutoVsync);
    EXPECT_EQ(app_.world().resource<engine::diag::FrameTimeDiagnostics>()->frame_time().history().size(), 2u);
    // Starting with no settings file, none is written by running.
    EXPECT_EQ(test_support::read_file(dir_ / "Velmoran" / "settings.json"), R"({"version": 1, "vsync": true})");

    // The asset catalogues may have loaded by now: leave whichever state it is.
    auto& world = app_.world();
    const GameState left = state();
    const GameState next = left == GameState::LoadingAssets ? GameState::LoginScreen : GameState::LoadingAssets;
    const auto scoped = world.spawn(engine::StateScoped<GameState>{left});
    world.resource_mut<engine::PendingState<GameState>>()->edit().value = next;
    app_.update();
    EXPECT_EQ(state(), next);
    EXPECT_FALSE(world.contains(scoped));
}

// Closing the window in game ends the run with status 0 in that frame,
// without leaving InGame: no session clean-up runs.
TEST_F(AssemblyTest, ClosingTheWindowInGameEndsAtOnceWithoutSessionCleanup) {
    assemble();
    app_.update();
    if (!app_.world().resource<engine::window::PrimaryWindow>()->handle) SKIP_UNLESS_DRAWING_REQUIRED("no window opens here");
    // Let the asset catalogues finish (where they load) so that their move to
    // the login screen does not end the game below.
    for (int i = 0; i < 50 && state() == GameState::LoadingAssets; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        app_.update();
    }
    app_.world().resource_mut<engine::PendingState<GameState>>()->edit().value = GameState::InGame;
    app_.update();
    ASSERT_EQ(state(), GameState::InGame);

    auto cleanups = std::make_shared<int>(0);
    app_.add_systems(engine::OnExit(GameState::InGame), [cleanups] { ++*cleanups; });
    auto frames = std::make_shared<int>(0);
    app_.add_systems(engine::Update, [frames] { ++*frames; });
    engine::window::inject_event(app_, engine::platform::CloseRequested{});
    EXPECT_EQ(app_.run(), 0);
    EXPECT_EQ(*frames, 1);
    EXPECT_EQ(*cleanups, 0);
    EXPECT_EQ(state(), GameState::InGame);
}

template <class Marker>
std::size_t count_marked(engine::World& world) {
    engine::QueryState state;
    return engine::Query<engine::Entity, engine::With<Marker>>(world, state, 0, world.change_tick()).count();
}

TEST_F(AssemblyTest, FirstFrameMakesTheCamerasAndTheirImages) {
    assemble();
    EXPECT_FALSE(app_.world().has_resource<camera::GameRenderTexture>());
    app_.update();
    auto& world = app_.world();
    EXPECT_TRUE(world.has_resource<camera::GameRenderTexture>());
    EXPECT_TRUE(world.has_resource<camera::HudRenderTexture>());
    EXPECT_EQ(count_marked<engine::render::Camera2d>(world), 3u);
    EXPECT_EQ(count_marked<engine::ui::UiCamera>(world), 1u);
    EXPECT_EQ(count_marked<camera::GameCamera>(world), 1u);
    EXPECT_EQ(count_marked<camera::HudCamera>(world), 1u);
    EXPECT_EQ(count_marked<overlay::ViewportTextRoot>(world), 1u);
    // Made once: later frames add none.
    app_.update();
    EXPECT_EQ(count_marked<engine::render::Camera2d>(world), 3u);
}

TEST_F(AssemblyTest, ExitRequestEndsTheRunWithItsStatus) {
    assemble();
    app_.add_systems(engine::Update, [](engine::MessageWriter<engine::AppExit> exit, engine::Local<int> frames) {
        if (++*frames == 3) exit.write(engine::AppExit{3});
    });
    // Not the headless time limit (which ends with 0): the request ended it.
    EXPECT_EQ(app_.run(), 3);
}

}  // namespace

// The game view's frame follows its area once the game is entered: the game
// interface built on entering it sizes its frame to the largest 15:11 shape
// that fits the area.
TEST_F(AssemblyTest, GameViewFrameIsSizedToItsAreaInGame) {
    using engine::ui::Node;
    using game_ui::game_overlay::GameViewportBorder;
    using game_ui::game_overlay::GameViewportContainer;
    assemble();
    app_.update();
    auto& world = app_.world();
    EXPECT_EQ((world.query<engine::Entity, engine::With<GameViewportBorder>>().count()), 0u)
        << "no game view outside the game";

    world.resource_mut<engine::PendingState<GameState>>()->edit().value = GameState::InGame;
    // The frame is sized from the area's last layout, and the area settles
    // as the frame stops showing the game image at its own size.
    for (int i = 0; i < 8; ++i) app_.update();
    ASSERT_EQ(state(), GameState::InGame);
    const auto area = world.query<const engine::ui::ComputedNode&, engine::With<GameViewportContainer>>().single();
    const auto frame = world.query<const Node&, engine::With<GameViewportBorder>>().single();
    ASSERT_TRUE(area && frame);
    const engine::Vec2 fitted = game_ui::game_overlay::fit_viewport(area->logical_size());
    EXPECT_GT(fitted.x, 0);
    EXPECT_NEAR(frame->width.value, fitted.x, 1e-3);
    EXPECT_NEAR(frame->height.value, fitted.y, 1e-3);
}
