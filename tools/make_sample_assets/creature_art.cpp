// Four humanoid outfits, each facing north, east, south and west, standing and
// in two walking frames, with a colour mask layer: yellow marks what takes
// the head colour, red the body, green the legs and blue the feet.
#include "tools/make_sample_assets/pack.hpp"

namespace sample_assets {

namespace {

enum Facing { North = 0, East = 1, South = 2, West = 3 };

const Rgba kHeadMask = rgb(255, 255, 0), kBodyMask = rgb(255, 0, 0), kLegsMask = rgb(0, 255, 0),
           kFeetMask = rgb(0, 0, 255);

struct Style {
    Rgba skin;
    Rgba hair;    // tinted by the head colour
    Rgba tunic;   // tinted by the body colour
    Rgba legs;    // tinted by the legs colour
    Rgba boots;   // tinted by the feet colour
    bool helmet;  // an armoured head instead of hair
    Rgba metal;
};

// Draws a region into both layers: the picture and, when `mask` has alpha,
// the same pixels in the mask colour.
struct Layers {
    Canvas base{32, 32};
    Canvas mask{32, 32};
    void rect(int x, int y, int w, int h, Rgba c, Rgba m = {}) {
        base.fill_rect(x, y, w, h, c);
        mask.fill_rect(x, y, w, h, m);
    }
    void ellipse(float cx, float cy, float rx, float ry, Rgba c, Rgba m = {}) {
        base.fill_ellipse(cx, cy, rx, ry, c);
        mask.fill_ellipse(cx, cy, rx, ry, m);
    }
    void pixel(int x, int y, Rgba c, Rgba m = {}) {
        base.set(x, y, c);
        mask.set(x, y, m);
    }
};

// One frame of a figure facing south, north or east (west is east mirrored).
// step: 0 standing, 1 and 2 the two walking frames.
Layers figure(const Style& s, Facing facing, int step) {
    Layers l;
    const bool side = facing == East;
    const int swing = step == 0 ? 0 : (step == 1 ? 2 : -2);

    // Legs and boots.
    if (side) {
        // Profile: the legs spread forward and back while walking.
        l.rect(14 - swing, 22, 4, 6, shade(s.legs, -0.15f), kLegsMask);
        l.rect(14 + swing, 22, 4, 6, s.legs, kLegsMask);
        l.rect(14 - swing, 28, 5, 3, shade(s.boots, -0.15f), kFeetMask);
        l.rect(14 + swing, 28, 6, 3, s.boots, kFeetMask);
    } else {
        const int lift_left = swing > 0 ? 2 : 0, lift_right = swing < 0 ? 2 : 0;
        l.rect(11, 22, 4, 6 - lift_left, s.legs, kLegsMask);
        l.rect(17, 22, 4, 6 - lift_right, shade(s.legs, -0.1f), kLegsMask);
        l.rect(11, 28 - lift_left, 4, 3, s.boots, kFeetMask);
        l.rect(17, 28 - lift_right, 4, 3, shade(s.boots, -0.1f), kFeetMask);
    }

    // Body with a belt, and the arms.
    const int body_x = side ? 12 : 10, body_w = side ? 9 : 12;
    l.rect(body_x, 13, body_w, 10, s.tunic, kBodyMask);
    l.rect(body_x, 13, body_w, 1, shade(s.tunic, 0.25f), kBodyMask);
    l.rect(body_x, 20, body_w, 1, rgb(70, 46, 26));
    // Sleeves take the body colour; an armoured figure has plain metal arms
    // and gauntlets instead.
    const Rgba sleeve = s.helmet ? shade(s.metal, -0.1f) : shade(s.tunic, -0.15f);
    const Rgba sleeve_mask = s.helmet ? Rgba{} : kBodyMask;
    const Rgba hand = s.helmet ? shade(s.metal, -0.3f) : s.skin;
    if (side) {
        l.rect(15 + swing, 14, 3, 7, shade(sleeve, -0.05f), sleeve_mask);
        l.rect(15 + swing, 21, 3, 2, hand);
    } else {
        l.rect(7, 14 + (swing > 0 ? 1 : 0), 3, 7, sleeve, sleeve_mask);
        l.rect(22, 14 + (swing < 0 ? 1 : 0), 3, 7, sleeve, sleeve_mask);
        l.rect(7, 21 + (swing > 0 ? 1 : 0), 3, 2, hand);
        l.rect(22, 21 + (swing < 0 ? 1 : 0), 3, 2, hand);
    }

    // Head.
    const Rgba eye = rgb(30, 30, 40);
    if (s.helmet) {
        l.ellipse(16, 8, 6, 6, s.metal);
        l.rect(10, 8, 12, 2, shade(s.metal, -0.25f));
        if (facing == South) {
            l.rect(12, 9, 8, 2, rgb(20, 20, 24));  // visor slit
        } else if (side) {
            l.rect(17, 9, 5, 2, rgb(20, 20, 24));
        }
        l.rect(15, 0, 3, 4, s.hair, kHeadMask);  // the plume takes the head colour
        l.rect(side ? 12 : 15, 1, 3, 2, shade(s.hair, -0.2f), kHeadMask);
    } else {
        l.ellipse(16, 8, 5, 5.5f, s.skin);
        if (facing == North) {
            l.ellipse(16, 7.5f, 5.5f, 5.5f, s.hair, kHeadMask);
        } else if (side) {
            l.ellipse(14.5f, 6, 5, 4, s.hair, kHeadMask);
            l.rect(11, 6, 3, 6, s.hair, kHeadMask);
            l.pixel(19, 8, eye);
            l.pixel(21, 9, shade(s.skin, -0.15f));  // nose
        } else {
            l.ellipse(16, 4.5f, 5.5f, 3, s.hair, kHeadMask);
            l.rect(11, 4, 2, 5, s.hair, kHeadMask);
            l.rect(19, 4, 2, 5, s.hair, kHeadMask);
            l.pixel(14, 8, eye);
            l.pixel(18, 8, eye);
            l.pixel(16, 11, shade(s.skin, -0.25f));  // mouth
        }
    }
    if (s.helmet && facing != North) l.rect(body_x, 13, body_w, 3, s.metal);  // shoulder plates
    // Round the tinted cloth: lit from the upper left, shaded to the lower right.
    const Canvas mask = l.mask;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (!mask.opaque(x, y)) continue;
            const Rgba m = mask.at(x, y);
            if (!(mask.at(x + 1, y) == m) || !(mask.at(x, y + 1) == m)) l.base.set(x, y, shade(l.base.at(x, y), -0.22f));
            else if (!(mask.at(x - 1, y) == m) || !(mask.at(x, y - 1) == m)) l.base.set(x, y, shade(l.base.at(x, y), 0.2f));
        }
    l.base.outline(rgb(24, 20, 24));
    return l;
}

// Appends the frames of one stance: for each phase, for each facing, the
// picture then its mask.
Group stance(Sheet& sheet, const Style& style, std::uint16_t id, const std::vector<int>& steps) {
    Group g;
    g.id = id;
    g.sheet = sheet.group();
    g.pattern_x = 4;
    g.layers = 2;
    for (int step : steps)
        for (int f = 0; f < 4; ++f) {
            const Facing facing = static_cast<Facing>(f);
            Layers l = figure(style, facing == West ? East : facing, step);
            if (facing == West) {
                l.base = l.base.mirrored();
                l.mask = l.mask.mirrored();
            }
            g.sprite_ids.push_back(sheet.add(l.base));
            g.sprite_ids.push_back(sheet.add(l.mask));
        }
    g.boxes = std::vector<std::array<int, 4>>(4, {0, 0, 32, 32});
    g.shift = {0, 0};
    return g;
}

}  // namespace

