// Item icons: the pattern an icon shows, what an icon is made of, its count
// label, its animation, and that it keeps its sheet from eviction.
#include "src/items/ui_item.hpp"

#include "src/camera/cameras.hpp"
#include "src/core/animation/tick.hpp"
#include "src/core/sheet_eviction/sheet_eviction.hpp"
#include "src/core/sprite/catalogue.hpp"
#include "text_outline/component.hpp"

#include "engine/asset/plugin.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/render/assets_plugin.hpp"
#include "engine/render/components.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using core::items::ItemConfig;
using core::items::ItemFlag;
using core::items::TileItem;
using core::sprite::SpriteGroup;
using engine::Entity;
using items::ui_item::IconPattern;
using items::ui_item::UiItem;

// The build passes in the source root, so the catalogues and the asset folder are found whatever
// directory the tests run from.
const std::filesystem::path kSource = VELMORAN_SOURCE_DIR;

// Sets only the id and the flags and leaves every other field at its default, so a case depends on
// nothing but its flags.
std::shared_ptr<const ItemConfig> config_with(std::uint16_t id, std::vector<ItemFlag> flags) {
    auto c = std::make_shared<ItemConfig>();
    c->id = id;
    c->flags = std::move(flags);
    return c;
}

// Carries the grid's size but no sprite ids: enough to choose a pattern, not to draw one.
SpriteGroup group_of(std::uint32_t px, std::uint32_t py) {
    SpriteGroup g;
    g.pattern_x = px;
    g.pattern_y = py;
    return g;
}

