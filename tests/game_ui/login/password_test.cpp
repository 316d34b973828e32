// The password drawn as bullets around its caret, the caret's blink, and
// what counts as a blank field.
#include "src/game_ui/login/form/password.hpp"

#include <gtest/gtest.h>

namespace {

using namespace game_ui::login::form;

TEST(PasswordBullets, SplitAtTheCaretByCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t caret;  // bytes
        BulletCounts counts;
    } cases[] = {
        {"empty", "", 0, {0, 0}},
        {"caret after the second of five", "hunte", 2, {2, 3}},
        {"caret at the end", "hunte", 5, {5, 0}},
        {"caret at the start", "hunte", 0, {0, 5}},
        {"caret past the end counts as the end", "abc", 99, {3, 0}},
        // "é" is two bytes, "€" three, "𝄞" four: one bullet each.
        {"multi-byte characters before the caret", "é€𝄞x", 9, {3, 1}},
        {"caret right after a multi-byte character", "é€", 2, {1, 1}},
        {"caret inside a multi-byte character puts every bullet before it", "a€b", 2, {3, 0}},
        {"caret inside the last character", "ab𝄞", 4, {3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bullet_counts(c.text, c.caret), c.counts);
    }
}

TEST(PasswordBullets, AreU2022) {
    EXPECT_EQ(bullets(0), "");
    EXPECT_EQ(bullets(3), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    EXPECT_EQ(count_chars(bullets(4)), 4u);
}

TEST(PasswordCaret, BlinksOnTheEnginesClockOnlyWithTheFocus) {
    struct Case {
        bool focused;
        double elapsed;
        float interval;
        bool shown;
    } cases[] = {
        {true, 0.0, 0.5f, true},    {true, 0.49, 0.5f, true},  {true, 0.5, 0.5f, false},
        {true, 0.99, 0.5f, false},  {true, 1.0, 0.5f, true},   {true, 7.25, 0.5f, true},
        {true, 7.75, 0.5f, false},  {false, 0.0, 0.5f, false}, {false, 1.2, 0.5f, false},
        {true, 0.0, 0.0f, false},   // no blink interval: never
        {true, 0.3, -1.0f, false},  // nor a negative one
        {true, 0.1, 0.25f, true},   {true, 0.3, 0.25f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.focused << " t=" << c.elapsed << " b=" << c.interval);
        EXPECT_EQ(password_caret_shown(c.focused, c.elapsed, c.interval), c.shown);
    }
}

TEST(BlankField, IsEmptyOnceUnicodeWhiteSpaceIsTrimmed) {
    struct Case {
        const char* text;
        bool blank;
    } cases[] = {
        {"", true},
        {"   ", true},
        {"\t\n\r\v\f", true},
        {"\u00A0\u2003\u3000\u2028", true},  // no-break, em and ideographic spaces, line separator
        {"\u0085\u1680\u202F\u205F", true},
        {" a ", false},
        {"  ann@example.com ", false},
        {"\u200B", false},  // zero-width space is not white space
        {"\u00A0x", false},
        {"é", false},
        {"\xFF", false},  // not UTF-8: not white space either
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_blank(c.text), c.blank);
    }
}

}  // namespace
