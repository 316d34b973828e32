// One whole session of the game in the local world, played by the assembled
// client through its window (offscreen GL) and the window layer's input:
// the login form is typed and the character picked, the player talks in
// Local and in a channel, walks by the arrow keys into the house (its roof
// hides) and out to the merchant, trades there, opens the skills and the
// options (a setting flipped), logs out with the button row, signs in again
// (the setting and the explored minimap are as they were), and loses the
// connection (the notice, then the character list). A picture of every step
// goes to VELMORAN_SHOTS_DIR (else the temporary folder).
#include "tests/game_ui/chat/chat_ui.hpp"
#include "tests/game_ui/local_world/client_app.hpp"
#include "tests/game_ui/login/login_app.hpp"
#include "tests/game_ui/shop/shop_app.hpp"

#include "src/agent/movement.hpp"
#include "src/game_ui/button.hpp"
#include "src/game_ui/chat/channels_dialog.hpp"
#include "src/game_ui/login/charlist/charlist.hpp"
#include "src/game_ui/login/form/form.hpp"
#include "src/game_ui/notices.hpp"
#include "src/game_ui/settings/state.hpp"
#include "src/game_ui/settings/window.hpp"
#include "src/game_ui/skills/window.hpp"
#include "src/map/minimap.hpp"
#include "src/player/components.hpp"
#include "src/player/movement.hpp"

#include <algorithm>

namespace game_ui_test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using core::GameState;
using game_ui::login::LoginPhase;

const std::filesystem::path kAssets = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";

class SessionPlayed : public testing::Test {
protected:
    // The state and login phase, with the wait for them.
    bool reaches(GameState state, std::optional<LoginPhase> phase = std::nullopt) {
        return client.update_until([&] {
            return client.state() == state && (!phase || screen.phase() == phase);
        });
    }
    template <class T>
    std::vector<T> received() {
        return game_ui_test::received<T>(world);
    }
    bool shows(const std::string& line) {
        return client.update_until([&] {
            const auto lines = chat.drawn_lines_without_time();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        });
    }
    void say(const std::string& text) {
        chat.key(KeyCode::Enter);
        chat.type(text);
        chat.key(KeyCode::Enter);
    }
    Entity row_button(const engine::asset::Handle<engine::render::Image>& icon) {
        return game_ui_test::row_button(client.world(), icon);
    }
    const game_ui::assets::ButtonIcons& icons() {
        return client.world().resource<game_ui::assets::GameUiAssets>()->button_icons;
    }
    // Gold shown in the shop window.
    std::uint64_t gold() {
        std::string g = shop.readout(ReadoutKind::Gold);
        g.erase(std::remove(g.begin(), g.end(), ','), g.end());
        return std::stoull(g);
    }
    // Explored minimap cells around `p`, as (speed, colour) pairs.
    std::vector<std::pair<int, int>> minimap_around(m::Position p) {
        std::vector<std::pair<int, int>> cells;
        const auto& minimap = *client.world().resource<map::minimap::MinimapData>();
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -8; dx <= 8; ++dx) {
                const auto cell = minimap.tile_at(
                    {static_cast<std::uint16_t>(p.x + dx), static_cast<std::uint16_t>(p.y + dy), p.z});
                const bool known = cell && cell->known;
                cells.emplace_back(known ? cell->speed : -1, known ? cell->colour : -1);
            }
        return cells;
    }
    std::optional<m::Position> player_position() {
        for (auto [e, p] : client.world().query<Entity, const m::Position&, engine::With<player::components::Player>>())
            return p;
        return std::nullopt;
    }
    // One key stroke, then frames until the player stands still with
    // nothing queued or awaiting the server's answer.
    void stroke(KeyCode key) {
        client.keys({key});
        ASSERT_TRUE(client.update_until([&] {
            const auto& queue = *client.world().resource<player::movement::MovementQueue>();
            const bool moving = client.world()
                                    .query<Entity, engine::With<agent::movement::Moving>,
                                           engine::With<player::components::Player>>()
                                    .count() > 0;
            return !moving && queue.steps.empty() && !queue.pending_walk;
        }));
    }
    void strokes(KeyCode key, int n) {
        for (int i = 0; i < n; ++i) ASSERT_NO_FATAL_FAILURE(stroke(key));
    }
    // From the character list, the first character (Aldric) into the game.
    void play_first_character() {
        ASSERT_TRUE(reaches(GameState::LoginScreen, LoginPhase::CharacterList));
        screen.press(KeyCode::Enter);
        ASSERT_TRUE(reaches(GameState::InGame)) << "Enter on the list plays the selected character";
        ASSERT_TRUE(client.update_until([&] {
            return client.world().resource<engine::asset::AssetServer>()->pending() == 0;
        }));
    }

    test_support::TempDir dir;
    local_world::LocalWorld world{{.folder = dir.path(), .assets = kAssets, .world = {.seed = 3, .wander = false}}};
    LocalWorldClient client{world};
    login_test::ScreenDriver screen{client.app};
    chat_test::ChatView chat{client};
    ShopView shop{client.world()};
};

