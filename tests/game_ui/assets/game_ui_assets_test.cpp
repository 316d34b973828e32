// The interface's shared images and fonts: requested at start-up, there from
// the first frame, each file loaded once.
#include "src/shared/core/game_state.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/asset/plugin.hpp"
#include "engine/log/log.hpp"
#include "engine/render/assets_plugin.hpp"
#include "engine/window/window.hpp"

#include "tests/support/log_capture.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using engine::asset::AssetServer;
using engine::asset::FontAsset;
using engine::asset::LoadState;
using engine::render::Image;
using game_ui::assets::GameUiAssets;

using game_ui::assets::FontHandle;
using game_ui::assets::ImageHandle;

// One of the 21 files: an image or a font field.
struct AssetField {
    const char* path;
    // Exactly one of image and font is set in an entry, and the tests tell images from fonts by
    // which pointer is non-null. Each function returns the address of a field in the GameUiAssets
    // it is handed, so the same table can read two different instances, as the test that sets up
    // twice does.
    const ImageHandle* (*image)(const GameUiAssets&) = nullptr;
    const FontHandle* (*font)(const GameUiAssets&) = nullptr;
};

// These two helpers keep the other pointer null. The lambdas in the table capture nothing, which
// is what lets them convert to plain function pointers.
AssetField image(const char* path, const ImageHandle* (*get)(const GameUiAssets&)) { return {path, get, nullptr}; }
AssetField font(const char* path, const FontHandle* (*get)(const GameUiAssets&)) { return {path, nullptr, get}; }

// Every file in the order it is requested: window buttons, slot pictures,
// button-row icons, the two fonts, then backgrounds and overlays.
const std::vector<AssetField> kFiles = {
    image("ui/window_close.png", [](const GameUiAssets& a) { return &a.window_buttons.close; }),
    image("ui/window_parent.png", [](const GameUiAssets& a) { return &a.window_buttons.parent; }),
    image("ui/window_minimize.png", [](const GameUiAssets& a) { return &a.window_buttons.minimize; }),
    image("ui/inventory/no_helmet.png", [](const GameUiAssets& a) { return &a.empty_slots.helmet; }),
    image("ui/inventory/no_amulet.png", [](const GameUiAssets& a) { return &a.empty_slots.amulet; }),
    image("ui/inventory/no_armor.png", [](const GameUiAssets& a) { return &a.empty_slots.armor; }),
    image("ui/inventory/no_bag.png", [](const GameUiAssets& a) { return &a.empty_slots.bag; }),
    image("ui/inventory/no_weapon_left.png", [](const GameUiAssets& a) { return &a.empty_slots.weapon_left; }),
    image("ui/inventory/no_weapon_right.png", [](const GameUiAssets& a) { return &a.empty_slots.weapon_right; }),
    image("ui/inventory/no_ring.png", [](const GameUiAssets& a) { return &a.empty_slots.ring; }),
    image("ui/inventory/no_legs.png", [](const GameUiAssets& a) { return &a.empty_slots.legs; }),
    image("ui/inventory/no_boots.png", [](const GameUiAssets& a) { return &a.empty_slots.boots; }),
    image("ui/logout.png", [](const GameUiAssets& a) { return &a.button_icons.logout; }),
    image("ui/skills.png", [](const GameUiAssets& a) { return &a.button_icons.skills; }),
    image("ui/options.png", [](const GameUiAssets& a) { return &a.button_icons.options; }),
    font("fonts/VerdanaBd.ttf", [](const GameUiAssets& a) { return &a.font_bold; }),
    font("fonts/Verdana.ttf", [](const GameUiAssets& a) { return &a.font; }),
    image("ui/background_dark.png", [](const GameUiAssets& a) { return &a.background_dark; }),
    image("ui/background_light.png", [](const GameUiAssets& a) { return &a.background_light; }),
    image("ui/bar_overlay.png", [](const GameUiAssets& a) { return &a.bar_overlay; }),
    image("ui/title_background.png", [](const GameUiAssets& a) { return &a.title_background; }),
};

// Looks only at the image pointer and otherwise calls the font one, so an entry with neither set
// would call through a null pointer.
LoadState load_state(const AssetServer& server, const AssetField& field, const GameUiAssets& assets) {
    return field.image ? server.load_state(*field.image(assets)) : server.load_state(*field.font(assets));
}

// The paths the asset loader is asked for while it lives, in request order
// (it names each new request in a debug record).
class RequestedFiles {
public:
    // The old level is read into previous_ before the body changes it, so the destructor can put
    // it back. The level has to be debug because the records that name the files are written at
    // that level.
    RequestedFiles() : previous_(engine::log::level_for(kTarget)) {
        engine::log::set_target_level(kTarget, spdlog::level::debug);
    }
    // Restores the level for the tests that follow; the capture itself ends afterwards, when the
    // members are destroyed.
    ~RequestedFiles() { engine::log::set_target_level(kTarget, previous_); }
    // Keeps the lines that start with kPrefix and cuts the prefix off, so "debug engine::asset:
    // loading ui/skills.png" becomes "ui/skills.png". Repeats are kept, which is how a file
    // requested twice would show up.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& line : capture_.lines())
            if (line.starts_with(kPrefix)) out.push_back(line.substr(std::string_view(kPrefix).size()));
        return out;
    }

private:
    static constexpr const char* kTarget = "engine::asset";
    // Must match the captured line exactly: level, target and the start of the message. If the
    // loader words its record differently, no line matches and paths() comes back empty.
    static constexpr const char* kPrefix = "debug engine::asset: loading ";
    spdlog::level::level_enum previous_;
    test_support::LogCapture capture_;
};

std::vector<std::string> all_paths() {
    std::vector<std::string> out;
    for (const auto& field : kFiles) out.push_back(field.path);
    return out;
}

