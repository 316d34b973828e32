// The login screens drawn offscreen: the title with the spinner, the form
// with typed text, the character list and the update dialog. Each picture
// is checked for what must be in it and written as a PNG (into
// $VELMORAN_SHOTS_DIR, else a folder under the system's temporary folder).
#include "engine/asset/asset_server.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "src/game_ui/login/charlist/charlist.hpp"
#include "src/game_ui/login/form/form.hpp"
#include "src/game_ui/login/title/title.hpp"
#include "src/game_ui/login/update_required/update_required.hpp"
#include "tests/engine/support/offscreen.hpp"
#include "tests/game_ui/login/login_app.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace login_test;
using engine::test::pixel_at;
using engine::test::Rgba;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::filesystem::path shots_folder() {
    if (const char* dir = std::getenv("VELMORAN_SHOTS_DIR")) return dir;
    return std::filesystem::temp_directory_path() / "velmoran-login-shots";
}

class DrawnScreens : public ::testing::Test {
protected:
    void SetUp() override {
        if (!engine::test::has_renderer(a.app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");
        // LoginApp waited for the interface pictures and fonts.
        const auto& assets = *a.world().resource<game_ui::assets::GameUiAssets>();
        const auto& server = *a.world().resource<engine::asset::AssetServer>();
        const auto loaded = [&](const auto& handle) {
            return server.load_state(handle).kind == engine::asset::LoadState::Kind::Loaded;
        };
        ASSERT_TRUE(loaded(assets.font_bold) && loaded(assets.title_background)) << "run scripts/prepare-assets.sh";
    }

    engine::render::CapturedImage shot(const std::string& name) {
        a.update(3);
        auto taken = engine::render::capture(a.world(), engine::render::CameraTarget::window());
        EXPECT_TRUE(taken) << taken.error;
        EXPECT_EQ(taken.image.width, kWidth);
        EXPECT_EQ(taken.image.height, kHeight);
        std::filesystem::create_directories(shots_folder());
        EXPECT_TRUE(engine::render::write_png(shots_folder() / name, taken.image.width, taken.image.height,
                                              taken.image.pixels));
        return std::move(taken.image);
    }

    // How many pixels of the box [x0, x1) × [y0, y1) satisfy `test`.
    template <class Test>
    static int pixels_where(const engine::render::CapturedImage& image, int x0, int y0, int x1, int y1, Test test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(pixel_at(image, x, y));
        return n;
    }
    static bool gold(Rgba p) { return p[0] > 180 && p[1] > 140 && p[2] < 140 && p[0] > p[2] + 60; }
    static bool light(Rgba p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

    LoginApp a{engine::window::WindowMode::Offscreen, kWidth, kHeight};
};

TEST_F(DrawnScreens, TitleWithSpinnerFormListAndUpdateDialog) {
    a.go(GameState::LoginScreen);

    // The form with an address typed and a password shown as bullets.
    a.type("ann@example.com");
    a.press(KeyCode::Tab);
    a.type("hunter22");
    const auto form = shot("login_form.png");
    // "VELMORAN" in gold across the top.
    EXPECT_GT(pixels_where(form, kWidth / 2 - 250, 40, kWidth / 2 + 250, 110, gold), 500);
    // Eight light bullets in the password field.
    const Entity bullets = a.only<game_ui::login::form::PasswordBulletsPre>();
    const engine::Vec2 at = a.centre_of(bullets);
    EXPECT_GT(pixels_where(form, static_cast<int>(at.x) - 40, static_cast<int>(at.y) - 8, static_cast<int>(at.x) + 40,
                           static_cast<int>(at.y) + 8, light),
              16);

    // Waiting for the account site: the spinner in the middle.
    a.go(LoginPhase::LoadingCharacters);
    const auto busy = shot("title_spinner.png");
    EXPECT_GT(pixels_where(busy, kWidth / 2 - 26, kHeight / 2 - 26, kWidth / 2 + 26, kHeight / 2 + 26, gold), 20);
    EXPECT_GT(pixels_where(busy, kWidth / 2 - 250, 40, kWidth / 2 + 250, 110, gold), 500);

    // The character list.
    a.world().insert_resource(network::login::CharacterList{
        {{7, "Ann", 12, "Knight"}, {9, "Bo", 3, "Mage"}, {11, "Cy", 40, "Archer"}}, "session"});
    a.go(LoginPhase::CharacterList);
    a.press(KeyCode::Down);
    const auto list = shot("character_list.png");
    EXPECT_EQ(pixels_where(list, kWidth / 2 - 26, kHeight / 2 - 26, kWidth / 2 + 26, kHeight / 2 + 26, gold), 0)
        << "the spinner is gone";
    // The selected row is lit blue-grey.
    const engine::Vec2 row = a.centre_of(a.all<game_ui::login::charlist::CharacterRow>()[1]);
    const Rgba lit = pixel_at(list, static_cast<int>(row.x) + 100, static_cast<int>(row.y));
    EXPECT_GT(lit[2], lit[0]) << "row background";

    // The update dialog replaces the list.
    a.set_verdict(VersionCheck{VersionCheck::Outdated{"0.3.0", "https://velmoran.example/download"}});
    a.update(2);
    ASSERT_EQ(a.count<game_ui::login::update_required::UpdateRequiredDialog>(), 1u);
    shot("update_required.png");
}

}  // namespace
