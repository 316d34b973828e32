// The action bar played in the local world by the whole client, pointer
// and keys through the window layer: Aldric puts Mend into the first slot
// through the slot menu and the assign-spell dialog, gives it F2 in the
// hotkey dialog and casts it with F2 (the server hears the cast and starts
// its cooldown), walks into the house and picks the energy rune lying there
// for the second slot with the crosshair and the target dialog, uses that
// slot on himself (the server finds the rune in his backpack), and finds
// the same bar after the client is restarted on the same data folder.
#include "tests/game_ui/local_world/client_app.hpp"

#include "src/core/spells/spell_book.hpp"
#include "src/core/text/text.hpp"
#include "src/game_ui/action_bar/bar.hpp"
#include "src/game_ui/action_bar/file.hpp"
#include "src/game_ui/action_bar/hotkey_dialog.hpp"
#include "src/game_ui/action_bar/persistence.hpp"
#include "src/game_ui/action_bar/spell_dialog.hpp"
#include "src/game_ui/action_bar/state.hpp"
#include "src/game_ui/action_bar/target_dialog.hpp"
#include "src/game_ui/context_menu.hpp"
#include "src/game_ui/cooldown.hpp"
#include "src/map/storage.hpp"
#include "src/player/interaction/mode.hpp"
#include "src/player/keyboard.hpp"

#include <memory>

namespace game_ui_test {
namespace {

namespace bar = game_ui::action_bar;
using bar::Aim;
using bar::ItemAction;
using bar::SpellAction;
using player::keyboard::Hotkey;

const std::filesystem::path kAssets = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";

class ActionBarPlayed : public testing::Test {
protected:
    void start_client() {
        client = std::make_unique<LocalWorldClient>(world, data.path());
        ASSERT_TRUE(client->enter_game());
        ASSERT_TRUE(client->update_until([&] {
            const auto* book = client->world().resource<core::spells::SpellBook>();
            return book && book->spells && client->world().resource<bar::VisibleSlots>()->count >= 2;
        })) << "the spell list and the bar's cells";
    }
    Entity cell(std::uint16_t slot) {
        for (auto [e, c] : client->world().query<Entity, const bar::ActionSlotCell&>())
            if (c.slot == slot) return e;
        ADD_FAILURE() << "no cell for slot " << slot;
        return Entity{};
    }
    // The first node showing `label` (menu rows, dialog rows and buttons).
    Entity labelled(std::string_view label) {
        for (auto [e, text] : client->world().query<Entity, const engine::text::Text&>())
            if (!text.sections.empty() && text.sections[0].text == label) return e;
        ADD_FAILURE() << "nothing shows \"" << label << "\"";
        return Entity{};
    }
    void pick_in_slot_menu(std::uint16_t slot, std::string_view row) {
        client->click(cell(slot), MouseButton::Right);
        ASSERT_EQ(client->count_with<game_ui::context_menu::ContextMenuRoot>(), 1u);
        client->click(labelled(row));
    }
    map::position::Position player_position() {
        for (const auto& p : client->world().query<const map::position::Position&, engine::With<player::components::Player>>())
            return p;
        ADD_FAILURE() << "no player";
        return {};
    }
    // The remaining time the slot's cell shows, empty while none runs.
    std::string cooldown_shown(std::uint16_t slot) {
        for (auto [timer, text, parent] : client->world().query<const game_ui::cooldown::CooldownTimer&,
                                                                 const engine::text::Text&, const engine::Parent&>())
            if (client->world().get<engine::Parent>(parent.entity)->entity == cell(slot)) return text.sections.at(0).text;
        ADD_FAILURE() << "no cooldown timer in the cell of slot " << slot;
        return {};
    }
    // The refusal shown over the game view, empty when none is.
    std::string refusal_shown() {
        for (auto [message, text] : client->world().query<const core::text::TextMessage&, const engine::text::Text&>())
            if (message.message_type == m::TextMessageType::ActionDenied && !text.sections.empty())
                return text.sections[0].text;
        return {};
    }
    const bar::ActionBar& actions() { return *client->world().resource<bar::ActionBar>(); }
    std::optional<player::keyboard::KeyAction> bound(Hotkey key) {
        return client->world().resource<player::keyboard::Keybinds>()->action_for(key);
    }
    // Where the energy rune lies in view, as the map holds it.
    std::optional<map::position::Position> rune_in_view() {
        for (const auto& [position, tile] : client->world().resource<map::storage::Map>()->tiles)
            for (const auto& item : tile.items)
                if (item->config->id == 230) return position;
        return std::nullopt;
    }