TEST(IconPattern, ByCountForStacksByFluidForFluidsElseTheFirst) {
    const std::vector<ItemFlag> stack{ItemFlag::Cumulative};
    const std::vector<ItemFlag> container{ItemFlag::LiquidContainer};
    const std::vector<ItemFlag> pool{ItemFlag::LiquidPool};
    const std::vector<ItemFlag> stacked_fluid{ItemFlag::Cumulative, ItemFlag::LiquidContainer};
    struct Case {
        const char* name;
        std::vector<ItemFlag> flags;
        std::uint32_t px, py, data;
        IconPattern want;
    };
    // Stacks of 1 to 4 use the top row, column count - 1; larger ones step along the second row at
    // 5, 10, 25 and 50. For fluids, data selects a table entry, and the wanted cells fit column
    // entry % 4 and row entry / 4, each wrapped to the grid: entry 10 gives (2, 2). With one
    // column, entry 1 gives (0, 0); dividing by the grid's own width would give row 1. The
    // stackable fluid falls through to the fluid rule, where data 2 is entry 7: (3, 1).
    const Case cases[] = {
        {"stack of 0 shows one piece", stack, 4, 2, 0, {0, 0}},
        {"stack of 1", stack, 4, 2, 1, {0, 0}},
        {"stack of 4", stack, 4, 2, 4, {3, 0}},
        {"stack of 5", stack, 4, 2, 5, {0, 1}},
        {"stack of 7", stack, 4, 2, 7, {0, 1}},
        {"stack of 10", stack, 4, 2, 10, {1, 1}},
        {"stack of 24", stack, 4, 2, 24, {1, 1}},
        {"stack of 25", stack, 4, 2, 25, {2, 1}},
        {"stack of 49", stack, 4, 2, 49, {2, 1}},
        {"stack of 50", stack, 4, 2, 50, {3, 1}},
        {"stack of 250", stack, 4, 2, 250, {3, 1}},
        {"stack without a 4 by 2 grid", stack, 2, 2, 7, {0, 0}},
        {"container without fluid", container, 4, 3, 0, {0, 0}},
        {"water, the table's first entry", container, 4, 3, 1, {1, 0}},
        {"water with one column wraps", container, 1, 3, 1, {0, 0}},
        {"blood is 2", pool, 4, 3, 5, {2, 0}},
        {"candyfluid is 10", container, 4, 3, 19, {2, 2}},
        {"chocolate is 9", container, 4, 3, 20, {1, 2}},
        {"past the table", container, 4, 3, 21, {0, 0}},
        {"taken as a byte", container, 4, 3, 256 + 1, {1, 0}},
        {"stackable fluid without a 4 by 2 grid", stacked_fluid, 4, 3, 2, {3, 1}},
        {"any other item", {}, 4, 2, 7, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(items::ui_item::icon_pattern(*config_with(1, c.flags), c.data, group_of(c.px, c.py)), c.want);
    }
}

// The sample pack's catalogues in a world with an asset loader; icons are
// spawned through a command queue as a system would.
class ItemIconTest : public testing::Test {
protected:
    void SetUp() override {
        // The plugins go in before the Appearances resource, which is built from the AssetServer
        // found in the world.
        app.add_plugin(engine::asset::AssetPlugin{kSource / "assets"});
        app.add_plugin(engine::render::RenderAssetsPlugin{});
        app.insert_resource(core::sprite::Appearances(core::sprite::load_sheets_file(kSource),
                                                      core::sprite::load_sprites_file(kSource),
                                                      world().resource_unmarked<engine::asset::AssetServer>()));
        items = core::items::load_items_file(kSource);
        // A fatal failure in SetUp keeps the test body from running, so no icon is built from a
        // missing config.
        ASSERT_TRUE(items.get(240)) << "the sample pack has the apple";
    }
    engine::World& world() { return app.world(); }
    const core::sprite::Appearances& appearances() { return *world().resource<core::sprite::Appearances>(); }

    // Returns the entity with its components already in place. The spawn only records commands,
    // and it takes its config from the items member, so a test that needs another item must
    // replace that member first.
    Entity icon(std::uint16_t id, std::uint8_t data, engine::Vec2 at = {}) {
        engine::CommandQueue queue;
        engine::Commands commands(world(), queue);
        auto& layouts = world().resource_mut<engine::asset::Assets<engine::asset::TextureAtlasLayout>>()->edit();
        const Entity e = items::ui_item::spawn_item_icon(
            commands, std::make_shared<const TileItem>(TileItem{items.get(id), data}), appearances(), layouts,
            font, at);
        // Until the queue is applied the entity has no components to read, and the lookups in the
        // tests would return null.
        world().apply(queue);
        return e;
    }
    // Null when the entity has no Children component, so callers check the pointer before the
    // size.
    const engine::Children* children(Entity e) { return world().get<engine::Children>(e); }

    engine::App app;
    core::items::ItemConfigs items;
    engine::text::FontHandle font;
};

TEST_F(ItemIconTest, AnIconDrawsItsSpriteCellFromItsSheet) {
    const Entity e = icon(240, 7, {12, 30});  // seven apples: the pile of 5..9
    const auto* shown = world().get<UiItem>(e);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->item->config->id, 240);

    const auto& node = *world().get<engine::ui::Node>(e);
    EXPECT_EQ(node.width, engine::ui::Val::px(32));
    EXPECT_EQ(node.height, engine::ui::Val::px(32));
    EXPECT_EQ(world().get<engine::ui::UiTransform>(e)->translation, (engine::Vec2{12, 30}));
    EXPECT_EQ(*world().get<engine::render::RenderLayers>(e), engine::render::RenderLayers::layer(camera::kUiLayer));
    EXPECT_EQ(world().get<core::sheet_eviction::SheetUser>(e)->group, "items");

    const auto& image = *world().get<engine::ui::ImageNode>(e);
    const auto& sheet = appearances().get_sheet("items");
    EXPECT_EQ(image.image.id(), sheet.texture().id());
    ASSERT_TRUE(image.atlas);
    // The apple's sprites are 36..43 in a 4 × 2 grid; (0, 1) is the fifth.
    EXPECT_EQ(image.atlas->index, 40u);
    // The animator's first phase is the same cell as the atlas index, so the picture does not jump
    // when the animation starts.
    EXPECT_EQ(world().get<core::animation::SpriteAnimator>(e)->sprites[0], 40u);
    const auto* layout =
        world().resource<engine::asset::Assets<engine::asset::TextureAtlasLayout>>()->get(image.atlas->layout);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->columns, 8u);
    EXPECT_EQ(layout->rows, 6u);
    EXPECT_EQ(layout->cell_size, (engine::Vec2{32, 32}));
    // Cells are numbered row by row: 40 % 8 = 0 gives the column, and 40 / 8 = 5 the row, 160
    // pixels down.
    EXPECT_EQ(layout->cell(40)->x, 0);
    EXPECT_EQ(layout->cell(40)->y, 5 * 32);
}

