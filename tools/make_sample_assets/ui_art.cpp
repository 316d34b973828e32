// The interface images: title-bar buttons, empty equipment slots, the
// button-row icons, the two tiled panel backgrounds, the bar overlay, the
// title backdrop, the cooldown sheet and the status icons.
#include "tools/make_sample_assets/pack.hpp"

#include <cmath>
#include <functional>

namespace sample_assets {

namespace {

const Rgba kGlyph = rgb(220, 220, 220);

// A raised, bevelled 12 × 12 button with a glyph drawn on it.
Canvas title_button(const std::function<void(Canvas&)>& glyph) {
    Canvas c(12, 12);
    c.fill(rgb(74, 74, 74));
    c.fill_rect(0, 0, 12, 1, rgb(117, 117, 117));
    c.fill_rect(0, 0, 1, 12, rgb(117, 117, 117));
    c.fill_rect(0, 11, 12, 1, rgb(37, 37, 37));
    c.fill_rect(11, 0, 1, 12, rgb(37, 37, 37));
    glyph(c);
    return c;
}

// Empty-slot pictures are pale silhouettes on transparency, so the slot's
// own background shows through.
constexpr Rgba kSilhouette = rgb(150, 150, 150, 110);

Canvas slot_picture(const std::function<void(Canvas&)>& shape) {
    Canvas c(32, 32);
    shape(c);
    return c;
}

Canvas panel_background(Rgba base, std::uint32_t seed) {
    // Worn stone in 64-pixel tiles; every feature repeats with the tile so it
    // tiles seamlessly in both directions.
    Canvas c(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int bx = ((x + (y / 16 % 2) * 16) % 64) / 32, by = y / 16;
            Rgba p = shade(base, (noise(bx, by, seed) - 0.5f) * 0.12f + (noise(x, y, seed + 1) - 0.5f) * 0.08f);
            if (y % 16 == 15 || (x + (y / 16 % 2) * 16) % 32 == 31) p = shade(base, -0.3f);
            c.set(x, y, p);
        }
    return c;
}

Canvas title_background() {
    const int w = 480, h = 270;
    Canvas c(w, h);
    // Evening sky.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c.set(x, y, mix(rgb(24, 28, 66), rgb(196, 112, 92), std::min(1.0f, y / 170.0f)));
    for (int s = 0; s < 70; ++s)
        c.set(int(noise(s, 0, 1) * w), int(noise(s, 1, 1) * 90), rgb(255, 255, 230, 200));
    for (int y = 40; y < 80; ++y)  // a crescent moon: the disc minus an offset disc
        for (int x = 360; x < 400; ++x) {
            const float dx = x + 0.5f - 380, dy = y + 0.5f - 60, sx = x + 0.5f - 388, sy = y + 0.5f - 55;
            if (dx * dx + dy * dy <= 18 * 18 && sx * sx + sy * sy > 16 * 16) c.set(x, y, rgb(250, 240, 200));
        }
    // Far mountains, then near hills.
    for (int x = 0; x < w; ++x) {
        const int peak = int(150 - 40 * std::abs(std::sin(x * 0.013f)) - 18 * std::sin(x * 0.041f + 1));
        for (int y = peak; y < h; ++y) c.set(x, y, mix(rgb(70, 60, 96), rgb(90, 76, 104), (y - peak) / 80.0f));
    }
    for (int x = 0; x < w; ++x) {
        const int top = int(200 - 14 * std::sin(x * 0.02f) - 6 * std::sin(x * 0.07f));
        for (int y = top; y < h; ++y) {
            Rgba g = mix(rgb(46, 92, 50), rgb(26, 54, 34), (y - top) / 70.0f);
            c.set(x, y, shade(g, (noise(x, y, 3) - 0.5f) * 0.15f));
        }
    }
    // A castle on the hill, in silhouette with lit windows.
    const Rgba wall = rgb(34, 30, 44);
    c.fill_rect(120, 150, 90, 55, wall);
    for (int tx : {110, 196}) {
        c.fill_rect(tx, 124, 24, 80, wall);
        for (int m = 0; m < 24; m += 6) c.fill_rect(tx + m, 118, 4, 6, wall);
    }
    for (int m = 0; m < 90; m += 8) c.fill_rect(120 + m, 144, 5, 6, wall);
    c.fill_rect(154, 104, 22, 60, wall);
    for (int m = 0; m < 22; m += 6) c.fill_rect(154 + m, 98, 4, 6, wall);
    c.line(165, 98, 165, 84, wall);
    c.fill_rect(166, 84, 8, 5, rgb(170, 40, 40));  // the banner
    for (auto [x, y] : {std::pair{118, 140}, {204, 140}, {162, 118}, {140, 170}, {186, 170}})
        c.fill_rect(x, y, 3, 5, rgb(255, 210, 110));
    c.fill_rect(158, 182, 14, 23, rgb(20, 16, 24));  // the gate
    // A path winding down to the viewer.
    for (int y = 205; y < h; ++y) {
        const int cx = int(165 + (y - 205) * 0.9f + 10 * std::sin(y * 0.08f));
        const int half = 4 + (y - 205) / 4;
        for (int x = cx - half; x <= cx + half; ++x) c.set(x, y, shade(rgb(150, 126, 90), (noise(x, y, 9) - 0.5f) * 0.2f));
    }
    return c;
}

// A grid of 4 by 2 cells of 20 × 20: cells 4, 5 and 6 picture the spell
// groups Attack (a sword), Healing (a cross) and Support (a shield); the
// others are plain framed cells.
Canvas cooldown_sheet() {
    Canvas c(80, 40);
    for (int i = 0; i < 8; ++i) {
        const int x = i % 4 * 20, y = i / 4 * 20;
        c.fill_rect(x, y, 20, 20, rgb(40, 40, 44));
        c.rect_outline(x, y, 20, 20, rgb(90, 90, 96));
    }
    // Attack: a blade from bottom left to top right with a cross-guard.
    for (int d = 0; d < 11; ++d) c.fill_rect(4 + d, 14 - d, 2, 2, rgb(210, 210, 220));
    c.line(3, 11, 8, 16, rgb(200, 150, 60));
    c.fill_rect(2, 16, 3, 3, rgb(120, 80, 44));
    // Healing: a green cross.
    c.fill_rect(28, 24, 4, 12, rgb(70, 190, 90));
    c.fill_rect(24, 28, 12, 4, rgb(70, 190, 90));
    // Support: a blue shield.
    c.fill_rect(45, 24, 10, 7, rgb(70, 110, 200));
    c.fill_ellipse(50, 31, 5, 5, rgb(70, 110, 200));
    c.line(50, 24, 50, 35, rgb(220, 220, 230));
    return c;
}

// The spell-icon atlas: 12 columns by 11 rows of 30 × 30 icons, numbered
// row by row from 1. The first four picture the sample world's spells (a
// green cross, a flame, a purple cloud, a blue arrow); the rest are framed
// discs of a colour that follows their number.
Canvas spell_icon_sheet() {
    Canvas c(360, 330);
    for (int i = 0; i < 132; ++i) {
        const int x = i % 12 * 30, y = i / 12 * 30;
        const auto hue = static_cast<std::uint8_t>(i * 37 % 200 + 40);
        c.fill_rect(x, y, 30, 30, rgb(30, 28, 40));
        c.rect_outline(x, y, 30, 30, rgb(150, 130, 90));
        c.rect_outline(x + 1, y + 1, 28, 28, rgb(70, 60, 50));
        switch (i) {
            case 0:
                c.fill_rect(x + 12, y + 5, 6, 20, rgb(80, 210, 100));
                c.fill_rect(x + 5, y + 12, 20, 6, rgb(80, 210, 100));
                break;
            case 1:
                c.fill_ellipse(x + 15, y + 19, 8, 7, rgb(230, 90, 30));
                c.fill_ellipse(x + 15, y + 14, 5, 8, rgb(250, 170, 40));
                c.fill_ellipse(x + 15, y + 17, 2.5f, 4, rgb(255, 240, 150));
                break;
            case 2:
                c.fill_ellipse(x + 10, y + 17, 6, 5, rgb(150, 70, 190));
                c.fill_ellipse(x + 19, y + 15, 7, 6, rgb(170, 90, 210));
                c.fill_ellipse(x + 15, y + 11, 5, 4, rgb(130, 200, 90));
                break;
            case 3:
                for (int d = 0; d < 3; ++d) c.line(x + 6, y + 14 + d, x + 22, y + 14 + d, rgb(90, 150, 240));
                c.line(x + 16, y + 8, x + 23, y + 15, rgb(90, 150, 240));
                c.line(x + 16, y + 22, x + 23, y + 15, rgb(90, 150, 240));
                break;
            default:
                c.fill_ellipse(x + 15, y + 15, 9, 9, rgb(hue, static_cast<std::uint8_t>(255 - hue), 120));
                c.fill_ellipse(x + 12, y + 12, 3, 3, rgb(240, 240, 240));
        }
    }
    return c;
}

// Eight 9 × 9 status icons in a row, one glyph each on a dark cell: a green
// drop, a flame, a bolt, a purple swirl, a white arrow, a grey chain link,
// crossed red swords and a blue shield.
Canvas status_sheet() {
    Canvas c(72, 9);
    for (int i = 0; i < 8; ++i) c.fill_rect(i * 9, 0, 9, 9, rgb(28, 28, 32));
    c.fill_ellipse(4.5f, 5.5f, 2.5f, 2.5f, rgb(80, 200, 80));  // drop
    c.line(4, 1, 4, 3, rgb(80, 200, 80));
    c.fill_ellipse(13.5f, 5.5f, 2.5f, 2.5f, rgb(240, 120, 30));  // flame
    c.line(13, 1, 14, 4, rgb(250, 200, 60));
    c.line(24, 1, 21, 4, rgb(250, 230, 80));  // bolt
    c.line(21, 4, 24, 4, rgb(250, 230, 80));
    c.line(24, 4, 21, 7, rgb(250, 230, 80));
    c.rect_outline(29, 2, 5, 5, rgb(170, 90, 200));  // swirl
    c.set(31, 4, rgb(170, 90, 200));
    c.line(37, 4, 42, 4, rgb(230, 230, 230));  // arrow
    c.line(40, 2, 42, 4, rgb(230, 230, 230));
    c.line(40, 6, 42, 4, rgb(230, 230, 230));
    c.rect_outline(46, 2, 4, 3, rgb(150, 150, 150));  // chain
    c.rect_outline(48, 4, 4, 3, rgb(150, 150, 150));
    c.line(55, 1, 61, 7, rgb(220, 70, 60));  // swords
    c.line(61, 1, 55, 7, rgb(220, 70, 60));
    c.fill_rect(65, 1, 5, 4, rgb(70, 110, 200));  // shield
    c.fill_ellipse(67.5f, 5.0f, 2.5f, 2.5f, rgb(70, 110, 200));
    return c;
}

}  // namespace

void write_ui_images(const std::filesystem::path& ui) {
    write_png(title_button([](Canvas& c) {
                  c.line(3, 3, 8, 8, kGlyph);
                  c.line(8, 3, 3, 8, kGlyph);
              }),
              ui / "window_close.png");
    write_png(title_button([](Canvas& c) {
                  c.line(5, 3, 5, 8, kGlyph);
                  c.line(6, 3, 6, 8, kGlyph);
                  c.line(3, 5, 5, 3, kGlyph);
                  c.line(8, 5, 6, 3, kGlyph);
              }),
              ui / "window_parent.png");
    write_png(title_button([](Canvas& c) { c.fill_rect(3, 7, 6, 2, kGlyph); }), ui / "window_minimize.png");

    const std::filesystem::path inv = ui / "inventory";
    write_png(slot_picture([](Canvas& c) {  // helmet
                  c.fill_ellipse(16, 16, 9, 9, kSilhouette);
                  c.fill_rect(7, 16, 18, 8, kSilhouette);
                  c.fill_rect(11, 17, 10, 3, {});
              }),
              inv / "no_helmet.png");
    write_png(slot_picture([](Canvas& c) {  // amulet: a chain and a pendant
                  for (int a = 0; a <= 180; a += 6) {
                      const float r = a * 3.14159265f / 180;
                      c.set(int(16 + 9 * std::cos(r)), int(8 + 10 * std::sin(r)), kSilhouette);
                  }
                  c.fill_ellipse(16, 22, 4, 5, kSilhouette);
              }),
              inv / "no_amulet.png");
    write_png(slot_picture([](Canvas& c) {  // armour
                  c.fill_rect(9, 7, 14, 19, kSilhouette);
                  c.fill_rect(4, 7, 6, 9, kSilhouette);
                  c.fill_rect(22, 7, 6, 9, kSilhouette);
                  c.fill_rect(13, 7, 6, 3, {});
              }),
              inv / "no_armor.png");
    write_png(slot_picture([](Canvas& c) {  // bag
                  c.fill_ellipse(16, 19, 9, 9, kSilhouette);
                  c.fill_rect(12, 6, 8, 6, kSilhouette);
              }),
              inv / "no_bag.png");
    write_png(slot_picture([](Canvas& c) {  // shield for the left hand
                  c.fill_rect(8, 6, 16, 12, kSilhouette);
                  c.fill_ellipse(16, 18, 8, 9, kSilhouette);
              }),
              inv / "no_weapon_left.png");
    write_png(slot_picture([](Canvas& c) {  // sword for the right hand
                  for (int i = 0; i < 16; ++i) c.fill_rect(9 + i, 22 - i, 2, 2, kSilhouette);
                  c.line(6, 19, 13, 26, kSilhouette);
                  c.line(7, 19, 14, 26, kSilhouette);
                  c.fill_rect(5, 25, 4, 4, kSilhouette);
              }),
              inv / "no_weapon_right.png");
    write_png(slot_picture([](Canvas& c) {  // ring
                  c.fill_ellipse(16, 18, 8, 8, kSilhouette);
                  c.fill_ellipse(16, 18, 5, 5, {});
                  c.fill_ellipse(16, 9, 3, 3, kSilhouette);
              }),
              inv / "no_ring.png");
    write_png(slot_picture([](Canvas& c) {  // legs
                  c.fill_rect(9, 6, 14, 6, kSilhouette);
                  c.fill_rect(9, 12, 6, 15, kSilhouette);
                  c.fill_rect(17, 12, 6, 15, kSilhouette);
              }),
              inv / "no_legs.png");
    write_png(slot_picture([](Canvas& c) {  // boots
                  c.fill_rect(8, 8, 6, 14, kSilhouette);
                  c.fill_rect(8, 20, 10, 5, kSilhouette);
                  c.fill_rect(18, 8, 6, 14, kSilhouette);
                  c.fill_rect(18, 20, 10, 5, kSilhouette);
              }),
              inv / "no_boots.png");

    Canvas logout(20, 20);  // a door with an arrow leaving it
    logout.fill_rect(3, 2, 9, 16, rgb(120, 80, 44));
    logout.rect_outline(3, 2, 9, 16, rgb(60, 40, 20));
    logout.set(10, 10, rgb(230, 200, 90));
    logout.fill_rect(11, 9, 6, 2, rgb(230, 60, 50));
    logout.line(15, 6, 18, 9, rgb(230, 60, 50));
    logout.line(15, 13, 18, 10, rgb(230, 60, 50));
    write_png(logout, ui / "logout.png");

    Canvas skills(20, 20);  // rising bars
    for (int b = 0; b < 4; ++b) {
        const int hgt = 4 + b * 4;
        skills.fill_rect(2 + b * 4, 18 - hgt, 3, hgt, mix(rgb(90, 170, 90), rgb(230, 210, 90), b / 3.0f));
    }
    skills.fill_rect(1, 18, 18, 1, rgb(200, 200, 200));
    write_png(skills, ui / "skills.png");

    Canvas options(20, 20);  // a cog
    for (int t = 0; t < 8; ++t) {
        const float a = t * 3.14159265f / 4;
        options.fill_ellipse(10 + 7 * std::cos(a), 10 + 7 * std::sin(a), 1.8f, 1.8f, rgb(190, 190, 200));
    }
    options.fill_ellipse(10, 10, 6, 6, rgb(190, 190, 200));
    options.fill_ellipse(10, 10, 2.5f, 2.5f, {});
    options.outline(rgb(50, 50, 60));
    write_png(options, ui / "options.png");

    write_png(panel_background(rgb(52, 52, 54), 71), ui / "background_dark.png");
    write_png(panel_background(rgb(96, 94, 92), 73), ui / "background_light.png");

    Canvas bar(64, 8);  // a glassy highlight over the health and mana fills
    for (int y = 0; y < 8; ++y) {
        const Rgba row = y < 3 ? rgb(255, 255, 255, static_cast<std::uint8_t>(110 - y * 30))
                               : rgb(0, 0, 0, static_cast<std::uint8_t>((y - 3) * 22));
        for (int x = 0; x < 64; ++x) bar.set(x, y, row);
    }
    write_png(bar, ui / "bar_overlay.png");

    write_png(title_background(), ui / "title_background.png");
    write_png(cooldown_sheet(), ui / "cooldowns.png");
    write_png(spell_icon_sheet(), ui / "spells.png");
    write_png(status_sheet(), ui / "statuses.png");
}

}  // namespace sample_assets
