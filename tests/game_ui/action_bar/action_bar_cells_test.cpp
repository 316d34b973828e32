// The bar's cells: fitted to the width, filled with icons, cooldown
// overlays and hotkey labels, redrawn only on change; clicks on them.
#include "tests/game_ui/action_bar/bar_app.hpp"

#include "src/core/sheet_eviction/sheet_eviction.hpp"
#include "src/shared/game_ui/action_bar_events.hpp"
#include "src/game_ui/cooldown.hpp"
#include "src/shared/game_ui/style.hpp"

#include <gtest/gtest.h>

namespace action_bar_test {
namespace {

using engine::input::KeyCode;
using game_ui::action_bar::cell_hotkey_label;
using game_ui::action_bar::slot_count;

TEST(ActionBarCells, SlotCountFitsCellsAndGapsIntoTheWidth) {
    const std::pair<float, int> cases[] = {
        {366, 10}, {365, 9}, {42, 1}, {41.9f, 0}, {6, 0}, {0, 0}, {-50, 0}, {3e6f, 65535},
    };
    for (const auto& [width, count] : cases) EXPECT_EQ(slot_count(width), count) << width;
}

TEST(ActionBarCells, HotkeyLabelIsModifierLettersThenTheKeyName) {
    const std::pair<Hotkey, std::string> cases[] = {
        {{KeyCode::F1, true, true, false}, "CSF1"},
        {{KeyCode::Digit5, false, false, true}, "A5"},
        {{KeyCode::Q}, "Q"},
        {{KeyCode::Numpad3, true, false, true}, "CANum3"},
        {{KeyCode::Space, false, true}, "S?"},
    };
    for (const auto& [hotkey, label] : cases) EXPECT_EQ(cell_hotkey_label(hotkey), label) << label;
}

class ActionBarCellsApp : public ::testing::Test {
protected:
    void SetUp() override { app.load(); }
    // The window's new inner size, as the system reports it; laid out in
    // the first frame, fitted in the next.
    void resize(int width, int height) {
        engine::window::inject_event(app.app, engine::platform::WindowResized{width, height});
        app.frames(2);
    }
    BarApp app;
};

TEST_F(ActionBarCellsApp, CellsFitTheRootAndShowIconOverlayAndLabel) {
    app.learn_spells();
    app.set_bar({{0, SpellAction{1, std::nullopt}}, {1, ItemAction{210, std::nullopt}}, {2, SpellAction{99, Aim::Target}}});
    app.bind(0, {KeyCode::F1});
    app.bind(3, {KeyCode::Numpad3, true, false, true});
    app.frames(2);

    const Entity root = app.the<game_ui::action_bar::ActionBarRoot>();
    const auto* computed = app.world().get<engine::ui::ComputedNode>(root);
    ASSERT_TRUE(computed);
    const auto cells = app.cells();
    ASSERT_EQ(cells.size(), slot_count(computed->logical_size().x));
    ASSERT_GE(cells.size(), 4u);
    EXPECT_EQ(app.world().resource<game_ui::action_bar::VisibleSlots>()->count, cells.size());

    const auto kids = [&](std::size_t slot) { return app.children_of(cells[slot]); };
    // Mend: the atlas's first icon, its cooldown overlay, the label.
    ASSERT_EQ(kids(0).size(), 3u);
    const auto* icon = app.world().get<engine::ui::ImageNode>(kids(0)[0]);
    ASSERT_TRUE(icon && icon->atlas);
    EXPECT_EQ(icon->atlas->index, 0u);
    const auto* overlay = app.world().get<game_ui::cooldown::CooldownOverlay>(kids(0)[1]);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->key, (1u << 16) | (static_cast<std::uint32_t>(msg::SpellGroup::Healing) << 8));
    EXPECT_EQ(app.texts_under(kids(0)[2]), std::vector<std::string>{"F1"});
    EXPECT_EQ(app.world().get<engine::ui::BorderColor>(cells[0])->top, game_ui::style::kLightBevel);
    // The flask: its sprite, keeping its sheet loaded; no overlay for items.
    ASSERT_EQ(kids(1).size(), 1u);
    EXPECT_TRUE(app.world().get<core::sheet_eviction::SheetUser>(kids(1)[0]));
    // An unknown spell: nothing at all. A key alone: the label on the sunken bevel.
    EXPECT_TRUE(kids(2).empty());
    ASSERT_EQ(kids(3).size(), 1u);
    EXPECT_EQ(app.texts_under(kids(3)[0]), std::vector<std::string>{"CANum3"});
    EXPECT_EQ(app.world().get<engine::ui::BorderColor>(cells[3])->top, game_ui::style::kDarkBevel);
}

TEST_F(ActionBarCellsApp, CellsAreRedrawnOnlyWhenTheBarOrItsKeysChange) {
    app.bind(0, {KeyCode::F1});
    app.frames(2);
    const Entity label = app.children_of(app.cells()[0]).at(0);
    app.frames(3);
    EXPECT_EQ(app.children_of(app.cells()[0]).at(0), label) << "nothing changed, nothing rebuilt";

    app.bind(0, {KeyCode::F7});
    app.frames(1);
    EXPECT_EQ(app.texts_under(app.cells()[0]), std::vector<std::string>{"F7"}) << "a key change redraws the label";
}

TEST_F(ActionBarCellsApp, EvictedSheetLayoutIsDroppedAndBuiltAnew) {
    app.set_bar({{0, ItemAction{210, std::nullopt}}, {1, ItemAction{240, std::nullopt}}});
    app.frames(1);
    const auto& layouts = app.world().resource<game_ui::action_bar::ActionBarAssets>()->sheet_layouts;
    ASSERT_EQ(layouts.size(), 1u) << "two items of one sheet share its layout";
    const std::string sheet = layouts.begin()->first;
    app.world().trigger(core::sheet_eviction::SheetEvicted{"items", sheet});
    EXPECT_TRUE(app.world().resource<game_ui::action_bar::ActionBarAssets>()->sheet_layouts.empty());
    app.set_bar({{0, ItemAction{210, std::nullopt}}});
    app.frames(1);
    EXPECT_EQ(app.world().resource<game_ui::action_bar::ActionBarAssets>()->sheet_layouts.count(sheet), 1u);
}

TEST_F(ActionBarCellsApp, ClicksUseTheSlotOrOpenItsMenuAndNeverReachTheBar) {
    Recorder<game_ui::action_bar::ActionSlotActivated> used(app.app);
    Recorder<game_ui::action_bar::OpenSlotMenu> menus(app.app);
    int bar_clicks = 0;
    app.world().observe_entity(app.the<game_ui::action_bar::ActionBarRoot>(),
                               [&](engine::Trigger<engine::ui::Pointer<engine::ui::Click>>) { ++bar_clicks; });
    const Entity cell = app.cells().at(2);
    app.click(cell);
    app.click(cell, engine::input::MouseButton::Right);
    app.click(cell, engine::input::MouseButton::Middle);
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].slot, 2);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].slot, 2);
    const engine::Vec2 at = app.center_of(cell);
    EXPECT_FLOAT_EQ(menus[0].x, at.x);
    EXPECT_FLOAT_EQ(menus[0].y, at.y);
    EXPECT_EQ(bar_clicks, 0);
}

