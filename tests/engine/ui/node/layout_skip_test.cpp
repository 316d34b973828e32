// Layout skips frames in which nothing it reads changed. These tests make a
// frame with nothing changed, then one change of each kind, and check that
// the results match a layout of the changed interface built from scratch:
// a skip that missed the change would leave the old results in place.
#include "engine/transform/visibility.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/ui_layout.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

namespace engine::ui {
namespace {

Node sized(float width, float height) {
    Node n;
    n.width = Val::px(width);
    n.height = Val::px(height);
    return n;
}

layout::MeasureFunc measure(float height) {
    return [height](const layout::MeasureInput&) { return layout::Size{30, height}; };
}

// Two roots: a scrolled column holding two boxes, a text and a tall box (so
// there is room to scroll), plus an entity that is not a node yet; and a
// box half the window wide holding one child.
struct Scene {
    App app;
    std::map<std::string, Entity> named;

    Scene() {
        app.add_plugin(UiLayoutPlugin{});
        app.insert_resource(UiViewport{{400, 300}, 2.0f});
        World& w = app.world();
        Node column = sized(100, 100);
        column.flex_direction = FlexDirection::Column;
        column.overflow = Overflow::both(OverflowAxis::Scroll);
        named["column"] = w.spawn(column, ScrollPosition{{0, 10}});
        named["a"] = w.spawn(sized(10, 10));
        named["b"] = w.spawn(sized(10, 10), ZIndex{-1});
        named["text"] = w.spawn(Node{}, ContentSize{measure(20), 0});
        Node tall = sized(10, 200);
        tall.flex_shrink = 0;
        named["tall"] = w.spawn(tall);
        named["plain"] = w.spawn_empty();
        for (const char* child : {"a", "b", "text", "tall", "plain"}) add_child(w, at("column"), at(child));
        Node half = sized(0, 40);
        half.width = Val::percent(50);
        half.left = Val::px(150);
        named["half"] = w.spawn(half);
        named["c"] = w.spawn(sized(5, 5));
        add_child(w, at("half"), at("c"));
    }
    World& world() { return app.world(); }
    Entity at(const std::string& name) const { return named.at(name); }

