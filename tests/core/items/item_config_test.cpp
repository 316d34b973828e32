// The item catalogue: each key's strictness rule, the flags, and the
// resolution of received item lists.
#include "src/core/assets/catalogue_json.hpp"
#include "src/shared/core/item_config.hpp"
#include "tests/support/log_capture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace {

using core::assets::CatalogueError;
using core::items::ItemConfig;
using core::items::ItemFlag;
using core::items::parse_items;
using network::messages::InventorySlot;
using network::messages::ItemEntry;
using network::messages::ItemId;
using nlohmann::json;

// Builds small JSON catalogues in memory, loads them through parse_items and checks what comes out
// or how the load fails. The entry helper makes a valid item that a test then changes in one
// respect, parse_one loads it alone, and failure_of turns a failed load into its message. The last
// tests load a two-item catalogue and resolve received item lists against it. This array's order
// has no effect on the flag order checked below, because a json object sorts its keys.
const char* const kBoolKeys[] = {"is_ground", "is_border", "can_walk", "fullbank", "top", "is_container",
                                 "can_move", "cumulative", "can_take", "bottom", "usable", "avoid",
                                 "lying_object", "block_sight", "dont_hide", "multiuse", "forceuse",
                                 "liquid_pool", "liquid_container", "rune"};

// An entry with no flags: every boolean false except the two whose false adds one.
json entry(std::function<void(json&)> change = {}) {
    // A braced list of pairs that start with a string becomes a json object, here with the single
    // key id.
    json e = {{"id", 100u}};
    for (const char* key : kBoolKeys) e[key] = false;
    e["can_walk"] = true;
    e["can_move"] = true;
    // The change runs last so that it can overwrite or erase any default. An empty std::function
    // tests false and is skipped, since calling it would throw.
    if (change) change(e);
    return e;
}

// Needs an entry that loads and carries an id fitting 16 bits, because the lookup result is
// dereferenced unchecked. The config is returned by value, so it outlives the local catalogue.
ItemConfig parse_one(const json& e) {
    auto configs = parse_items(json::array({e}).dump());
    return *configs.get(e["id"].get<std::uint16_t>());
}

// Catches CatalogueError alone, so any other exception type escapes and fails the test by itself.
std::string failure_of(const json& doc) {
    try {
        parse_items(doc.dump());
    } catch (const CatalogueError& e) {
        return e.what();
    }
    // A text that no expected message equals, so a load that wrongly succeeds shows up plainly in
    // the comparison.
    return "<no failure>";
}

// The name becomes the suffix of the generated test's name, so it must be unique and hold just
// letters, digits and underscores.
struct BadEntry {
    std::string name;
    json value;
};

class BadItemEntry : public testing::TestWithParam<BadEntry> {};

TEST_P(BadItemEntry, StopsTheWholeLoadWithTheFixedMessage) {
    // A valid entry with another id comes first, which shows that one bad entry fails the load
    // even after a good one was read.
    json doc = json::array({entry([](json& e) { e["id"] = 1u; }), GetParam().value});
    EXPECT_EQ(failure_of(doc), "Could not read items file");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadItemEntry,
    testing::Values(BadEntry{"id_missing", entry([](json& e) { e.erase("id"); })},
                    BadEntry{"id_negative", entry([](json& e) { e["id"] = -5; })},
                    BadEntry{"id_string", entry([](json& e) { e["id"] = "100"; })},
                    BadEntry{"ground_without_speed", entry([](json& e) { e["is_ground"] = true; })},
                    BadEntry{"ground_speed_fraction", entry([](json& e) {
                                 // Without this flag the fraction would be ignored, as
                                 // ground_speed is read for ground items alone.
                                 e["is_ground"] = true;
                                 e["ground_speed"] = 1.5;
                             })},
                    BadEntry{"slot_string", entry([](json& e) { e["slot"] = "1"; })},
                    BadEntry{"slot_eleven", entry([](json& e) { e["slot"] = 11u; })},
                    BadEntry{"elevation_negative", entry([](json& e) { e["elevation"] = -1; })},
                    BadEntry{"elevation_bool", entry([](json& e) { e["elevation"] = true; })},
                    BadEntry{"rune_missing", entry([](json& e) { e.erase("rune"); })},
                    BadEntry{"is_ground_missing", entry([](json& e) { e.erase("is_ground"); })},
                    BadEntry{"can_walk_null", entry([](json& e) { e["can_walk"] = nullptr; })},
                    BadEntry{"top_number", entry([](json& e) { e["top"] = 1u; })},
                    BadEntry{"entry_not_object", json(5u)}),
    [](const auto& info) { return info.param.name; });

