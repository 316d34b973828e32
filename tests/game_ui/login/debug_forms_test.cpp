// Whatever carries a password or a token prints without it.
#include "src/game_ui/login/form/form.hpp"
#include "src/network/login/login.hpp"
#include "src/network/systems/systems.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Formats each value that carries a secret and compares the text with the exact expected form. The
// same marker string stands in for passwords, tokens and, in DeferredLogin, the e-mail address
// too, which is hidden there although FetchCharacters prints it. CharacterList leaves its token
// out behind the two dots.
constexpr const char* kSecret = "hunter2-SECRET";

TEST(DebugForms, HideEveryPasswordAndToken) {
    struct Case {
        std::string printed;
        const char* expected;
    } cases[] = {
        {fmt::format("{}", game_ui::login::form::DeferredLogin{kSecret, kSecret}),
         "DeferredLogin { email: <redacted>, password: <redacted> }"},
        {fmt::format("{}", network::login::FetchCharacters{"ann@example.com", kSecret}),
         "FetchCharacters { email: \"ann@example.com\", password: <redacted> }"},
        {fmt::format("{}", network::systems::LoginCredentials{kSecret}), "LoginCredentials { token: <redacted> }"},
        {fmt::format("{}", network::systems::Connect{kSecret}), "Connect { token: <redacted> }"},
        {fmt::format("{}", network::login::CharacterList{{{7, "Ann", 12, "Knight"}}, kSecret}),
         "CharacterList { characters: [CharacterSummary { id: 7, name: \"Ann\", level: 12, "
         "vocation: \"Knight\" }], .. }"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.printed, c.expected);
        // Checked apart from the exact text, so that an expected string edited to contain the
        // secret would still fail.
        EXPECT_THAT(c.printed, Not(HasSubstr(kSecret)));
    }
}

}  // namespace
