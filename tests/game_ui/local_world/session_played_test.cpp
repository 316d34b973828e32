// One whole session of the game in the local world, played by the assembled
// client through its window (offscreen GL) and the window layer's input:
// the login form is typed and the character picked, the player talks in
// Local and in a channel, walks by the arrow keys into the house (its roof
// hides) and out to the merchant, trades there, opens the skills and the
// options (a setting flipped), logs out with the button row, signs in again
// (the setting and the explored minimap are as they were), and loses the
// connection (the notice, then the character list). A second session walks
// by clicks in the game view to a goblin, attacks it with a right click
// until it dies (a right click more lets it go, one more attacks again),
// opens its corpse and the backpack with right clicks, splits one coin off
// the corpse's stack into the backpack with Ctrl and the split dialog, loots
// the rest by a plain drag, puts Mend in the action bar and binds F1 from
// the slot's menu, casts it by F1, and finds the bar and its key kept after
// logging out and in. A picture of
// every step goes to VELMORAN_SHOTS_DIR (else the temporary folder).
#include "tests/game_ui/chat/chat_ui.hpp"
#include "tests/game_ui/local_world/client_app.hpp"
#include "tests/game_ui/login/login_app.hpp"
#include "tests/game_ui/shop/shop_app.hpp"

#include "src/agent/movement.hpp"
#include "src/game_ui/action_bar/bar.hpp"
#include "src/game_ui/action_bar/hotkey_dialog.hpp"
#include "src/game_ui/action_bar/spell_dialog.hpp"
#include "src/game_ui/action_bar/state.hpp"
#include "src/game_ui/button.hpp"
#include "src/game_ui/chat/channels_dialog.hpp"
#include "src/game_ui/login/charlist/charlist.hpp"
#include "src/game_ui/login/form/form.hpp"
#include "src/game_ui/notices.hpp"
#include "src/shared/game_ui/settings.hpp"
#include "src/game_ui/settings/window.hpp"
#include "src/game_ui/skills/window.hpp"
#include "src/core/floating_text/floating_text.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"
#include "src/items/container.hpp"
#include "src/items/inventory.hpp"
#include "src/items/split_dialog.hpp"
#include "src/map/minimap.hpp"
#include "src/map/storage.hpp"
#include "src/shared/player/components.hpp"
#include "src/player/interaction/intent.hpp"
#include "src/player/movement.hpp"
#include "src/player/target.hpp"

#include <algorithm>

namespace game_ui_test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using core::GameState;
using game_ui::login::LoginPhase;