TEST(ItemCatalogue, TopLevelMustBeAnArray) {
    // An empty object is valid JSON, so this failure comes from the shape check and carries the
    // fixed message, not a parser message.
    EXPECT_EQ(failure_of(json::object()), "Could not read items file");
}

TEST(ItemCatalogue, InvalidJsonFailsWithTheReadersMessage) {
    try {
        parse_items("[{");
        // FAIL records the failure and returns from the test, so a load that does not throw cannot
        // pass unnoticed.
        FAIL() << "no failure";
    } catch (const CatalogueError& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("parse error"));
    }
}

TEST(ItemCatalogue, PlainEntryHasNothingOptional) {
    ItemConfig c = parse_one(entry());
    EXPECT_EQ(c.id, 100);
    EXPECT_FALSE(c.minimap_color);
    EXPECT_FALSE(c.ground_speed);
    EXPECT_FALSE(c.slot);
    EXPECT_FALSE(c.elevation);
    // Empty because entry sets can_walk and can_move to true; a false there would add NotWalkable
    // or NotMovable.
    EXPECT_TRUE(c.flags.empty());
    EXPECT_FALSE(c.name);
}

TEST(ItemCatalogue, GroundSpeedIsReadOnlyForGround) {
    EXPECT_EQ(parse_one(entry([](json& e) {
                  e["is_ground"] = true;
                  // Too large a speed is cut to its low 16 bits instead of being refused: 65686 -
                  // 65536 = 150.
                  e["ground_speed"] = 65536u + 150u;
              })).ground_speed,
              std::optional<std::uint16_t>(150));
    EXPECT_FALSE(parse_one(entry([](json& e) { e["ground_speed"] = 150u; })).ground_speed);
    // For an item that is not ground even a value of the wrong type passes, since the key is not
    // looked at.
    EXPECT_FALSE(parse_one(entry([](json& e) { e["ground_speed"] = "fast"; })).ground_speed);
}

TEST(ItemCatalogue, MinimapColorIsLenient) {
    // The colour keeps its low 8 bits, 300 - 256 = 44. A string or a fraction leaves the field
    // empty, where other keys would stop the load.
    EXPECT_EQ(parse_one(entry([](json& e) { e["minimap_color"] = 300u; })).minimap_color,
              std::optional<std::uint8_t>(44));
    EXPECT_FALSE(parse_one(entry([](json& e) { e["minimap_color"] = "red"; })).minimap_color);
    EXPECT_FALSE(parse_one(entry([](json& e) { e["minimap_color"] = 1.5; })).minimap_color);
}

TEST(ItemCatalogue, SlotsFollowTheEquipmentTable) {
    // The position in this array is the number used in the catalogue, so 0 stands for BothHands
    // and 10 for Trinket.
    const InventorySlot expected[] = {InventorySlot::BothHands, InventorySlot::Head,      InventorySlot::Amulet,
                                      InventorySlot::Backpack,  InventorySlot::Chest,     InventorySlot::RightHand,
                                      InventorySlot::LeftHand,  InventorySlot::Legs,      InventorySlot::Feet,
                                      InventorySlot::Ring,      InventorySlot::Trinket};
    for (unsigned n = 0; n <= 10; ++n)
        EXPECT_EQ(parse_one(entry([&](json& e) { e["slot"] = n; })).slot, expected[n]) << n;
    // A null slot counts as no slot, unlike the string and the number 11, which fail the load.
    EXPECT_FALSE(parse_one(entry([](json& e) { e["slot"] = nullptr; })).slot);
}

TEST(ItemCatalogue, SlotElevenLogsTheEntryBeforeFailing) {
    test_support::LogCapture log;
    json bad = entry([](json& e) { e["slot"] = 11u; });
    EXPECT_EQ(failure_of(json::array({bad})), "Could not read items file");
    // The entry was parsed again from text, yet its dump matches this one because keys are sorted
    // and the compact form is the same.
    EXPECT_THAT(log.lines(), testing::Contains("info velmoran_client::core::items: " + bad.dump()));
}

