// Grounds, borders, walls, the large table and the small items.
#include "tools/make_sample_assets/pack.hpp"

#include <cmath>

namespace sample_assets {

namespace {

constexpr Rgba kOutline = rgb(28, 22, 20);

// A textured fill: each pixel the base colour brightened or darkened a little.
void speckle(Canvas& c, Rgba base, float amount, std::uint32_t seed) {
    // With noise from 0 to 1 the shift is half of amount either way: 0.22 gives at most 0.11
    // lighter or darker. Every pixel is set, so this goes first and details are drawn over it.
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) c.set(x, y, shade(base, (noise(x, y, seed) - 0.5f) * amount));
}

// The variant feeds the seeds of both fill and tufts; draw_terrain asks for 0 to 3, grass_border
// for 4.
Canvas grass(std::uint32_t variant) {
    Canvas c(32, 32);
    const Rgba base = rgb(78, 142, 58);
    speckle(c, base, 0.22f, 11 + variant);
    // Tufts: little upward blades, light tips over a dark root.
    for (int t = 0; t < 9; ++t) {
        // Blades reach 2 pixels sideways and 2 up from the root, so x starts at 2, y at 4, and
        // both stop short of 30. A noise of 0.5 puts the root at x = 2 + 13 = 15.
        const int x = 2 + int(noise(t, 1, 40 + variant) * 27);
        const int y = 4 + int(noise(t, 2, 40 + variant) * 25);
        const Rgba dark = shade(base, -0.35f), light = shade(base, 0.3f);
        c.set(x, y, dark);
        c.set(x - 1, y - 1, light);
        c.set(x + 1, y - 1, light);
        c.set(x, y - 2, shade(light, 0.2f));
        c.set(x - 2, y - 2, light);
        c.set(x + 2, y - 2, light);
    }
    // A few flowers on some variants.
    if (variant % 2 == 1) {
        // The centre stays between 6 and 26, which leaves room for the petals around it.
        const int x = 6 + int(noise(variant, 9, 3) * 20), y = 6 + int(noise(variant, 8, 3) * 20);
        c.set(x, y, rgb(250, 230, 90));
        c.set(x - 1, y, rgb(240, 240, 240));
        c.set(x + 1, y, rgb(240, 240, 240));
        c.set(x, y - 1, rgb(240, 240, 240));
        c.set(x, y + 1, rgb(240, 240, 240));
    }
    return c;
}

Canvas water(int phase) {
    Canvas c(32, 32);
    const Rgba deep = rgb(36, 86, 160), light = rgb(120, 180, 230);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Waves travel diagonally; the phase shifts them a quarter period,
            // and the pattern tiles because every period divides 32.
            const float w = std::sin((x + 2 * y + phase * 8) * 3.14159265f / 16) +
                            0.5f * std::sin((2 * x - y - phase * 8) * 3.14159265f / 8);
            // The first wave repeats every 32 steps of its sum and the second every 16, so a phase
            // step of 8 moves the first by a quarter and the second by half, and phase 4 would
            // equal phase 0. w stays within ±1.5, which keeps the mix weight between 0.125 and
            // 0.875.
            Rgba p = mix(deep, rgb(54, 110, 190), 0.5f + 0.25f * w);
            // Only where both waves crest together does w pass 1.2, since the first alone reaches
            // 1 and the second 0.5.
            if (w > 1.2f) p = light;
            c.set(x, y, p);
        }
    for (int s = 0; s < 3; ++s) {
        const int x = int(noise(s, phase, 77) * 30) + 1, y = int(noise(phase, s, 78) * 30) + 1;
        c.set(x, y, rgb(235, 245, 255));
    }
    return c;
}

