/*
 * Checks how local transforms and visibility settings become global results down an entity
 * hierarchy. The tests spawn entities with local components, link them with add_child, and read
 * the computed components after app.update(), since nothing is propagated before that. Later edits
 * must be marked changed, and a second update then shows which entities were recomputed. Besides
 * plain composition, the cases cover reparenting, detaching, despawning and a parent that loses
 * its components.
 */
#include "engine/transform/plugin.hpp"
#include "engine/transform/propagate.hpp"

#include <gtest/gtest.h>

#include <numbers>

using namespace engine;

namespace {

constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;

struct TransformApp : ::testing::Test {
    App app;
    // Refers into app, so app must stay declared above it: members are initialised in declaration
    // order.
    World& w = app.world();
    TransformApp() { app.add_plugin(TransformPlugin{}); }

    // Dereferences without a check, so the entity must carry a GlobalTransform. The value dates
    // from the last app.update(), not from a later move().
    const GlobalTransform& global(Entity e) { return *w.get<GlobalTransform>(e); }
    void expect_at(Entity e, Vec3 where) {
        const Vec3 t = global(e).translation();
        EXPECT_NEAR(t.x, where.x, 1e-4f);
        EXPECT_NEAR(t.y, where.y, 1e-4f);
        EXPECT_NEAR(t.z, where.z, 1e-4f);
    }
    // Writes a local transform the way a system would (marked changed).
    void move(Entity e, Transform t) {
        w.get_mut<Transform>(e)->edit() = t;
        w.mark_changed<Transform>(e);
    }
};

TEST_F(TransformApp, ScaleRotationAndTranslationComposeThroughThreeLevels) {
    Entity root = w.spawn(Transform::from_xyz(10, 0, 1).with_scale({2, 2}));
    Entity mid = w.spawn(Transform::from_xyz(1, 0, 1).with_rotation(kQuarterTurn));
    Entity leaf = w.spawn(Transform::from_xyz(1, 0, 1).with_scale({3, 3}));
    add_child(w, root, mid);
    add_child(w, mid, leaf);
    app.update();

    expect_at(root, {10, 0, 1});
    expect_at(mid, {12, 0, 2});  // (1, 0) doubled by the root's scale
    // (1, 0) turned a quarter and doubled: (0, 2); depth offsets add unscaled.
    expect_at(leaf, {12, 2, 3});
    // The leaf's own x axis: scaled 3 × 2 and turned a quarter.
    const Vec2 tip = global(leaf).transform_point({1, 0});
    // The leaf's own position (12, 2) plus its x axis, which has become (0, 6).
    EXPECT_NEAR(tip.x, 12, 1e-4f);
    EXPECT_NEAR(tip.y, 8, 1e-4f);

    // Only the root is marked changed, yet both descendants must follow. The leaf's offset is
    // still turned to (0, 1) but no longer doubled, hence y = 6.
    move(root, Transform::from_xyz(0, 5, 0));  // scale back to 1
    app.update();
    expect_at(mid, {1, 5, 1});
    expect_at(leaf, {1, 6, 2});
}

TEST_F(TransformApp, ReparentingAndDetachingRecomputeFromTheNewParent) {
    Entity a = w.spawn(Transform::from_xyz(100, 0, 0));
    Entity b = w.spawn(Transform::from_xyz(0, 200, 0).with_scale({2, 2}));
    Entity child = w.spawn(Transform::from_xyz(1, 1, 0));
    Entity grandchild = w.spawn(Transform::from_xyz(1, 0, 0));
    add_child(w, a, child);
    add_child(w, child, grandchild);
    app.update();
    expect_at(grandchild, {102, 1, 0});

    // No Transform is edited here, so the new parent link alone must cause the recompute. The
    // child lands at 2 × (1, 1) + (0, 200), and the grandchild 2 further right.
    add_child(w, b, child);  // the local transform is kept
    app.update();
    expect_at(child, {2, 202, 0});
    expect_at(grandchild, {4, 202, 0});

    remove_parent(w, child);  // a root again: global = local
    app.update();
    expect_at(child, {1, 1, 0});
    expect_at(grandchild, {2, 1, 0});
}

TEST_F(TransformApp, OnlyChangedSubtreesAreRecomputed) {
    Entity still = w.spawn(Transform::from_xyz(1, 0, 0));
    Entity still_child = w.spawn(Transform::from_xyz(1, 0, 0));
    Entity moving = w.spawn(Transform::from_xyz(5, 0, 0));
    Entity moving_child = w.spawn(Transform::from_xyz(1, 0, 0));
    add_child(w, still, still_child);
    add_child(w, moving, moving_child);
    app.update();

    // A stale value left behind shows whether an entity was revisited.
    const GlobalTransform stale{Affine2{}, -99};
    // Bypassing change detection keeps the planted value from counting as a change itself, which
    // would spoil the check on the untouched branch.
    w.get_mut<GlobalTransform>(still_child)->bypass_change_detection() = stale;
    w.get_mut<GlobalTransform>(moving_child)->bypass_change_detection() = stale;
    move(moving, Transform::from_xyz(7, 0, 0));
    app.update();

    EXPECT_EQ(global(still_child), stale);
    expect_at(moving_child, {8, 0, 0});

    // A child's own change is picked up under an unchanged parent.
    move(still_child, Transform::from_xyz(2, 0, 0));
    app.update();
    expect_at(still_child, {3, 0, 0});
}

TEST_F(TransformApp, NewChildUnderAnUnchangedParentAndADespawnedParent) {
    Entity parent = w.spawn(Transform::from_xyz(10, 10, 0));
    app.update();
    Entity late = w.spawn(Transform::from_xyz(1, 0, 0));
    add_child(w, parent, late);
    app.update();
    expect_at(late, {11, 10, 0});

    Entity orphan = w.spawn(Transform::from_xyz(1, 0, 0));
    add_child(w, late, orphan);
    app.update();
    // Both late and orphan go at once, two levels down; the update that follows must cope with a
    // hierarchy that has just lost them.
    w.despawn(parent);  // takes its descendants with it
    app.update();
    EXPECT_FALSE(w.contains(orphan));
}

// One row of the visibility rule: Hidden hides, Visible shows even under a hidden parent, and
// Inherited takes the parent's result. The two flags are the resolved values expected after an
// update, not the settings.
struct VisibilityCase {
    const char* name;
    Visibility parent;
    Visibility child;
    bool parent_shown;
    bool child_shown;
};

class VisibilityTable : public ::testing::TestWithParam<VisibilityCase> {};

TEST_P(VisibilityTable, ChildFollowsTheRule) {
    const VisibilityCase& c = GetParam();
    App app;
    app.add_plugin(TransformPlugin{});
    World& w = app.world();
    // An inheriting root counts as shown, which is why a parent set to Inherited is expected to be
    // shown as well.
    Entity grand = w.spawn(Visibility::Inherited);
    Entity parent = w.spawn(c.parent);
    Entity child = w.spawn(c.child);
    // Always inherits, so it must match the child. In the row with Visible under Hidden, this
    // proves that the child's result is passed down rather than the hidden ancestor's.
    Entity grandchild = w.spawn(Visibility::Inherited);
    add_child(w, grand, parent);
    add_child(w, parent, child);
    add_child(w, child, grandchild);
    app.update();
    EXPECT_EQ(w.get<InheritedVisibility>(parent)->get(), c.parent_shown);
    EXPECT_EQ(w.get<InheritedVisibility>(child)->get(), c.child_shown);
    EXPECT_EQ(w.get<InheritedVisibility>(grandchild)->get(), c.child_shown);
    EXPECT_FALSE(w.get<ViewVisibility>(child)->get());  // set by the renderer only
}

INSTANTIATE_TEST_SUITE_P(
    Rules, VisibilityTable,
    ::testing::Values(
        VisibilityCase{"InheritedUnderInherited", Visibility::Inherited, Visibility::Inherited, true, true},
        VisibilityCase{"InheritedUnderHidden", Visibility::Hidden, Visibility::Inherited, false, false},
        VisibilityCase{"VisibleUnderHidden", Visibility::Hidden, Visibility::Visible, false, true},
        VisibilityCase{"HiddenUnderVisible", Visibility::Visible, Visibility::Hidden, true, false},
        VisibilityCase{"HiddenUnderHidden", Visibility::Hidden, Visibility::Hidden, false, false},
        VisibilityCase{"InheritedUnderVisible", Visibility::Visible, Visibility::Inherited, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformApp, VisibilityChangesReachTheSubtreeAndReparentingFollowsTheNewParent) {
    Entity shown = w.spawn(Visibility::Inherited);
    Entity hidden = w.spawn(Visibility::Hidden);
    Entity frame = w.spawn(Visibility::Inherited);
    Entity fill = w.spawn(Visibility::Inherited);
    add_child(w, shown, frame);
    add_child(w, frame, fill);
    app.update();
    EXPECT_TRUE(w.get<InheritedVisibility>(fill)->get());

    w.get_mut<Visibility>(frame)->edit() = Visibility::Hidden;
    w.mark_changed<Visibility>(frame);
    app.update();
    EXPECT_FALSE(w.get<InheritedVisibility>(fill)->get());

    // With the frame inheriting again, the hidden new parent is the only thing left that can hide
    // fill.
    w.get_mut<Visibility>(frame)->edit() = Visibility::Inherited;
    w.mark_changed<Visibility>(frame);
    add_child(w, hidden, frame);  // shown again, but under a hidden parent now
    app.update();
    EXPECT_FALSE(w.get<InheritedVisibility>(fill)->get());

    // The frame becomes an inheriting root and is therefore shown; fill follows, though it was
    // never edited itself.
    remove_parent(w, frame);
    app.update();
    EXPECT_TRUE(w.get<InheritedVisibility>(fill)->get());
}

}  // namespace

namespace {

// A parent that stops carrying the components places and shows its children
// as roots from the next frame on, although the children themselves did not
// change.
TEST_F(TransformApp, ChildrenOfAParentThatLosesItsComponentsBecomeRoots) {
    // The parent contributes both an offset of 10 and Hidden, so its loss can be seen in the
    // grandchild's position and in its visibility.
    Entity parent = w.spawn(Transform::from_xyz(10, 0, 0), Visibility::Hidden);
    Entity child = w.spawn(Transform::from_xyz(1, 0, 0), Visibility::Inherited);
    Entity grandchild = w.spawn(Transform::from_xyz(1, 0, 0), Visibility::Inherited);
    add_child(w, parent, child);
    add_child(w, child, grandchild);
    app.update();
    expect_at(grandchild, {12, 0, 0});
    EXPECT_FALSE(w.get<InheritedVisibility>(grandchild)->get());

    // The parent entity stays alive and the child is not detached by hand; only the components go.
    // The child's global x then equals its local 1, and the grandchild's is 1 + 1.
    w.remove<Transform>(parent);
    w.remove<Visibility>(parent);
    app.update();
    expect_at(child, {1, 0, 0});
    expect_at(grandchild, {2, 0, 0});
    EXPECT_TRUE(w.get<InheritedVisibility>(child)->get());
    EXPECT_TRUE(w.get<InheritedVisibility>(grandchild)->get());
}

}  // namespace
