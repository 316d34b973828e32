// Sheet eviction with a fake real-time clock: the sweep runs
// once a second of real time and evicts a requested sheet that no SheetUser
// has named for 300 seconds, with one SheetEvicted per eviction.
#include "src/core/assets/catalogue_json.hpp"
#include "src/core/sheet_eviction/sheet_eviction.hpp"
#include "src/core/sprite/appearances.hpp"

#include "engine/asset/plugin.hpp"
#include "engine/render/assets_plugin.hpp"
#include "engine/render/image.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

namespace {

using namespace std::chrono_literals;
using core::sheet_eviction::SheetEvicted;
using core::sheet_eviction::SheetEviction;
using core::sheet_eviction::SheetUser;
using core::sheet_eviction::TimePoint;
using core::sprite::Appearances;

const std::filesystem::path kAssets = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";

struct Evicted {
    SheetEvicted event;
    double at;  // real seconds since start-up
};

// The eviction plugin on the sample pack's sheet catalogue, its real-time clock
// moved on by half a second each frame, so sweeps run at every whole second.
class SheetEvictionApp : public testing::Test {
protected:
    void SetUp() override {
        app.add_plugin(engine::asset::AssetPlugin{kAssets});
        app.add_plugin(engine::render::RenderAssetsPlugin{});
        app.add_plugin(core::sheet_eviction::SheetEvictionPlugin{});
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.5}});
        auto sheets = core::sprite::parse_sheets(core::assets::read_whole_file(kAssets / "configs/sheets.json").value_or("[]"));
        ASSERT_TRUE(sheets.contains("items") && sheets.contains("outfits")) << "run scripts/prepare-assets.sh";
        app.insert_resource(Appearances(std::move(sheets), {}, world().resource_unmarked<engine::asset::AssetServer>()));
        app.add_observer([log = evicted, &w = world()](engine::Trigger<SheetEvicted> t) {
            log->push_back({*t, w.resource<engine::RealTime>()->elapsed.count()});
        });
    }

    engine::World& world() { return app.world(); }
    Appearances& appearances() { return world().resource_mut<Appearances>()->edit(); }
    double now() { return world().resource<engine::RealTime>()->elapsed.count(); }
    void run_until(double seconds) {
        while (now() < seconds) app.update();
    }
    bool loaded(std::string_view group) {
        for (const auto& sheet : appearances().loaded_sheets())
            if (sheet.group == group) return true;
        return false;
    }
    engine::Entity spawn_user(std::string group) { return world().spawn(SheetUser{std::move(group)}); }

    engine::App app;
    std::shared_ptr<std::vector<Evicted>> evicted = std::make_shared<std::vector<Evicted>>();
};

TEST_F(SheetEvictionApp, SheetInUseIsNeverEvicted) {
    appearances().get_sheet("items");
    spawn_user("items");
    spawn_user("items");  // many users of one group count once
    run_until(1000);
    EXPECT_TRUE(evicted->empty());
    EXPECT_TRUE(loaded("items"));
}

// Requested at start-up, first seen by the sweep at 1 s: evicted by the
// sweep at 301 s, one event naming the group and its image, and the image is
// freed once the slot's handle was its last.
TEST_F(SheetEvictionApp, RequestedButNeverUsedIsEvictedAfterFiveMinutes) {
    const engine::asset::AssetId image = appearances().get_sheet("items").texture().id();
    run_until(300.5);  // the last frame before the sweep at 301 s
    EXPECT_TRUE(evicted->empty());
    EXPECT_TRUE(loaded("items"));
    run_until(305);
    ASSERT_EQ(evicted->size(), 1u);
    EXPECT_EQ(evicted->front().event.group, "items");
    EXPECT_EQ(evicted->front().event.sheet_name, "items.png");
    EXPECT_GE(evicted->front().at, 1 + 300);
    EXPECT_LE(evicted->front().at, 1 + 301);
    EXPECT_FALSE(loaded("items"));
    EXPECT_FALSE(world().resource<engine::asset::Assets<engine::render::Image>>()->contains(image));
    EXPECT_FALSE(world().resource<SheetEviction>()->last_used.contains("items"));

    run_until(320);
    EXPECT_EQ(evicted->size(), 1u) << "a later sweep finds no entry and triggers nothing";
}