    struct Result {
        ComputedNode computed;
        UiGlobalTransform global;
        friend bool operator==(const Result&, const Result&) = default;
    };
    // The results of the named entities that are nodes.
    std::map<std::string, Result> results() {
        std::map<std::string, Result> out;
        for (const auto& [name, e] : named)
            if (world().has<Node>(e)) out[name] = {*world().get<ComputedNode>(e), *world().get<UiGlobalTransform>(e)};
        return out;
    }
};

struct Edit {
    const char* name;
    std::function<void(Scene&)> apply;
};

void PrintTo(const Edit& edit, std::ostream* os) { *os << edit.name; }

class EditAfterASteadyFrame : public testing::TestWithParam<Edit> {};

TEST_P(EditAfterASteadyFrame, ReachesTheResultsAsAFreshLayoutWould) {
    Scene scene;
    scene.app.update();
    scene.app.update();  // nothing changed
    const auto steady = scene.results();
    GetParam().apply(scene);
    scene.app.update();
    const auto edited = scene.results();

    Scene fresh;
    GetParam().apply(fresh);
    fresh.app.update();

    EXPECT_NE(edited, steady) << "the edit should change a result";
    ASSERT_EQ(edited.size(), fresh.results().size());
    for (const auto& [name, want] : fresh.results()) {
        SCOPED_TRACE(name);
        const Scene::Result& got = edited.at(name);
        EXPECT_EQ(got.computed.size, want.computed.size);
        EXPECT_EQ(got.computed.scroll_position, want.computed.scroll_position);
        EXPECT_EQ(got.computed.visible, want.computed.visible);
        EXPECT_EQ(got.computed.stack_index, want.computed.stack_index);
        EXPECT_EQ(got.computed.inverse_scale_factor, want.computed.inverse_scale_factor);
        EXPECT_EQ(got.global, want.global);
        EXPECT_EQ(got, want);
    }
}

// Each edit goes through change detection as game code's writes do: an
// insert, a hierarchy call, or an in-place write marked changed. The
// resources are edited in place unmarked: layout compares them by value.
const Edit edits[] = {
    {"style", [](Scene& s) {
         s.world().get_mut<Node>(s.at("a"))->edit().width = Val::px(20);
         s.world().mark_changed<Node>(s.at("a"));
     }},
    {"content_revision", [](Scene& s) {
         ContentSize& content = s.world().get_mut<ContentSize>(s.at("text"))->edit();
         content.measure = measure(5);
         ++content.revision;
         s.world().mark_changed<ContentSize>(s.at("text"));
     }},
    {"content_removed", [](Scene& s) { s.world().remove<ContentSize>(s.at("text")); }},
    // A new component is new content, whatever revision it starts at.
    {"content_replaced", [](Scene& s) { s.world().insert(s.at("text"), ContentSize{measure(5), 0}); }},
    {"scroll", [](Scene& s) {
         s.world().get_mut<ScrollPosition>(s.at("column"))->edit().offset.y = 40;
         s.world().mark_changed<ScrollPosition>(s.at("column"));
     }},
    {"scroll_removed", [](Scene& s) { s.world().remove<ScrollPosition>(s.at("column")); }},
    {"reparent", [](Scene& s) { add_child(s.world(), s.at("half"), s.at("b")); }},
    {"child_added", [](Scene& s) {
         s.named["new"] = s.world().spawn(sized(10, 10));
         insert_child(s.world(), s.at("column"), 0, s.at("new"));
     }},
    // A new root in the first root's table: placed and stacked as a fresh layout would.
    {"root_spawned", [](Scene& s) { s.named["new"] = s.world().spawn(sized(10, 10), ScrollPosition{}); }},
    {"child_removed", [](Scene& s) { remove_parent(s.world(), s.at("a")); }},
    // A child becomes its old parent's parent: whichever of the two the
    // mirror visits first, it must not see a cycle.
    {"parent_and_child_swap", [](Scene& s) {
         remove_parent(s.world(), s.at("a"));
         add_child(s.world(), s.at("a"), s.at("column"));
     }},
    {"becomes_a_node", [](Scene& s) { s.world().insert(s.at("plain"), sized(10, 30)); }},
    {"stops_being_a_node", [](Scene& s) { s.world().remove<Node>(s.at("a")); }},
    {"z_index", [](Scene& s) { s.world().insert(s.at("a"), ZIndex{1}); }},
    {"z_index_removed", [](Scene& s) { s.world().remove<ZIndex>(s.at("b")); }},
    {"global_z", [](Scene& s) { s.world().insert(s.at("a"), GlobalZIndex{1}); }},
    {"ui_transform", [](Scene& s) {
         s.world().get_mut<UiTransform>(s.at("column"))->edit().translation = {5, 0};
         s.world().mark_changed<UiTransform>(s.at("column"));
     }},
    {"visibility", [](Scene& s) { s.world().insert(s.at("column"), Visibility::Hidden); }},
    {"viewport_resize", [](Scene& s) { s.world().resource_mut<UiViewport>()->edit().size = {600, 300}; }},
    {"viewport_scale_factor", [](Scene& s) { s.world().resource_mut<UiViewport>()->edit().scale_factor = 1; }},
    {"ui_scale", [](Scene& s) { s.world().resource_mut<UiScale>()->edit().value = 1.5f; }},
    {"despawn", [](Scene& s) {
         s.world().despawn(s.at("a"));
         s.named.erase("a");
     }},
    // As many nodes as before: the new one must still be noticed.
    {"despawn_and_spawn", [](Scene& s) {
         s.world().despawn(s.at("a"));
         s.named.erase("a");
         s.named["new"] = s.world().spawn(sized(10, 20));
         add_child(s.world(), s.at("half"), s.at("new"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Layout, EditAfterASteadyFrame, testing::ValuesIn(edits),
                         [](const testing::TestParamInfo<Edit>& info) { return std::string(info.param.name); });

TEST(LayoutSkip, SteadyFramesWriteNothing) {
    Scene scene;
    std::size_t computed_marks = 0, global_marks = 0;
    scene.app.add_systems(Last, [&](Query<Entity, Changed<ComputedNode>> computed,
                                    Query<Entity, Changed<UiGlobalTransform>> global) {
        computed_marks = global_marks = 0;
        for (Entity e : computed) (void)e, ++computed_marks;
        for (Entity e : global) (void)e, ++global_marks;
    });
    scene.app.update();
    EXPECT_EQ(computed_marks, 7u);  // every node, the first time
    EXPECT_EQ(global_marks, 7u);
    const auto laid_out = scene.world().resource<UiLayoutState>()->tree.stats().roots_computed;
    for (int frame = 0; frame < 3; ++frame) {
        scene.app.update();
        EXPECT_EQ(computed_marks, 0u) << frame;
        EXPECT_EQ(global_marks, 0u) << frame;
    }
    EXPECT_EQ(scene.world().resource<UiLayoutState>()->tree.stats().roots_computed, laid_out);

    // A write that leaves the style as it was is a reason to look, not a change.
    scene.world().mark_changed<Node>(scene.at("a"));
    scene.app.update();
    EXPECT_EQ(computed_marks, 0u);
    EXPECT_EQ(global_marks, 0u);
}

// While the window is minimised layout does not run, and removals are
// forgotten after two frames; once the window is back (at its old size) a
// removal made meanwhile still counts.
TEST(LayoutSkip, RemovalWhileMinimisedIsSeenWhenTheWindowReturns) {
    Scene scene;
    scene.app.update();
    const UiViewport window = *scene.world().resource<UiViewport>();
    const auto before = scene.results();
    scene.app.insert_resource(UiViewport{{0, 0}, 0.0f});
    scene.app.update();
    scene.world().remove<ZIndex>(scene.at("b"));
    for (int frame = 0; frame < 3; ++frame) scene.app.update();
    scene.app.insert_resource(window);
    scene.app.update();

    Scene fresh;
    fresh.world().remove<ZIndex>(fresh.at("b"));
    fresh.app.update();
    EXPECT_NE(scene.results(), before);
    EXPECT_EQ(scene.results(), fresh.results());
}

TEST(LayoutSkip, RunCutShortByAnErrorIsDoneAgainNextFrame) {
    Scene scene;
    auto calls = std::make_shared<int>(0);
    scene.world().insert(scene.at("text"), ContentSize{[calls](const layout::MeasureInput&) {
                                                          if ((*calls)++ == 0) throw std::runtime_error("not ready");
                                                          return layout::Size{30, 20};
                                                      },
                                                      0});
    scene.app.update();  // the measure throws: the run fails and is logged
    scene.app.update();  // nothing changed since, yet the failed run is redone

    Scene fresh;
    fresh.app.update();
    EXPECT_GT(*calls, 1);
    EXPECT_EQ(scene.results(), fresh.results());
}

}  // namespace
}  // namespace engine::ui
