// A sparkle burst, a poison cloud and a blood hit that play once, and an arrow and a fire
// bolt in eight directions.
#include "tools/make_sample_assets/pack.hpp"

#include <cmath>

namespace sample_assets {

namespace {

constexpr float kPi = 3.14159265f;

// A ring of rays that grows and fades over `phases` frames.
Canvas burst(int phase, int phases) {
    Canvas c(32, 32);
    // Runs from 0 on the first frame to 1 on the last, so `phases` must be at least 2 or this
    // divides by zero. The radius then grows from 3 to 14 while alpha falls from 255 to 76.
    const float t = float(phase) / float(phases - 1);
    const float radius = 3 + t * 11;
    const auto alpha = static_cast<std::uint8_t>(255 * (1 - 0.7f * t));
    const Rgba core = rgb(255, 255, 220, alpha), ray = rgb(120, 200, 255, alpha), tip = rgb(255, 240, 120, alpha);
    for (int r = 0; r < 8; ++r) {
        const float a = r * kPi / 4 + t * 0.4f;
        const float inner = radius * 0.4f, outer = radius * (r % 2 ? 0.75f : 1.0f);
        // Half-pixel steps keep the ray unbroken, and set() overwrites, so samples that land on
        // the same pixel don't build up alpha. Odd rays are shorter: 10.5 against 14 on the last
        // frame.
        for (float d = inner; d <= outer; d += 0.5f) c.set(int(16 + std::cos(a) * d), int(16 + std::sin(a) * d), ray);
        c.set(int(16 + std::cos(a) * outer), int(16 + std::sin(a) * outer), tip);
    }
    if (phase < phases - 1) c.fill_ellipse(16, 16, 3.5f * (1 - t) + 1, 3.5f * (1 - t) + 1, core);
    return c;
}

// Drops flying out from a struck creature.
Canvas blood_hit(int phase) {
    Canvas c(32, 32);
    // Phases 0 to 3 give 255, 205, 155 and 105. From phase 6 on the value would drop below zero
    // and wrap.
    const auto alpha = static_cast<std::uint8_t>(255 - phase * 50);
    for (int d = 0; d < 7; ++d) {
        // The noise takes the drop number but not the phase, so a drop keeps its direction and
        // speed from frame to frame.
        const float a = d * kPi * 2 / 7 + noise(d, 0, 9);
        const float r = 2 + phase * 2.5f * (0.6f + noise(d, 1, 9) * 0.6f);
        c.fill_ellipse(16 + std::cos(a) * r, 16 + std::sin(a) * r, 2.2f - phase * 0.3f, 2.2f - phase * 0.3f,
                       rgb(200, 20, 20, alpha));
    }
    return c;
}

Canvas poison_cloud(int phase) {
    Canvas c(32, 32);
    const auto alpha = static_cast<std::uint8_t>(210 - phase * 35);
    for (int b = 0; b < 6; ++b) {
        const float a = b * kPi / 3 + phase * 0.5f;
        const float d = 4 + phase * 1.5f;
        // Here the phase does feed the noise, so puffs change size irregularly while their ring
        // turns half a radian and widens by 1.5 pixels per phase.
        const float r = 4.5f - phase * 0.4f + noise(b, phase, 5) * 1.5f;
        c.fill_ellipse(16 + std::cos(a) * d, 17 + std::sin(a) * d * 0.7f, r, r * 0.8f,
                       rgb(110, 190 - b * 6, 60, alpha));
    }
    for (int b = 0; b < 3; ++b)
        c.set(int(10 + noise(b, phase, 6) * 12), int(9 + noise(phase, b, 7) * 14), rgb(220, 255, 160, alpha));
    return c;
}

// The missile pattern grid is 3 × 3 with the centre unused: (column, row)
// minus (1, 1) is the flight direction in screen space.
template <class Draw>
Group eight_directions(Sheet& sheet, std::uint16_t id, Draw draw) {
    Group g;
    g.id = id;
    g.sheet = sheet.group();
    g.pattern_x = 3;
    g.pattern_y = 3;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            Canvas c(32, 32);
            // The centre cell stays blank but is still added, so the sprite for a direction is
            // found at row * 3 + column. Skipping it also avoids dividing by a zero length.
            if (row != 1 || column != 1) {
                const float dx = float(column - 1), dy = float(row - 1);
                const float len = std::sqrt(dx * dx + dy * dy);
                draw(c, dx / len, dy / len);
            }
            g.sprite_ids.push_back(sheet.add(c));
        }
    g.boxes = std::vector<std::array<int, 4>>(3, {0, 0, 32, 32});
    return g;
}

void arrow(Canvas& c, float dx, float dy) {
    // Maps arrow coordinates to pixels: `along` follows the flight, `across` is perpendicular to
    // it. Flying east (1, 0), at(8, 2) is (24, 18).
    auto at = [&](float along, float across) {
        return std::pair<int, int>{int(std::lround(16 + dx * along - dy * across)),
                                   int(std::lround(16 + dy * along + dx * across))};
    };
    for (float s = -10; s <= 8; s += 0.5f) {
        auto [x, y] = at(s, 0);
        c.set(x, y, rgb(150, 104, 60));
    }
    // A triangle three pixels to each side at 8 along, narrowing to a point at 11.
    for (float s = 0; s <= 3; s += 0.5f)  // the head
        for (float w = -(3 - s); w <= 3 - s; w += 0.5f) {
            auto [x, y] = at(8 + s, w);
            c.set(x, y, rgb(190, 196, 206));
        }
    for (float s = -11; s <= -7; s += 0.5f)  // fletching
        for (float w : {-2.0f, -1.0f, 1.0f, 2.0f}) {
            auto [x, y] = at(s + std::abs(w) * 0.5f, w);
            c.set(x, y, rgb(230, 60, 50));
        }
    // Must come last, since it rings only what is already drawn.
    c.outline(rgb(30, 24, 20, 200));
}

void fire_bolt(Canvas& c, float dx, float dy) {
    // Goes from the far end inwards so that nearer discs land on top. The farthest has radius 3.5
    // and alpha 44, the nearest 1.5 and 220.
    for (int i = 8; i >= 0; --i) {  // the tail, fading behind the ball
        const float r = 1.5f + i * 0.25f;
        const auto alpha = static_cast<std::uint8_t>(220 - i * 22);
        c.fill_ellipse(16 - dx * i * 1.4f, 16 - dy * i * 1.4f, r, r, rgb(255, 120 + i * 8, 20, alpha));
    }
    c.fill_ellipse(16 + dx * 2, 16 + dy * 2, 4, 4, rgb(255, 200, 60));
    c.fill_ellipse(16 + dx * 2.5f, 16 + dy * 2.5f, 2, 2, rgb(255, 250, 210));
}

}  // namespace

