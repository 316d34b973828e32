// The sprite and sheet catalogues as whole files, Appearances lookups and the
// file-reading task bodies.
#include "src/core/assets/catalogue_json.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/core/sprite/catalogue.hpp"
#include "tests/core/assets/catalogue_text.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using catalogue_text::failure_of;
using core::assets::CatalogueError;
using core::sprite::parse_sheets;
using core::sprite::parse_sprites;
using testing::HasSubstr;

// Builds one sprite-group entry as JSON text. The id is also the only sprite id, so group(100)
// carries sprite_ids [100] and a test can recognise an entry by either field. The sheet name is
// pasted in without escaping, so it must not hold quotes or backslashes.
std::string group(int id, const char* sheet = "s") {
    return R"({"id": )" + std::to_string(id) + R"(, "group": ")" + sheet +
           R"(", "pattern_x": 1, "pattern_y": 1, "pattern_z": 1, "layers": 1, "sprite_ids": [)" +
           std::to_string(id) + R"(], "boxes": []})";
}

// The two groups inside have ids 1 and 2 whatever id the outfit gets. That lets a test tell the
// still group from the moving one, and shows that the outfit table is keyed by the outer id:
// outfit(3) is found under 3.
std::string outfit(int id) {
    return R"({"id": )" + std::to_string(id) + R"(, "still_sprite": )" + group(1) + R"(, "moving_sprite": )" +
           group(2) + "}";
}

TEST(SpriteCatalogue, ReadsAllFourTables) {
    auto t = parse_sprites(R"({"items": [)" + group(100) + R"(], "outfits": [)" + outfit(3) +
                           R"(], "effects": [)" + group(5) + R"(], "missiles": [)" + group(6) + "]}");
    // The ASSERT ends the test here if the key is missing, because at() on the next line would
    // throw.
    ASSERT_TRUE(t.items.contains(100));
    EXPECT_EQ(t.items.at(100)->sprite_ids, (std::vector<std::uint32_t>{100}));
    ASSERT_TRUE(t.outfits.contains(3));
    EXPECT_EQ(t.outfits.at(3).still->id, 1);
    EXPECT_EQ(t.outfits.at(3).moving->id, 2);
    EXPECT_TRUE(t.effects.contains(5));
    EXPECT_TRUE(t.missiles.contains(6));
}

TEST(SpriteCatalogue, EffectsAndMissilesAreOptional) {
    auto t = parse_sprites(R"({"items": [], "outfits": []})");
    EXPECT_TRUE(t.effects.empty());
    EXPECT_TRUE(t.missiles.empty());
    // For these two keys an object or null reads as an empty table. "outfits" is stricter:
    // RejectsWrongShapes expects an object there to throw.
    t = parse_sprites(R"({"items": [], "outfits": [], "effects": {"a": 1}, "missiles": null})");
    EXPECT_TRUE(t.effects.empty());
    EXPECT_TRUE(t.missiles.empty());
}

TEST(SpriteCatalogue, LaterGroupWithTheSameIdWins) {
    // Both entries have id 100 and differ only in the sheet name, so the group field shows which
    // one the table kept.
    std::string later = group(100, "other");
    auto t = parse_sprites(R"({"items": [)" + group(100) + "," + later + R"(], "outfits": []})");
    EXPECT_EQ(t.items.at(100)->group, "other");
}

TEST(SpriteCatalogue, RejectsWrongShapes) {
    // The cases in order: an array at the top level, no "items", "outfits" as an object, an outfit
    // without its moving sprite, an outfit without an id, and an item with nothing but an id. A
    // braced list in a range-for needs a single element type, so the plain literals are wrapped in
    // std::string to match the concatenated ones.
    for (std::string bad : {std::string(R"([])"), std::string(R"({"outfits": []})"),
                            std::string(R"({"items": [], "outfits": {}})"),
                            R"({"items": [], "outfits": [{"id": 1, "still_sprite": )" + group(1) + "}]}",
                            R"({"items": [], "outfits": [{"still_sprite": )" + group(1) + R"(, "moving_sprite": )" +
                                group(2) + "}]}",
                            std::string(R"({"items": [{"id": 1}], "outfits": []})")}) {
        EXPECT_THROW(parse_sprites(bad), CatalogueError) << bad;
    }
}

TEST(SpriteCatalogue, InvalidJsonFailsWithTheReadersMessage) {
    // The array is never closed. Only a fragment of the message is matched, since the rest of the
    // wording belongs to the JSON reader.
    EXPECT_THAT(failure_of([] { parse_sprites("{\"items\": ["); }), HasSubstr("parse error"));
}

TEST(SheetCatalogue, ReadsSheets) {
    // The entry has an extra key "x", which must be ignored and not rejected. The two numbers of
    // each pair differ, so a swap of width and height would show.
    auto sheets = parse_sheets(
        R"([{"grid_size": [12, 8], "sprite_size": [32, 64], "sheet_name": "a.png", "group": "items", "x": 1}])");
    ASSERT_TRUE(sheets.contains("items"));
    const auto& s = sheets.at("items");
    EXPECT_EQ(s.sheet_name, "a.png");
    EXPECT_EQ(s.grid_size, (std::array<float, 2>{12, 8}));
    EXPECT_EQ(s.sprite_size, (std::array<float, 2>{32, 64}));
}

