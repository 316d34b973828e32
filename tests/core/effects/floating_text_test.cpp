// Floating texts: hit-point numbers that merge, stack, rise and fade, and
// speech bubbles per speaker and tile whose lines live by their length,
// driven through ShowFloatingText with frames stepped.
#include "tests/core/effects/world_shows_app.hpp"

#include "src/shared/player/components.hpp"

#include <gmock/gmock.h>

#include <algorithm>

namespace world_shows {
namespace {

using core::floating_text::FloatingText;
using core::floating_text::FloatingTextRoot;
using core::floating_text::HitPointsText;
using core::floating_text::SpeechBlock;
using core::floating_text::TextColor;
using engine::render::Color;
using FT = msg::FloatingTextType;

// Leaving out the colour or speaker sends them as absent, which differs from sending a default
// value: it selects the colour for the type and drops the speaker's heading.
ev::ShowFloatingText floating(std::string text, Position at, FT type, std::optional<msg::Color> color = {},
                              std::optional<std::string> speaker = {}) {
    ev::ShowFloatingText e;
    e.text = std::move(text);
    e.position = at;
    e.text_type = type;
    e.color = color;
    e.speaker = std::move(speaker);
    return e;
}

TEST(HitPointNumbers, OnlyWholeSignedNumbersParse) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // Outer white space is trimmed and one sign is allowed, but nothing may follow the digits.
    // Both ends of the 64-bit range parse and one past the top doesn't. The lowest value has no
    // positive counterpart in that type, so reading the digits first and negating afterwards would
    // lose it.
    const Case cases[] = {{"25", 25},
                          {"-25", -25},
                          {"+5", 5},
                          {"  17\t", 17},
                          {"0", 0},
                          {"9223372036854775807", INT64_MAX},
                          {"-9223372036854775808", INT64_MIN},
                          {"9223372036854775808", std::nullopt},
                          {"", std::nullopt},
                          {"-", std::nullopt},
                          {"+", std::nullopt},
                          {"+-3", std::nullopt},
                          {"3 4", std::nullopt},
                          {"12a", std::nullopt},
                          {"miss", std::nullopt},
                          {"1.5", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(core::floating_text::parse_hit_points(c.text), c.value) << '"' << c.text << '"';
}

TEST(FloatingTextLooks, ColoursByTypeAndTheSpaceTheyWereGivenIn) {
    struct Case {
        FT type;
        std::optional<msg::Color> given;
        TextColor color;
    };
    const auto srgb = TextColor::Space::Srgb;
    // A given colour wins over the type's default and is taken as sRGB bytes. The default for hit
    // points is the one colour here in linear space.
    const Case cases[] = {
        {FT::HitPoints, std::nullopt, {Color::linear(1, 1, 1), TextColor::Space::Linear}},
        {FT::HitPoints, msg::Color{255, 255, 255}, {Color::srgb_u8(255, 255, 255), srgb}},
        {FT::HitPoints, msg::Color{220, 30, 30}, {Color::srgb_u8(220, 30, 30), srgb}},
        {FT::PlayerMessage, std::nullopt, {Color::srgb(0.94f, 0.94f, 0.0f), srgb}},
        {FT::CreatureSay, std::nullopt, {Color::srgb(0.996f, 0.396f, 0.0f), srgb}},
        {FT::CreatureSay, msg::Color{1, 2, 3}, {Color::srgb_u8(1, 2, 3), srgb}},
    };
    // Equality includes the space as well as the channels, and merging of numbers relies on that
    // to keep explicit and default white apart.
    for (const Case& c : cases) EXPECT_EQ(core::floating_text::text_color(c.type, c.given), c.color);
    // Explicit white and default white have equal values, yet differ.
    EXPECT_NE(core::floating_text::text_color(FT::HitPoints, msg::Color{255, 255, 255}),
              core::floating_text::text_color(FT::HitPoints, std::nullopt));
}

TEST(SpeechLines, LiveSixtyMillisecondsPerCharacterFromThreeToEightSeconds) {
    struct Case {
        std::string text;
        double seconds;
    };
    // The letter takes two bytes in UTF-8. Counting bytes would give 200 × 0.06 = 12 s, cut to 8,
    // where counting characters gives the expected 6.
    std::string accented;
    for (int i = 0; i < 100; ++i) accented += "\xC3\xA9";  // 100 characters, 200 bytes
    // The cases sit at and around both limits: 50 characters reach exactly 3 s, 133 give 7.98 s
    // just under the top, and 200 would be 12 s but stop at 8.
    const Case cases[] = {{"", 3.0},       {"hello", 3.0},   {std::string(50, 'a'), 3.0},     {std::string(100, 'a'), 6.0},
                          {accented, 6.0}, {std::string(133, 'a'), 7.98}, {std::string(200, 'a'), 8.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(core::floating_text::speech_life(c.text).count(), c.seconds, 1e-9) << c.text.size() << " bytes";
}

TEST(HitPointStacking, TwelvePixelsAboveTheHighestWhileOneIsStillLow) {
    struct Case {
        std::vector<float> heights;
        float offset;
    };
    // A new number starts 12 above the highest one, if some number is below 12 and the result is
    // at most 36. So 24 + 12 = 36 is allowed, but 28.8 + 12 = 40.8 falls back to 0. At exactly 12
    // a number no longer counts as low. A highest value below zero is treated as 0, which is why
    // -3 gives 12 and not 9.
    const Case cases[] = {{{}, 0},           {{4.8f}, 16.8f},         {{4.8f, 16.8f}, 28.8f}, {{4.8f, 16.8f, 28.8f}, 0},
                          {{12.0f, 30.f}, 0}, {{11.9f, 0.0f}, 23.9f}, {{-3.0f}, 12.0f},        {{24.0f, 0.0f}, 36.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(core::floating_text::stacking_offset(c.heights), c.offset);
}

TEST(SpeechCollisions, NewerBubblesRiseAboveTheOlderOnesTheyWouldCover) {
    using core::floating_text::SpeechBox;
    struct Case {
        const char* what;
        std::vector<SpeechBox> boxes;  // oldest first
        std::vector<float> lifts;
    };
    // A box is x, bottom edge, width and height, with y falling as it goes up. A newer box moves
    // to 2 pixels above the older one it overlaps, so the older height decides: 30 + 2 = 32. Edges
    // that merely touch don't collide. In the last case the third box first rises by 22, meets the
    // second at -22 and has to rise again to 44, so one pass over the older boxes must use the
    // already lifted position.
    const Case cases[] = {
        {"one alone", {{0, 0, 50, 20}}, {0}},
        {"three at one anchor", {{0, 0, 50, 20}, {0, 0, 50, 20}, {0, 0, 50, 20}}, {0, 22, 44}},
        {"side by side, not touching", {{0, 0, 50, 20}, {50, 0, 50, 20}}, {0, 0}},
        {"neighbouring tiles overlapping", {{0, 0, 80, 30}, {64, 0, 80, 10}}, {0, 32}},
        {"a taller newer one", {{0, 0, 40, 10}, {10, 0, 40, 40}}, {0, 12}},
        {"lifted into a third, lifted again", {{0, 0, 40, 20}, {0, -22, 40, 20}, {0, 0, 40, 20}}, {0, 0, 44}},
    };
    for (const Case& c : cases) EXPECT_EQ(core::floating_text::speech_lifts(c.boxes), c.lifts) << c.what;
}

class FloatingTextTest : public WorldShowsApp {
protected:
    void SetUp() override {
        start();
        set_step(0.05);
        // The player's floor decides which texts are visible, so the tests need one standing on
        // floor 7.
        player = world().spawn(player::components::Player{}, Position{100, 100, 7});
    }
    // The shown numbers (or speech texts) of `tile`, sorted.
    std::vector<std::string> texts_at(Position tile) {
        std::vector<std::string> out;
        for (auto [e, text, shown] : world().query<engine::Entity, const FloatingText&, const engine::text::Text&>())
            if (text.position == tile) out.push_back(shown.sections.at(0).text);
        // Sorting makes the result independent of query order. The order is by character, so "-10"
        // comes before "-25".
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<engine::Entity> numbers() { return all<HitPointsText>(); }
    game_ui::settings::Settings& app_settings() {
        // Settings are inserted just once, on first use. Inserting them on each call would reset
        // the switches that a test has already changed.
        if (!world().has_resource<game_ui::settings::Settings>()) map_app->app.insert_resource(game_ui::settings::Settings{});
        return res<game_ui::settings::Settings>();
    }
    engine::Entity player;
    const Position tile{100, 100, 7};
};

TEST_F(FloatingTextTest, HitPointsMergeOnlyIntoRecentWholeNumbersOfTheSameColour) {
    const msg::Color red{220, 30, 30}, blue{30, 30, 220}, white{255, 255, 255};
    struct Shot {
        // The wait comes before the shot, so 0 means the same instant as the shot before it.
        int frames_before;  // of 50 ms
        const char* text;
        std::optional<msg::Color> color;
    };
    struct Case {
        const char* what;
        std::vector<Shot> shots;
        std::vector<std::string> shown;
    };
    // Six frames are 0.3 s and still merge, nine are 0.45 s and don't. The search skips texts of
    // another colour: in the newest-match case red 3 passes over blue 2 to reach red 1 and makes
    // 4, then blue 4 makes 6. A sum of zero stays on screen. When a sum would overflow, both
    // numbers stay as they were, because wrapping would show a huge value with the wrong sign.
    const Case cases[] = {
        {"within 0.4 s", {{0, "-25", red}, {6, "-10", red}}, {"-35"}},
        {"after 0.4 s", {{0, "-25", red}, {9, "-10", red}}, {"-10", "-25"}},
        {"a sum has no plus sign", {{0, "+5", {}}, {1, "+3", {}}}, {"8"}},
        {"white space around a number", {{0, " 7 ", {}}, {1, "3", {}}}, {"10"}},
        {"up to zero", {{0, "-5", {}}, {0, "5", {}}}, {"0"}},
        {"letters never merge", {{0, "miss", {}}, {1, "miss", {}}}, {"miss", "miss"}},
        {"nor into letters", {{0, "miss", {}}, {1, "4", {}}, {1, "4", {}}}, {"8", "miss"}},
        {"colours never mix", {{0, "10", red}, {1, "5", blue}}, {"10", "5"}},
        {"explicit white is not default white", {{0, "10", white}, {1, "5", {}}}, {"10", "5"}},
        {"newest match first", {{0, "1", red}, {1, "2", blue}, {1, "3", red}, {0, "4", blue}}, {"4", "6"}},
        {"a sum past the range stands alone", {{0, "9223372036854775807", {}}, {1, "1", {}}},
         {"1", "9223372036854775807"}},
    };
    for (const Case& c : cases) {
        for (const Shot& s : c.shots) {
            frame(s.frames_before);
            trigger(floating(s.text, tile, FT::HitPoints, s.color));
        }
        EXPECT_EQ(texts_at(tile), c.shown) << c.what;
        // 25 frames are 1.25 s, longer than a number lives. The cases share one tile, so a
        // leftover could merge with the next case's first shot, and the check after this is fatal
        // for that reason.
        frame(25);  // all gone
        ASSERT_TRUE(all<FloatingTextRoot>().empty()) << c.what;
    }
}

TEST_F(FloatingTextTest, NumbersThatDoNotMergeStackTwelvePixelsApartUpTo36) {
    const msg::Color colours[] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {200, 200, 0}};
    auto offset_of = [&](const char* text) {
        for (auto [f, shown] : world().query<const FloatingText&, const engine::text::Text&>())
            if (shown.sections[0].text == text) return f.offset;
        // Not found is -1 because 0 is a valid offset.
        return -1.0f;
    };
    // These texts aren't numbers and differ in colour, so none can merge and each has to find a
    // place of its own.
    trigger(floating("a1", tile, FT::HitPoints, colours[0]));
    frame(2);  // 0.1 s: the first at h = 4.8
    // No frame passes between the next three shots, so the heights are those of one instant: 4.8 +
    // 12 = 16.8, then 28.8, then 40.8, which is too high.
    trigger(floating("b2", tile, FT::HitPoints, colours[1]));
    trigger(floating("c3", tile, FT::HitPoints, colours[2]));
    trigger(floating("d4", tile, FT::HitPoints, colours[3]));
    EXPECT_FLOAT_EQ(offset_of("a1"), 0);
    EXPECT_FLOAT_EQ(offset_of("b2"), 16.8f);
    EXPECT_FLOAT_EQ(offset_of("c3"), 28.8f);
    EXPECT_FLOAT_EQ(offset_of("d4"), 0) << "40.8 would pass 36";
    // Another tile stacks on its own.
    trigger(floating("e5", {101, 100, 7}, FT::HitPoints));
    EXPECT_FLOAT_EQ(offset_of("e5"), 0);
    // Clears the tile, so that f6 is alone when its height is measured.
    frame(25);
    trigger(floating("f6", tile, FT::HitPoints, colours[0]));
    frame(5);  // 0.25 s: f6 at h = 12
    trigger(floating("g7", tile, FT::HitPoints, colours[1]));
    // Starting at 24 would still be under 36. The offset is 0 because f6, at exactly 12, has made
    // enough room underneath.
    EXPECT_FLOAT_EQ(offset_of("g7"), 0);
}

TEST_F(FloatingTextTest, ANumberRisesFortyEightPixelsAndFadesOverItsLastSeventeenPercent) {
    // Steps of 10 ms let each sample time below fall on a whole number of frames.
    set_step(0.01);
    trigger(floating("-12", tile, FT::HitPoints, msg::Color{255, 0, 0}));
    const engine::Entity number = numbers().at(0);
    const engine::Entity root = parent_of(number);
    // The root stays on the centre of the tile, and the rise is applied to its child, the number.
    EXPECT_EQ(get<engine::Transform>(root)->translation, (engine::Vec3{3216, -3216, 4866064}));
    EXPECT_TRUE(get<overlay::HudScaled>(root));
    // A missing anchor component counts as the default anchor, so the check compares the one in
    // effect.
    EXPECT_EQ(get<engine::text::Anchor>(number) ? *get<engine::text::Anchor>(number) : engine::text::Anchor{},
              engine::text::anchors::bottom_center);
    struct Sample {
        int at_ms;
        float y;
        float alpha;
    };
    // Height is 48 pixels per second times the age. Opacity stays 1 until 0.83 s and then falls as
    // the remaining time over 0.17: at 0.9 s that is 0.1 / 0.17, about 0.59. The sample at 0.82 s
    // lies just before the fade.
    const Sample samples[] = {{250, 12, 1}, {500, 24, 1}, {820, 39.36f, 1}, {900, 43.2f, 0.1f / 0.17f}, {950, 45.6f, 0.05f / 0.17f}};
    int now = 0;
    for (const Sample& s : samples) {
        // The sample times count from the start, so just the difference to the last one is
        // stepped.
        frame((s.at_ms - now) / 10);
        now = s.at_ms;
        EXPECT_NEAR(get<engine::Transform>(number)->translation.y, s.y, 1e-3) << s.at_ms;
        EXPECT_NEAR(get<engine::text::Text>(number)->sections[0].color.a, s.alpha, 1e-3) << s.at_ms;
    }
    frame(6);  // past 1 s
    // Root and number have to go together. A root left behind would pile up, one for each text
    // shown.
    EXPECT_FALSE(world().contains(root));
    EXPECT_FALSE(world().contains(number));
}

TEST_F(FloatingTextTest, TextsOffThePlayersFloorOrTurnedOffInSettingsAreHiddenButAge) {
    app_settings().show_damage_numbers = true;
    app_settings().show_speech = false;
    trigger(floating("5", tile, FT::HitPoints));
    // The same column and row one floor away, so the floor is the sole reason for hiding it.
    trigger(floating("3", {100, 100, 6}, FT::HitPoints));
    trigger(floating("hi", tile, FT::CreatureSay));
    frame();
    // Separates a hidden text from one that no longer exists, which the checks at the end depend
    // on.
    auto visibility = [&](const char* text) -> std::optional<engine::Visibility> {
        for (auto [shown, v] : world().query<const engine::text::Text&, const engine::Visibility&>())
            if (shown.sections[0].text == text) return v;
        return std::nullopt;  // gone
    };
    EXPECT_EQ(visibility("5"), engine::Visibility::Inherited);
    EXPECT_EQ(visibility("3"), engine::Visibility::Hidden);
    EXPECT_EQ(visibility("hi"), engine::Visibility::Hidden);
    // Switching the setting off has to reach texts already on screen, not just new ones.
    app_settings().show_damage_numbers = false;
    frame(5);
    EXPECT_EQ(visibility("5"), engine::Visibility::Hidden);
    // 1 + 5 + 15 frames of 50 ms make 1.05 s. If hidden texts stopped ageing, they would reappear
    // stale when the player changes floor or setting.
    frame(15);  // past 1 s
    EXPECT_EQ(visibility("5"), std::nullopt) << "gone after its second, hidden or not";
    EXPECT_EQ(visibility("3"), std::nullopt);
}

TEST_F(FloatingTextTest, SpeechGathersUpToFiveLinesPerSpeakerAndTileEachLivingByItsLength) {
    trigger(floating("hello", tile, FT::PlayerMessage, {}, "Aldric"));
    EXPECT_EQ(texts_at(tile), std::vector<std::string>{"Aldric says:\nhello"});
    const engine::Entity bubble = all<SpeechBlock>().at(0);
    // The bubble's root sits 24 above the tile's centre, which is at y -3216, whereas a number's
    // root is on the centre itself.
    EXPECT_EQ(get<engine::Transform>(parent_of(bubble))->translation, (engine::Vec3{3216, -3192, 4866064}));
    EXPECT_EQ(get<engine::text::TextBounds>(bubble)->width, 180.0f);

    // The gap gives the two lines different ends: both are short enough for the 3 s minimum, so
    // they run out at 3 s and 4 s.
    frame(20);  // 1 s
    trigger(floating("how are you", tile, FT::PlayerMessage, {}, "Aldric"));
    EXPECT_EQ(texts_at(tile), std::vector<std::string>{"Aldric says:\nhello\nhow are you"});
    // Another speaker, another tile, a creature: bubbles of their own.
    trigger(floating("hi", tile, FT::PlayerMessage, {}, "Mira"));
    trigger(floating("there", {101, 100, 7}, FT::PlayerMessage, {}, "Aldric"));
    // Creature speech sent without a speaker has no heading, and two such lines on one tile share
    // a bubble.
    trigger(floating("Grrr!", tile, FT::CreatureSay));
    trigger(floating("Hiss!", tile, FT::CreatureSay));
    // The four are Aldric and Mira on this tile, Aldric on the next one, and the creature.
    EXPECT_EQ(all<SpeechBlock>().size(), 4u);
    EXPECT_EQ(texts_at(tile), (std::vector<std::string>{"Aldric says:\nhello\nhow are you", "Grrr!\nHiss!", "Mira says:\nhi"}));

    // Lines expire one by one, so the bubble and its heading stay while a line is left. Adding a
    // line must not extend the older ones.
    frame(41);  // 3.05 s: "hello" has run out, "how are you" has a second left
    EXPECT_THAT(texts_at(tile), testing::Contains("Aldric says:\nhow are you"));
    frame(20);  // 4.05 s: the bubble has no line left
    EXPECT_FALSE(world().contains(bubble));

    // The old bubble is gone, so this starts a new one. The sixth line pushes out the oldest,
    // although none of them has run out yet.
    for (const char* line : {"1", "2", "3", "4", "5", "6"}) trigger(floating(line, tile, FT::PlayerMessage, {}, "Aldric"));
    EXPECT_THAT(texts_at(tile), testing::Contains("Aldric says:\n2\n3\n4\n5\n6"));
}

TEST_F(FloatingTextTest, TheEndOfASessionRemovesEveryFloatingText) {
    trigger(floating("5", tile, FT::HitPoints));
    trigger(floating("hi", tile, FT::PlayerMessage, {}, "Aldric"));
    // No frame follows, so the removal must be complete when the session has ended, not with the
    // next update.
    leave_game();
    EXPECT_TRUE(all<FloatingTextRoot>().empty());
    // The roots are checked above and the texts here, because removing a root alone could leave
    // its child behind.
    EXPECT_TRUE(all<FloatingText>().empty());
}

}  // namespace
}  // namespace world_shows
