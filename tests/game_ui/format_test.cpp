// Thousands separators, as the shop and skills windows show numbers.
#include "src/game_ui/format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// Runs format_thousands over a table of values and compares the whole text.
TEST(FormatThousands, CommasBetweenGroupsOfThreeFromTheRight) {
    struct Case {
        std::uint64_t value;
        const char* text;
    };
    // The table steps over the comma boundaries, as from 999 to 1000; 4294967296 is one more than
    // 32 bits can hold, and the last row is the largest 64-bit value.
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {100, "100"},
        {999, "999"},
        {1000, "1,000"},
        {10000, "10,000"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {4294967296, "4,294,967,296"},
        {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
    };
    for (const Case& c : cases) EXPECT_EQ(game_ui::format_thousands(c.value), c.text) << c.value;
}

}  // namespace