// The last sweep to see the sheet in use was at 251 s, after the entity
// came back for a moment: the deadline runs from there, not from 100 s.
TEST_F(SheetEvictionApp, UserReappearingBeforeTheDeadlineRestartsTheCount) {
    appearances().get_sheet("outfits");
    engine::Entity user = spawn_user("outfits");
    run_until(100.5);
    world().despawn(user);
    run_until(250.5);
    user = spawn_user("outfits");
    run_until(251.5);
    world().despawn(user);
    run_until(550.5);
    EXPECT_TRUE(evicted->empty());
    run_until(560);
    ASSERT_EQ(evicted->size(), 1u);
    EXPECT_GE(evicted->front().at, 251 + 300);
    EXPECT_LE(evicted->front().at, 251 + 301);
}

TEST_F(SheetEvictionApp, SheetRequestedAgainAfterEvictionLoadsAnewAndCanBeEvictedAgain) {
    appearances().get_sheet("items");
    run_until(302);
    ASSERT_EQ(evicted->size(), 1u);

    run_until(400.2);
    const auto& sheet = appearances().get_sheet("items");
    EXPECT_TRUE(sheet.texture()) << "a new load of the same file";
    run_until(401.5);
    EXPECT_EQ(world().resource<SheetEviction>()->last_used.at("items"), TimePoint(401s)) << "a fresh entry";
    run_until(800);
    ASSERT_EQ(evicted->size(), 2u);
    EXPECT_GE(evicted->back().at, 401 + 300);
    EXPECT_LE(evicted->back().at, 401 + 301);
}

TEST_F(SheetEvictionApp, NoSweepWithoutAppearances) {
    world().remove_resource<Appearances>();
    run_until(400);
    EXPECT_TRUE(world().resource<SheetEviction>()->last_used.empty());
}

TEST(ExpiredGroups, AtLeastFiveMinutesUnusedAndNotInTheFuture) {
    struct Case {
        const char* name;
        TimePoint last_used;
        bool in_use;
        bool expired;
    };
    const TimePoint now = 1000s;
    const Case cases[] = {
        {"exactly 300 s", now - 300s, false, true},
        {"one nanosecond short", now - 300s + 1ns, false, false},
        {"long ago", 0s, false, true},
        {"long ago but in use", 0s, true, false},
        {"after now", now + 1s, false, false},
    };
    for (const Case& c : cases) {
        std::unordered_set<std::string_view> in_use;
        if (c.in_use) in_use.insert("g");
        const auto groups = core::sheet_eviction::expired_groups({{"g", c.last_used}}, in_use, now);
        EXPECT_EQ(groups.size(), c.expired ? 1u : 0u) << c.name;
    }
}

// Entries of a group the catalogue lacks, or of a sheet whose slot is
// already empty, expire without an event and are forgotten.
TEST(Sweep, ExpiredGroupsWithNothingToReleaseAreDroppedSilently) {
    core::sprite::SheetTable sheets;
    sheets.emplace("items", core::sprite::SheetInfo{"items.png", {8, 5}, {32, 32}});
    Appearances appearances(std::move(sheets), {});
    SheetEviction eviction;
    eviction.last_used = {{"items", 0s}, {"gone", 0s}, {"recent", 900s}};
    const auto events = core::sheet_eviction::sweep(appearances, eviction, {}, 1000s);
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(eviction.last_used.size(), 1u);
    EXPECT_TRUE(eviction.last_used.contains("recent"));
}

}  // namespace