TEST(SheetCatalogue, LaterSheetWithTheSameGroupWins) {
    auto sheets = parse_sheets(R"([{"grid_size": [1, 1], "sprite_size": [32, 32], "sheet_name": "a.png", "group": "g"},
                                   {"grid_size": [2, 2], "sprite_size": [32, 32], "sheet_name": "b.png", "group": "g"}])");
    EXPECT_EQ(sheets.at("g").sheet_name, "b.png");
}

TEST(SheetCatalogue, RejectsBadEntries) {
    // In order: an object where the array belongs, a grid size with one number, a fractional grid
    // size, a string as sprite size, no sheet name, a number as group, and an entry that is not an
    // object. The 1.5 must fail although the parsed sizes are held as floats.
    const char* cases[] = {
        R"({"grid_size": [1, 1], "sprite_size": [32, 32], "sheet_name": "a.png", "group": "g"})",
        R"([{"grid_size": [1], "sprite_size": [32, 32], "sheet_name": "a.png", "group": "g"}])",
        R"([{"grid_size": [1, 1.5], "sprite_size": [32, 32], "sheet_name": "a.png", "group": "g"}])",
        R"([{"grid_size": [1, 1], "sprite_size": ["32", 32], "sheet_name": "a.png", "group": "g"}])",
        R"([{"grid_size": [1, 1], "sprite_size": [32, 32], "group": "g"}])",
        R"([{"grid_size": [1, 1], "sprite_size": [32, 32], "sheet_name": "a.png", "group": 3}])",
        R"([7])",
    };
    for (const char* bad : cases) EXPECT_THROW(parse_sheets(bad), CatalogueError) << bad;
}

TEST(SheetCatalogue, ZeroGridOrCellSizeIsRejectedAtLoad) {
    // Each case has a single zero, once in the grid width and once in the sprite height, so one
    // zero component is enough to refuse the sheet. The message names the group, not the image
    // file.
    for (const char* sizes : {R"("grid_size": [0, 4], "sprite_size": [32, 32])",
                              R"("grid_size": [4, 4], "sprite_size": [32, 0])"}) {
        std::string doc = std::string("[{") + sizes + R"(, "sheet_name": "a.png", "group": "g"}])";
        EXPECT_EQ(failure_of([&] { parse_sheets(doc); }),
                  "sheets.json: sheet group \"g\" has a zero grid or sprite size");
    }
}

TEST(Appearances, GetSharesTheGroupOrFailsWithTheCatalogueMessage) {
    // The sheet table is empty here: finding an item's sprite group does not need its sheet.
    core::sprite::Appearances a({}, parse_sprites(R"({"items": [)" + group(100) + R"(], "outfits": []})"));
    auto found = a.get(100);
    // Comparing the raw pointers proves that get() hands out the very group in the table. An equal
    // copy would fail.
    EXPECT_EQ(found.get(), a.items.at(100).get());
    EXPECT_EQ(failure_of([&] { a.get(101); }), "item 101 is in items.json but missing from sprite.json");
}

// Runs a body with the working directory moved to a fresh folder.
class InTempWorkingDir : public testing::Test {
protected:
    // The working directory belongs to the whole process, so the old one is saved before the move.
    // TearDown puts it back before dir_ is destroyed, and the tests that follow do not start
    // inside the temporary folder.
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }
    test_support::TempDir dir_;
    std::filesystem::path previous_;
};

TEST_F(InTempWorkingDir, MissingFilesFailWithTheirMessages) {
    EXPECT_EQ(failure_of([] { core::sprite::load_sprites_file(); }), "Could not read sprites file");
    EXPECT_EQ(failure_of([] { core::sprite::load_sheets_file(); }), "Could not read sheets file");
    // create_directories makes sprite.json itself a folder, so the path exists but the read must
    // still fail, with the same message as for a missing file.
    std::filesystem::create_directories("assets/configs/sprite.json");  // a folder cannot be read as a file
    EXPECT_EQ(failure_of([] { core::sprite::load_sprites_file(); }), "Could not read sprites file");
}

TEST_F(InTempWorkingDir, LoadsTheFilesRelativeToTheWorkingDirectory) {
    test_support::write_file("assets/configs/sprite.json", R"({"items": [)" + group(9) + R"(], "outfits": []})");
    test_support::write_file("assets/configs/sheets.json",
                             R"([{"grid_size": [1, 1], "sprite_size": [32, 32], "sheet_name": "a.png", "group": "s"}])");
    EXPECT_TRUE(core::sprite::load_sprites_file().items.contains(9));
    EXPECT_TRUE(core::sprite::load_sheets_file().contains("s"));
}

}  // namespace