Canvas stone_floor() {
    Canvas c(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Numbers the four 16-pixel slabs 0 to 3, so each slab has one base tone: x = 20, y =
            // 5 gives 1 + 0 = 1.
            const int tile = (x / 16) + 2 * (y / 16);
            Rgba base = shade(rgb(132, 128, 122), (noise(tile, 0, 5) - 0.5f) * 0.2f);
            Rgba p = shade(base, (noise(x, y, 6) - 0.5f) * 0.12f);
            // Joints run along the top and left of each slab only; the right and bottom ones come
            // from the next slab or the next copy of the tile. The pixel just inside is lightened
            // as a bevel.
            if (x % 16 == 0 || y % 16 == 0) p = rgb(84, 80, 76);
            else if (x % 16 == 1 || y % 16 == 1) p = shade(p, 0.15f);
            c.set(x, y, p);
        }
    return c;
}

Canvas sand() {
    Canvas c(32, 32);
    speckle(c, rgb(214, 190, 132), 0.12f, 21);
    for (int d = 0; d < 14; ++d)
        c.set(int(noise(d, 0, 22) * 32), int(noise(d, 1, 22) * 32), rgb(170, 146, 98));
    return c;
}

// Grass reaching over the neighbouring ground from one side (0 north,
// 1 east, 2 south, 3 west), with a ragged edge.
Canvas grass_border(int side) {
    // An even variant, so the ragged edge never cuts through a flower.
    Canvas full = grass(4);
    Canvas c(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int along = side % 2 == 0 ? x : y;
            // Distance from the side the grass comes from, 0 at the cell's rim: for side 1 (east)
            // x = 31 gives 0 and x = 0 gives 31.
            const int depth_in = side == 0 ? y : side == 1 ? 31 - x : side == 2 ? 31 - y : x;
            // Halving along makes steps two pixels wide, and side picks different noise for each
            // direction. A noise of 0.5 gives 5 + 2 = 7: depths 0 to 5 copy the grass, depth 6 is
            // the darkened rim and the rest is left unpainted.
            const int edge = 5 + int(noise(along / 2, side, 31) * 5);
            if (depth_in < edge) c.set(x, y, depth_in == edge - 1 ? shade(full.at(x, y), -0.3f) : full.at(x, y));
        }
    return c;
}

// Draws a full-width wall, or with post a pillar in columns 8 to 23, from the same brick pattern,
// so the two match in colour and courses.
Canvas stone_wall(bool post) {
    Canvas c(32, 32);
    const Rgba mortar = rgb(168, 162, 150);
    const int left = post ? 8 : 0, width = post ? 16 : 32;
    for (int y = 0; y < 32; ++y)
        for (int x = left; x < left + width; ++x) {
            const int row = y / 8;
            // Odd courses move by half a brick so that upright joints don't line up. At x = 10, y
            // = 9 the row is 1, the offset 8 and the brick (10 + 8) / 16 = 1.
            const int offset = (row % 2) * 8;
            const int brick = (x + offset) / 16;
            Rgba base = shade(rgb(112, 108, 104), (noise(brick, row, 51) - 0.5f) * 0.35f);
            Rgba p = shade(base, (noise(x, y, 52) - 0.5f) * 0.15f);
            if (y % 8 == 7 || (x + offset) % 16 == 15) p = mortar;
            else if (y % 8 == 0) p = shade(p, 0.2f);  // lit top edge of each brick
            else if (y % 8 == 6) p = shade(p, -0.2f);
            c.set(x, y, p);
        }
    // Shadow at the foot of the wall.
    for (int x = left; x < left + width; ++x) c.set(x, 31, rgb(60, 56, 52));
    // A wall fills its cell from side to side so that neighbours join; only the pillar has empty
    // columns beside it and a silhouette to trace.
    if (post) c.outline(kOutline);
    return c;
}

