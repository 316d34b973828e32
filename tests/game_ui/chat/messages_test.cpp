// The message panel: how a line is drawn, the drawn lines following the
// viewed channel, and the wheel moving the panel between following the
// newest line (pinned) and staying where the player scrolled to.
#include "tests/game_ui/chat/chat_ui.hpp"

#include "src/game_ui/chat/messages.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"

#include <chrono>

namespace chat_test {
namespace {

using game_ui::chat::messages::is_pinned;
using game_ui::chat::messages::MessagePanel;
using game_ui::chat::messages::scrolled_offset;
using game_ui::chat::state::ChatLine;
using game_ui::chat::state::kChannelColor;
using game_ui::chat::state::LocalTime;
using namespace std::chrono_literals;

// The offset is added to the UTC time before the hour and minute are taken, so the shown time can
// fall on another day: 23:30 with +2 h gives 01:30, and 00:15 with -5 h gives 19:15 of the day
// before. Seconds are dropped rather than rounded, so 09:05:59 stays "09:05".
TEST(LineTime, HoursAndMinutesOfTheLocalTimeStoredWithTheLine) {
    struct Case {
        std::chrono::sys_seconds utc;
        std::chrono::seconds offset;
        const char* shown;
    };
    const auto day = std::chrono::sys_days{std::chrono::year{2024} / 3 / 9};
    for (const Case c : {Case{day + 9h + 5min + 59s, 0s, "09:05"}, Case{day + 14h + 3min, 0s, "14:03"},
                         Case{day + 23h + 30min, 2h, "01:30"}, Case{day + 0h + 15min, -5h, "19:15"},
                         Case{day + 12h, 5h + 45min, "17:45"}})
        EXPECT_EQ((LocalTime{c.utc, c.offset}.hours_minutes()), c.shown) << c.shown;
}

// Wheel turns in lines (12 px each) or pixels, the offset kept within its
// range, and pinned within 4 px of the bottom.
TEST(Scrolling, WheelTurnsMoveTheOffsetWithinItsRange) {
    struct Case {
        float offset, max, wheel;
        bool lines;
        float expected;
    };
    // A positive turn scrolls towards the older lines and lowers the offset: 300 - 1 * 12 = 288 in
    // lines, 100 - 30 = 70 in pixels. Results are clamped at both ends: 5 - 12 becomes 0, and 290
    // + 24 becomes 300. With a maximum of 0 the offset can only be 0.
    for (const Case c : {Case{300, 300, 1, true, 288}, Case{300, 300, -1, true, 300}, Case{100, 300, 30, false, 70},
                         Case{5, 300, 1, true, 0}, Case{290, 300, -2, true, 300}, Case{0, 0, 3, true, 0}})
        EXPECT_EQ(scrolled_offset(c.offset, c.max, c.wheel, c.lines), c.expected)
            << c.offset << " " << c.wheel << (c.lines ? " lines" : " px");
    // The 4 px limit is exclusive: 296.5 is 3.5 px from the bottom and counts as pinned, while 296
    // is exactly 4 px away and does not. One wheel line (288 of 300) is therefore enough to unpin,
    // and a panel with nothing to scroll is pinned.
    for (const auto& [offset, max, pinned] :
         std::vector<std::tuple<float, float, bool>>{{300, 300, true}, {296.5f, 300, true}, {296, 300, false},
                                                     {288, 300, false}, {0, 0, true}})
        EXPECT_EQ(is_pinned(offset, max), pinned) << offset << " of " << max;
}

// Layout applies scroll offsets in whole pixels.
constexpr float kPixel = 0.5f;

class MessagePanelTest : public testing::Test {
protected:
    void SetUp() override { c.t.load(); }
    void open(std::uint16_t id, std::string name) {
        c.trigger(ev::OpenChannel{std::move(name), kChannelColor, ChatChannelKey::channel(id), true});
    }
    // Triggers on the world directly, without the frames that ChatView::trigger adds, so many
    // lines can be appended cheaply. Callers must run frames themselves before reading offsets or
    // sizes.
    void say(ChatChannelKey key, std::string text, std::optional<std::string> author = "Bob") {
        c.world().trigger(ev::AppendChatMessage{std::move(text), std::move(author), std::nullopt, key});
    }
    // Lines are numbered from 0, so after a fill of n lines the newest reads "line n-1". The
    // frames run once, after the last line, to lay them all out together.
    void fill(ChatChannelKey key, int lines) {
        for (int i = 0; i < lines; ++i) say(key, fmt::format("line {}", i));
        c.t.frames(2);
    }
    // Reads the flag of whichever channel is viewed now, so its meaning changes after a switch.
    // The viewed channel must be open, since the lookup result is used unchecked.
    bool pinned() { return c.state().find(c.state().active)->pinned; }
    // The wheel acts on the panel only while the pointer is over it, so this has to come before a
    // turn meant to scroll.
    void hover_panel() { c.t.move_to(c.t.center_of(c.the<MessagePanel>())); }