// What the interface plugin's start-up asks for: the table's files, then
// the cooldown overlays' sheet (CooldownAssets) and the status icons
// (StatusAssets).
std::vector<std::string> startup_paths() {
    // The result has 24 entries: one sheet in front, the 21 files of the table, and two more
    // behind. It is compared as a whole list, so the order counts as much as the content.
    std::vector<std::string> out = all_paths();
    // The action bar's spell icons: its plugin is added before the
    // interface's own start-up systems.
    out.insert(out.begin(), "ui/spells.png");
    out.push_back("ui/cooldowns.png");
    out.push_back("ui/statuses.png");
    return out;
}

// The interface plugin over the sample asset pack, with its settings file in
// a data folder of the test's own.
class GameUiAssetsTest : public testing::Test {
protected:
    // dir_ is already built when env_ takes its path, and the variable is set before any plugin is
    // added to app_, so the interface never sees the user's own data folder.
    GameUiAssetsTest() : env_("APPDATA", dir_.path().string()) {
        app_.insert_resource(engine::window::PrimaryWindow{});
        // The pack is found from the source directory and not from the folder the test is started
        // in.
        app_.add_plugin(engine::asset::AssetPlugin{std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets"});
        app_.add_plugin(engine::render::RenderAssetsPlugin{});
        app_.init_state(core::GameState::LoadingAssets);
        // Adding the plugin does not yet create GameUiAssets; that happens in the start-up
        // systems, on the first update().
        app_.add_plugin(game_ui::GameUiPlugin{});
    }
    AssetServer& server() { return app_.world().resource_mut<AssetServer>()->edit(); }
    // Null until the first update() has run, so tests dereference it only after that.
    const GameUiAssets* assets() { return app_.world().resource<GameUiAssets>(); }

    // The order of these three members matters. They are built top to bottom and destroyed bottom
    // to top, so the app goes first, while the variable and the folder it points to still exist.
    test_support::TempDir dir_;
    test_support::ScopedEnv env_;
    engine::App app_;
};

TEST_F(GameUiAssetsTest, ExistFromTheFirstFrameBeforeAnyFileHasLoaded) {
    // Seen right after start-up, before the frame's first load polling.
    auto loading = std::make_shared<std::vector<LoadState::Kind>>();
    // The system holds its own share of the vector, and the test reads the results through the
    // other one after the frame.
    app_.add_systems(engine::PostStartup,
                     [loading](engine::OptRes<GameUiAssets> assets, engine::Res<AssetServer> server) {
                         // Without the resource the vector stays empty, and the comparison with 21
                         // Loading entries below fails instead of the system crashing.
                         if (!assets) return;
                         for (const auto& field : kFiles) loading->push_back(load_state(*server, field, *assets).kind);
                     });
    EXPECT_EQ(assets(), nullptr);
    app_.update();
    ASSERT_NE(assets(), nullptr);
    // One comparison checks both that each file was looked at and that none was already loaded or
    // failed.
    EXPECT_EQ(*loading, std::vector<LoadState::Kind>(kFiles.size(), LoadState::Kind::Loading));
    EXPECT_EQ(app_.world().resource<engine::State<core::GameState>>()->value, core::GameState::LoadingAssets);
}

TEST_F(GameUiAssetsTest, EachFileIsRequestedOnceInTableOrderAndHeldByItsField) {
    // Has to exist before the first update(), because that is when the start-up systems make their
    // requests.
    RequestedFiles requested;
    app_.update();
    EXPECT_EQ(requested.paths(), startup_paths());
    for (const auto& field : kFiles) {
        // Asking for the path again gives back the same asset, so the handle
        // is that file's.
        if (field.image) EXPECT_EQ(server().load<Image>(field.path), *field.image(*assets())) << field.path;
        // The type given to load() must fit the field, hence a separate line for images and for
        // fonts.
        if (field.font) EXPECT_EQ(server().load<FontAsset>(field.path), *field.font(*assets())) << field.path;
    }
    // The same list as before the loop shows that the load() calls above were answered from what
    // was already requested.
    EXPECT_EQ(requested.paths(), startup_paths()) << "no file requested twice";
}

TEST_F(GameUiAssetsTest, SettingUpAgainGivesTheSameAssetsWithoutLoadingTwice) {
    app_.update();
    // A copy and not a reference: the second set-up may replace the resource, and the old handles
    // are needed for the comparison.
    const GameUiAssets first = *assets();
    // Start-up systems have already run by now, so the set-up is added to Update to make it run
    // again in the next frame.
    app_.add_systems(engine::Update, &game_ui::assets::setup_game_ui_assets);
    // Created after the first frame, so the start-up requests are not in it and the expected list
    // is empty.
    RequestedFiles requested;
    app_.update();
    const GameUiAssets& second = *assets();
    for (const auto& field : kFiles) {
        if (field.image) EXPECT_EQ(*field.image(second), *field.image(first)) << field.path;
        if (field.font) EXPECT_EQ(*field.font(second), *field.font(first)) << field.path;
    }
    EXPECT_EQ(requested.paths(), std::vector<std::string>{});
}

TEST_F(GameUiAssetsTest, EveryFileOfTheSamplePackLoads) {
    app_.update();
    // The limit of 20 seconds keeps a file that never finishes from hanging the test; it is then
    // reported by name in the loop below.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server().pending() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Finished loads are taken in by the frame's polling, so waiting alone would not bring
        // pending() down.
        app_.update();
    }
    for (const auto& field : kFiles) {
        const LoadState state = load_state(server(), field, *assets());
        EXPECT_EQ(state.kind, LoadState::Kind::Loaded) << field.path << ": " << state.error;
    }
}

}  // namespace