std::vector<Group> draw_effects(Sheet& effects) {
    Group sparkle;
    sparkle.id = 1;
    sparkle.sheet = effects.group();
    // The 6 here has to match the phase count given to the animation below.
    for (int p = 0; p < 6; ++p) sparkle.sprite_ids.push_back(effects.add(burst(p, 6)));
    sparkle.animation = uniform_animation("COUNTED", 6, 90, 1);
    sparkle.boxes = {{0, 0, 32, 32}};
    sparkle.name = "sparkle";

    // Copying keeps the sheet and boxes; the copied sprite ids must be cleared first, or the cloud
    // would begin with the sparkle's frames.
    Group cloud = sparkle;
    cloud.id = 2;
    cloud.sprite_ids.clear();
    for (int p = 0; p < 5; ++p) cloud.sprite_ids.push_back(effects.add(poison_cloud(p)));
    cloud.animation = phases_animation("COUNTED", {{80, 140}, {80, 140}, {100, 160}, {100, 160}, {120, 200}}, 1);
    cloud.name = "poison cloud";

    Group hit = sparkle;
    hit.id = 3;
    hit.name = "blood hit";
    hit.sprite_ids.clear();
    for (int p = 0; p < 4; ++p) hit.sprite_ids.push_back(effects.add(blood_hit(p)));
    hit.animation = uniform_animation("COUNTED", 4, 80, 1);
    return {sparkle, cloud, hit};
}

std::vector<Group> draw_missiles(Sheet& missiles) {
    // Each call adds nine cells, so on an empty sheet the arrow gets ids 0 to 8 and the bolt 9 to
    // 17.
    Group arrows = eight_directions(missiles, 1, arrow);
    arrows.name = "arrow";
    Group bolts = eight_directions(missiles, 2, fire_bolt);
    bolts.name = "fire bolt";
    return {arrows, bolts};
}

}  // namespace sample_assets
