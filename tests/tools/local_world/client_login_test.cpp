// The assembled client in the local world, played as a player plays it:
// the e-mail address and password typed, "Login" clicked, a character
// chosen from the list, the game entered, the connection lost. Each screen
// is drawn offscreen, checked for what must be on it and written as a PNG
// (into $VELMORAN_SHOTS_DIR, else a folder under the system's temporary
// folder).
#include "tools/local_world/local_world.hpp"

#include "engine/render/plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "src/game_ui/login/charlist/charlist.hpp"
#include "src/game_ui/login/form/form.hpp"
#include "src/game_ui/login/title/title.hpp"
#include "src/game_ui/notices.hpp"
#include "src/network/events/events.hpp"
#include "tests/engine/support/offscreen.hpp"
#include "tests/game_ui/login/client_app.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace {

using namespace login_test;
using namespace std::chrono_literals;
using game_ui::login::charlist::CharacterListDialog;
using game_ui::login::charlist::CharacterRow;
using game_ui::login::form::LoginErrorModal;
using local_world::LocalWorld;
using ::testing::HasSubstr;
using ::testing::Not;

std::filesystem::path shots_folder() {
    if (const char* dir = std::getenv("VELMORAN_SHOTS_DIR")) return dir;
    return std::filesystem::temp_directory_path() / "velmoran-local-world-shots";
}

network::http::Site site_of(const LocalWorld& world) {
    network::http::Site site{world.site_url(), {}};
    site.settings.response_timeout = site.settings.body_timeout = 5s;
    site.settings.test_ca_file = world.ca_file().string();
    return site;
}

// Stands in for the player module's readiness check, which moves the game
// on from Connecting once the player's own creature exists: here, once the
// world has described the player.
void enter_game_when_the_player_is_described(engine::Trigger<network::events::SpawnPlayer>,
                                             engine::Res<engine::State<GameState>> state, engine::Commands commands) {
    if (state->value == GameState::Connecting) commands.set_state(GameState::InGame);
}

class ClientInLocalWorld : public ::testing::Test {
protected:
    void SetUp() override {
        c.app.add_observer(&enter_game_when_the_player_is_described);
        ASSERT_TRUE(c.update_until([&] { return c.form_ready() && c.verdict_known(); }));
        ASSERT_TRUE(c.world().resource<VersionCheck>()->is<VersionCheck::Current>());
        drawn_ = engine::test::has_renderer(c.app);
        // The play goes on without its pictures, unless the run must draw.
        if (!drawn_ && engine::test::drawing_required())
            FAIL() << "no offscreen renderer here, and this run requires drawing (VELMORAN_REQUIRE_DRAWING)";
    }

    // Draws a few frames, saves the window's picture as `name` and returns
    // it; none where there is no offscreen renderer.
    std::optional<engine::render::CapturedImage> shot(const std::string& name) {
        if (!drawn_) return std::nullopt;
        c.update(3);
        auto taken = engine::render::capture(c.world(), engine::render::CameraTarget::window());
        EXPECT_TRUE(taken) << taken.error;
        if (!taken) return std::nullopt;
        std::filesystem::create_directories(shots_folder());
        EXPECT_TRUE(engine::render::write_png(shots_folder() / name, taken.image.width, taken.image.height,
                                              taken.image.pixels));
        return std::move(taken.image);
    }
    // How many pixels of `image` within `half` pixels of `centre` satisfy `test`.
    template <class Test>
    static int pixels_near(const engine::render::CapturedImage& image, engine::Vec2 centre, int half_w, int half_h,
                           Test test) {
        int n = 0;
        for (int y = static_cast<int>(centre.y) - half_h; y < static_cast<int>(centre.y) + half_h; ++y)
            for (int x = static_cast<int>(centre.x) - half_w; x < static_cast<int>(centre.x) + half_w; ++x)
                if (x >= 0 && y >= 0 && x < static_cast<int>(image.width) && y < static_cast<int>(image.height))
                    n += test(engine::test::pixel_at(image, x, y));
        return n;
    }
    static bool light(engine::test::Rgba p) { return p[0] > 170 && p[1] > 170 && p[2] > 170; }

    // The row of the character list that names `name`.
    Entity row_named(std::string_view name) {
        for (Entity row : c.all<CharacterRow>()) {
            const Entity label = (*c.world().get<engine::Children>(row))[0];
            if (c.text_of(label).starts_with(name)) return label;
        }
        ADD_FAILURE() << "no row for " << name;
        return Entity::null();
    }

    test_support::TempDir dir;
    LocalWorld world{{.folder = dir.path(), .assets = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets",
                      .world = {.seed = 7, .wander = false}}};
    Client c{site_of(world), {world.game_address(), world.ca_file().string(), 5s}};
    local_world::Account demo = local_world::demo_account();
    bool drawn_ = false;
};

