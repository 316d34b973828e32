// What the top bar and the readouts show, as functions of their inputs.
#include "src/game_ui/main_ui.hpp"
#include "src/game_ui/readouts.hpp"
#include "src/game_ui/status_bar.hpp"
#include "src/game_ui/toppanel.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

TEST(Readouts, FrameRateWithoutDecimalsOrADashWithoutOne) {
    struct Case {
        std::optional<double> smoothed;
        const char* shown;
    };
    for (const Case c : {Case{59.6, "FPS: 60"}, Case{143.6, "FPS: 144"}, Case{0.4, "FPS: 0"}, Case{60.0, "FPS: 60"},
                         Case{std::nullopt, "FPS: -"}})
        EXPECT_EQ(game_ui::fps_text(c.smoothed), c.shown);
}

TEST(Readouts, PingInWholeMillisecondsRoundedDown) {
    struct Case {
        std::uint64_t micros;
        const char* shown;
    };
    for (const Case c : {Case{0, "Ping: 0ms"}, Case{999, "Ping: 0ms"}, Case{1'999, "Ping: 1ms"},
                         Case{42'000, "Ping: 42ms"}, Case{150'000, "Ping: 150ms"},
                         Case{std::numeric_limits<std::uint64_t>::max(), "Ping: 18446744073709551ms"}})
        EXPECT_EQ(game_ui::ping_text(c.micros), c.shown) << c.micros;
}

// The fill ratio is current / max, 0 for a maximum of 0 and at most 1.
TEST(Bars, RatioAndText) {
    struct Case {
        std::uint32_t current, max;
        float ratio;
        const char* text;
    };
    for (const Case c : {Case{85, 120, 85.0f / 120.0f, "85/120"}, Case{0, 150, 0, "0/150"}, Case{150, 150, 1, "150/150"},
                         Case{0, 0, 0, "0/0"}, Case{7, 0, 0, "7/0"}, Case{200, 150, 1, "200/150"},
                         Case{4'000'000'000u, 4'000'000'000u, 1, "4000000000/4000000000"}}) {
        EXPECT_FLOAT_EQ(game_ui::toppanel::bar_ratio(c.current, c.max), c.ratio) << c.text;
        EXPECT_EQ(game_ui::toppanel::bar_text(c.current, c.max), c.text);
    }
}

TEST(StatusIcons, BitIShowsIconIAndHigherBitsNone) {
    using game_ui::status_bar::status_shown;
    struct Case {
        std::uint32_t bits;
        std::uint8_t shown_mask;  // icons 0 to 7
    };
    for (const Case c : {Case{0, 0}, Case{0b101, 0b101}, Case{0xFF, 0xFF}, Case{0xFFFF'FF00, 0}, Case{0x8000'0081, 0x81}})
        for (std::uint8_t i = 0; i < 8; ++i)
            EXPECT_EQ(status_shown(c.bits, i), ((c.shown_mask >> i) & 1) != 0) << std::hex << c.bits << " icon " << +i;
}

// The chat grows as the divider moves up, never under 80 px and never so
// far that the viewport area (sharing `total` with it) falls under 228 px;
// when even that leaves no room, the chat keeps its 80 px.
TEST(ChatDivider, HeightFollowsTheDragWithinItsBounds) {
    struct Case {
        float current, total, dy, expected;
    };
    for (const Case c : {Case{170, 670, -30, 200}, Case{170, 670, -1000, 442}, Case{170, 670, 30, 140},
                         Case{170, 670, 1000, 80}, Case{170, 300, -50, 80}, Case{80, 250, -10, 80},
                         Case{0, 670, 0, 80}, Case{442, 670, -1, 442}})
        EXPECT_EQ(game_ui::chat_height_after_drag(c.current, c.total, c.dy), c.expected)
            << c.current << " in " << c.total << " moved " << c.dy;
}

}  // namespace
