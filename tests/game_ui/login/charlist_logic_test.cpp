// Choosing a character: clicks and double clicks, arrow keys, row texts.
#include "src/game_ui/login/charlist/charlist.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace game_ui::login::charlist;

// Calls register_click, step_selection and row_text directly, with no app or frames, so times and
// list sizes are plain numbers in tables. register_click moves the selection on each click and
// returns whether the click completes a pair. A confirming click uses the pair up, so a third
// quick click only selects.
TEST(CharacterClicks, SecondClickOnTheSameRowWithinFourTenthsConfirms) {
    struct Click {
        std::size_t row;
        float time;
        bool confirms;
        std::size_t selected;
    };
    struct Case {
        const char* name;
        std::vector<Click> clicks;
    } cases[] = {
        {"two clicks 0.3 s apart", {{0, 1.0f, false, 0}, {0, 1.3f, true, 0}}},
        // 4.4f - 4.0f is at least 0.4f in 32-bit floats, as the frame clock keeps them.
        {"two clicks 0.4 s apart select twice", {{1, 4.0f, false, 1}, {1, 4.4f, false, 1}}},
        {"a third click right after a double click only selects",
         {{0, 1.0f, false, 0}, {0, 1.1f, true, 0}, {0, 1.2f, false, 0}}},
        {"a quick click on another row selects it without confirming",
         {{1, 1.0f, false, 1}, {2, 1.1f, false, 2}, {2, 1.2f, true, 2}}},
        {"a late second click starts a new pair", {{0, 1.0f, false, 0}, {0, 1.5f, false, 0}, {0, 1.6f, true, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog for each case, or a click remembered from one case could pair with the
        // first click of the next.
        CharacterListDialog dialog;
        for (const auto& click : c.clicks) {
            EXPECT_EQ(register_click(dialog, click.row, click.time), click.confirms);
            EXPECT_EQ(dialog.selected, click.selected);
        }
    }
}

// The selection goes from row 1 to 2 and back, yet the click at 2.2 s still pairs with the one at
// 2.0 s: the remembered click is kept apart from the selection.
TEST(CharacterClicks, ArrowKeysBetweenTwoQuickClicksKeepTheClickMemory) {
    CharacterListDialog dialog;
    EXPECT_FALSE(register_click(dialog, 1, 2.0f));
    dialog.selected = step_selection(dialog.selected, +1, 3);
    dialog.selected = step_selection(dialog.selected, -1, 3);
    EXPECT_TRUE(register_click(dialog, 1, 2.2f));
}

// The step comes before the limit: index 5 with -1 of 3 rows becomes 4, then 2, where limiting
// first would give 1. An empty list gives 0.
TEST(CharacterArrows, StayWithinTheList) {
    struct Case {
        std::size_t selected;
        int delta;
        std::size_t count;
        std::size_t after;
    } cases[] = {
        {0, -1, 3, 0},  // Up on the first row
        {2, +1, 3, 2},  // Down on the last row
        {0, +1, 2, 1},  {1, -1, 2, 0}, {0, +1, 1, 0}, {0, +1, 0, 0}, {0, -1, 0, 0},
        {5, -1, 3, 2},  // a stale index comes back into the list
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " " << c.delta << " of " << c.count);
        EXPECT_EQ(step_selection(c.selected, c.delta, c.count), c.after);
    }
}

// An empty vocation still leaves the dash and the space after it.
TEST(CharacterRows, ShowNameLevelAndVocation) {
    EXPECT_EQ(row_text({7, "Ann", 12, "Knight"}), "Ann (12) \xE2\x80\x94 Knight");
    EXPECT_EQ(row_text({8, "Żaneta", 65535, ""}), "Żaneta (65535) \xE2\x80\x94 ");
}

}  // namespace
