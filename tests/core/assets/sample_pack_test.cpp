// The sample asset pack that scripts/prepare-assets.sh generates under
// assets/: it must load through the real readers, agree with itself, and hold
// every kind of sprite the drawing code needs.
#include "src/core/assets/catalogue_json.hpp"
#include "src/core/assets/cross_check.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using core::items::ItemFlag;

// Absolute or not, the root comes from a compile-time macro, so the tests don't look for the pack
// beside the test binary.
const fs::path kAssets = fs::path(VELMORAN_SOURCE_DIR) / "assets";

// A missing file is recorded as a failure but doesn't stop the caller, which goes on with an empty
// string. ADD_FAILURE is used because the fatal ASSERT macros need a function that returns void.
std::string read(const fs::path& path) {
    auto bytes = core::assets::read_whole_file(path);
    if (!bytes) ADD_FAILURE() << path << " is missing; run scripts/prepare-assets.sh";
    return bytes.value_or("");
}

// Width and height from a PNG's header, or nothing when it is not a PNG.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    // Both a file that can't be opened and one shorter than 24 bytes fail here. Those bytes are
    // the 8-byte signature, the first chunk's length and type, then width at 16 and height at 20.
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
    if (h[0] != 0x89 || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return std::nullopt;
    // PNG stores integers with the high byte first, so 00 00 00 50 gives 80. The top byte is
    // widened to unsigned before its shift because a value of 0x80 or more would not fit a signed
    // int.
    auto be = [&](int at) { return std::uint32_t(h[at]) << 24 | h[at + 1] << 16 | h[at + 2] << 8 | h[at + 3]; };
    return std::pair{be(16), be(20)};
}

class SamplePack : public testing::Test {
protected:
    // This runs before each test of the fixture, on a fresh object. A parser that throws becomes a
    // fatal failure, and the test body is then skipped instead of running on half-filled
    // catalogues.
    void SetUp() override {
        ASSERT_NO_THROW({
            appearances = core::sprite::Appearances(core::sprite::parse_sheets(read(kAssets / "configs/sheets.json")),
                                                    core::sprite::parse_sprites(read(kAssets / "configs/sprite.json")));
            items = core::items::parse_items(read(kAssets / "configs/items.json"));
        });
    }

    std::vector<core::sprite::SharedSpriteGroup> all_groups() const {
        std::vector<core::sprite::SharedSpriteGroup> out;
        // The three tables must share one type for this list to compile. Outfits are handled apart
        // because each holds two groups.
        for (const auto* table : {&appearances.items, &appearances.effects, &appearances.missiles})
            for (const auto& [id, g] : *table) out.push_back(g);
        for (const auto& [id, o] : appearances.outfits) {
            out.push_back(o.still);
            out.push_back(o.moving);
        }
        return out;
    }

    core::sprite::Appearances appearances;
    core::items::ItemConfigs items;
};

TEST_F(SamplePack, CataloguesAgree) { EXPECT_NO_THROW(core::assets::check_catalogues(appearances, items)); }

TEST_F(SamplePack, SheetImagesMatchTheirGrids) {
    // Without this check, an empty catalogue would pass because the loop would have nothing to
    // compare.
    ASSERT_FALSE(appearances.sheets.empty());
    for (const auto& [name, sheet] : appearances.sheets) {
        auto size = png_size(kAssets / "sheets" / sheet.sheet_name);
        ASSERT_TRUE(size) << sheet.sheet_name;
        // The image must be exactly the grid: 4 columns of 32-pixel sprites, for example, need a
        // width of 128.
        EXPECT_EQ(size->first, std::uint32_t(sheet.grid_size[0] * sheet.sprite_size[0])) << name;
        EXPECT_EQ(size->second, std::uint32_t(sheet.grid_size[1] * sheet.sprite_size[1])) << name;
    }
}

TEST_F(SamplePack, EveryFrameOfEveryGroupIsACellOfItsSheet) {
    for (const auto& g : all_groups()) {
        // A group that names an unknown sheet makes at() throw, which fails the test.
        const auto& sheet = appearances.sheets.at(g->group);
        const auto cells = std::uint32_t(sheet.grid_size[0]) * std::uint32_t(sheet.grid_size[1]);
        // One sprite id is needed per combination of pattern cell, layer and phase: 4 × 1 × 1
        // patterns with 2 layers and 3 phases need 24. The lower limit of 1 keeps a phase count of
        // zero from turning the product into zero.
        const auto frames = g->pattern_x * g->pattern_y * g->pattern_z * g->layers *
                            std::max<std::uint32_t>(1, core::sprite::phase_count(g->animation));
        EXPECT_EQ(g->sprite_ids.size(), frames) << "group " << g->id << " on " << g->group;
        // Cell ids count from zero, so a 4 × 2 sheet accepts 0 to 7 and 8 is already outside.
        for (auto id : g->sprite_ids) EXPECT_LT(id, cells) << "group " << g->id;
    }
}