// The window is resized by a few pixels: the bar's width changes but the
// same number of cells fits, so the cells and what they show stay as they
// are and the count is not flagged changed. A resize that fits fewer cells
// respawns them, filled in the same frame.
TEST_F(ActionBarCellsApp, AResizeThatKeepsTheCountLeavesTheCellsAlone) {
    app.learn_spells();
    app.set_bar({{0, SpellAction{1, std::nullopt}}});
    app.bind(0, {KeyCode::F1});
    app.frames(2);
    const Entity root = app.the<game_ui::action_bar::ActionBarRoot>();
    const auto width = [&] { return app.world().get<engine::ui::ComputedNode>(root)->logical_size().x; };
    const auto count_changed = [&] {
        return app.world().find_resource_slot(engine::detail::type_seq<game_ui::action_bar::VisibleSlots>())->changed;
    };
    const float before = width();
    const auto cells = app.cells();
    const auto filled = app.children_of(cells.at(0));
    const auto changed = count_changed();
    ASSERT_EQ(filled.size(), 3u);
    const float slack = before - 6 - 36.0f * cells.size();  // what is left past the last cell and its gap
    ASSERT_GE(slack, 1.0f) << "the window's width leaves room to grow without another cell";

    resize(640 + 1, 480);
    ASSERT_NE(width(), before);
    EXPECT_EQ(app.cells(), cells);
    EXPECT_EQ(app.children_of(cells.at(0)), filled) << "not redrawn";
    EXPECT_EQ(count_changed(), changed);

    resize(640 - 40, 480);
    ASSERT_LT(slot_count(width()), cells.size());
    ASSERT_EQ(app.cells().size(), slot_count(width()));
    EXPECT_NE(app.cells().at(0), cells.at(0)) << "respawned";
    EXPECT_EQ(app.children_of(app.cells().at(0)).size(), 3u) << "and filled in the same frame";
}

}  // namespace
}  // namespace action_bar_test
