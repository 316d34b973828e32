// "Update Required": when it replaces the login screens, its text, and what
// its one button opens.
#include "src/game_ui/login/charlist/charlist.hpp"
#include "src/game_ui/login/form/form.hpp"
#include "src/game_ui/login/update_required/update_required.hpp"
#include "tests/game_ui/login/login_app.hpp"
#include "tests/support/log_capture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace login_test;
using game_ui::login::update_required::UpdateRequiredDialog;
using ::testing::Contains;
using ::testing::HasSubstr;

// The required version goes into the dialog's text; the address goes there too, and into the log
// line written for each attempt to open it.
const VersionCheck kOutdated{VersionCheck::Outdated{"0.3.0", "https://velmoran.example/download"}};

// Keeps the lines containing part as a plain substring, in their logged order, so callers can
// check both how many there are and what they say.
std::vector<std::string> matching(const std::vector<std::string>& lines, const std::string& part) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
}

TEST(UpdateRequired, ReplacesTheLoginFormAndDropsWhatWasTyped) {
    LoginApp a;
    a.go(GameState::LoginScreen);
    a.type("ann@example.com");
    // The verdict arrives when the form is already up and holds typed text, so this covers taking
    // a form down and not merely preventing one.
    a.set_verdict(kOutdated);
    a.update(2);
    EXPECT_EQ(a.phase(), LoginPhase::UpdateRequired);
    EXPECT_EQ(a.count<game_ui::login::form::LoginForm>(), 0u);
    EXPECT_EQ(a.count<game_ui::login::form::EmailField>(), 0u);
    const Entity dialog = a.only<UpdateRequiredDialog>();
    EXPECT_FALSE(a.find_text(dialog, "Update Required").is_null());
    EXPECT_FALSE(a.find_text(dialog, "Velmoran 0.3.0 is required; this is 0.2.0.\n"
                                     "Download it from https://velmoran.example/download")
                     .is_null());
    EXPECT_FALSE(a.button(dialog, "Open download page").is_null());
    // Nothing leads out of it.
    a.update(5);
    EXPECT_EQ(a.phase(), LoginPhase::UpdateRequired);
    // The same entity after five more updates shows that the dialog was left alone, not despawned
    // and built again.
    EXPECT_EQ(a.only<UpdateRequiredDialog>(), dialog);
}

TEST(UpdateRequired, ReplacesTheCharacterList) {
    LoginApp a;
    a.open_character_list({{7, "Ann", 12, "Knight"}});
    a.set_verdict(kOutdated);
    a.update(2);
    EXPECT_EQ(a.count<game_ui::login::charlist::CharacterListDialog>(), 0u);
    EXPECT_EQ(a.count<UpdateRequiredDialog>(), 1u);
}

TEST(UpdateRequired, IsNotBuiltWithoutAnOutdatedVerdict) {
    LoginApp a;
    a.go(GameState::LoginScreen);
    // The phase is entered by hand with no verdict set, so there is no version or address to show;
    // the phase alone must not build the dialog.
    a.go(LoginPhase::UpdateRequired);
    EXPECT_EQ(a.count<UpdateRequiredDialog>(), 0u);
}

TEST(UpdateRequired, EnterOpensTheDownloadPageEachTimeAndEscapeDoesNothing) {
    LoginApp a;
    // Here the verdict is known before the login screen is entered, the opposite order to the
    // first test.
    a.set_verdict(kOutdated);
    a.go(GameState::LoginScreen);
    a.update(2);
    ASSERT_EQ(a.count<UpdateRequiredDialog>(), 1u);
    test_support::LogCapture log;
    a.press(KeyCode::Escape);
    a.press(KeyCode::Enter);
    a.click(a.button(a.only<UpdateRequiredDialog>(), "Open download page"));
    // Headless, the browser cannot be started: each press is one attempt,
    // logged as an error; the dialog stays.
    const auto attempts = matching(log.lines(), "could not open https://velmoran.example/download in a browser: ");
    // Three inputs were sent, Escape, Enter and a click; two attempts mean that Escape opened
    // nothing and that the first press did not use the button up.
    EXPECT_EQ(attempts.size(), 2u);
    for (const auto& line : attempts)
        EXPECT_THAT(line, testing::StartsWith("error velmoran_client::game_ui::login::update_required: "));
    EXPECT_EQ(a.count<UpdateRequiredDialog>(), 1u);
    EXPECT_EQ(a.phase(), LoginPhase::UpdateRequired);
}

TEST(UpdateRequired, OpensOnlyWebAddresses) {
    LoginApp a;
    a.set_verdict(VersionCheck{VersionCheck::Outdated{"0.3.0", "file:///etc/passwd"}});
    a.go(GameState::LoginScreen);
    a.update(2);
    test_support::LogCapture log;
    a.press(KeyCode::Enter);
    // The dialog is built even for an address it will not open. The refusal comes at the press,
    // with one record quoting the address and no attempt at starting a browser.
    EXPECT_TRUE(matching(log.lines(), "could not open").empty());
    EXPECT_EQ(matching(log.lines(), "not opening \"file:///etc/passwd\" in a browser").size(), 1u);
}

TEST(UpdateRequired, IgnoresTheDownloadIdOfAnotherDialog) {
    LoginApp a;
    a.set_verdict(kOutdated);
    a.go(GameState::LoginScreen);
    a.update(2);
    test_support::LogCapture log;
    const Entity other = a.world().spawn(game_ui::modal::ModalDialogRoot{});
    using game_ui::modal::DialogButtonId;
    // The id is the one the download button uses, but the event names another dialog's root, so a
    // handler that compared the id alone would open the page here.
    a.world().trigger(game_ui::modal::DialogButtonPressed{DialogButtonId::custom_id("download"), other});
    a.update();
    // The short word covers both records, since "could not open" and "not opening" each contain
    // it.
    EXPECT_TRUE(matching(log.lines(), "open").empty());
}

}  // namespace