// Overlapping clay tiles in rows, for the roofs of houses.
Canvas roof_tiles() {
    Canvas c(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int row = y / 8;
            const int tile = (x + (row % 2) * 8) / 16;
            Rgba base = shade(rgb(164, 70, 48), (noise(tile, row, 71) - 0.5f) * 0.25f);
            // Each row darkens on its way down, by 0 at its top and 0.18 at its seventh line,
            // which makes the rows look overlapped.
            Rgba p = shade(base, (noise(x, y, 72) - 0.5f) * 0.1f - (y % 8) * 0.03f);
            if (y % 8 == 7) p = rgb(92, 36, 26);
            else if ((x + (row % 2) * 8) % 16 == 0) p = shade(p, -0.3f);
            c.set(x, y, p);
        }
    return c;
}

// A wooden ladder leaning up out of the floor, and the trapdoor it leads to.
Canvas ladder() {
    Canvas c(32, 32);
    const Rgba wood = rgb(150, 104, 58), dark = rgb(92, 60, 30);
    c.fill_rect(8, 2, 3, 29, wood);
    c.fill_rect(21, 2, 3, 29, wood);
    // Rungs at y = 5, 11, 17, 23 and 29 fill exactly the gap between the rails, columns 11 to 20.
    for (int y = 5; y < 30; y += 6) c.fill_rect(11, y, 10, 2, dark);
    c.outline(rgb(40, 26, 14));
    return c;
}

Canvas trapdoor() {
    Canvas c(32, 32);
    c.fill_rect(5, 5, 22, 22, rgb(24, 18, 14));
    c.rect_outline(5, 5, 22, 22, rgb(120, 84, 48));
    for (int y = 9; y < 27; y += 6) c.fill_rect(11, y, 10, 2, rgb(150, 104, 58));
    return c;
}

Json ground_entry(std::uint16_t id, const char* name, int minimap_color, int speed) {
    Json e = item_entry(id, name);
    e["minimap_color"] = minimap_color;
    e["is_ground"] = true;
    e["ground_speed"] = speed;
    // Ground fills its tile: things can be put down on it.
    e["fullbank"] = true;
    return e;
}

// Builds a group of one sprite with one box the size of a sheet cell. draw_terrain also starts
// grass and water from it, with sprite 0 as a placeholder that is cleared before the real ids go
// in.
Group single(std::uint16_t id, const Sheet& sheet, std::uint32_t sprite) {
    Group g;
    g.id = id;
    g.sheet = sheet.group();
    g.sprite_ids = {sprite};
    g.boxes = {{0, 0, sheet.cell_width(), sheet.cell_height()}};
    return g;
}

}  // namespace

