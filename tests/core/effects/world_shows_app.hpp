/*
 * Builds a game app for a test and gives it short helpers to drive and inspect it. A test calls
 * start() first, since it creates the app that the other helpers reach through. It then triggers
 * events, steps frames, and reads components, resources or the effect instance table from the same
 * world. Time advances only with frames, by the step last set, so a test can work out the exact
 * moment of each check.
 */
#pragma once
// The modules that show server events in the world (effects, missiles,
// floating texts, text messages) in a headless app in game, on the map
// module's floors, with the sample pack's sheets and sprite groups plus
// groups made by each test. Frames advance the clock by `step` each.
#include "src/core/animation/tick.hpp"
#include "src/core/assets/catalogue_json.hpp"
#include "src/core/effects/effects.hpp"
#include "src/core/floating_text/floating_text.hpp"
#include "src/core/missiles/missiles.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/core/text/text.hpp"
#include "src/network/events/events.hpp"
#include "tests/support/map_world.hpp"

#include "engine/asset/plugin.hpp"
#include "engine/hierarchy/components.hpp"
#include "engine/render/assets_plugin.hpp"
#include "engine/render/plugin.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace world_shows {

using map::position::Position;
namespace ev = network::events;
namespace msg = network::messages;

// Built from a source directory macro that the build has to define as a string.
inline const std::filesystem::path kAssets = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";

// A sprite group on `sheet` with `count` sprite ids from `base`.
inline std::shared_ptr<core::sprite::SpriteGroup> group_on(std::string sheet, std::uint16_t id, std::uint32_t base,
                                                           std::uint32_t count = 1) {
    // Sprite ids run on from `base`: base 3 with count 2 gives {3, 4}. Pattern sizes are not set
    // here, so a test that needs a 3 × 3 pattern sets them on the returned group before passing it
    // to start().
    auto g = std::make_shared<core::sprite::SpriteGroup>();
    g->id = id;
    g->group = std::move(sheet);
    g->layers = 1;
    for (std::uint32_t i = 0; i < count; ++i) g->sprite_ids.push_back(base + i);
    g->boxes = {{0, 0, 32, 32}};
    return g;
}

// The app is made in start() rather than in SetUp(), so that each test can hand in its own groups
// and systems.
class WorldShowsApp : public testing::Test {
protected:
    // The sample pack's catalogues, then `effects` and `missiles` added or
    // replacing theirs by id; the sheet "big" has 64 × 64 cells.
    // `extra` adds the test's own systems.
    void start(std::vector<core::sprite::SharedSpriteGroup> effects = {},
               std::vector<core::sprite::SharedSpriteGroup> missiles = {},
               const std::function<void(engine::App&)>& extra = {}) {
        map_app = std::make_unique<test_support::MapApp>(test_support::item_catalogue({}));
        engine::App& app = map_app->app;
        app.add_plugin(engine::asset::AssetPlugin{kAssets});
        app.add_plugin(engine::render::RenderAssetsPlugin{});
        app.add_plugin(core::effects::EffectsPlugin{});
        app.add_plugin(core::missiles::MissilesPlugin{});
        app.add_plugin(core::floating_text::FloatingTextPlugin{});
        app.add_plugin(core::text::TextMessagesPlugin{});
        // Added directly as a system, not through a plugin. It runs only in game, so animators
        // stand still after leave_game().
        app.add_systems(engine::Update, &core::animation::tick_sprite_animators)
            .in_set<core::animation::AnimationSet>()
            .run_if(engine::in_state(core::GameState::InGame));
        // A file that can't be read is passed on as empty text instead of stopping the test here.
        auto read = [](const char* path) { return core::assets::read_whole_file(kAssets / path).value_or(""); };
        auto sheets = core::sprite::parse_sheets(read("configs/sheets.json"));
        // A fatal assertion needs a function returning void, so start() can't return a value. On
        // failure it leaves before the appearances are inserted or a frame has run.
        ASSERT_TRUE(sheets.contains("effects")) << "run scripts/prepare-assets.sh";
        sheets.emplace("big", core::sprite::SheetInfo("objects.png", {1, 1}, {64, 64}));
        auto tables = core::sprite::parse_sprites(read("configs/sprite.json"));
        // Keyed by the group's own id, so of two groups with the same id the later one wins. The
        // pointers are followed unchecked and must not be null.
        for (auto& g : effects) tables.effects[g->id] = g;
        for (auto& g : missiles) tables.missiles[g->id] = g;
        // The sheets and tables are moved from here, so additions to them have to come before this
        // line.
        app.insert_resource(core::sprite::Appearances(std::move(sheets), std::move(tables),
                                                      world().resource_unmarked<engine::asset::AssetServer>()));
        // Runs before the first update, so the test's systems take part from the first frame on.
        if (extra) extra(app);
        set_step(0.1);
        app.update();
    }

    // Replaces the earlier step and holds until the next call. start() sets 0.1 s itself, so a
    // test wanting another step has to call this after it.
    void set_step(double seconds) { map_app->app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{seconds}}); }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) map_app->app.update();
    }
    template <class E>
    void trigger(E event) {
        // Tests inspect the world straight after this call with no frame between, so they rely on
        // the handlers running within it.
        world().trigger(event);
    }
    void leave_game() {
        // This only requests the new state; the frame that follows carries out the change.
        world().resource_mut<engine::PendingState<core::GameState>>()->edit().value = core::GameState::LoginScreen;
        frame();
    }

    engine::World& world() { return map_app->world(); }
    template <class T>
    T& res() {
        return map_app->res<T>();
    }
    template <class T>
    const T& read() {
        return map_app->read<T>();
    }
    template <class T>
    const T* get(engine::Entity e) {
        // Callers must expect null when the entity lacks the component, as parent_of() does.
        return world().get<T>(e);
    }
    template <class... Ts>
    std::vector<engine::Entity> all() {
        // Copies the entities that have every listed component, so the list stays usable while the
        // test changes the world.
        std::vector<engine::Entity> out;
        for (auto e : world().query<engine::Entity, engine::With<Ts>...>()) out.push_back(e);
        return out;
    }
    engine::Entity floor(std::uint8_t z) { return read<map::floors::FloorEntities>()[z]; }
    engine::Entity parent_of(engine::Entity e) {
        const auto* p = get<engine::Parent>(e);
        // An entity without a parent yields a default entity instead of failing.
        return p ? p->get() : engine::Entity{};
    }
    const core::effects::EffectInstances& table() { return read<core::effects::EffectInstances>(); }

    std::unique_ptr<test_support::MapApp> map_app;
};

}  // namespace world_shows