TEST_F(SamplePack, HoldsEveryKindOfSpriteTheDrawingCodeNeeds) {
    // The first item in table order that carries the flag decides. With no match an empty pointer
    // comes back, which the assertions below turn into a failure before anything reads through it.
    auto item_with = [&](ItemFlag flag) {
        for (const auto& [id, c] : items.table())
            if (c->has(flag)) return appearances.get(id);
        return core::sprite::SharedSpriteGroup{};
    };
    // The search covers all ground items, not just the first as item_with would, since that one
    // may be still.
    auto animated_ground = false;
    for (const auto& [id, c] : items.table())
        if (c->has(ItemFlag::IsGround) && appearances.get(id)->animation) animated_ground = true;
    EXPECT_TRUE(animated_ground);
    ASSERT_TRUE(item_with(ItemFlag::IsBorder));
    ASSERT_TRUE(item_with(ItemFlag::NotWalkable));
    ASSERT_TRUE(item_with(ItemFlag::IsContainer));
    ASSERT_TRUE(item_with(ItemFlag::Rune));
    ASSERT_TRUE(item_with(ItemFlag::LiquidPool));

    auto coins = item_with(ItemFlag::Cumulative);
    ASSERT_TRUE(coins);
    EXPECT_EQ(std::pair(coins->pattern_x, coins->pattern_y), std::pair(4u, 2u)) << "count patterns";
    auto flask = item_with(ItemFlag::LiquidContainer);
    ASSERT_TRUE(flask);
    // The product counts, not the shape: 4 × 3 gives 12 and passes, while 4 × 2 gives 8 and fails.
    EXPECT_GE(flask->pattern_x * flask->pattern_y, 11u) << "fluid kinds 0 to 10";
    auto table = item_with(ItemFlag::LyingObject);
    ASSERT_TRUE(table);
    // Sprite size belongs to the sheet, so the group's sheet has to be looked up to measure the
    // object.
    const auto& table_sheet = appearances.sheets.at(table->group);
    EXPECT_GT(table_sheet.sprite_size[0], 32.0f) << "a large lying object";

    EXPECT_GE(appearances.outfits.size(), 2u);
    for (const auto& [id, o] : appearances.outfits)
        for (const auto& g : {o.still, o.moving}) {
            EXPECT_EQ(g->pattern_x, 4u) << "four facings";
            EXPECT_EQ(g->boxes.size(), 4u) << "one box per facing";
            EXPECT_GE(g->layers, 2u) << "a colour mask layer";
        }
    ASSERT_FALSE(appearances.effects.empty());
    for (const auto& [id, g] : appearances.effects) {
        // A fatal check, because the next line dereferences the animation.
        ASSERT_TRUE(g->animation);
        EXPECT_EQ(core::sprite::loop_type(*g->animation).kind, core::sprite::LoopType::Kind::Counted);
    }
    ASSERT_FALSE(appearances.missiles.empty());
    // Nine cells hold the eight directions and leave one over.
    for (const auto& [id, g] : appearances.missiles)
        EXPECT_EQ(std::pair(g->pattern_x, g->pattern_y), std::pair(3u, 3u)) << "eight directions";
}

// A plain TEST without the fixture, so these files are checked even when the catalogues don't
// parse.
TEST(SamplePackFiles, InterfaceImagesAndFontsArePresent) {
    for (const char* image :
         {"ui/window_close.png", "ui/window_parent.png", "ui/window_minimize.png", "ui/inventory/no_helmet.png",
          "ui/inventory/no_amulet.png", "ui/inventory/no_armor.png", "ui/inventory/no_bag.png",
          "ui/inventory/no_weapon_left.png", "ui/inventory/no_weapon_right.png", "ui/inventory/no_ring.png",
          "ui/inventory/no_legs.png", "ui/inventory/no_boots.png", "ui/logout.png", "ui/skills.png", "ui/options.png",
          "ui/background_dark.png", "ui/background_light.png", "ui/bar_overlay.png", "ui/title_background.png",
          "ui/cooldowns.png"})
        EXPECT_TRUE(png_size(kAssets / image)) << image << " is missing or not a PNG";
    // The cooldown sheet is read as 4 by 2 cells of 20 × 20.
    EXPECT_EQ(png_size(kAssets / "ui/cooldowns.png"), (std::pair<std::uint32_t, std::uint32_t>{80, 40}));
    for (const char* font : {"fonts/Verdana.ttf", "fonts/VerdanaBd.ttf"})
        EXPECT_TRUE(fs::is_regular_file(kAssets / font)) << font;
}

}  // namespace