void draw_terrain(Sheet& terrain, World& world) {
    // Grass: 2 × 2 variants chosen by tile position.
    Group g = single(100, terrain, 0);
    g.pattern_x = g.pattern_y = 2;
    g.sprite_ids.clear();
    for (std::uint32_t v = 0; v < 4; ++v) g.sprite_ids.push_back(terrain.add(grass(v)));
    // One box for each pattern column, so two here; the coins, with pattern_x 4, carry four.
    g.boxes = {{0, 0, 32, 32}, {0, 0, 32, 32}};
    world.items.push_back(g);
    world.item_configs.push_back(ground_entry(100, "grass", 24, 150));

    // Water: four phases of moving waves, forever.
    Group w = single(101, terrain, 0);
    // Drops the placeholder; otherwise there would be five ids for the four phases, and each wave
    // picture would sit one place late.
    w.sprite_ids.clear();
    for (int p = 0; p < 4; ++p) w.sprite_ids.push_back(terrain.add(water(p)));
    w.animation = uniform_animation("INFINITE", 4, 300);
    world.items.push_back(w);
    Json e = ground_entry(101, "water", 40, 500);
    e["can_walk"] = false;
    e["avoid"] = true;
    world.item_configs.push_back(e);

    world.items.push_back(single(102, terrain, terrain.add(stone_floor())));
    world.item_configs.push_back(ground_entry(102, "stone floor", 86, 100));

    world.items.push_back(single(103, terrain, terrain.add(sand())));
    world.item_configs.push_back(ground_entry(103, "sand", 207, 180));

    // Listed in the side order of grass_border, because side selects the name, the picture and the
    // id at once: side 2 is south, id 112.
    const char* border_names[] = {"grass border (north)", "grass border (east)", "grass border (south)",
                                  "grass border (west)"};
    for (int side = 0; side < 4; ++side) {
        const auto id = static_cast<std::uint16_t>(110 + side);
        world.items.push_back(single(id, terrain, terrain.add(grass_border(side))));
        // A fresh entry replaces the old one, so the water's can_walk = false doesn't carry over.
        // Borders use item_entry, not ground_entry, because they lie over a ground tile.
        e = item_entry(id, border_names[side]);
        e["is_border"] = true;
        e["can_move"] = false;
        world.item_configs.push_back(e);
    }

    const std::pair<bool, const char*> walls[] = {{false, "stone wall"}, {true, "stone pillar"}};
    std::uint16_t id = 120;
    for (auto [post, name] : walls) {
        world.items.push_back(single(id, terrain, terrain.add(stone_wall(post))));
        e = item_entry(id, name);
        e["minimap_color"] = 129;
        e["can_walk"] = false;
        e["can_move"] = false;
        e["block_sight"] = true;
        e["bottom"] = true;
        world.item_configs.push_back(e);
        ++id;
    }

    world.items.push_back(single(104, terrain, terrain.add(roof_tiles())));
    world.item_configs.push_back(ground_entry(104, "roof", 114, 100));

    // Ways between floors: a ladder up and the trapdoor down beside its top.
    world.items.push_back(single(140, terrain, terrain.add(ladder())));
    e = item_entry(140, "ladder");
    e["minimap_color"] = 210;
    e["can_move"] = false;
    e["top"] = true;
    world.item_configs.push_back(e);
    world.items.push_back(single(141, terrain, terrain.add(trapdoor())));
    e = item_entry(141, "trapdoor");
    e["minimap_color"] = 210;
    e["can_move"] = false;
    world.item_configs.push_back(e);
}

void draw_objects(Sheet& objects, World& world) {
    // A wooden table seen from above and the front, covering 2 × 2 tiles; its
    // bottom-right corner stands on the item's own tile.
    Canvas c(64, 64);
    const Rgba wood = rgb(150, 96, 52), dark = rgb(96, 58, 30), light = rgb(186, 128, 74);
    // Legs first, then the top over them.
    for (int lx : {14, 50}) c.fill_rect(lx, 40, 5, 18, dark);
    // The back pair is shorter, darker and set further in than the front pair, which gives depth.
    // The top and front edge later cover the legs down to y = 45.
    for (int lx : {20, 44}) c.fill_rect(lx, 36, 4, 16, shade(dark, -0.2f));
    c.fill_rect(8, 22, 50, 20, wood);
    for (int y = 22; y < 42; ++y)
        for (int x = 8; x < 58; ++x) {
            // x / 3 holds a tone for three pixels, so the texture runs along the planks. The loop
            // bounds repeat the rectangle above, 8 + 50 = 58 and 22 + 20 = 42, and have to move
            // with it.
            Rgba p = shade(wood, (noise(x / 3, y, 61) - 0.5f) * 0.18f);
            if ((y - 22) % 5 == 4) p = dark;  // plank seams
            else if (noise(x, y / 5, 62) > 0.93f) p = shade(p, -0.25f);  // grain
            c.set(x, y, p);
        }
    // Drawn after the plank loop, which would otherwise paint over this highlight in row 22.
    c.fill_rect(8, 22, 50, 1, light);
    c.fill_rect(8, 42, 50, 4, dark);  // the front edge
    c.fill_rect(8, 42, 50, 1, shade(wood, -0.1f));
    // A candle and a mug on top so it reads as a table at a glance.
    c.fill_rect(20, 26, 3, 6, rgb(236, 226, 190));
    c.set(21, 25, rgb(255, 200, 60));
    c.set(21, 24, rgb(255, 240, 150));
    c.fill_rect(40, 28, 6, 6, rgb(170, 170, 180));
    c.fill_rect(46, 29, 2, 3, rgb(120, 120, 130));
    c.fill_rect(41, 28, 4, 1, rgb(230, 220, 180));
    c.outline(kOutline);

    Group g;
    g.id = 130;
    g.sheet = objects.group();
    g.sprite_ids = {objects.add(c)};
    g.boxes = {{0, 0, 64, 64}};
    world.items.push_back(g);
    Json e = item_entry(130, "wooden table");
    e["minimap_color"] = 121;
    e["can_walk"] = false;
    e["lying_object"] = true;
    e["elevation"] = 16;
    world.item_configs.push_back(e);
}

