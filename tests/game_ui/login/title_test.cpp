// The title backdrop and the busy spinner: when they exist, where the
// spinner sits, and how its dots shine.
#include "engine/hierarchy/components.hpp"
#include "engine/render/components.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/node.hpp"
#include "src/game_ui/login/title/title.hpp"
#include "tests/game_ui/login/login_app.hpp"
#include "text_outline/component.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace login_test;
using game_ui::login::title::LoginBackdrop;
using game_ui::login::title::LoginSpinner;
using game_ui::login::title::spinner_brightness;
using game_ui::login::title::SpinnerDot;

// The head covers the ten dots in one second, so at time t it stands at 10 × the fraction of t.
// With d the distance from a dot forward to the head, modulo 10, the rows fit 1 - d/9 up to d = 9
// and d - 9 beyond. At t = 0.95 dot 0 has d = 9.5, hence 0.5; at t = 0.55 dot 5 has d = 0.5, hence
// 1 - 0.5/9.
TEST(SpinnerBrightness, HeadPassesOverTheDotsOnceASecond) {
    struct Case {
        float elapsed;
        std::size_t dot;
        float brightness;
    } cases[] = {
        {0.0f, 0, 1.0f},           // the head is on dot 0
        {0.0f, 9, 8.0f / 9.0f},    // one step behind it
        {0.0f, 1, 0.0f},           // nine steps behind: dark
        {0.95f, 0, 0.5f},          // head 9.5: dot 0 brightens again
        {3.95f, 0, 0.5f},          // whole seconds do not matter
        {0.9f, 0, 0.0f},           // head 9: d = 9 exactly
        {0.5f, 5, 1.0f},           // the head on dot 5
        {0.55f, 5, 1.0f - 0.5f / 9.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.elapsed << " dot " << c.dot);
        EXPECT_NEAR(spinner_brightness(c.elapsed, c.dot), c.brightness, 1e-4);
    }
}

TEST(SpinnerBrightness, IsContinuousWhereTheDotStartsToBrightenAgain) {
    // Dot 0 reaches d = 9 at t = 0.9; just before and after, it is nearly dark.
    EXPECT_NEAR(spinner_brightness(0.8999f, 0), 0.0f, 1e-3);
    EXPECT_NEAR(spinner_brightness(0.9001f, 0), 0.0f, 1e-3);
    // Sweeps one full turn in hundredths of a second for all ten dots. The bounds matter because
    // colour and scale are computed from this value.
    for (float t = 0.0f; t < 1.0f; t += 0.01f)
        for (std::size_t dot = 0; dot < 10; ++dot) {
            const float b = spinner_brightness(t, dot);
            EXPECT_GE(b, 0.0f);
            EXPECT_LE(b, 1.0f);
        }
}

// Reads just the first section. An entity without text, or with no sections, gives an empty
// string, so a comparison fails instead of the test crashing.
std::string text_of(engine::World& world, Entity e) {
    const auto* text = world.get<engine::text::Text>(e);
    return text && !text->sections.empty() ? text->sections[0].text : "";
}

TEST(TitleBackdrop, ShowsFromTheLoginScreenThroughConnectingAndGoesInGame) {
    LoginApp a;
    // The app is still loading its assets here, so nothing may be drawn yet.
    EXPECT_EQ(a.count<LoginBackdrop>(), 0u);
    a.go(GameState::LoginScreen);
    const Entity backdrop = a.only<LoginBackdrop>();
    const auto* children = a.world().get<engine::Children>(backdrop);
    ASSERT_TRUE(children);
    ASSERT_EQ(children->size(), 1u);
    const Entity title = (*children)[0];
    EXPECT_EQ(text_of(a.world(), title), "VELMORAN");
    const auto* outline = a.world().get<text_outline::component::TextOutline>(title);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->width, 3.0f);
    // Bit 1 alone is set, so the backdrop is on render layer 1 and not on the default layer 0.
    EXPECT_EQ(a.world().get<engine::render::RenderLayers>(backdrop)->mask, 1u << 1);

    // The list resource is put in place before the phase that displays it.
    a.world().insert_resource(network::login::CharacterList{{{7, "Ann", 12, "Knight"}}, "session"});
    a.go(LoginPhase::CharacterList);
    a.go(GameState::Connecting);
    // The same entity, not merely one of the kind: rebuilding it between the screens could show as
    // a flicker.
    EXPECT_EQ(a.only<LoginBackdrop>(), backdrop);
    a.go(GameState::InGame);
    EXPECT_EQ(a.count<LoginBackdrop>(), 0u);
    // The title is a child and must go with its backdrop.
    EXPECT_FALSE(a.world().contains(title));
    a.go(GameState::LoginScreen);
    // A return from the game builds a new backdrop instead of reviving the old entity.
    EXPECT_NE(a.only<LoginBackdrop>(), backdrop);
}

