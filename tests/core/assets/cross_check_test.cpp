// The start-up consistency check between items.json, sprite.json and sheets.json.
#include "src/core/assets/catalogue_json.hpp"
#include "src/core/assets/cross_check.hpp"
#include "tests/core/assets/catalogue_text.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using core::assets::CatalogueError;

using catalogue_text::group;
using catalogue_text::item;
using catalogue_text::kSheets;

// Both texts are whole JSON documents. The sheets are the same in each case and offer only the
// sheet group "a", so any other group name is a missing one.
struct CrossCase {
    const char* name;
    std::string sprites;
    std::string items;
    std::string expected_failure;  // empty: the catalogues agree
};

class CatalogueCrossCheck : public testing::TestWithParam<CrossCase> {};

TEST_P(CatalogueCrossCheck, Check) {
    const auto& c = GetParam();
    // Parsing stays outside the try block: a text that a reader refuses then fails the test as an
    // uncaught exception and can't pass for a failed cross-check.
    core::sprite::Appearances appearances(core::sprite::parse_sheets(kSheets), core::sprite::parse_sprites(c.sprites));
    auto items = core::items::parse_items(c.items);
    std::string failure;
    try {
        core::assets::check_catalogues(appearances, items);
    } catch (const CatalogueError& e) {
        failure = e.what();
    }
    // An empty text here means that nothing was thrown, so one comparison covers both agreement
    // and failure.
    EXPECT_EQ(failure, c.expected_failure);
}

// In item_without_sprite_group both 7 and 5 lack a group and 7 comes first in the file, yet 5 is
// named: the lowest id is reported, whatever the file order. The moving_outfit case keeps its
// still sprite on the valid sheet, so only a check of the moving sprite can find the fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueCrossCheck,
    testing::Values(
        CrossCase{"consistent",
                  R"({"items": [)" + group(1, "a") + R"(], "outfits": [{"id": 2, "still_sprite": )" + group(0, "a") +
                      R"(, "moving_sprite": )" + group(0, "a") + R"(}], "effects": [)" + group(3, "a") + "]}",
                  "[" + item(1) + "]", ""},
        CrossCase{"item_without_sprite_group", R"({"items": [)" + group(1, "a") + R"(], "outfits": []})",
                  "[" + item(1) + "," + item(7) + "," + item(5) + "]",
                  "item 5 is in items.json but missing from sprite.json"},
        CrossCase{"item_group_on_missing_sheet", R"({"items": [)" + group(1, "b") + R"(], "outfits": []})",
                  "[" + item(1) + "]",
                  "item 1 in sprite.json names sheet group \"b\", which is missing from sheets.json"},
        CrossCase{"moving_outfit_group_on_missing_sheet",
                  R"({"items": [], "outfits": [{"id": 2, "still_sprite": )" + group(0, "a") +
                      R"(, "moving_sprite": )" + group(0, "c") + "}]}",
                  "[]", "outfit 2 in sprite.json names sheet group \"c\", which is missing from sheets.json"},
        CrossCase{"missile_on_missing_sheet",
                  R"({"items": [], "outfits": [], "missiles": [)" + group(4, "m") + "]}", "[]",
                  "missile 4 in sprite.json names sheet group \"m\", which is missing from sheets.json"}),
    [](const auto& info) { return info.param.name; });

// The folder is empty, so the reader must throw a CatalogueError. If it returned normally, failure
// would stay empty and the comparison would fail.
TEST(ItemsFile, MissingFileFailsWithItsMessage) {
    test_support::TempDir dir;
    std::string failure;
    try {
        core::items::load_items_file(dir.path());
    } catch (const CatalogueError& e) {
        failure = e.what();
    }
    EXPECT_EQ(failure, "Could not read items file");
}

}  // namespace
