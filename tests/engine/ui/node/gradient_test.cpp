#include "engine/ui/node.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace engine::ui {
namespace {

using render::Color;
constexpr float kTau = 2 * std::numbers::pi_v<float>;
const Color kGrey = Color::linear(0.2f, 0.2f, 0.2f, 0.8f);

// The overlay of a running cooldown: clear from the top clockwise to the
// elapsed fraction, grey after it, with a hard edge.
ConicGradient sweep(float fraction) {
    const float a = fraction * kTau;
    return {0, {}, {{Color::transparent(), 0, 0.5f}, {Color::transparent(), a, 0.5f}, {kGrey, a, 0.5f}, {kGrey, kTau, 0.5f}}};
}

TEST(ConicGradient, CooldownSweepAtZeroHalfAndFull) {
    struct Case {
        float fraction, angle;
        Color want;
    };
    const Case cases[] = {
        {0.0f, 0.0f, kGrey},  // nothing elapsed: all grey, the top included
        {0.0f, kTau / 2, kGrey},
        {0.5f, 0.1f, Color::transparent()},
        {0.5f, kTau / 2 - 0.01f, Color::transparent()},
        {0.5f, kTau / 2 + 0.01f, kGrey},
        {0.5f, kTau - 0.01f, kGrey},
        {1.0f, kTau / 2, Color::transparent()},  // all elapsed: all clear
        {1.0f, kTau - 0.01f, Color::transparent()},
    };
    for (const auto& c : cases) {
        const Color got = sweep(c.fraction).color_at(c.angle);
        EXPECT_EQ(got, c.want) << c.fraction << " at " << c.angle;
    }
}

TEST(ConicGradient, BlendsWithPremultipliedAlphaAndHints) {
    const Color red = Color::linear(1, 0, 0, 1);
    ConicGradient g{0, {}, {{Color::transparent(), 0, 0.5f}, {red, 1, 0.5f}}};
    const Color mid = g.color_at(0.5f);
    EXPECT_FLOAT_EQ(mid.r, 1);  // no darkening towards transparent black
    EXPECT_FLOAT_EQ(mid.a, 0.5f);

    g.stops[0].hint = 0.25f;  // half-way already a quarter of the way along
    EXPECT_NEAR(g.color_at(0.25f).a, 0.5f, 1e-5f);

    // The start angle turns the whole gradient; angles wrap.
    ConicGradient turned{kTau / 4, {}, {{Color::linear(0, 0, 1), 0, 0.5f}, {red, 1, 0.5f}}};
    EXPECT_EQ(turned.color_at(kTau / 4 - kTau), Color::linear(0, 0, 1));
    EXPECT_EQ(ConicGradient{}.color_at(1), Color::transparent());
}

}  // namespace
}  // namespace engine::ui