namespace {

// x and y are the top-left corner of a coin 7 wide and 5 high. The gold face is one pixel shorter
// than the dark disc behind it, so a rim shows below.
void coin(Canvas& c, int x, int y) {
    c.fill_ellipse(x + 3.5f, y + 2.5f, 3.5f, 2.5f, rgb(176, 120, 20));
    c.fill_ellipse(x + 3.5f, y + 2.0f, 3.5f, 2.0f, rgb(240, 196, 48));
    c.set(x + 2, y + 1, rgb(255, 244, 170));
    c.set(x + 3, y + 1, rgb(255, 232, 120));
}

// Coin positions for growing piles: each pile draws the first n of them.
Canvas coins(int n, bool pile) {
    Canvas c(32, 32);
    static const int spots[][2] = {{13, 20}, {18, 17}, {9, 16}, {16, 23}, {12, 13}, {20, 22}, {7, 21}, {22, 14},
                                   {15, 10}, {10, 24}, {19, 11}, {5, 15}, {24, 19}, {13, 17}, {17, 14}, {11, 20},
                                   {15, 19}, {14, 15}, {18, 20}, {12, 22}};
    // Counts down so that coin 0 is painted last and lies over the others.
    for (int i = n - 1; i >= 0; --i) {
        // In a pile, each further ten coins are lifted by 3 pixels. With n = 30, i = 28 gives
        // layer 2 and spot 8, {15, 10}, drawn at y = 10 - 6 = 4. Spots repeat after 20, and the
        // lift keeps a repeat from landing exactly on its first copy.
        const int layer = pile ? i / 10 : 0;
        coin(c, spots[i % 20][0], spots[i % 20][1] - layer * 3);
    }
    c.outline(rgb(70, 44, 10));
    return c;
}

// Fluid colours by fluid kind: 0 empty, then water, blood, beer, slime,
// lemonade, milk, mana, life, oil, wine and one spare.
const Rgba kFluids[12] = {rgb(0, 0, 0, 0),   rgb(60, 120, 220), rgb(170, 20, 24),  rgb(150, 100, 30),
                          rgb(80, 170, 40),  rgb(240, 220, 60), rgb(236, 236, 230), rgb(120, 60, 200),
                          rgb(230, 60, 110), rgb(40, 36, 30),   rgb(120, 20, 60),   rgb(90, 200, 200)};

// fluid is an index into kFluids, so it has to be 0 to 11; 0 leaves the glass empty.
Canvas flask(int fluid) {
    Canvas c(32, 32);
    const Rgba glass = rgb(200, 224, 236, 150), rim = rgb(230, 240, 248);
    c.fill_ellipse(16, 21, 7, 7, glass);  // the round body
    c.fill_rect(14, 8, 5, 8, glass);      // the neck
    if (fluid > 0) {
        const Rgba f = kFluids[fluid];
        // The opaque test keeps the liquid inside the glass, so the glass has to be drawn first.
        // Row 17 is a lighter surface; below it the shade runs from 0.06 lighter at y = 18 to 0.24
        // darker at y = 28.
        for (int y = 17; y < 29; ++y)
            for (int x = 9; x < 24; ++x)
                if (c.opaque(x, y)) c.set(x, y, y == 17 ? shade(f, 0.3f) : shade(f, (y - 20) * -0.03f));
    }
    c.fill_rect(13, 7, 7, 2, rim);
    c.fill_rect(14, 4, 5, 3, rgb(140, 96, 56));  // the cork
    c.set(12, 18, rgb(255, 255, 255));
    c.set(12, 19, rgb(255, 255, 255));
    c.set(13, 17, rgb(255, 255, 255));
    c.outline(rgb(40, 50, 60));
    return c;
}

Canvas pool(int fluid) {
    Canvas c(32, 32);
    // Kind 0 is fully transparent in kFluids, so grey stands in and the empty kind still shows a
    // pool.
    const Rgba f = fluid > 0 ? kFluids[fluid] : rgb(90, 90, 90);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float dx = (x - 16) / 12.0f, dy = (y - 18) / 8.0f;
            // The ellipse's limit varies between 0.7 and 1.3, so the edge is uneven but stays
            // inside the cell. fluid shifts the sine, giving each kind its own outline.
            const float wobble = 0.18f * std::sin(x * 0.7f + fluid) + 0.12f * std::cos(y * 0.9f);
            if (dx * dx + dy * dy < 1.0f + wobble) c.set(x, y, rgb(f.r, f.g, f.b, 200));
        }
    c.fill_ellipse(20, 15, 3, 1.5f, rgb(255, 255, 255, 110));
    return c;
}

