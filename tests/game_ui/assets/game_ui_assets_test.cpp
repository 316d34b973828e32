// The interface's shared images and fonts: requested at start-up, there from
// the first frame, each file loaded once.
#include "src/core/game_state.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/asset/plugin.hpp"
#include "engine/window/window.hpp"

#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using engine::asset::AssetServer;
using engine::asset::FontAsset;
using engine::asset::LoadState;
using engine::render::Image;
using game_ui::assets::GameUiAssets;

struct ImageField {
    const char* path;
    std::function<const game_ui::assets::ImageHandle&(const GameUiAssets&)> get;
};

// The images in the order they are requested.
const std::vector<ImageField> kImages = {
    {"ui/window_close.png", [](const GameUiAssets& a) -> auto& { return a.window_buttons.close; }},
    {"ui/window_parent.png", [](const GameUiAssets& a) -> auto& { return a.window_buttons.parent; }},
    {"ui/window_minimize.png", [](const GameUiAssets& a) -> auto& { return a.window_buttons.minimize; }},
    {"ui/inventory/no_helmet.png", [](const GameUiAssets& a) -> auto& { return a.empty_slots.helmet; }},
    {"ui/inventory/no_amulet.png", [](const GameUiAssets& a) -> auto& { return a.empty_slots.amulet; }},
    {"ui/inventory/no_armor.png", [](const GameUiAssets& a) -> auto& { return a.empty_slots.armor; }},
    {"ui/inventory/no_bag.png", [](const GameUiAssets& a) -> auto& { return a.empty_slots.bag; }},
    {"ui/inventory/no_weapon_left.png", [](const GameUiAssets& a) -> auto& { return a.empty_slots.weapon_left; }},
    {"ui/inventory/no_weapon_right.png", [](const GameUiAssets& a) -> auto& { return a.empty_slots.weapon_right; }},
    {"ui/inventory/no_ring.png", [](const GameUiAssets& a) -> auto& { return a.empty_slots.ring; }},
    {"ui/inventory/no_legs.png", [](const GameUiAssets& a) -> auto& { return a.empty_slots.legs; }},
    {"ui/inventory/no_boots.png", [](const GameUiAssets& a) -> auto& { return a.empty_slots.boots; }},
    {"ui/logout.png", [](const GameUiAssets& a) -> auto& { return a.button_icons.logout; }},
    {"ui/skills.png", [](const GameUiAssets& a) -> auto& { return a.button_icons.skills; }},
    {"ui/options.png", [](const GameUiAssets& a) -> auto& { return a.button_icons.options; }},
    {"ui/background_dark.png", [](const GameUiAssets& a) -> auto& { return a.background_dark; }},
    {"ui/background_light.png", [](const GameUiAssets& a) -> auto& { return a.background_light; }},
    {"ui/bar_overlay.png", [](const GameUiAssets& a) -> auto& { return a.bar_overlay; }},
    {"ui/title_background.png", [](const GameUiAssets& a) -> auto& { return a.title_background; }},
};

// The interface plugin over the sample asset pack, with its settings file in
// a data folder of the test's own.
class GameUiAssetsTest : public testing::Test {
protected:
    GameUiAssetsTest() : env_("APPDATA", dir_.path().string()) {
        app_.insert_resource(engine::window::PrimaryWindow{});
        app_.add_plugin(engine::asset::AssetPlugin{std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets"});
        app_.init_state(core::GameState::LoadingAssets);
        app_.add_plugin(game_ui::GameUiPlugin{});
    }
    AssetServer& server() { return app_.world().resource_mut<AssetServer>()->edit(); }
    const GameUiAssets* assets() { return app_.world().resource<GameUiAssets>(); }

    test_support::TempDir dir_;
    test_support::ScopedEnv env_;
    engine::App app_;
};

TEST_F(GameUiAssetsTest, ExistFromTheFirstFrameBeforeAnyFileHasLoaded) {
    // Seen right after start-up, before the frame's first load polling.
    auto loading = std::make_shared<std::vector<LoadState::Kind>>();
    app_.add_systems(engine::PostStartup,
                     [loading](engine::OptRes<GameUiAssets> assets, engine::Res<AssetServer> server) {
                         if (!assets) return;
                         for (const auto& field : kImages) loading->push_back(server->load_state(field.get(*assets)).kind);
                         loading->push_back(server->load_state(assets->font_bold).kind);
                         loading->push_back(server->load_state(assets->font).kind);
                     });
    EXPECT_EQ(assets(), nullptr);
    app_.update();
    ASSERT_NE(assets(), nullptr);
    EXPECT_EQ(*loading, std::vector<LoadState::Kind>(21, LoadState::Kind::Loading));
    EXPECT_EQ(app_.world().resource<engine::State<core::GameState>>()->value, core::GameState::LoadingAssets);
}

TEST_F(GameUiAssetsTest, EachHandleNamesItsFileInRequestOrder) {
    app_.update();
    const std::size_t pending = server().pending();
    engine::asset::AssetId previous{};
    for (const auto& field : kImages) {
        const auto& h = field.get(*assets());
        // Asking for the path again gives back the same asset, so the handle
        // is that file's; ids are handed out in request order.
        EXPECT_EQ(server().load<Image>(field.path), h) << field.path;
        EXPECT_GT(h.id(), previous) << field.path;
        previous = h.id();
    }
    EXPECT_EQ(server().load<FontAsset>("fonts/VerdanaBd.ttf"), assets()->font_bold);
    EXPECT_EQ(server().load<FontAsset>("fonts/Verdana.ttf"), assets()->font);
    EXPECT_LT(assets()->font_bold.id(), assets()->font.id());
    EXPECT_EQ(server().pending(), pending) << "no file requested twice";
}

TEST_F(GameUiAssetsTest, SettingUpAgainGivesTheSameAssetsWithoutLoadingTwice) {
    app_.update();
    const GameUiAssets first = *assets();
    const std::size_t pending = server().pending();
    app_.add_systems(engine::Update, &game_ui::assets::setup_game_ui_assets);
    app_.update();
    const GameUiAssets& second = *assets();
    for (const auto& field : kImages) EXPECT_EQ(field.get(second), field.get(first)) << field.path;
    EXPECT_EQ(second.font, first.font);
    EXPECT_EQ(second.font_bold, first.font_bold);
    EXPECT_LE(server().pending(), pending);
}

TEST_F(GameUiAssetsTest, EveryFileOfTheSamplePackLoads) {
    app_.update();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server().pending() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        app_.update();
    }
    for (const auto& field : kImages)
        EXPECT_EQ(server().load_state(field.get(*assets())).kind, LoadState::Kind::Loaded)
            << field.path << ": " << server().load_state(field.get(*assets())).error;
    EXPECT_EQ(server().load_state(assets()->font).kind, LoadState::Kind::Loaded);
    EXPECT_EQ(server().load_state(assets()->font_bold).kind, LoadState::Kind::Loaded);
}

}  // namespace
