#include "engine/ecs/ecs.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {
struct Position {
    int x = 0, y = 0;
    bool operator==(const Position&) const = default;
};
struct Speed {
    int v = 1;
};
struct Frozen {};
struct Tracked {
    std::shared_ptr<int> alive = std::make_shared<int>(1);
};
}  // namespace

TEST(World, StaleIdsNeverReachANewerEntity) {
    World w;
    Entity a = w.spawn(Position{1, 2});
    ASSERT_TRUE(w.despawn(a));
    Entity b = w.spawn(Position{3, 4});
    EXPECT_EQ(a.index, b.index);
    EXPECT_NE(a.generation, b.generation);
    EXPECT_FALSE(w.contains(a));
    EXPECT_EQ(w.get<Position>(a), nullptr);
    EXPECT_FALSE(w.insert(a, Speed{}));
    EXPECT_EQ(w.get<Position>(b)->x, 3);
}

TEST(World, ComponentsSurviveTableMovesAndAreDestroyedOnce) {
    World w;
    std::weak_ptr<int> watch;
    Entity keep = w.spawn(Tracked{}, Position{7, 7});
    {
        Tracked t;
        watch = t.alive;
        Entity e = w.spawn(std::move(t));
        // Moves through several tables, swapping with `keep` on the way.
        for (int i = 0; i < 3; ++i) {
            w.insert(e, Position{i, i});
            w.insert(e, Speed{i});
            w.remove<Position>(e);
            w.remove<Speed>(e);
        }
        EXPECT_FALSE(watch.expired());
        w.despawn(e);
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(w.get<Position>(keep)->x, 7);
}

namespace {
struct Body {};
struct Mass {
    int kg = 1;
};
struct Drag {};
struct Late {};
struct LateDefault {};
}  // namespace

// A lifecycle hook that registers a required component runs while the insert
// that fired it still reads its cached plan: registering drops the plan cache
// and may reallocate the list the plan's defaults point into.
TEST(World, HookThatRegistersARequiredComponentDuringAnInsert) {
    World w;
    w.register_required<Body, Mass>([] { return Mass{5}; });
    std::vector<std::string> fired;
    w.add_observer([&](Trigger<OnAdd<Body>>, World& world) {
        fired.push_back("add Body");
        world.register_required<Body, Drag>();      // grows Body's own list
        world.register_required<Late, LateDefault>();  // drops every plan
        world.spawn(Late{}, Position{});               // builds new plans at once
    });
    w.add_observer([&](Trigger<OnAdd<Mass>>) { fired.push_back("add Mass"); });
    w.add_observer([&](Trigger<OnInsert<Mass>>) { fired.push_back("insert Mass"); });

    Entity a = w.spawn(Body{});
    EXPECT_EQ(fired, (std::vector<std::string>{"add Body", "add Mass", "insert Mass"}));
    ASSERT_NE(w.get<Mass>(a), nullptr);
    EXPECT_EQ(w.get<Mass>(a)->kg, 5);
    // The new requirement holds for the next insert.
    Entity b = w.spawn(Body{});
    EXPECT_TRUE(w.has<Drag>(b));
}

// Writes through the world are seen by change detection exactly like writes
// through Mut<T>; reading, or taking write access without writing, is not.
TEST(World, DirectWritesAreMarkedChanged) {
    struct Case {
        const char* name;
        std::function<void(World&, Entity)> act;
        bool component_changed, resource_changed;
    };
    const Case cases[] = {
        {"read only", [](World& w, Entity e) { (void)w.get<Position>(e)->x, (void)w.resource<Speed>()->v; }, false,
         false},
        {"write access taken, nothing written",
         [](World& w, Entity e) { (void)w.get_mut<Position>(e)->get(), (void)w.resource_mut<Speed>()->get(); },
         false, false},
        {"component edited", [](World& w, Entity e) { w.get_mut<Position>(e)->edit().x = 9; }, true, false},
        {"resource edited", [](World& w, Entity) { w.resource_mut<Speed>()->edit().v = 9; }, false, true},
        {"same value kept", [](World& w, Entity e) { w.get_mut<Position>(e)->set_if_neq(Position{1, 2}); }, false,
         false},
    };
    for (const auto& c : cases) {
        World w;
        w.insert_resource(Speed{});
        Entity e = w.spawn(Position{1, 2});
        int changed_components = 0;
        bool resource_seen = false;
        auto reader = make_system([&](Query<const Position&, Changed<Position>> q, Res<Speed> s) {
            changed_components = int(q.count());
            resource_seen = s.is_changed();
        });
        reader->run(w);  // the first run sees the insertions
        c.act(w, e);
        reader->run(w);
        EXPECT_EQ(changed_components == 1, c.component_changed) << c.name;
        EXPECT_EQ(resource_seen, c.resource_changed) << c.name;
    }
}

TEST(World, WriteAccessIsEmptyWhenMissing) {
    World w;
    Entity e = w.spawn(Position{});
    EXPECT_FALSE(w.get_mut<Speed>(e).has_value());
    EXPECT_FALSE(w.resource_mut<Speed>().has_value());
    w.despawn(e);
    EXPECT_FALSE(w.get_mut<Position>(e).has_value());
}

namespace {
// A relation of the test's own, so the world is seen to follow the members of
// engine/ecs/relation.hpp and not one particular relation.
struct Holder {
    Entity of;
    Entity relation_up() const { return of; }
};
struct Held {
    std::vector<Entity> list;
    void relation_down(std::vector<Entity>& out) const { out.insert(out.end(), list.begin(), list.end()); }
    void relation_forget(Entity e) { std::erase(list, e); }
};
struct Poke {
    static constexpr bool propagates = true;
};
// top holds mid, mid holds low, built by hand.
struct HeldChain {
    World w;
    Entity top = w.spawn();
    Entity mid = w.spawn(Holder{top});
    Entity low = w.spawn(Holder{mid});
    HeldChain() {
        w.insert(top, Held{{mid}});
        w.insert(mid, Held{{low}});
    }
};
}  // namespace

TEST(WorldRelations, DespawnTakesWhatIsHeldBelowAndTheHolderForgetsIt) {
    HeldChain c;
    Entity other = c.w.spawn(Holder{c.top});
    c.w.get_mut<Held>(c.top)->bypass_change_detection().list.push_back(other);
    Tick before = c.w.change_tick();
    c.w.increment_change_tick();

    ASSERT_TRUE(c.w.despawn(c.mid));
    EXPECT_FALSE(c.w.contains(c.mid));
    EXPECT_FALSE(c.w.contains(c.low));
    EXPECT_TRUE(c.w.contains(other));
    EXPECT_EQ(c.w.get<Held>(c.top)->list, std::vector<Entity>{other});
    const Column* held = c.w.table(c.w.location(c.top)->table).column(detail::type_seq<Held>());
    EXPECT_GT(held->changed[c.w.location(c.top)->row], before);

    ASSERT_TRUE(c.w.despawn(c.top));
    EXPECT_FALSE(c.w.contains(other));
    EXPECT_EQ(c.w.entity_count(), 0u);
}

TEST(WorldRelations, PropagatingEventsBubbleAlongTheRelation) {
    HeldChain c;
    std::vector<Entity> heard;
    for (Entity e : {c.top, c.mid, c.low})
        c.w.observe_entity(e, [&heard](Trigger<Poke> t) { heard.push_back(t.target()); });
    c.w.trigger_at(Poke{}, c.low);
    EXPECT_EQ(heard, (std::vector<Entity>{c.low, c.mid, c.top}));
}