    test_support::TempDir dir;
    test_support::TempDir data;
    local_world::LocalWorld world{{.folder = dir.path(), .assets = kAssets, .world = {.seed = 3, .wander = false}}};
    std::unique_ptr<LocalWorldClient> client;
};

TEST_F(ActionBarPlayed, AssignBindAndCastAPickedItemAndTheSameBarAfterARestart) {
    start_client();

    // Mend through the slot menu and the assign-spell dialog.
    pick_in_slot_menu(0, "Assign Spell");
    ASSERT_EQ(client->count_with<bar::spell_dialog::AssignSpellDialog>(), 1u);
    client->click(labelled("Mend"));
    client->click(labelled("Ok"));
    EXPECT_EQ(client->count_with<bar::spell_dialog::AssignSpellDialog>(), 0u);
    EXPECT_EQ(actions().slots.at(0), (bar::SlotAction{SpellAction{1, std::nullopt}}));

    // F2 through the hotkey dialog: the key pressed is shown, Enter binds it.
    pick_in_slot_menu(0, "Assign Hotkey");
    ASSERT_EQ(client->count_with<bar::hotkey_dialog::HotkeyDialog>(), 1u);
    client->keys({KeyCode::F2});
    client->frames(1);
    EXPECT_EQ(client->world().get<engine::text::Text>(client->world().query<Entity, engine::With<bar::hotkey_dialog::HotkeyFieldText>>().single().value())->sections[0].text, "F2");
    client->keys({KeyCode::Enter});
    EXPECT_EQ(client->count_with<bar::hotkey_dialog::HotkeyDialog>(), 0u);
    EXPECT_EQ(bound({KeyCode::F2}), player::keyboard::KeyAction{player::keyboard::ActionSlot{0}});

    // F2 typed into the hotkey dialog of another slot is only shown there,
    // with its warning: a dialog's keys neither cast nor bind.
    pick_in_slot_menu(1, "Assign Hotkey");
    client->keys({KeyCode::F2});
    client->frames(1);
    EXPECT_EQ(client->world().get<engine::text::Text>(
                  client->world().query<Entity, engine::With<bar::hotkey_dialog::HotkeyWarningText>>().single().value())
                  ->sections[0].text,
              bar::hotkey_dialog::kInUseWarning);
    client->keys({KeyCode::Escape});
    EXPECT_EQ(client->count_with<bar::hotkey_dialog::HotkeyDialog>(), 0u);
    EXPECT_FALSE(client->update_until([&] { return !received<m::CastSpell>(world).empty(); },
                                      std::chrono::milliseconds(300)))
        << "nothing cast while the dialog had the keys";
    EXPECT_EQ(bound({KeyCode::F2}), player::keyboard::KeyAction{player::keyboard::ActionSlot{0}});

    // F2 casts Mend: the server hears it and starts the cooldown.
    client->keys({KeyCode::F2});
    const m::ClientMessage cast = m::CastSpell{m::SpellId{1}, m::SpellTarget::none(), {}};
    ASSERT_TRUE(world.wait_for([&](const std::vector<local_world::ConnectionRecord>& records) {
        return std::any_of(records.begin(), records.end(), [&](const auto& r) {
            return std::count(r.received.begin(), r.received.end(), cast) == 1;
        });
    }));
    ASSERT_TRUE(client->update_until([&] { return !client->world().resource<core::spells::SpellCooldowns>()->empty(); }));

    // The rune with the crosshair. It lies inside the house, hidden under
    // the roof from the road: Aldric walks in through the door first.
    for (int step = 0; step < 6; ++step) ASSERT_TRUE(client->walk(m::WalkDirection::North));
    client->frames(10);
    pick_in_slot_menu(1, "Assign Item");
    const auto& mode = *client->world().resource<player::interaction::mode::InteractionMode>();
    ASSERT_EQ(mode.state, (std::variant<player::interaction::mode::Idle, player::interaction::mode::Dragging,
                                        player::interaction::mode::Targeting>{
                              player::interaction::mode::Targeting{player::interaction::mode::PickObject{1}}}));
    EXPECT_EQ(client->world().resource<engine::window::PrimaryWindow>()->cursor_icon,
              engine::window::CursorIcon::Crosshair);
    // A click on the rune's tile under the crosshair picks it for slot 1.
    const auto rune = rune_in_view();
    ASSERT_TRUE(rune) << "the energy rune lies in view";
    client->move_to(client->on_screen(*rune));
    client->screenshot("action_bar_crosshair_over_rune.png");
    client->press();
    client->release();
    EXPECT_FALSE(mode.targeting()) << "the click ends the pick";
    client->screenshot("action_bar_rune_picked.png");
    ASSERT_EQ(client->count_with<bar::target_dialog::TargetDialog>(), 1u) << "a rune is used on something";
    client->click(labelled("With crosshair"));
    client->click(labelled("Ok"));
    EXPECT_EQ(actions().slots.at(1), (bar::SlotAction{ItemAction{230, Aim::Crosshair}}));

    // A click on the rune's cell brings the crosshair; a click on Aldric
    // uses a rune (named by its id alone) on him.
    client->click(cell(1));
    ASSERT_TRUE(mode.targeting());
    const map::position::Position here = player_position();
    client->click_at(client->on_screen(here));
    ASSERT_TRUE(client->update_until([&] { return !received<m::UseItemWith>(world).empty(); }));
    const m::UseItemWith use = received<m::UseItemWith>(world).at(0);
    EXPECT_EQ(use.source, (map::position::Position{0xFFFE, 0xFFFF, 0}));
    EXPECT_EQ(use.source_item_id, m::ItemId{230});
    EXPECT_EQ(use.target, here);
    EXPECT_TRUE(use.target_agent.has_value());
    // The server finds the rune among what Aldric carries and applies its
    // rule, which spares players: the refusal shown is the rune's own.
    EXPECT_TRUE(client->update_until([&] { return refusal_shown() == "You can only use this rune on creatures."; }))
        << "shown: \"" << refusal_shown() << "\"";

    // Mend again by F2, for a picture of the bar with its cooldown running.
    ASSERT_TRUE(client->update_until([&] { return cooldown_shown(0).empty(); })) << "the first cast's cooldown ends";
    client->keys({KeyCode::F2});
    ASSERT_TRUE(client->update_until([&] { return !cooldown_shown(0).empty(); }));
    client->screenshot("action_bar_local_world.png");

    // Saved as it changed: Aldric's file (character 1).
    const auto file = data.path() / "Velmoran" / "actionbars" / "1.json";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(test_support::read_file(file),
              bar::file::action_bar_to_json({{0, {SpellAction{1, std::nullopt}, Hotkey{KeyCode::F2}}},
                                             {1, {ItemAction{230, Aim::Crosshair}, std::nullopt}}}));
    const auto before = actions().slots;

    // A new client on the same data folder: the same bar and key.
    client.reset();
    start_client();
    EXPECT_EQ(actions().slots, before);
    EXPECT_EQ(bound({KeyCode::F2}), player::keyboard::KeyAction{player::keyboard::ActionSlot{0}});
    client->frames(2);
    EXPECT_EQ(client->world().get<engine::ui::ImageNode>(client->world().get<engine::Children>(cell(1))->operator[](0))
                  ->atlas.has_value(),
              true)
        << "the rune's icon is drawn again";
}

}  // namespace
}  // namespace game_ui_test
