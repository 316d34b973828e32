/*
 * Evaluates a conic gradient at one angle by walking its stops in order and blending the pair that
 * encloses it.
 */
#include "engine/ui/node.hpp"

#include <cmath>
#include <numbers>

namespace engine::ui {

render::Color ConicGradient::color_at(float angle) const {
    if (stops.empty()) return render::Color::transparent();
    constexpr float tau = 2 * std::numbers::pi_v<float>;
    float a = std::fmod(angle - start, tau);
    if (a < 0) a += tau;
    // An infinite or NaN angle ends up as NaN here and would fail the comparisons below, so it is
    // read as the gradient's start.
    if (!std::isfinite(a)) a = 0;

    // The last stop at or before `a`; a stop placed before its predecessor
    // counts as at the predecessor's angle.
    std::size_t i = 0;
    float at = stops[0].angle;
    if (a < at) return stops[0].color;
    for (std::size_t k = 1; k < stops.size(); ++k) {
        const float ak = std::max(stops[k].angle, at);
        if (ak > a) {
            const AngularStop& s0 = stops[i];
            const AngularStop& s1 = stops[k];
            if (s0.color == s1.color) return s0.color;
            // Here at <= a < ak, so the divisor is positive even when stops share an angle.
            float t = (a - at) / (ak - at);
            const float h = s0.hint;
            // The power curve moves the half-way blend to the hint: h = 0.25 gives exponent 0.5,
            // so t = 0.25 becomes 0.5.
            if (h > 0 && h < 1 && h != 0.5f) t = std::pow(t, std::log(0.5f) / std::log(h));
            const render::Color c0 = s0.color, c1 = s1.color;
            const float alpha = c0.a + (c1.a - c0.a) * t;
            auto blend = [&](float x0, float x1) {
                const float v = x0 * c0.a + (x1 * c1.a - x0 * c0.a) * t;
                return alpha > 0 ? v / alpha : 0.0f;
            };
            return {blend(c0.r, c1.r), blend(c0.g, c1.g), blend(c0.b, c1.b), alpha};
        }
        i = k;
        at = ak;
    }
    return stops.back().color;
}

}  // namespace engine::ui
