// "Select Character" as a player uses it: clicks and double clicks through
// the pointer, arrow keys, Enter, Escape and the dialog's buttons.
#include "src/shared/core/session.hpp"
#include "src/game_ui/login/charlist/charlist.hpp"
#include "src/game_ui/login/form/form.hpp"
#include "tests/game_ui/login/login_app.hpp"

#include <gtest/gtest.h>

namespace {

using namespace login_test;
using namespace game_ui::login::charlist;
using engine::input::MouseButton;

// Drives the character list through simulated clicks and keys, then reads the result from the
// dialog's selection, the row backgrounds, the login phase and the recorded requests. Confirming a
// row asks for a game token with that character's id, and the dialog goes once the phase moves on
// to EnteringGame. The ids 7, 9 and 11 differ from the row numbers 0, 1 and 2, so a test that
// expects 9 also proves that the id was sent and not the index.
const std::vector<network::login::CharacterSummary> kThree = {
    {7, "Ann", 12, "Knight"}, {9, "Bo", 3, "Mage"}, {11, "Cy", 40, "Archer"}};

// Opens the login app straight on the character list. The extra frame in the constructor matters
// because clicks and centre_of need rows that already have a position.
struct ListApp : LoginApp {
    explicit ListApp(std::vector<network::login::CharacterSummary> characters = kThree) {
        open_character_list(std::move(characters));
        update();  // laid out
    }
    Entity dialog() { return only<CharacterListDialog>(); }
    std::size_t selected() { return world().get<CharacterListDialog>(dialog())->selected; }
    // Finds a row by the index stored in its component, since the order in which a query returns
    // entities need not be the order of the list.
    Entity row(std::size_t i) {
        for (Entity e : all<CharacterRow>())
            if (world().get<CharacterRow>(e)->index == i) return e;
        ADD_FAILURE() << "no row " << i;
        return Entity::null();
    }
    // An unselected row is told by a fully transparent background; any alpha above zero counts as
    // highlighted.
    bool lit(std::size_t i) {
        return world().get<engine::ui::BackgroundColor>(row(i))->color.a > 0;
    }
    // Goes by row index rather than query order, so position i in the result is character i of the
    // list. Comparing the whole vector also proves that no second row stays lit.
    std::vector<bool> highlights() {
        std::vector<bool> out;
        for (std::size_t i = 0; i < all<CharacterRow>().size(); ++i) out.push_back(lit(i));
        return out;
    }
    // The row's text, where a player would click.
    Entity label(std::size_t i) { return (*world().get<engine::Children>(row(i)))[0]; }
};

TEST(CharacterList, ShowsTheAccountsCharactersInOrderWithTheFirstLit) {
    ListApp a;
    EXPECT_FALSE(a.world().has_resource<game_ui::login::PendingLoginPhase>());
    EXPECT_FALSE(a.find_text(a.dialog(), "Select Character").is_null());
    ASSERT_EQ(a.all<CharacterRow>().size(), 3u);
    EXPECT_EQ(a.text_of(a.label(0)), "Ann (12) \u2014 Knight");
    EXPECT_EQ(a.text_of(a.label(2)), "Cy (40) \u2014 Archer");
    EXPECT_EQ(a.selected(), 0u);
    EXPECT_EQ(a.highlights(), (std::vector<bool>{true, false, false}));
    // Rows lie top to bottom in list order.
    EXPECT_LT(a.centre_of(a.row(0)).y, a.centre_of(a.row(1)).y);
    EXPECT_LT(a.centre_of(a.row(1)).y, a.centre_of(a.row(2)).y);
}

TEST(CharacterList, ClickSelectsAndASecondClickWithinFourTenthsConfirms) {
    ListApp a;
    a.click(a.label(1));
    EXPECT_EQ(a.selected(), 1u);
    EXPECT_EQ(a.highlights(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(a.requests().game_tokens.empty());
    a.click(a.label(1));  // two frames later
    ASSERT_EQ(a.requests().game_tokens, (std::vector<std::uint32_t>{9}));
    // The token request already finds the chosen character active.
    EXPECT_EQ(a.requests().active_at_token, (std::vector<std::optional<std::uint32_t>>{9}));
    // The token request is recorded during the click, while the change of phase and the removal of
    // the dialog are checked one frame later.
    a.update();
    EXPECT_EQ(a.phase(), LoginPhase::EnteringGame);
    EXPECT_EQ(a.count<CharacterListDialog>(), 0u);
}

TEST(CharacterList, SlowClicksOnlySelect) {
    ListApp a;
    a.click(a.row(2));
    // The cast rounds the number of frames down, so the gap also counts on the frames that the
    // clicks themselves take.
    a.update(static_cast<int>(0.4 / kFrameSeconds));  // the second click comes 0.4 s and more later
    a.click(a.row(2));
    EXPECT_EQ(a.selected(), 2u);
    EXPECT_TRUE(a.requests().game_tokens.empty());
    EXPECT_EQ(a.phase(), LoginPhase::CharacterList);
}

TEST(CharacterList, OnlyThePrimaryButtonSelects) {
    ListApp a;
    // Two right clicks in a row, as one alone could not show that a quick pair with this button
    // does not confirm either.
    a.click(a.row(1), MouseButton::Right);
    a.click(a.row(1), MouseButton::Right);
    EXPECT_EQ(a.selected(), 0u);
    EXPECT_TRUE(a.requests().game_tokens.empty());
}

TEST(CharacterList, ArrowsMoveWithinTheListAndEnterConfirms) {
    ListApp a({{7, "Ann", 12, "Knight"}, {9, "Bo", 3, "Mage"}});
    a.press(KeyCode::Up);
    EXPECT_EQ(a.selected(), 0u);
    EXPECT_EQ(a.highlights(), (std::vector<bool>{true, false}));
    a.press(KeyCode::Down);
    // The second Down is already on the last row and must stay there. If the selection wrapped
    // round, Enter would send 7 instead of 9.
    a.press(KeyCode::Down);
    EXPECT_EQ(a.selected(), 1u);
    EXPECT_EQ(a.highlights(), (std::vector<bool>{false, true}));
    a.press(KeyCode::Enter);
    EXPECT_EQ(a.requests().game_tokens, (std::vector<std::uint32_t>{9}));
}

TEST(CharacterList, OkConfirmsTheSelection) {
    ListApp a;
    // Moves off the first row before Ok, so that a button which ignored the selection would send 7
    // and fail the check.
    a.press(KeyCode::Down);
    a.click(a.button(a.dialog(), "Ok"));
    EXPECT_EQ(a.requests().game_tokens, (std::vector<std::uint32_t>{9}));
}

TEST(CharacterList, CancelAndEscapeGoBackToTheLoginForm) {
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        ListApp a;
        if (escape)
            a.press(KeyCode::Escape);
        else
            a.click(a.button(a.dialog(), "Cancel"));
        EXPECT_EQ(a.phase(), LoginPhase::EnterGame);
        EXPECT_EQ(a.count<CharacterListDialog>(), 0u);
        EXPECT_EQ(a.count<game_ui::login::form::LoginForm>(), 1u);
        // Going back removes the dialog but keeps the fetched list as a resource.
        EXPECT_TRUE(a.world().has_resource<network::login::CharacterList>());
        EXPECT_TRUE(a.requests().game_tokens.empty());
    }
}

TEST(CharacterList, AnEmptyListConfirmsNothingButCanBeCancelled) {
    ListApp a(std::vector<network::login::CharacterSummary>{});
    EXPECT_EQ(a.all<CharacterRow>().size(), 0u);
    a.press(KeyCode::Down);
    // With no rows the selection has no character behind it, so both Enter and Ok must be ignored.
    // No ActiveCharacter may appear, since a confirmed choice sets it by the time the token is
    // requested.
    a.press(KeyCode::Enter);
    a.click(a.button(a.dialog(), "Ok"));
    EXPECT_TRUE(a.requests().game_tokens.empty());
    EXPECT_FALSE(a.world().has_resource<core::session::ActiveCharacter>());
    EXPECT_EQ(a.phase(), LoginPhase::CharacterList);
    a.press(KeyCode::Escape);
    EXPECT_EQ(a.phase(), LoginPhase::EnterGame);
}

TEST(CharacterList, AfterASessionTheListComesBackAndCancelBuildsTheForm) {
    ListApp a;
    a.press(KeyCode::Enter);
    // No game server answers here, so the test itself steps through the states that a real
    // connection would pass, and then ends the session as a logout does.
    a.go(GameState::Connecting);
    a.go(GameState::InGame);
    a.world().trigger(core::session::EndGameSession{core::session::SessionEndReason::Logout});
    // The login form is never built on the way back.
    for (int i = 0; i < 3; ++i) {
        // Looks after every frame, because a form that was built and removed again in between
        // would not show in a single check at the end.
        a.update();
        EXPECT_EQ(a.count<game_ui::login::form::LoginForm>(), 0u);
    }
    EXPECT_EQ(a.phase(), LoginPhase::CharacterList);
    EXPECT_EQ(a.selected(), 0u);
    EXPECT_EQ(a.all<CharacterRow>().size(), 3u);
    a.press(KeyCode::Escape);
    EXPECT_EQ(a.count<game_ui::login::form::LoginForm>(), 1u);
}

}  // namespace
