// Text messages over the game view: which message replaces which, how long
// each is shown, and where it is placed for the viewport's width.
#include "tests/core/effects/world_shows_app.hpp"

#include "src/shared/overlay/hud.hpp"

namespace world_shows {
namespace {

using core::text::TextMessage;
using engine::render::Color;
using TM = msg::TextMessageType;

// Builds the event as the server layer would deliver it; the text is taken by value and moved on,
// so a literal or a temporary can be passed.
ev::ShowTextMessage message(std::string text, TM type) {
    ev::ShowTextMessage m;
    m.text = std::move(text);
    m.message_type = type;
    return m;
}

// Checks the pure look-up functions without an app. The places fit half the height of a 15:11 view
// less 20: a width of 960 gives 352 − 20 = 332, and 480 gives 176 − 20 = 156, negative because the
// text lies below the centre.
TEST(TextMessageLooks, LifeColourClassAndPlaceByType) {
    struct Case {
        TM type;
        double life;
        Color color;
        float top_at_960;
        float top_at_480;
    };
    const Case cases[] = {
        {TM::ActionDenied, 2.0, Color::linear(1, 1, 1), -332, -156},
        {TM::Look, 5.0, Color::srgb(0, 188 / 255.0f, 0), 0, 0},
        {TM::ServerMessage, 5.0, Color::linear(1, 1, 1), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::text::message_life(c.type).count(), c.life);
        EXPECT_EQ(core::text::message_color(c.type), c.color);
        EXPECT_FLOAT_EQ(core::text::message_top(c.type, 960), c.top_at_960);
        EXPECT_FLOAT_EQ(core::text::message_top(c.type, 480), c.top_at_480);
    }
    // Class decides replacement: two types of one class share a single place on screen, so a newer
    // one ousts the older.
    EXPECT_TRUE(core::text::same_class(TM::Look, TM::ServerMessage));
    EXPECT_FALSE(core::text::same_class(TM::Look, TM::ActionDenied));
    EXPECT_TRUE(core::text::same_class(TM::ActionDenied, TM::ActionDenied));
}

// Gives each test a started app with exactly one text root and one viewport. Tests remove or
// replace these two entities to reach the edge cases.
class TextMessagesTest : public WorldShowsApp {
protected:
    // start() has to come first, because world() reaches through the app it creates.
    void SetUp() override {
        start();
        // Ten frames make one second; the frame counts in the tests below rest on this.
        set_step(0.1);
        root = world().spawn(overlay::ViewportTextRoot{}, engine::Transform{});
        engine::ui::ComputedNode node;
        node.size = {960, 704};
        viewport = world().spawn(game_ui::game_overlay::GameViewport{}, node);
    }
    // The shown messages, as "text" by type.
    std::vector<std::pair<TM, std::string>> shown() {
        std::vector<std::pair<TM, std::string>> out;
        for (auto [m, text] : world().query<const TextMessage&, const engine::text::Text&>())
            out.emplace_back(m.message_type, text.sections.at(0).text);
        // Sorted by type and then text, so the expected lists don't depend on the order in which
        // the query visits entities.
        std::sort(out.begin(), out.end());
        return out;
    }
    engine::Entity root, viewport;
};

TEST_F(TextMessagesTest, EachClassShowsOneMessageTheNewestForItsFullLife) {
    trigger(message("You can't go there", TM::ActionDenied));
    frame(5);  // 0.5 s
    // Replaces the first refusal and starts a new life: shown at 0.5 s, it is due to end at 2.5 s,
    // not at the first one's 2.0 s.
    trigger(message("There is no way.", TM::ActionDenied));
    trigger(message("You see a goblin.", TM::Look));
    EXPECT_EQ(shown(), (std::vector<std::pair<TM, std::string>>{{TM::ActionDenied, "There is no way."},
                                                                {TM::Look, "You see a goblin."}}));
    frame(10);  // 1.5 s
    // Ousts the look text, which had been shown for only 1 s of its 5 s, because both types are of
    // one class. The refusal is of another class and stays.
    trigger(message("Server restarts soon.", TM::ServerMessage));
    EXPECT_EQ(shown(), (std::vector<std::pair<TM, std::string>>{{TM::ActionDenied, "There is no way."},
                                                                {TM::ServerMessage, "Server restarts soon."}}));
    for (auto [e, m, text] : world().query<engine::Entity, const TextMessage&, const engine::text::Text&>()) {
        EXPECT_EQ(parent_of(e), root);
        EXPECT_EQ(text.sections[0].color, m.message_type == TM::Look ? Color::srgb(0, 188 / 255.0f, 0) : Color::linear(1, 1, 1));
    }
    // Runs one frame past the 2.5 s end, so the result doesn't hang on how the 0.1 s steps add up.
    // The next wait does the same, with 6.6 s against 6.5 s.
    frame(11);  // 2.6 s: the refusal shown at 0.5 s has had its 2 s
    EXPECT_EQ(shown(), (std::vector<std::pair<TM, std::string>>{{TM::ServerMessage, "Server restarts soon."}}));
    frame(40);  // 6.6 s: the notice shown at 1.5 s has had its 5 s
    EXPECT_TRUE(shown().empty());

    trigger(message("", TM::Look));
    EXPECT_EQ(shown().size(), 1u) << "an empty text is a message too";
}

TEST_F(TextMessagesTest, MessagesSitAtTheCentreOrNearTheBottomAndWrapAtTheViewportWidth) {
    trigger(message("You can't go there", TM::ActionDenied));
    trigger(message("You see a goblin.", TM::Look));
    frame();
    // Returns the height and wrap width of the message of one type. A width of −1 means no bound
    // was set, and a pair of −1 means no such message; neither matches an expected value.
    auto place = [&](TM type) {
        for (auto [m, t, b] : world().query<const TextMessage&, const engine::Transform&, const engine::text::TextBounds&>())
            if (m.message_type == type) return std::pair{t.translation.y, b.width.value_or(-1)};
        return std::pair{-1.0f, -1.0f};
    };
    EXPECT_EQ(place(TM::ActionDenied), (std::pair{-332.0f, 960.0f}));
    EXPECT_EQ(place(TM::Look), (std::pair{0.0f, 960.0f}));
    // The window shrinks: next frame, new places and widths.
    engine::ui::ComputedNode smaller;
    // The physical size stays the same and only the scale changes, 960 × 0.5 = 480, so code that
    // ignored the scale factor would fail here.
    smaller.size = {960, 704};
    smaller.inverse_scale_factor = 0.5f;  // 480 logical pixels
    world().insert(viewport, smaller);
    frame();
    EXPECT_EQ(place(TM::ActionDenied), (std::pair{-156.0f, 480.0f}));
    // Without a viewport, messages stay where they are.
    world().despawn(viewport);
    frame();
    EXPECT_EQ(place(TM::ActionDenied), (std::pair{-156.0f, 480.0f}));
}

// Tries both ways of not having exactly one root: none at all, then two.
TEST_F(TextMessagesTest, WithoutExactlyOneViewportTextRootEventsAreDropped) {
    world().despawn(root);
    trigger(message("You see a goblin.", TM::Look));
    EXPECT_TRUE(shown().empty());
    world().spawn(overlay::ViewportTextRoot{});
    world().spawn(overlay::ViewportTextRoot{});
    trigger(message("You see a goblin.", TM::Look));
    EXPECT_TRUE(shown().empty());
}

// Leaving takes a single 0.1 s frame, far less than the 2 s and 5 s lives, so the messages can't
// have gone by running out.
TEST_F(TextMessagesTest, TheEndOfASessionRemovesAllMessages) {
    trigger(message("You can't go there", TM::ActionDenied));
    trigger(message("You see a goblin.", TM::Look));
    leave_game();
    EXPECT_TRUE(shown().empty());
}

}  // namespace
}  // namespace world_shows
