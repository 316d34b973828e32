#include "engine/ecs/ecs.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