    ChatUi c;
};

TEST_F(MessagePanelTest, ALineShowsItsTimeItsAuthorAndItsTextInOneColour) {
    const auto green = engine::render::Color::srgb(0, 0.7f, 0);
    ChatLine line;
    line.text = "hi";
    line.author = "Bob";
    line.time = LocalTime{std::chrono::sys_days{std::chrono::year{2024} / 1 / 1} + 14h + 3min, 0s};
    // The second line keeps the time but has no author and carries its own colour. It should draw
    // two parts instead of three, and its green should win over the channel colour passed in,
    // which the first line falls back to.
    ChatLine look = line;
    look.author.reset();
    look.color = green;
    look.text = "You see a sword.";
    const Entity scroller = c.the<game_ui::chat::messages::MessageScroller>();
    // The lines are spawned straight under the scroller and not appended to a channel, which
    // allows a fixed time and so an exact "[14:03] " to compare with.
    c.t.with_commands([&](engine::Commands& commands) {
        game_ui::chat::messages::spawn_message_line(commands, scroller, line, ChatChannelKey::local(), kChannelColor,
                                                    c.t.assets());
        game_ui::chat::messages::spawn_message_line(commands, scroller, look, ChatChannelKey::local(), kChannelColor,
                                                    c.t.assets());
    });
    c.t.frames(2);
    const auto lines = c.children_of(scroller);
    // Stops the test here on a wrong count, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 2u);
    std::vector<std::string> parts;
    for (const Entity part : c.children_of(lines[0])) {
        parts.push_back(c.text_of(part));
        EXPECT_EQ(c.color_of(part), kChannelColor);
    }
    EXPECT_EQ(parts, (std::vector<std::string>{"[14:03] ", "Bob: ", "hi"}));
    parts.clear();
    for (const Entity part : c.children_of(lines[1])) {
        parts.push_back(c.text_of(part));
        EXPECT_EQ(c.color_of(part), green);
    }
    EXPECT_EQ(parts, (std::vector<std::string>{"[14:03] ", "You see a sword."}));
    // Side by side, left to right.
    const auto first = c.children_of(lines[0]);
    EXPECT_LT(c.t.center_of(first[0]).x, c.t.center_of(first[1]).x);
    EXPECT_LT(c.t.center_of(first[1]).x, c.t.center_of(first[2]).x);
    EXPECT_NEAR(c.t.center_of(first[0]).y, c.t.center_of(first[2]).y, 0.5f);
}

TEST_F(MessagePanelTest, DrawnLinesFollowTheViewedChannel) {
    open(3, "Trade");
    say(ChatChannelKey::local(), "for local");
    say(ChatChannelKey::channel(3), "for trade");
    c.t.frames(2);
    EXPECT_EQ(c.drawn_lines_without_time(), std::vector<std::string>{"Bob: for trade"})
        << "a line of another channel is drawn only when it is shown";
    c.trigger(ev::ActivateChannel{ChatChannelKey::local()});
    EXPECT_EQ(c.drawn_lines_without_time(), std::vector<std::string>{"Bob: for local"});
    // Channel 9 was never opened, so the view must stay on Local.
    c.trigger(ev::ActivateChannel{ChatChannelKey::channel(9)});
    EXPECT_EQ(c.drawn_lines_without_time(), std::vector<std::string>{"Bob: for local"})
        << "a channel that is not open changes nothing";
}

TEST_F(MessagePanelTest, AtTheLimitTheTopmostLineMakesRoomForTheNewOne) {
    fill(ChatChannelKey::local(), 500);
    ASSERT_EQ(c.drawn_lines().size(), 500u);
    say(ChatChannelKey::local(), "newest");
    c.t.frames(1);
    const auto lines = c.drawn_lines_without_time();
    ASSERT_EQ(lines.size(), 500u);
    EXPECT_EQ(lines.front(), "Bob: line 1");
    EXPECT_EQ(lines.back(), "Bob: newest");
}

// A full panel at the bottom; one wheel line up moves it 12 px and unpins
// it, so new lines leave the view alone; scrolling back down pins it again.
TEST_F(MessagePanelTest, TheWheelUnpinsAndScrollingBackDownPinsAgain) {
    fill(ChatChannelKey::local(), 40);
    // Taken before any further line arrives: later lines raise the maximum, and the checks below
    // need the old value to tell a view that stayed from one that followed.
    const float bottom = c.scroll_max();
    ASSERT_GT(bottom, 100) << "the lines overflow the panel";
    EXPECT_NEAR(c.scroll_offset(), bottom, kPixel);
    hover_panel();
    EXPECT_TRUE(pinned());

    c.wheel(1);
    EXPECT_NEAR(c.scroll_offset(), bottom - 12, kPixel);
    EXPECT_FALSE(pinned());
    say(ChatChannelKey::local(), "while reading");
    c.t.frames(2);
    EXPECT_NEAR(c.scroll_offset(), bottom - 12, kPixel) << "the view stays";
    // The maximum has grown, so the new line really was laid out and the unchanged offset is not
    // just a line that never arrived.
    EXPECT_GT(c.scroll_max(), bottom);

    // Five lines down are 60 px, enough to cover the 12 px scrolled up and the height of the line
    // added since. Any surplus is cut off at the new bottom.
    c.wheel(-5);
    EXPECT_NEAR(c.scroll_offset(), c.scroll_max(), kPixel);
    EXPECT_TRUE(pinned());
    say(ChatChannelKey::local(), "followed");
    c.t.frames(2);
    EXPECT_NEAR(c.scroll_offset(), c.scroll_max(), kPixel);
}

TEST_F(MessagePanelTest, TheWheelElsewhereNeitherScrollsNorUnpins) {
    fill(ChatChannelKey::local(), 40);
    c.t.move_to(c.t.center_of(c.the<game_ui::game_overlay::GameViewport>()));
    c.wheel(3);
    EXPECT_NEAR(c.scroll_offset(), c.scroll_max(), kPixel);
    EXPECT_TRUE(pinned());
    // Moving onto the panel only after the turn shows that it was discarded and not kept until the
    // pointer arrived.
    hover_panel();
    c.t.frames(2);
    EXPECT_NEAR(c.scroll_offset(), c.scroll_max(), kPixel) << "turns made elsewhere are not taken later";
}

// Lines that fit the panel leave nothing to scroll: the wheel keeps the
// channel pinned, so the next line is still followed.
TEST_F(MessagePanelTest, AShortChannelStaysPinnedUnderTheWheel) {
    fill(ChatChannelKey::local(), 2);
    hover_panel();
    c.wheel(2);
    // An exact comparison works because scroll_max clamps a negative overflow to 0.
    EXPECT_EQ(c.scroll_max(), 0);
    EXPECT_TRUE(pinned());
}

TEST_F(MessagePanelTest, ShowingAChannelShowsItsBottom) {
    open(3, "Trade");
    fill(ChatChannelKey::channel(3), 40);
    // Trade is still the viewed channel here, so these lines are stored for Local without being
    // drawn. The different counts, 40 and 60, give the two channels different bottoms.
    fill(ChatChannelKey::local(), 60);
    hover_panel();
    c.wheel(4);
    // Trade has to be left unpinned, or returning to it below would prove nothing.
    ASSERT_FALSE(pinned());
    c.trigger(ev::ActivateChannel{ChatChannelKey::local()});
    c.t.frames(1);
    EXPECT_NEAR(c.scroll_offset(), c.scroll_max(), kPixel);
    EXPECT_TRUE(pinned());
    // Trade was left scrolled up by 48 px; showing it again drops that position and pins it,
    // rather than restoring where the player was.
    c.trigger(ev::ActivateChannel{ChatChannelKey::channel(3)});
    c.t.frames(1);
    EXPECT_NEAR(c.scroll_offset(), c.scroll_max(), kPixel);
    EXPECT_TRUE(pinned());
}

}  // namespace
}  // namespace chat_test
