// The shop, skills and options windows played in the local world by the
// whole client: the player walks to Tobin, greets him and asks to trade in
// the chat, searches his wares, buys apples with the amount slider, sells
// them back and closes the trade; opens and closes the skills window from
// the button row; opens the options there, flips a setting and finds it
// saved; and finds the right panel as the game opens it: the minimap on
// top, the equipment under it, the button row last.
#include "tests/game_ui/local_world/client_app.hpp"
#include "tests/game_ui/chat/chat_ui.hpp"
#include "tests/game_ui/shop/shop_app.hpp"

#include "src/game_ui/button.hpp"
#include "src/game_ui/format.hpp"
#include "src/game_ui/settings/persistence.hpp"
#include "src/shared/game_ui/settings.hpp"
#include "src/game_ui/settings/window.hpp"
#include "src/game_ui/skills/window.hpp"
#include "src/items/inventory.hpp"
#include "src/map/minimap_ui.hpp"
#include "tests/support/temp_dir.hpp"

#include <algorithm>

namespace game_ui_test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

const std::filesystem::path kAssets = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";

class WindowsPlayed : public testing::Test {
protected:
    template <class T>
    std::vector<T> received() {
        return game_ui_test::received<T>(world);
    }
    // Enter opens the chat input, Enter sends the line.
    void say(const std::string& text) {
        chat.key(KeyCode::Enter);
        chat.type(text);
        chat.key(KeyCode::Enter);
    }
    Entity row_button(const engine::asset::Handle<engine::render::Image>& icon) {
        return game_ui_test::row_button(client.world(), icon);
    }
    std::uint64_t gold() { return std::stoull([&] {
            std::string g = shop.readout(ReadoutKind::Gold);
            g.erase(std::remove(g.begin(), g.end(), ','), g.end());
            return g;
        }()); }

    test_support::TempDir dir;
    local_world::LocalWorld world{{.folder = dir.path(), .assets = kAssets, .world = {.seed = 3, .wander = false}}};
    LocalWorldClient client{world};
    chat_test::ChatView chat{client};
    ShopView shop{client.world()};
};

// What a window of the right panel shows, by what it holds.
std::string window_kind(engine::World& world, Entity window) {
    std::vector<Entity> open{window};
    while (!open.empty()) {
        const Entity e = open.back();
        open.pop_back();
        if (world.get<map::minimap_ui::MinimapImageNode>(e)) return "minimap";
        if (world.get<items::inventory::InventorySlotUi>(e)) return "inventory";
        if (world.get<game_ui::button::PanelButton>(e)) return "button row";
        if (const auto* children = world.get<engine::Children>(e)) open.insert(open.end(), children->begin(), children->end());
    }
    return "other";
}

TEST_F(WindowsPlayed, TheRightPanelReadsMinimapInventoryAndButtonRowFromTheTop) {
    ASSERT_TRUE(client.enter_game());
    client.frames(2);
    Entity dock = Entity::null();
    for (const Entity e : client.world().query<Entity, engine::With<game_ui::window::RightPanelDock>>()) dock = e;
    ASSERT_FALSE(dock.is_null());
    const auto* windows = client.world().get<engine::Children>(dock);
    ASSERT_TRUE(windows);
    Strings kinds;
    float bottom = 0;
    for (const Entity window : *windows) {
        kinds.push_back(window_kind(client.world(), window));
        const auto box = client.box_of(window);
        EXPECT_GE(box.top, bottom) << kinds.back() << " stands below the window before it";
        bottom = box.top + box.height;
    }
    EXPECT_EQ(kinds, (Strings{"minimap", "inventory", "button row"}));
    client.screenshot("right_panel.png");
}