std::vector<OutfitGroups> draw_outfits(Sheet& outfits) {
    // Tinted parts are drawn in light neutral tones so the outfit colours
    // multiply into them cleanly.
    const Style citizen{rgb(236, 188, 150), rgb(200, 200, 200), rgb(220, 220, 220), rgb(180, 180, 180),
                        rgb(140, 140, 140), false, {}};
    const Style knight{rgb(236, 188, 150), rgb(230, 230, 230), rgb(210, 210, 210), rgb(170, 170, 170),
                       rgb(130, 130, 130), true, rgb(168, 176, 188)};
    const Style merchant{rgb(226, 176, 140), rgb(190, 190, 190), rgb(236, 236, 236), rgb(200, 200, 200),
                         rgb(150, 150, 150), false, {}};
    const Style goblin{rgb(112, 160, 72), rgb(180, 180, 180), rgb(200, 200, 200), rgb(170, 170, 170),
                       rgb(120, 120, 120), false, {}};
    std::vector<OutfitGroups> out;
    std::uint16_t id = 1;
    const std::pair<const Style*, const char*> styles[] = {
        {&citizen, "citizen"}, {&knight, "knight"}, {&merchant, "merchant"}, {&goblin, "goblin"}};
    for (auto [style, name] : styles) {
        Group still = stance(outfits, *style, 0, {0});
        Group moving = stance(outfits, *style, 1, {1, 2});
        moving.animation = uniform_animation("INFINITE", 2, 150);
        out.push_back({id++, name, still, moving});
    }
    return out;
}

}  // namespace sample_assets