// Walks through the waiting phases and compares entities, to tell a spinner that carries on from
// one that was replaced. A replaced one would be a visible break while the player is still waiting
// for the same thing.
TEST(BusySpinner, ShowsWhileWaitingAndTurnsOnAcrossTheTokenRequestAndTheConnection) {
    LoginApp a;
    a.world().insert_resource(network::login::CharacterList{{{7, "Ann", 12, "Knight"}}, "session"});
    a.go(GameState::LoginScreen);
    EXPECT_EQ(a.count<LoginSpinner>(), 0u);

    a.go(LoginPhase::LoadingCharacters);
    const Entity first = a.only<LoginSpinner>();
    // Being a child of the backdrop ties the spinner to it for placement and for removal.
    EXPECT_EQ(a.world().get<engine::Parent>(first)->entity, a.only<LoginBackdrop>());
    EXPECT_EQ(a.world().get<engine::Children>(first)->size(), 10u);
    // Equal to the number of children above, so no dots exist outside this spinner.
    EXPECT_EQ(a.count<SpinnerDot>(), 10u);

    a.go(LoginPhase::CharacterList);
    EXPECT_EQ(a.count<LoginSpinner>(), 0u);
    // The dots are counted separately because removing the spinner alone could leave them behind.
    EXPECT_EQ(a.count<SpinnerDot>(), 0u);

    a.go(LoginPhase::EnteringGame);
    const Entity second = a.only<LoginSpinner>();
    EXPECT_NE(second, first);
    a.go(GameState::Connecting);
    // EnteringGame belongs to the login screen and Connecting is another game state, yet the
    // spinner must survive the step between them.
    EXPECT_EQ(a.only<LoginSpinner>(), second);

    // A failure while connecting returns to the form: the spinner goes in
    // the same transition.
    a.go(GameState::LoginScreen);
    EXPECT_EQ(a.phase(), LoginPhase::EnterGame);
    EXPECT_EQ(a.count<LoginSpinner>(), 0u);
}

// The spinner needs the backdrop as its parent. If that is gone, the waiting phase must simply
// show none, without failing.
TEST(BusySpinner, IsNotShownWithoutABackdrop) {
    LoginApp a;
    a.go(GameState::LoginScreen);
    a.world().despawn(a.only<LoginBackdrop>());
    a.go(LoginPhase::LoadingCharacters);
    EXPECT_EQ(a.count<LoginSpinner>(), 0u);
}

// Centre of a node relative to the window, logical pixels.
engine::Vec2 centre(LoginApp& a, Entity e) { return a.centre_of(e); }

TEST(BusySpinner, SitsInTheMiddleOfAnyWindowWithItsDotsOnACircle) {
    // The last size has an odd height: its middle is 202.5, which is why the centre is compared
    // with half a pixel of tolerance.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{800, 600}, std::pair{668, 405}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        LoginApp a(engine::window::WindowMode::Headless, w, h);
        a.go(GameState::LoginScreen);
        a.go(LoginPhase::LoadingCharacters);
        // One more frame, so that the layout of the newly made spinner has been computed before it
        // is measured.
        a.update();
        const Entity spinner = a.only<LoginSpinner>();
        const engine::Vec2 c = centre(a, spinner);
        EXPECT_NEAR(c.x, w / 2.0f, 0.5f);
        EXPECT_NEAR(c.y, h / 2.0f, 0.5f);
        const auto size = a.world().get<engine::ui::ComputedNode>(spinner)->logical_size();
        EXPECT_EQ(size.x, 52.0f);
        EXPECT_EQ(size.y, 52.0f);
        for (Entity dot : a.all<SpinnerDot>()) {
            // The position on the circle follows from the stored index, so the order in which the
            // dots are listed does not matter.
            const std::size_t i = a.world().get<SpinnerDot>(dot)->index;
            // Ten equal steps of 36 degrees. Dot 0 lies 15 pixels right of the centre, and dot 5,
            // at 180 degrees, 15 pixels left of it.
            const float angle = 2.0f * 3.14159265f * static_cast<float>(i) / 10.0f;
            const engine::Vec2 d = centre(a, dot);
            // Clockwise on screen from the right (y grows downwards), within
            // the layout's rounding to whole pixels.
            EXPECT_NEAR(d.x - c.x, 15.0f * std::cos(angle), 1.0f) << "dot " << i;
            EXPECT_NEAR(d.y - c.y, 15.0f * std::sin(angle), 1.0f) << "dot " << i;
        }
    }
}

TEST(BusySpinner, DotsTakeTheirColourAndScaleFromTheirBrightnessEveryFrame) {
    LoginApp a;
    a.go(GameState::LoginScreen);
    a.go(LoginPhase::LoadingCharacters);
    for (int frame = 0; frame < 3; ++frame) {
        // Read after the frame has run, so it is the same time the dots were last updated with.
        const auto elapsed = static_cast<float>(a.world().resource<engine::Time>()->elapsed_secs());
        std::size_t brightest = 0;
        float best = -1;
        for (Entity dot : a.all<SpinnerDot>()) {
            const std::size_t i = a.world().get<SpinnerDot>(dot)->index;
            const float b = spinner_brightness(elapsed, i);
            // Strictly greater, so the first dot found keeps its place in a tie. Starting from -1
            // makes even a dark dot count.
            if (b > best) best = b, brightest = i;
            const auto colour = a.world().get<engine::ui::BackgroundColor>(dot)->color;
            // A dark dot keeps an opacity of 0.2 and a scale of 0.4, and the brightest reaches 1
            // in both. Half brightness gives 0.6 and 0.7.
            EXPECT_NEAR(colour.a, 0.2f + 0.8f * b, 1e-5) << "dot " << i;
            const auto scale = a.world().get<engine::ui::UiTransform>(dot)->scale;
            EXPECT_NEAR(scale.x, 0.4f + 0.6f * b, 1e-5);
            EXPECT_EQ(scale.x, scale.y);
        }
        // The head moves a dot every tenth of a second.
        EXPECT_EQ(brightest, static_cast<std::size_t>((elapsed - std::trunc(elapsed)) * 10.0f) % 10);
        // Moves the clock on before the next sample, so colours set once when the spinner was made
        // would no longer match.
        a.update(6);
    }
}

}  // namespace