TEST_F(WindowsPlayed, TalkToTheMerchantSearchBuySellAndClose) {
    ASSERT_TRUE(client.enter_game());
    const auto& marks = world.landmarks();

    // Up to Tobin's stall, then talk.
    for (int x = marks.start.x; x + 3 < marks.merchant.x; ++x) ASSERT_TRUE(client.walk(m::WalkDirection::East));
    say("hi");
    say("trade");
    ASSERT_TRUE(client.update_until([&] { return shop.window() != nullptr; }));
    EXPECT_EQ(shop.window()->npc_name, marks.merchant_name);
    EXPECT_EQ(shop.row_names(),
              (Strings{"apple", "flask", "flask of manafluid", "energy rune of beer", "short sword"}));
    const std::uint64_t money = gold();
    EXPECT_EQ(money, 100u);

    // Search by typing; the clear button brings everything back.
    client.click(shop.only<ShopSearch>());
    client.type("FLASK");
    client.frames(1);
    EXPECT_EQ(shop.row_names(), (Strings{"flask", "flask of manafluid"}));
    client.click(shop.clear_button());
    client.frames(1);
    EXPECT_EQ(shop.row_names().size(), 5u);

    // Apples: a click on the slider's track picks the amount.
    client.click(shop.rows()[0]);
    const auto track = client.box_of(shop.only<ShopSlider>());
    client.click_at({track.left + track.width * 0.2f, track.top + track.height / 2});
    client.frames(1);
    const int amount = std::stoi(shop.readout(ReadoutKind::Amount));
    EXPECT_GT(amount, 1);
    EXPECT_EQ(shop.readout(ReadoutKind::Price), game_ui::format_thousands(3u * amount));
    client.click(shop.ok_button());
    ASSERT_TRUE(client.update_until([&] { return gold() == money - 3u * amount; }))
        << "the server's next trade message shows the money spent";
    ASSERT_EQ(received<m::ShopBuy>().size(), 1u);
    EXPECT_EQ(received<m::ShopBuy>()[0], (m::ShopBuy{m::ItemId{240}, 0, static_cast<std::uint8_t>(amount)}));
    client.screenshot("e2e_shop_after_buying_apples.png");

    // Sell apples: selecting them offers every apple held, the three Aldric
    // carried and those just bought, at one gold each.
    client.click(shop.tab(ShopTab::Sell));
    client.frames(1);
    ASSERT_EQ(shop.row_names().at(0), "apple");
    client.click(shop.rows()[0]);
    client.frames(1);
    const int held = amount + 3;
    EXPECT_EQ(shop.readout(ReadoutKind::Amount), std::to_string(held));
    client.click(shop.ok_button());
    ASSERT_TRUE(client.update_until([&] { return gold() == money - 3u * amount + held; }));
    ASSERT_EQ(received<m::ShopSell>().size(), 1u);
    EXPECT_EQ(received<m::ShopSell>()[0].amount, held);
    client.screenshot("e2e_shop_after_selling_apples.png");

    // The close button ends the trade on both sides.
    client.click(shop.close_button());
    ASSERT_TRUE(world.wait_for([](const auto& records) {
        return std::any_of(records.back().received.begin(), records.back().received.end(),
                           [](const auto& message) { return std::holds_alternative<m::CloseShop>(message); });
    }));
    EXPECT_EQ(shop.all<ShopWindow>().size(), 0u);
}

TEST_F(WindowsPlayed, SkillsWindowTwiceAndASettingSaved) {
    using game_ui::skills::window::SkillsWindow;
    ASSERT_TRUE(client.enter_game());

    const auto& icons = client.world().resource<game_ui::assets::GameUiAssets>()->button_icons;
    const Entity skills_button = row_button(icons.skills);
    const Entity options_button = row_button(icons.options);
    client.click(skills_button);
    client.frames(2);
    ASSERT_EQ(shop.all<SkillsWindow>().size(), 1u);
    const Strings lines = shop.texts_under(shop.only<SkillsWindow>());
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Experience");
    EXPECT_EQ(lines[2], "Speed");
    EXPECT_EQ(lines[3], "200") << "Aldric's walking speed";
    EXPECT_EQ(lines[4], "Level");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Sword"), lines.end());
    client.screenshot("e2e_skills_window.png");
    client.click(skills_button);
    client.frames(2);
    EXPECT_TRUE(shop.all<SkillsWindow>().empty());

    using namespace game_ui::settings::window;
    const auto file = client.data_folder() / "Velmoran" / "settings.json";
    client.click(options_button);
    client.frames(2);
    ASSERT_EQ(shop.all<OptionsWindow>().size(), 1u);
    const Entity ping = [&] {
        for (auto [e, tick] : client.world().query<Entity, const ToggleTick&>())
            if (tick.setting == 0) return client.world().get<engine::Parent>(e)->entity;
        return Entity::null();
    }();
    client.click(ping);
    client.frames(1);
    EXPECT_FALSE(client.world().resource<game_ui::settings::Settings>()->show_ping);
    game_ui::settings::Settings expected;
    expected.show_ping = false;
    EXPECT_EQ(test_support::read_file(file), game_ui::settings::persistence::settings_to_json(expected));
    client.screenshot("e2e_options_window.png");
    client.keys({KeyCode::Escape});
    EXPECT_TRUE(shop.all<OptionsWindow>().empty());
}

}  // namespace
}  // namespace game_ui_test