TEST(ItemCatalogue, ElevationAndNameAreStored) {
    ItemConfig c = parse_one(entry([](json& e) {
        // 264 wraps to 8 in eight bits. Only the size is forgiven: a negative or boolean elevation
        // stops the load.
        e["elevation"] = 256u + 8u;
        e["name"] = "wooden table";
    }));
    EXPECT_EQ(c.elevation, std::optional<std::uint8_t>(8));
    EXPECT_EQ(c.name, std::optional<std::string>("wooden table"));
    // A name that is not a string is dropped without failing the entry.
    EXPECT_FALSE(parse_one(entry([](json& e) { e["name"] = 5u; })).name);
}

TEST(ItemCatalogue, FlagsComeInKeyOrder) {
    json all = entry([](json& e) {
        for (const char* key : kBoolKeys) e[key] = true;
        e["can_walk"] = false;
        e["can_move"] = false;
        // Needed because is_ground is now true, and a ground item without a speed fails to load.
        e["ground_speed"] = 100u;
    });
    const std::vector<ItemFlag> expected{
        ItemFlag::IsGround,   ItemFlag::IsBorder,  ItemFlag::NotWalkable,  ItemFlag::Fullbank,   ItemFlag::Top,
        ItemFlag::IsContainer, ItemFlag::NotMovable, ItemFlag::Cumulative, ItemFlag::CanTake,    ItemFlag::Bottom,
        ItemFlag::Usable,     ItemFlag::Avoid,     ItemFlag::LyingObject,  ItemFlag::BlockSight, ItemFlag::DontHide,
        ItemFlag::Multiuse,   ItemFlag::Forceuse,  ItemFlag::LiquidPool,   ItemFlag::LiquidContainer, ItemFlag::Rune};
    ItemConfig c = parse_one(all);
    EXPECT_EQ(c.flags, expected);
    EXPECT_TRUE(c.has(ItemFlag::LyingObject));
    // LyingObject is the thirteenth flag in the list but has the number 19, so the order of the
    // flags does not follow their enum values.
    EXPECT_EQ(static_cast<int>(ItemFlag::LyingObject), 19);
}

TEST(ItemCatalogue, LaterEntryWithTheSameIdWins) {
    auto configs = parse_items(json::array({entry([](json& e) { e["name"] = "first"; }),
                                            entry([](json& e) { e["name"] = "second"; })})
                                   .dump());
    // Both entries keep the default id 100, so the second replaces the first and does not add a
    // config.
    EXPECT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs.get(100)->name, std::optional<std::string>("second"));
}

class ResolveItems : public testing::Test {
protected:
    // Items 100 and 101 are known to these tests. GoogleTest builds a new fixture for each test,
    // so each one loads its own catalogue.
    core::items::ItemConfigs configs = parse_items(
        json::array({entry(), entry([](json& e) { e["id"] = 101u; })}).dump());

    static std::optional<ItemEntry> item(std::uint16_t id, std::uint8_t data) { return ItemEntry{ItemId{id}, data}; }
};

TEST_F(ResolveItems, KeepsOrderAndSharesConfigs) {
    std::vector<std::optional<ItemEntry>> list{item(100, 3), item(101, 1)};
    auto items = configs.resolve_items(list);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    // Comparing addresses shows that the resolved item points at the catalogue's own config and
    // not at a copy.
    EXPECT_EQ((*items)[0]->config.get(), configs.get(100).get());
    EXPECT_EQ((*items)[0]->data, 3);
    EXPECT_EQ((*items)[1]->config->id, 101);
    EXPECT_EQ((*items)[1]->data, 1);
}

TEST_F(ResolveItems, UnknownIdGivesNothing) {
    std::vector<std::optional<ItemEntry>> list{item(100, 3), item(999, 1)};
    // One unknown id voids the whole result, including item 100 before it.
    EXPECT_FALSE(configs.resolve_items(list));
}

TEST_F(ResolveItems, StopsAtTheFirstEmptyEntry) {
    // The empty entry ends the list before 999 is looked up, so the unknown id behind it does no
    // harm and one item remains.
    std::vector<std::optional<ItemEntry>> list{item(100, 3), std::nullopt, item(999, 1)};
    auto items = configs.resolve_items(list);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->size(), 1u);
    std::vector<std::optional<ItemEntry>> leading_empty{std::nullopt, item(100, 1)};
    // An empty list is still a successful result, distinct from the missing result that an unknown
    // id gives.
    ASSERT_TRUE(configs.resolve_items(leading_empty));
    EXPECT_TRUE(configs.resolve_items(leading_empty)->empty());
    EXPECT_TRUE(configs.resolve_items({})->empty());
}

}  // namespace