const std::filesystem::path kAssets = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";
constexpr std::uint16_t kGoldCoin = 200;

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
        ASSERT_NO_FATAL_FAILURE(stroke_done());
    }
    void strokes(KeyCode key, int n) {
        for (int i = 0; i < n; ++i) ASSERT_NO_FATAL_FAILURE(stroke(key));
    }
    // The form, typed: e-mail, Tab, password, "Login"; then the list.
    void sign_in(const std::string& picture = {}) {
        ASSERT_TRUE(client.update_until([&] {
            return client.state() == GameState::LoginScreen &&
                   screen.count<game_ui::login::form::EmailField>() == 1 &&
                   client.world().resource<engine::asset::AssetServer>()->pending() == 0;
        }));
        const auto account = local_world::demo_account();
        ASSERT_EQ(screen.focus(), screen.only<game_ui::login::form::EmailField>());
        screen.type(account.email);
        screen.press(KeyCode::Tab);
        screen.type(account.password);
        if (!picture.empty()) client.screenshot(picture);
        screen.click(screen.button(screen.only<game_ui::login::form::LoginForm>(), "Login"));
        ASSERT_TRUE(reaches(GameState::LoginScreen, LoginPhase::CharacterList));
    }
    // The centre of the tile `d` tiles from the player's in the game view,
    // logical window pixels: the view shows 15 by 11 tiles with the
    // player's in the middle.
    engine::Vec2 tile_on_screen(int dx, int dy) {
        Entity view = Entity::null();
        for (const Entity e : client.world().query<Entity, engine::With<game_ui::game_overlay::GameViewport>>())
            view = e;
        const auto box = client.box_of(view);
        return {box.left + box.width * (7.5f + dx) / 15, box.top + box.height * (5.5f + dy) / 11};
    }
    // A click on the tile `d` away walks the searched path there.
    void click_walk(int dx, int dy) {
        const m::Position from = *player_position();
        client.click_at(tile_on_screen(dx, dy));
        ASSERT_TRUE(client.update_until([&] {
            return player_position() == m::Position{static_cast<std::uint16_t>(from.x + dx),
                                                    static_cast<std::uint16_t>(from.y + dy), from.z};
        })) << "walked from " << from.x << "," << from.y << " by " << dx << "," << dy << ", now at "
            << player_position()->x << "," << player_position()->y << " after " << received<m::MovePlayer>().size()
            << " steps";
        ASSERT_NO_FATAL_FAILURE(stroke_done());
    }
    void stroke_done() {
        ASSERT_TRUE(client.update_until([&] {
            const auto& queue = *client.world().resource<player::movement::MovementQueue>();
            const bool moving = client.world()
                                    .query<Entity, engine::With<agent::movement::Moving>,
                                           engine::With<player::components::Player>>()
                                    .count() > 0;
            return !moving && queue.steps.empty() && !queue.pending_walk;
        }));
    }
    // The content roots of the open container windows.
    std::vector<Entity> container_roots() {
        std::vector<Entity> roots;
        for (const Entity e : client.world().query<Entity, engine::With<items::container::LootContainerUI>>())
            roots.push_back(e);
        return roots;
    }
    const items::container::LootContainerUI& container(Entity root) {
        return *client.world().get<items::container::LootContainerUI>(root);
    }
    Entity inventory_slot(m::InventorySlot which) {
        for (auto [e, slot] : client.world().query<Entity, const items::inventory::InventorySlotUi&>())
            if (slot.slot == which) return e;
        return Entity::null();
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
    ASSERT_NO_FATAL_FAILURE(sign_in("e2e_01_login_form.png"));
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

TEST_F(SessionPlayed, WalkByClicksFightOpenTheCorpseAndCastByHotkey) {
    ASSERT_NO_FATAL_FAILURE(sign_in());
    play_first_character();
    const auto& marks = world.landmarks();
    const m::Position goblin_at = marks.creature_spawns.at(0);

    // Clicks in the game view walk the searched path to the tile west of the
    // first goblin. Each goes a few tiles only: the search prices tiles never
    // seen far below seen ground, so a longer click may detour through the
    // unexplored ring around the view.
    m::Position at = *player_position();
    const m::Position beside{static_cast<std::uint16_t>(goblin_at.x - 1), goblin_at.y, goblin_at.z};
    while (!(at == beside)) {
        const int dx = std::clamp(int(beside.x) - int(at.x), -3, 3);
        const int dy = std::clamp(int(beside.y) - int(at.y), -2, 2);
        ASSERT_NO_FATAL_FAILURE(click_walk(dx, dy));
        at = *player_position();
    }
    client.screenshot("e2e_20_walked_by_clicks.png");

    // A right click on the goblin attacks it; it fights back and dies.
    const auto& map = *client.world().resource<map::storage::Map>();
    const auto goblins = map.agents_at(goblin_at);
    ASSERT_EQ(goblins.size(), 1u);
    const m::AgentId goblin = goblins.front();
    client.click_at(tile_on_screen(1, 0), MouseButton::Right);
    ASSERT_EQ(received<m::SetTarget>().size(), 1u);
    EXPECT_EQ(received<m::SetTarget>().back().agent_id, std::optional(goblin));
    // A second right click lets it go, a third attacks it again.
    for (const std::optional<m::AgentId> then : {std::optional<m::AgentId>(), std::optional(goblin)}) {
        const std::size_t asked = received<m::SetTarget>().size();
        client.click_at(tile_on_screen(1, 0), MouseButton::Right);
        ASSERT_TRUE(client.update_until([&] { return received<m::SetTarget>().size() == asked + 1; }));
        EXPECT_EQ(received<m::SetTarget>().back().agent_id, then);
        EXPECT_EQ(client.world().resource<player::target::CombatTarget>()->target, then);
    }
    ASSERT_TRUE(client.update_until([&] { return client.world().resource<player::target::CombatTarget>()->target.has_value(); }));
    ASSERT_TRUE(client.update_until(
        [&] { return client.count_with<core::floating_text::HitPointsText>() > 0; }, 10s))
        << "blows are struck";
    client.screenshot("e2e_21_fighting.png");
    ASSERT_TRUE(client.update_until([&] { return !map.agent_entities.count(goblin); }, 40s)) << "the goblin died";
    client.frames(3);
    client.screenshot("e2e_22_goblin_dead.png");

    // Its corpse opened with a right click, the backpack from its slot.
    client.click_at(tile_on_screen(1, 0), MouseButton::Right);
    ASSERT_TRUE(client.update_until([&] { return container_roots().size() == 1; }));
    const Entity corpse = container_roots().front();
    client.click(inventory_slot(m::InventorySlot::Backpack), MouseButton::Right);
    ASSERT_TRUE(client.update_until([&] { return container_roots().size() == 2; }));
    const Entity backpack = container_roots().front() == corpse ? container_roots().back() : container_roots().front();
    EXPECT_GT(container(corpse).items.size(), 0u) << "every goblin leaves coins";
    EXPECT_GT(container(backpack).items.size(), 0u);
    client.screenshot("e2e_23_corpse_and_backpack.png");

    // The coins split off with Ctrl held on the drop onto the backpack: the
    // dialog asks how many, the thumb pushed to the left end moves one, the
    // rest stays in the corpse. Then the rest looted with a plain drag. Both
    // drags leave the slot with their first movement, as a quick hand does.
    const auto coins_in = [&](Entity root) {
        int n = 0;
        for (const auto& item : container(root).items)
            if (item->config->id == kGoldCoin) n += item->data;
        return n;
    };
    const auto coins_slot = [&] {
        const auto& items = container(corpse).items;
        const auto it = std::find_if(items.begin(), items.end(), [](const auto& i) { return i->config->id == kGoldCoin; });
        return static_cast<std::size_t>(it - items.begin());
    };
    const auto slot_node = [&](Entity root, std::size_t index) {
        const auto* children = client.world().get<engine::Children>(root);
        return children && index < children->size() ? *(children->begin() + index) : Entity::null();
    };
    const auto quick_drag = [&](engine::Vec2 from, engine::Vec2 to) {
        client.move_to(from);
        client.press();
        for (int i = 1; i <= 3; ++i)
            client.move_to({from.x + (to.x - from.x) * i / 3.0f, from.y + (to.y - from.y) * i / 3.0f});
        client.release();
    };
    namespace intent = player::interaction::intent;
    const auto in = [&](Entity root, std::size_t index) {
        return intent::wire_position(intent::InContainer{container(root).id, index});
    };
    const int dropped = coins_in(corpse), carried = coins_in(backpack);
    ASSERT_GE(dropped, 2);
    const std::size_t from = coins_slot();
    engine::window::inject_event(client.app, engine::platform::KeyPressed{KeyCode::ControlLeft});
    quick_drag(client.center_of(slot_node(corpse, from)), client.center_of(slot_node(backpack, 1)));
    engine::window::inject_event(client.app, engine::platform::KeyReleased{KeyCode::ControlLeft});
    client.frames(3);
    ASSERT_EQ(client.count_with<items::split_dialog::SplitDialog>(), 1u) << "Ctrl on the drop asks how many";
    EXPECT_TRUE(received<m::MoveItem>().empty());
    Entity bar = Entity::null();
    for (const Entity e : client.world().query<Entity, engine::With<items::split_dialog::SplitSlider>>()) bar = e;
    const engine::Vec2 grip = client.center_of(slot_node(bar, 0));
    client.move_to(grip);
    client.press();
    client.move_to({grip.x - 400, grip.y});
    client.release();
    client.screenshot("e2e_24_split_dialog.png");
    client.click(chat.labelled("Ok"));
    ASSERT_TRUE(client.update_until([&] { return received<m::MoveItem>().size() == 1; }));
    EXPECT_EQ(received<m::MoveItem>().back(),
              (m::MoveItem{in(corpse, from), m::ItemId{kGoldCoin}, 1, 0, in(backpack, 1)}));
    ASSERT_TRUE(client.update_until([&] { return coins_in(corpse) == dropped - 1 && coins_in(backpack) == carried + 1; }))
        << "one coin moved, the rest left in the corpse";
    EXPECT_EQ(client.count_with<items::split_dialog::SplitDialog>(), 0u);
    client.screenshot("e2e_25_one_coin_split_off.png");

    quick_drag(client.center_of(slot_node(corpse, coins_slot())), client.center_of(slot_node(backpack, 1)));
    ASSERT_TRUE(client.update_until([&] { return received<m::MoveItem>().size() == 2; }));
    EXPECT_EQ(received<m::MoveItem>().back(),
              (m::MoveItem{in(corpse, from), m::ItemId{kGoldCoin}, static_cast<std::uint8_t>(dropped - 1), 0,
                           in(backpack, 1)}));
    ASSERT_TRUE(client.update_until([&] { return coins_in(corpse) == 0 && coins_in(backpack) == carried + dropped; }))
        << "the coins looted";
    client.screenshot("e2e_26_looted.png");

    // Mend into the action bar's first slot from its menu, F1 bound to the
    // slot in the hotkey dialog, and F1 casts it.
    Entity first_cell = Entity::null();
    for (auto [e, cell] : client.world().query<Entity, const game_ui::action_bar::ActionSlotCell&>())
        if (cell.slot == 0) first_cell = e;
    ASSERT_NE(first_cell, Entity::null());
    client.click(first_cell, MouseButton::Right);
    client.click(chat.labelled("Assign Spell"));
    ASSERT_EQ(client.count_with<game_ui::action_bar::spell_dialog::AssignSpellDialog>(), 1u);
    Entity mend = Entity::null();
    for (auto [e, row] : client.world().query<Entity, const game_ui::action_bar::spell_dialog::SpellRow&>())
        if (row.spell == 1) mend = e;
    ASSERT_NE(mend, Entity::null());
    client.click(mend);
    client.screenshot("e2e_27_assign_spell.png");
    client.keys({KeyCode::Enter});
    const auto action_bar = [&] { return client.world().resource<game_ui::action_bar::ActionBar>(); };
    ASSERT_TRUE(action_bar()->slots.count(0));
    EXPECT_EQ(std::get<game_ui::action_bar::SpellAction>(action_bar()->slots.at(0)).id, 1);
    client.click(first_cell, MouseButton::Right);
    client.click(chat.labelled("Assign Hotkey"));
    ASSERT_EQ(client.count_with<game_ui::action_bar::hotkey_dialog::HotkeyDialog>(), 1u);
    client.keys({KeyCode::F1});
    client.screenshot("e2e_28_assign_hotkey.png");
    client.keys({KeyCode::Enter});
    EXPECT_EQ(client.count_with<game_ui::action_bar::hotkey_dialog::HotkeyDialog>(), 0u);
    client.keys({KeyCode::F1});
    ASSERT_TRUE(client.update_until([&] { return !received<m::CastSpell>().empty(); }));
    EXPECT_EQ(received<m::CastSpell>().back().spell_id, m::SpellId{1});
    client.frames(10);
    client.screenshot("e2e_29_mend_cast_by_hotkey.png");

    // Out and in again: the bar and its key are as they were.
    client.click(row_button(icons().logout));
    ASSERT_TRUE(reaches(GameState::LoginScreen, LoginPhase::CharacterList));
    play_first_character();
    ASSERT_TRUE(action_bar()->slots.count(0));
    EXPECT_EQ(std::get<game_ui::action_bar::SpellAction>(action_bar()->slots.at(0)).id, 1);
    const std::size_t casts = received<m::CastSpell>().size();
    client.keys({KeyCode::F1});
    ASSERT_TRUE(client.update_until([&] { return received<m::CastSpell>().size() == casts + 1; }))
        << "F1 still casts Mend";
    client.screenshot("e2e_30_bar_kept.png");
}

}  // namespace
}  // namespace game_ui_test