Canvas backpack() {
    Canvas c(32, 32);
    const Rgba leather = rgb(132, 84, 44), dark = rgb(88, 52, 24), strap = rgb(64, 40, 20);
    c.fill_ellipse(16, 19, 9, 10, leather);
    c.fill_rect(8, 12, 17, 14, leather);
    // Grain is laid only on pixels the body has painted, so the empty corners stay empty. Flap,
    // straps and buckle follow and keep flat colours.
    for (int y = 9; y < 29; ++y)
        for (int x = 7; x < 26; ++x)
            if (c.opaque(x, y)) c.set(x, y, shade(c.at(x, y), (noise(x, y, 91) - 0.5f) * 0.12f));
    c.fill_ellipse(16, 12, 9, 4, dark);  // the flap
    c.fill_rect(7, 12, 19, 4, dark);
    c.fill_rect(15, 12, 3, 7, strap);
    c.fill_rect(15, 18, 3, 2, rgb(220, 190, 80));  // buckle
    c.fill_rect(10, 22, 13, 5, shade(leather, -0.15f));  // front pocket
    c.fill_rect(10, 22, 13, 1, dark);
    c.line(12, 5, 10, 11, strap);  // carrying loop
    c.line(20, 5, 22, 11, strap);
    c.line(12, 5, 20, 5, strap);
    c.outline(rgb(40, 24, 12));
    return c;
}

Canvas rune() {
    Canvas c(32, 32);
    const Rgba stone = rgb(150, 146, 160);
    c.fill_rect(9, 7, 14, 19, stone);
    c.fill_ellipse(16, 8, 7, 3, stone);
    // Noise plus a slope: about 0.04 lighter at y = 4 and 0.23 darker at y = 26. It runs before
    // the glyph, which it would otherwise repaint in stone colour.
    for (int y = 4; y < 27; ++y)
        for (int x = 8; x < 24; ++x)
            if (c.opaque(x, y)) c.set(x, y, shade(stone, (noise(x, y, 93) - 0.5f) * 0.2f - (y - 7) * 0.012f));
    // The glowing glyph: a small lightning sign.
    const Rgba glow = rgb(120, 220, 255);
    c.line(18, 9, 13, 17, glow);
    c.line(13, 17, 19, 17, glow);
    c.line(19, 17, 14, 24, glow);
    c.set(17, 9, shade(glow, 0.5f));
    c.fill_rect(9, 25, 14, 2, shade(stone, -0.35f));
    c.outline(rgb(36, 32, 44));
    return c;
}