TEST_F(SessionPlayed, SignInPlayLogOutSignInAgainAndLoseTheConnection) {
    // The form, typed: e-mail, Tab, password, "Login".
    ASSERT_TRUE(client.update_until([&] {
        return client.state() == GameState::LoginScreen && screen.count<game_ui::login::form::EmailField>() == 1 &&
               client.world().resource<engine::asset::AssetServer>()->pending() == 0;
    }));
    const auto account = local_world::demo_account();
    ASSERT_EQ(screen.focus(), screen.only<game_ui::login::form::EmailField>());
    screen.type(account.email);
    screen.press(KeyCode::Tab);
    screen.type(account.password);
    client.screenshot("e2e_01_login_form.png");
    screen.click(screen.button(screen.only<game_ui::login::form::LoginForm>(), "Login"));
    ASSERT_TRUE(reaches(GameState::LoginScreen, LoginPhase::CharacterList));
    ASSERT_TRUE(client.update_until(
        [&] { return screen.count<game_ui::login::charlist::CharacterRow>() == 2; }));
    client.screenshot("e2e_02_character_list.png");
    play_first_character();
    const auto& marks = world.landmarks();
    client.screenshot("e2e_03_in_game.png");

    // Talk in Local, then join "Trade" from the channels dialog and talk there.
    ASSERT_TRUE(client.update_until([&] { return chat.state().server_channels.size() == 3; }));
    say("hello Velmoran");
    ASSERT_TRUE(shows("Aldric: hello Velmoran"));
    chat.click(chat.strip_button("+"));
    chat.click(chat.labelled("Trade"));
    EXPECT_EQ(chat.tab_names(), (Strings{"Local", "Trade"}));
    say("wts short sword");
    ASSERT_TRUE(shows("Aldric: wts short sword"));
    EXPECT_EQ(received<m::Say>().back(), (m::Say{"wts short sword", m::ChannelKey::channel(1)}));
    client.screenshot("e2e_04_chat_trade.png");
    chat.click(chat.tab("Local").node);

    // By the arrow keys north through the doorway into the house, where the
    // roof is not drawn, then out and east to the merchant's stall.
    ASSERT_EQ(player_position(), marks.start);
    strokes(KeyCode::Up, marks.start.y - marks.inside.y);
    ASSERT_EQ(player_position(), marks.inside);
    client.screenshot("e2e_05_inside_the_house.png");
    strokes(KeyCode::Down, marks.start.y - marks.inside.y);
    strokes(KeyCode::Right, marks.merchant.x - 3 - marks.start.x);
    ASSERT_EQ(player_position(), (m::Position{static_cast<std::uint16_t>(marks.merchant.x - 3), marks.start.y, 7}));
    EXPECT_EQ(received<m::MovePlayer>().size(),
              std::size_t(2 * (marks.start.y - marks.inside.y) + marks.merchant.x - 3 - marks.start.x));
    client.screenshot("e2e_06_by_the_merchant.png");

    // Buy an apple and sell the apples back.
    say("hi");
    say("trade");
    ASSERT_TRUE(client.update_until([&] { return shop.window() != nullptr; }));
    const std::uint64_t money = gold();
    client.click(shop.rows()[0]);
    client.click(shop.ok_button());
    ASSERT_TRUE(client.update_until([&] { return gold() == money - 3; })) << "one apple bought for 3 gold";
    client.screenshot("e2e_07_shop_bought.png");
    client.click(shop.tab(ShopTab::Sell));
    client.click(shop.rows()[0]);
    client.click(shop.ok_button());
    ASSERT_TRUE(client.update_until([&] { return gold() > money - 3; })) << "the apples sold";
    ASSERT_EQ(received<m::ShopSell>().size(), 1u);
    client.screenshot("e2e_08_shop_sold.png");
    client.click(shop.close_button());
    EXPECT_TRUE(shop.all<ShopWindow>().empty());

    // Skills, then the options with the ping readout switched off.
    client.click(row_button(icons().skills));
    ASSERT_EQ(shop.all<game_ui::skills::window::SkillsWindow>().size(), 1u);
    client.screenshot("e2e_09_skills.png");
    client.click(row_button(icons().skills));
    client.click(row_button(icons().options));
    ASSERT_EQ(shop.all<game_ui::settings::window::OptionsWindow>().size(), 1u);
    const Entity ping_switch = [&] {
        for (auto [e, tick] : client.world().query<Entity, const game_ui::settings::window::ToggleTick&>())
            if (tick.setting == 0) return client.world().get<engine::Parent>(e)->entity;
        return Entity::null();
    }();
    client.click(ping_switch);
    ASSERT_FALSE(client.world().resource<game_ui::settings::Settings>()->show_ping);
    client.screenshot("e2e_10_options.png");
    client.keys({KeyCode::Escape});
    const auto explored = minimap_around(marks.start);
    ASSERT_NE(std::count(explored.begin(), explored.end(), std::pair{-1, -1}), std::ptrdiff_t(explored.size()))
        << "the tiles around the start are explored";

    // Log out with the button row: the server closes, the list comes back.
    client.click(row_button(icons().logout));
    ASSERT_TRUE(reaches(GameState::LoginScreen, LoginPhase::CharacterList)) << "logged out to the character list";
    EXPECT_EQ(received<m::Logout>().size(), 1u);
    EXPECT_EQ(client.count_with<game_ui::disconnect::DisconnectedModal>(), 0u) << "a logout is no disconnection";
    client.screenshot("e2e_11_logged_out.png");

    // In again: the setting and the explored map are as they were.
    play_first_character();
    EXPECT_FALSE(client.world().resource<game_ui::settings::Settings>()->show_ping);
    EXPECT_EQ(minimap_around(marks.start), explored);
    client.screenshot("e2e_12_in_again.png");

    // The network fails: the notice, then the character list.
    ASSERT_TRUE(world.wait_for([](const auto& records) { return records.size() == 2 && records.back().open; }));
    ASSERT_TRUE(world.drop(world.connections().back().id));
    ASSERT_TRUE(client.update_until(
        [&] { return client.count_with<game_ui::disconnect::DisconnectedModal>() == 1; }));
    EXPECT_EQ(client.state(), GameState::InGame) << "the notice is shown over the game";
    client.screenshot("e2e_13_connection_lost.png");
    client.keys({KeyCode::Enter});
    ASSERT_TRUE(reaches(GameState::LoginScreen, LoginPhase::CharacterList));
    EXPECT_EQ(client.count_with<game_ui::disconnect::DisconnectedModal>(), 0u);
    client.screenshot("e2e_14_back_to_the_list.png");
}

}  // namespace
}  // namespace game_ui_test
