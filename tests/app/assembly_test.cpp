// The client assembled as the program entry does it, without running it.
#include "src/app/assembly.hpp"
#include "src/core/assets/game_assets_loaded.hpp"
#include "src/core/game_state.hpp"
#include "src/core/session/session.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/core/status/player_statuses.hpp"
#include "src/game_ui/settings/persistence.hpp"
#include "src/game_ui/settings/state.hpp"

#include "engine/app/default_plugins.hpp"
#include "engine/diag/plugin.hpp"
#include "engine/log/log.hpp"
#include "engine/window/window.hpp"

#include "tests/support/log_capture.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <spdlog/sinks/base_sink.h>

#include <atomic>
#include <mutex>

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

    ASSERT_TRUE(world.has_resource<engine::DefaultImageSampler>());
    const auto& sampler = world.resource<engine::DefaultImageSampler>()->desc;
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

    EXPECT_EQ(state(), GameState::LoadingAssets);
    const auto* loaded = world.resource<core::assets::GameAssetsLoaded>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->items_loaded);
    EXPECT_FALSE(loaded->sprites_loaded);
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

TEST_F(AssemblyTest, FramesRunAndHoldLoadingAssetsWithStateScopedEntities) {
    test_support::write_file(dir_ / "Velmoran" / "settings.json", R"({"version": 1, "vsync": true})");
    assemble();
    EXPECT_EQ(app_.world().resource<engine::window::PrimaryWindow>()->present_mode, engine::window::PresentMode::AutoNoVsync);
    for (int i = 0; i < 3; ++i) app_.update();
    EXPECT_EQ(state(), GameState::LoadingAssets);
    EXPECT_EQ(app_.world().resource<engine::window::PrimaryWindow>()->present_mode, engine::window::PresentMode::AutoVsync);
    EXPECT_EQ(app_.world().resource<engine::diag::FrameTimeDiagnostics>()->frame_time().history().size(), 2u);
    // Starting with no settings file, none is written by running.
    EXPECT_EQ(test_support::read_file(dir_ / "Velmoran" / "settings.json"), R"({"version": 1, "vsync": true})");

    auto& world = app_.world();
    const auto scoped = world.spawn(engine::StateScoped<GameState>{GameState::LoadingAssets});
    world.resource<engine::PendingState<GameState>>()->value = GameState::LoginScreen;
    app_.update();
    EXPECT_EQ(state(), GameState::LoginScreen);
    EXPECT_FALSE(world.contains(scoped));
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
