/*
 * Exercises the links between parent and child entities, which are stored twice: Children on the
 * parent holds the ordered list, and Parent on the child names the entity above it. Each test
 * builds a fresh World, changes links through free functions, despawning or queued commands, and
 * reads the result back through two small helpers. Work by commands takes two steps in a fixed
 * order: running the system records the commands, and applying its queue changes the world. The
 * last test also runs a reader system before and after a change, to see that change detection
 * notices it.
 */
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace engine;

namespace {
struct Local2 {
    float x = 0;
};

// Returns a copy, so the result stays usable after the world changes. A parent without a Children
// component gives the same empty vector as one whose list is empty.
std::vector<Entity> children_of(World& w, Entity parent) {
    std::vector<Entity> out;
    if (const Children* c = w.get<Children>(parent)) out.assign(c->begin(), c->end());
    return out;
}
// A missing Parent component reads as the null entity, which is how the tests recognise a root or
// a detached child.
Entity parent_of(World& w, Entity child) {
    const Parent* p = w.get<Parent>(child);
    return p ? p->entity : Entity::null();
}
}  // namespace

TEST(Hierarchy, ChildrenKeepOrderAndIndexInsertion) {
    World w;
    Entity p = w.spawn();
    Entity a = w.spawn(), b = w.spawn(), c = w.spawn(), d = w.spawn();
    add_child(w, p, a);
    add_child(w, p, b);
    insert_child(w, p, 1, c);    // a c b
    insert_child(w, p, 99, d);   // clamped to the end
    EXPECT_EQ(children_of(w, p), (std::vector<Entity>{a, c, b, d}));
    EXPECT_EQ((*w.get<Children>(p))[1], c);
    add_child(w, p, a);  // moving within the same parent: to the end
    EXPECT_EQ(children_of(w, p), (std::vector<Entity>{c, b, d, a}));
    EXPECT_EQ(parent_of(w, c), p);
}

TEST(Hierarchy, ReparentDetachAndKeepTheChildsOwnComponents) {
    World w;
    Entity p1 = w.spawn(), p2 = w.spawn();
    Entity child = w.spawn(Local2{3.5f});
    add_child(w, p1, child);
    // The child comes first here but second in add_child. Both arguments are entities, so a swap
    // would still compile.
    set_parent(w, child, p2);
    EXPECT_TRUE(children_of(w, p1).empty());
    EXPECT_EQ(children_of(w, p2), std::vector<Entity>{child});
    EXPECT_EQ(parent_of(w, child), p2);
    EXPECT_FLOAT_EQ(w.get<Local2>(child)->x, 3.5f);
    remove_parent(w, child);
    EXPECT_TRUE(children_of(w, p2).empty());
    EXPECT_TRUE(parent_of(w, child).is_null());
    EXPECT_TRUE(w.contains(child));
}

TEST(Hierarchy, RefusesToMakeAnEntityItsOwnAncestor) {
    World w;
    Entity a = w.spawn(), b = w.spawn(), c = w.spawn();
    add_child(w, a, b);
    add_child(w, b, c);
    // c is a grandchild of a, so hanging a under c would close the loop a, b, c, a; the self-link
    // below is the shortest such loop. A refusal is a false return that leaves the existing links
    // as they were.
    EXPECT_FALSE(add_child(w, c, a));
    EXPECT_FALSE(add_child(w, a, a));
    EXPECT_EQ(parent_of(w, b), a);
    EXPECT_TRUE(parent_of(w, a).is_null());
}

TEST(Hierarchy, DespawningAChildLeavesTheParentsListCleanAndParentDespawnIsRecursive) {
    World w;
    Entity root = w.spawn();
    Entity a = w.spawn(), b = w.spawn(), grand = w.spawn();
    add_child(w, root, a);
    add_child(w, root, b);
    add_child(w, b, grand);
    w.despawn(a);
    EXPECT_EQ(children_of(w, root), std::vector<Entity>{b});
    // Reaches b through root and grand through b. Since a is already gone, the count has to fall
    // to zero.
    w.despawn(root);
    EXPECT_FALSE(w.contains(b));
    EXPECT_FALSE(w.contains(grand));
    EXPECT_EQ(w.entity_count(), 0u);
}

TEST(Hierarchy, CommandsBuildTreesWithIdsReservedAtOnce) {
    World w;
    // The ids can be used while the system is still running, so later commands in the queue can
    // name entities spawned by earlier ones.
    auto s = make_system([](Commands c) {
        Entity parent = c.spawn().id();
        Entity first = c.spawn(Local2{1}).id();
        Entity second = c.spawn(Local2{2}).id();
        // second goes in alone, then first is put at index 0 ahead of it. The values 1 and 2 read
        // back below prove that order.
        c.entity(parent).add_child(second).insert_child(0, first);
        Entity loose = c.spawn().id();
        c.entity(loose).set_parent(parent);
        c.entity(loose).remove_parent();
        Entity other = c.spawn().id();
        c.entity(parent).add_child(other).remove_child(other);
    });
    s->run(w);
    w.apply(s->meta().commands);
    // The parent's id stays inside the lambda, so this relies on the first entity spawned in a
    // fresh world being Entity{0, 0}.
    Entity parent = Entity{0, 0};
    ASSERT_EQ(children_of(w, parent).size(), 2u);
    EXPECT_FLOAT_EQ(w.get<Local2>(children_of(w, parent)[0])->x, 1.0f);
    EXPECT_FLOAT_EQ(w.get<Local2>(children_of(w, parent)[1])->x, 2.0f);
    EXPECT_EQ(w.entity_count(), 5u);  // the detached ones stay alive
}

// Every way a child leaves its parent's list must show up as a change of the
// parent's Children, or a reader of Changed<Children> keeps a stale list.
TEST(Hierarchy, EveryWayOfLeavingMarksTheOldParentsChildrenChanged) {
    struct Case {
        const char* name;
        // A plain function pointer cannot hold captures, so the world and both entities are passed
        // in.
        void (*leave)(World&, Entity parent, Entity child);
    };
    const Case cases[] = {
        {"remove_parent", [](World& w, Entity, Entity child) { remove_parent(w, child); }},
        {"remove_child", [](World& w, Entity parent, Entity child) { remove_child(w, parent, child); }},
        {"reparent", [](World& w, Entity, Entity child) { add_child(w, w.spawn(), child); }},
        {"despawn", [](World& w, Entity, Entity child) { w.despawn(child); }},
        {"despawn by command", [](World& w, Entity, Entity child) {
             auto s = make_system([child](Commands c) { c.despawn(child); });
             s->run(w);
             w.apply(s->meta().commands);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Entity parent = w.spawn();
        // The sibling stays behind, so the parent still has a list for the query to report after
        // the child has left.
        Entity child = w.spawn(), sibling = w.spawn();
        add_child(w, parent, child);
        add_child(w, parent, sibling);
        std::vector<Entity> changed;
        auto reader = make_system([&](Query<Entity, Changed<Children>> q) {
            changed.clear();
            for (Entity e : q) changed.push_back(e);
        });
        // This run uses up the changes made by add_child; without it the next run would report the
        // parent whatever leave does.
        reader->run(w);  // sees the set-up
        c.leave(w, parent, child);
        reader->run(w);
        EXPECT_EQ(children_of(w, parent), std::vector<Entity>{sibling});
        // Searches for the parent instead of comparing the whole result, because the reparent case
        // also changes the Children of a newly spawned entity.
        EXPECT_NE(std::find(changed.begin(), changed.end(), parent), changed.end());
    }
}