Canvas chest() {
    Canvas c(32, 32);
    const Rgba wood = rgb(140, 90, 46), dark = rgb(86, 54, 26), iron = rgb(120, 120, 128);
    c.fill_rect(5, 13, 22, 15, wood);
    c.fill_ellipse(16, 13, 11, 5, shade(wood, 0.1f));
    c.fill_rect(5, 17, 22, 2, dark);
    // The bands go over both lid and seam, and the lock likewise spans the seam at rows 17 and 18.
    for (int x : {8, 23}) c.fill_rect(x, 9, 2, 19, iron);
    c.fill_rect(14, 16, 4, 5, rgb(220, 190, 80));  // lock
    c.outline(rgb(40, 24, 12));
    return c;
}

// A fallen creature lying on its side.
Canvas corpse() {
    Canvas c(32, 32);
    c.fill_ellipse(16, 22, 11, 4, rgb(120, 24, 20, 200));  // blood underneath
    c.fill_ellipse(14, 20, 8, 4, rgb(96, 120, 70));
    c.fill_ellipse(24, 19, 4, 3.5f, rgb(110, 136, 80));
    c.fill_rect(6, 21, 6, 2, rgb(80, 100, 60));
    c.outline(rgb(30, 30, 24));
    return c;
}

// One to four apples, as a stack grows.
Canvas apples(int n) {
    Canvas c(32, 32);
    static const int spots[][2] = {{16, 20}, {10, 18}, {21, 16}, {14, 13}};
    // n may be 4 at most, the length of spots. Later apples are painted over earlier ones where
    // they overlap.
    for (int i = 0; i < n; ++i) {
        const int x = spots[i][0], y = spots[i][1];
        c.fill_ellipse(float(x), float(y), 5, 4.5f, rgb(200, 30, 30));
        c.set(x - 2, y - 2, rgb(255, 170, 160));
        c.line(x, y - 5, x + 1, y - 7, rgb(90, 60, 20));
    }
    c.outline(rgb(60, 10, 10));
    return c;
}

Canvas sword() {
    Canvas c(32, 32);
    c.line(8, 24, 24, 8, rgb(210, 214, 224));
    // A second, darker stroke one pixel to the right gives the blade a shaded edge.
    c.line(9, 24, 25, 8, rgb(160, 166, 180));
    c.line(6, 20, 12, 26, rgb(180, 140, 50));  // guard
    c.line(5, 27, 8, 24, rgb(100, 60, 30));    // grip
    c.outline(rgb(30, 30, 40));
    return c;
}

}  // namespace