TEST_F(ClientInLocalWorld, SignInChooseACharacterPlayAndLoseTheConnection) {
    // The form, with the address typed and the password as bullets.
    ASSERT_EQ(c.focus(), c.only<game_ui::login::form::EmailField>());
    c.type(demo.email);
    c.press(KeyCode::Tab);
    c.type(demo.password);
    EXPECT_EQ(c.world().get<engine::ui::TextInputField>(c.only<game_ui::login::form::EmailField>())->text,
              demo.email);
    if (auto form = shot("login_form.png")) {
        const Entity bullets = c.only<game_ui::login::form::PasswordBulletsPre>();
        EXPECT_GT(pixels_near(*form, c.centre_of(bullets), 20, 7, light), 8) << "the password's bullets";
    }
    c.click(c.button(c.only<game_ui::login::form::LoginForm>(), "Login"));
    EXPECT_EQ(c.phase(), LoginPhase::LoadingCharacters);
    EXPECT_EQ(c.count<game_ui::login::title::LoginSpinner>(), 1u);
    shot("title_spinner.png");

    // The demo account's two characters; the second chosen with the keys.
    ASSERT_TRUE(c.update_until([&] { return c.count<CharacterRow>() == 2; }));
    EXPECT_EQ(c.phase(), LoginPhase::CharacterList);
    EXPECT_EQ(c.count<game_ui::login::title::LoginSpinner>(), 0u);
    EXPECT_EQ(c.text_of(row_named("Aldric")), "Aldric (8) \u2014 Knight");
    EXPECT_EQ(c.text_of(row_named("Mira")), "Mira (5) \u2014 Sorcerer");
    c.press(KeyCode::Down);
    shot("character_list.png");
    c.press(KeyCode::Enter);

    // Into the world as Mira.
    ASSERT_TRUE(c.update_until([&] { return c.game_state() == GameState::InGame; }));
    ASSERT_TRUE(world.wait_for([](const auto& all) { return !all.empty() && all.back().character == "Mira"; }));
    EXPECT_EQ(c.count<CharacterListDialog>(), 0u);
    EXPECT_EQ(c.count<game_ui::login::title::LoginBackdrop>(), 0u);
    EXPECT_EQ(c.count<game_ui::login::title::LoginSpinner>(), 0u);

    // The network goes: the notice, which Enter dismisses, back to the list.
    ASSERT_TRUE(world.drop(world.connections().back().id));
    ASSERT_TRUE(c.update_until([&] { return c.count<game_ui::disconnect::DisconnectedModal>() == 1; }));
    const Entity notice = c.only<game_ui::disconnect::DisconnectedModal>();
    EXPECT_FALSE(c.find_text(notice, game_ui::disconnect::kTitle).is_null());
    EXPECT_FALSE(c.find_text(notice, game_ui::disconnect::kText).is_null());
    EXPECT_EQ(c.game_state(), GameState::InGame) << "the notice waits for the player";
    shot("connection_lost.png");
    c.press(KeyCode::Enter);
    ASSERT_TRUE(c.update_until([&] { return c.count<CharacterRow>() == 2; }));
    EXPECT_EQ(c.game_state(), GameState::LoginScreen);
    EXPECT_EQ(c.phase(), LoginPhase::CharacterList);
    EXPECT_EQ(c.count<game_ui::disconnect::DisconnectedModal>(), 0u);

    // Neither the password nor a token (the world's are 64 hex digits) went
    // into the log file.
    const std::string log = c.log_text();
    EXPECT_THAT(log, HasSubstr("Mira"));
    EXPECT_THAT(log, Not(HasSubstr("\"" + demo.password + "\"")));
    EXPECT_FALSE(std::regex_search(log, std::regex("[0-9a-fA-F]{64}"))) << log;
}

TEST_F(ClientInLocalWorld, AWrongPasswordShowsTheErrorAndTheFormStaysUsable) {
    c.log_in(demo.email, "not-" + demo.password);
    ASSERT_TRUE(c.update_until([&] { return c.count<LoginErrorModal>() == 1; }));
    EXPECT_EQ(c.phase(), LoginPhase::EnterGame);
    EXPECT_EQ(c.count<game_ui::login::title::LoginSpinner>(), 0u);
    const Entity error = c.only<LoginErrorModal>();
    EXPECT_FALSE(c.find_text(error, network::login::kAuthFailedTitle).is_null());
    EXPECT_FALSE(c.find_text(error, network::login::kAuthFailedText).is_null());
    shot("wrong_password.png");

    // Ok, then the right password: the list comes.
    c.click(c.button(error, "Ok"));
    EXPECT_EQ(c.count<LoginErrorModal>(), 0u);
    c.log_in(demo.email, demo.password);
    ASSERT_TRUE(c.update_until([&] { return c.count<CharacterRow>() == 2; }));
}

}  // namespace
