/*
 * Checks decoding of UTF-8 into code points, the count of code points, byte offsets and strict
 * validation. Decoding accepts any bytes and puts a replacement character where they are
 * ill-formed, while validation only answers yes or no. Each table row goes through both the
 * decoder and the counter, which have to agree.
 */
#include "engine/text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::text::decode_utf8;

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::vector<char32_t> code_points;
};

constexpr char32_t bad = engine::text::replacement_character;

class Utf8Decoding : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decoding, DecodesOrReplacesEachMaximalBadSubsequence) {
    const Utf8Case& c = GetParam();
    std::vector<char32_t> got;
    for (const auto& d : decode_utf8(c.bytes)) got.push_back(d.code_point);
    EXPECT_EQ(got, c.code_points);
    EXPECT_EQ(engine::text::count_code_points(c.bytes), c.code_points.size());
}

// The number of replacements depends on how far a sequence could still have been valid. The bytes
// e2 80 begin a real character, so together they give one. After e0, ed or f4 the second byte
// shown is outside the permitted range, so the lead is replaced alone and each following
// continuation byte again: f4 90 80 80 gives four. An ASCII byte after a cut-off sequence is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Decoding,
    ::testing::Values(
        Utf8Case{"ascii", "Ab 1", {U'A', U'b', U' ', U'1'}},
        Utf8Case{"em_dash_bullet_minus", "\u2014\u2022\u2212", {U'\u2014', U'\u2022', U'\u2212'}},
        Utf8Case{"times_middle_dot", "\u00d7\u00b7", {U'\u00d7', U'\u00b7'}},
        Utf8Case{"four_bytes", "\U0001F600", {U'\U0001F600'}},
        Utf8Case{"lone_continuation", "a\x80z", {U'a', bad, U'z'}},
        Utf8Case{"invalid_lead_ff", "\xff", {bad}},
        Utf8Case{"overlong_slash", "\xc0\xaf", {bad, bad}},
        Utf8Case{"overlong_three_byte", "\xe0\x80\xaf", {bad, bad, bad}},
        Utf8Case{"surrogate", "\xed\xa0\x80", {bad, bad, bad}},
        Utf8Case{"above_max", "\xf4\x90\x80\x80", {bad, bad, bad, bad}},
        Utf8Case{"truncated_three_byte_at_end", "a\xe2\x80", {U'a', bad}},
        Utf8Case{"truncated_then_ascii", "\xe2\x80z", {bad, U'z'}},
        Utf8Case{"truncated_four_byte_at_end", "\xf0\x9f\x98", {bad}},
        Utf8Case{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Offsets count bytes, not characters: "a" takes one byte, the multiplication sign two and the em
// dash three, so the code points start at 0, 1, 3 and 6.
TEST(Utf8Decoding, RecordsTheByteOffsetOfEachCodePoint) {
    const auto decoded = decode_utf8("a\u00d7\u2014b");
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_EQ(decoded[0].byte_offset, 0u);
    EXPECT_EQ(decoded[1].byte_offset, 1u);
    EXPECT_EQ(decoded[2].byte_offset, 3u);
    EXPECT_EQ(decoded[3].byte_offset, 6u);
}

}  // namespace

// A genuine U+FFFD is valid, so validity cannot be found by searching the decoded text for the
// replacement character.
TEST(Utf8Validity, OnlyWellFormedTextPasses) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"\U0001F600 \u00d7", true},
        {"\uFFFD", true},             // the replacement character itself is text
        {"\xf0\x9f\x98", false},     // cut off before the last byte
        {"\xed\xa0\x80", false},     // a surrogate
        {"\xc0\xaf", false},         // overlong
        {"\xf4\x90\x80\x80", false}, // above U+10FFFF
        {"a\x80", false},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::text::is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}