void draw_items(Sheet& items, World& world) {
    // Gold coins: counts 1 to 4 on the first pattern row, then piles for
    // 5–9, 10–24, 25–49 and 50 or more on the second.
    Group gold;
    gold.id = 200;
    gold.sheet = items.group();
    gold.pattern_x = 4;
    gold.pattern_y = 2;
    // Sprites are pushed row by row, so the index is column + 4 × row; these four fill row 0.
    for (int n : {1, 2, 3, 4}) gold.sprite_ids.push_back(items.add(coins(n, false)));
    // The numbers are coins drawn, not counts in the stack: 7 stands for 5–9, 12 for 10–24, 20 for
    // 25–49 and 30 for 50 or more.
    for (int n : {7, 12, 20, 30}) gold.sprite_ids.push_back(items.add(coins(n, true)));
    gold.boxes = std::vector<std::array<int, 4>>(4, {0, 0, 32, 32});
    world.items.push_back(gold);
    Json e = item_entry(200, "gold coin");
    e["cumulative"] = true;
    e["can_take"] = true;
    world.item_configs.push_back(e);

    // Fluid container and pool: pattern (kind mod 4, kind div 4) over 4 × 3.
    Group flask_group = gold;
    // The copy keeps the coins' sheet, four columns and four boxes. Id, rows and sprites have to
    // be replaced; without the clear, coin pictures would fill the first eight places.
    flask_group.id = 210;
    flask_group.pattern_y = 3;
    flask_group.sprite_ids.clear();
    // Pushed in kind order, so milk, kind 6, lands in column 2 of row 1: 2 + 4 × 1 = 6.
    for (int f = 0; f < 12; ++f) flask_group.sprite_ids.push_back(items.add(flask(f)));
    world.items.push_back(flask_group);
    e = item_entry(210, "flask");
    e["liquid_container"] = true;
    e["can_take"] = true;
    e["usable"] = true;
    world.item_configs.push_back(e);

    Group pool_group = flask_group;
    pool_group.id = 211;
    pool_group.sprite_ids.clear();
    for (int f = 0; f < 12; ++f) pool_group.sprite_ids.push_back(items.add(pool(f)));
    world.items.push_back(pool_group);
    e = item_entry(211, "pool");
    e["liquid_pool"] = true;
    e["can_move"] = false;
    world.item_configs.push_back(e);

    // This one-sprite group is also the template for the rune, chest, corpse and sword below,
    // which replace just its id and sprite.
    Group bag;
    bag.id = 220;
    bag.sheet = items.group();
    bag.sprite_ids = {items.add(backpack())};
    bag.boxes = {{0, 0, 32, 32}};
    world.items.push_back(bag);
    e = item_entry(220, "backpack");
    e["is_container"] = true;
    e["usable"] = true;
    e["can_take"] = true;
    e["slot"] = 3;
    world.item_configs.push_back(e);

    Group stone = bag;
    stone.id = 230;
    stone.sprite_ids = {items.add(rune())};
    world.items.push_back(stone);
    e = item_entry(230, "energy rune");
    e["rune"] = true;
    e["can_take"] = true;
    e["multiuse"] = true;
    world.item_configs.push_back(e);

    // Containers that stay on the ground: a chest and what a creature leaves.
    Group chest_group = bag;
    chest_group.id = 221;
    chest_group.sprite_ids = {items.add(chest())};
    world.items.push_back(chest_group);
    e = item_entry(221, "wooden chest");
    e["is_container"] = true;
    e["usable"] = true;
    e["can_walk"] = false;
    e["can_move"] = false;
    world.item_configs.push_back(e);

    Group corpse_group = bag;
    corpse_group.id = 222;
    corpse_group.sprite_ids = {items.add(corpse())};
    world.items.push_back(corpse_group);
    // The corpse leaves out the chest's can_walk = false and is otherwise set up the same.
    e = item_entry(222, "corpse");
    e["is_container"] = true;
    e["usable"] = true;
    e["can_move"] = false;
    world.item_configs.push_back(e);

    // Apples: one to four on the first pattern row, the same four for more.
    Group apple_group = gold;
    apple_group.id = 240;
    apple_group.sprite_ids.clear();
    // The layout copied from the coins has two rows, so the four pictures are added twice to fill
    // its 8 places.
    for (int row = 0; row < 2; ++row)
        for (int n : {1, 2, 3, 4}) apple_group.sprite_ids.push_back(items.add(apples(n)));
    world.items.push_back(apple_group);
    e = item_entry(240, "apple");
    e["cumulative"] = true;
    e["can_take"] = true;
    e["usable"] = true;
    world.item_configs.push_back(e);

    Group sword_group = bag;
    sword_group.id = 250;
    sword_group.sprite_ids = {items.add(sword())};
    world.items.push_back(sword_group);
    e = item_entry(250, "short sword");
    e["can_take"] = true;
    e["slot"] = 5;
    world.item_configs.push_back(e);
}

}  // namespace sample_assets