TEST_F(ItemIconTest, OnlyStacksOfTwoOrMoreCarryTheirCount) {
    struct Case {
        std::uint16_t id;
        std::uint8_t data;
        const char* label;  // none: no label
    };
    // 255 is the largest count the data byte holds. The last two items carry data above 1 and
    // still get no label, so the number alone does not decide it.
    const Case cases[] = {{240, 1, nullptr}, {240, 2, "2"}, {240, 100, "100"}, {200, 255, "255"},
                          {210, 5, nullptr},  // a flask of fluid 5 is one flask
                          {250, 3, nullptr}};
    for (const Case& c : cases) {
        // The cast prints a number; a std::uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << c.id << " × " << int(c.data));
        const Entity e = icon(c.id, c.data);
        const auto* kids = children(e);
        if (!c.label) {
            EXPECT_TRUE(!kids || kids->empty());
            continue;
        }
        ASSERT_TRUE(kids && kids->size() == 1);
        const Entity label = (*kids)[0];
        const auto& text = world().get<engine::text::Text>(label)->sections.at(0);
        EXPECT_EQ(text.text, c.label);
        EXPECT_EQ(text.size, 10);
        EXPECT_EQ(text.color, engine::render::Color::white());
        // The label lies over the icon and must not take the pointer from it.
        EXPECT_EQ(*world().get<engine::ui::Pickable>(label), engine::ui::Pickable::ignore());
        EXPECT_EQ(world().get<text_outline::component::TextOutline>(label)->width, 1.0f);
        const auto& place = *world().get<engine::ui::Node>(label);
        // Absolute with right and bottom at 0 pins the label to the icon's lower right corner.
        EXPECT_EQ(place.position_type, engine::ui::PositionType::Absolute);
        EXPECT_EQ(place.right, engine::ui::Val::px(0));
        EXPECT_EQ(place.bottom, engine::ui::Val::px(0));
    }
}

// An animated item: its icon's cell follows the animator phase by phase,
// and icons whose animator stood still are not written.
TEST_F(ItemIconTest, TheCellFollowsTheAnimation) {
    auto& appearances = world().resource_mut<core::sprite::Appearances>()->edit();
    // A copy, because the catalogue's own group for 250 must stay as it is for the icon that
    // stands still.
    auto group = std::make_shared<SpriteGroup>(*appearances.items.at(250));
    group->id = 900;
    // One sprite for each of the three phases, so the expected cell is simply the phase's entry in
    // this list.
    group->sprite_ids = {44, 45, 46};
    group->animation = core::sprite::UniformAnimation{3, core::sprite::Milliseconds{100},
                                                      core::sprite::LoopType::infinite()};
    appearances.items[900] = group;
    // The right side is evaluated before the assignment, so get(250) still reads the sample pack's
    // catalogue.
    items = core::items::ItemConfigs({{900, config_with(900, {})}, {250, items.get(250)}});

    // Each update advances the clock by exactly one 100 ms phase.
    app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.1}});
    app.add_systems(engine::Update, engine::named<&core::animation::tick_sprite_animators>())
        .in_set<core::animation::AnimationSet>();
    // Must run after the tick; the other way round the cell would lag the animator by a frame and
    // the list below would start with 44.
    app.add_systems(engine::Update, engine::named<&items::ui_item::animate_ui_items>())
        .after<core::animation::AnimationSet>();
    const Entity moving = icon(900, 1);
    const Entity still = icon(250, 1);
    const auto cell = [&](Entity e) { return world().get<engine::ui::ImageNode>(e)->atlas->index; };
    EXPECT_EQ(cell(moving), 44u);
    std::vector<std::uint32_t> seen;
    // Three phases and four updates, so the run passes the end of the loop and shows the wrap back
    // to 44.
    for (int i = 0; i < 4; ++i) {
        app.update();
        seen.push_back(cell(moving));
    }
    // One phase per frame of 0.1 s, looping.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{45, 46, 44, 45}));
    EXPECT_EQ(cell(still), 44u) << "the sword's one sprite";
}

// A sheet an icon draws from stays loaded however long the icon lives, and
// goes five minutes after the icon does.
TEST_F(ItemIconTest, AnIconKeepsItsSheetFromEviction) {
    app.add_plugin(core::sheet_eviction::SheetEvictionPlugin{});
    app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.5}});
    // Shared between the observer, which the app keeps, and the test, which reads it.
    auto evicted = std::make_shared<std::vector<std::string>>();
    app.add_observer([evicted](engine::Trigger<core::sheet_eviction::SheetEvicted> t) { evicted->push_back(t->group); });
    // Takes a point on the app's clock, not a duration, so successive calls must name later times.
    // The clock moves in half-second steps, so 400 seconds are about 800 updates.
    const auto run_until = [&](double seconds) {
        while (world().resource<engine::RealTime>()->elapsed.count() < seconds) app.update();
    };
    const Entity e = icon(240, 3);
    // Well past the five minutes after which an unused sheet would go.
    run_until(400);
    EXPECT_TRUE(evicted->empty());
    world().despawn(e);
    // The icon went at about 400, so the sheet is due at about 700; five seconds are left for
    // slack.
    run_until(705);
    // Comparing the whole list also shows that the sheet was evicted just once and no other group
    // with it.
    EXPECT_EQ(*evicted, (std::vector<std::string>{"items"}));
}

}  // namespace
