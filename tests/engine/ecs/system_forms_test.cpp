// The short forms game modules write systems and observers with: a system
// named once, observers limited to targets with a component, one-off queries
// in exclusive code, and spawning with children.
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace probe {
// The functions in this namespace are empty because only their names are tested.
void step() {}
namespace {
// The expected name has no trace of the unnamed namespace.
void local_step() {}
}  // namespace
namespace inner {
// Has a parameter to show that naming works for functions that take queries too.
void count(Query<Entity>) {}
}  // namespace inner
}  // namespace probe

namespace {
struct Button {};
struct Disabled {};
struct Press {
    static constexpr bool propagates = true;
};
struct Label {
    std::string text;
};
struct Size {
    int w = 0;
};
}  // namespace

TEST(SystemForms, AFunctionIsNamedOnceByItsQualifiedName) {
    EXPECT_EQ(make_system(named<&probe::step>())->name(), "probe::step");
    EXPECT_EQ(make_system(named<&probe::local_step>())->name(), "probe::local_step");
    EXPECT_EQ(make_system(named<&probe::inner::count>())->name(), "probe::inner::count");
}

TEST(SystemForms, ObserverFiltersLimitItToMatchingTargets) {
    World w;
    std::vector<std::string> heard;
    // The filters are tested against the entity the event is aimed at. The label is read without a
    // null check, which holds because all three targets carry one.
    w.add_observer([&](Trigger<Press, With<Button>, Without<Disabled>> t) {
        heard.push_back(w.get<Label>(t.target())->text);
    });
    Entity panel = w.spawn(Label{"panel"}, Button{});
    Entity off = w.spawn(Label{"off"}, Button{}, Disabled{});
    Entity plain = w.spawn(Label{"plain"});
    for (Entity e : {panel, off, plain}) w.trigger_at(Press{}, e);
    w.trigger(Press{});  // no target: nothing to match
    EXPECT_EQ(heard, (std::vector<std::string>{"panel"}));
}

TEST(SystemForms, OneOffQueryReadsAndWritesWithChangeMarking) {
    World w;
    w.spawn(Size{1});
    w.spawn(Size{2}, Label{"b"});
    int changed = 0;
    // Assigned, not added up, so it holds the count of the latest run only.
    auto reader = make_system([&](Query<const Size&, Changed<Size>> q) { changed = int(q.count()); });
    reader->run(w);

    int total = 0;
    // Visits both sizes through Mut but edits just the labelled one. The sum is then 1 + 20 = 21,
    // and the reader must count one change, not two.
    for (auto [e, size] : w.query<Entity, Mut<Size>>())
        if (w.has<Label>(e)) size.edit().w = 20;
    for (const Size& size : w.query<const Size&>()) total += size.w;
    EXPECT_EQ(total, 21);
    EXPECT_EQ((w.query<Entity, With<Label>>().count()), 1u);
    reader->run(w);
    EXPECT_EQ(changed, 1);
}

TEST(SystemForms, SpawnWithChildrenKeepsOrderAndNesting) {
    World w;
    Entity root;
    // The commands only take effect in the apply call after the run, so the tree is inspected
    // after that.
    auto sys = make_system([&](Commands c) {
        root = c.spawn(Label{"root"})
                   .with_children([](ChildSpawner& p) {
                       p.spawn(Label{"a"});
                       p.spawn(Label{"b"}).with_children([](ChildSpawner& q) { q.spawn(Label{"b1"}); });
                       p.spawn(Label{"c"});
                   })
                   .id();
    });
    sys->run(w);
    w.apply(sys->meta().commands);

    // Gives an empty list for an entity without Children.
    auto labels_of = [&](Entity parent) {
        std::vector<std::string> out;
        if (const Children* kids = w.get<Children>(parent))
            for (Entity k : *kids) out.push_back(w.get<Label>(k)->text);
        return out;
    };
    // Must stop the test on a mismatch, since the next line indexes the second child.
    ASSERT_EQ(labels_of(root), (std::vector<std::string>{"a", "b", "c"}));
    const Entity b = (*w.get<Children>(root))[1];
    EXPECT_EQ(labels_of(b), (std::vector<std::string>{"b1"}));
    EXPECT_EQ(w.get<Parent>(b)->entity, root);
    // Takes the children and the grandchild along, so none of the five entities remains.
    w.despawn(root);
    EXPECT_EQ(w.entity_count(), 0u);
}
