/*
 * Drives the pointer frame by frame over a small node tree and checks which entity hears which
 * event, and in what order. Observers on the three fixture nodes append to one log, frame() sets
 * the input and runs an update, and heard_by() filters the log for a single node. Picking uses the
 * layout of an earlier frame, so tests that spawn nodes or change style or visibility run one more
 * update before they pick. A new Pickable needs no such update. The log keeps growing through a
 * test, so expectations cover all its frames so far.
 */
#include "engine/input/button_input.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/ui_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::ui {
namespace {

using input::MouseButton;

// A 200 × 200 root with a 100 × 100 panel at (0, 0) holding a 50 × 50
// button at (0, 0); logical = physical pixels.
struct PointerApp : ::testing::Test {
    PointerApp() {
        app.add_plugin(UiLayoutPlugin{});
        app.add_plugin(UiPointerPlugin{});
        app.insert_resource(UiViewport{{400, 400}, 1.0f});
        root = w().spawn(sized(200, 200));
        panel = w().spawn(sized(100, 100));
        button = w().spawn(sized(50, 50));
        add_child(w(), root, panel);
        add_child(w(), panel, button);
        for (Entity e : {root, panel, button}) record(e);
        app.update();  // layout; picking uses it from the next frame on
        // Tests start from an empty log, whatever the setup frame put there.
        log.clear();
    }
    static Node sized(float width, float height) {
        Node n;
        n.width = Val::px(width);
        n.height = Val::px(height);
        return n;
    }
    World& w() { return app.world(); }
    std::string name(Entity e) {
        return e == root ? "root" : e == panel ? "panel" : e == button ? "button" : "other";
    }
    // Logs "<event>@<notified entity>" for every event an entity hears.
    void record(Entity e) {
        // A node that hears its own event logs "over@button"; when the event bubbled up from a
        // descendant, the source is added, as in "over@panel<button".
        auto add = [this, e](const char* kind, Entity original) {
            log.push_back(std::string(kind) + "@" + name(e) + (original == e ? "" : "<" + name(original)));
        };
        w().observe_entity(e, [add](Trigger<Pointer<Over>> t) { add("over", t.original_target()); });
        w().observe_entity(e, [add](Trigger<Pointer<Out>> t) { add("out", t.original_target()); });
        w().observe_entity(e, [add](Trigger<Pointer<Pressed>> t) { add("pressed", t.original_target()); });
        w().observe_entity(e, [add](Trigger<Pointer<Released>> t) { add("released", t.original_target()); });
        w().observe_entity(e, [add](Trigger<Pointer<Click>> t) { add("click", t.original_target()); });
        w().observe_entity(e, [add](Trigger<Pointer<DragStart>> t) { add("dragstart", t.original_target()); });
        w().observe_entity(e, [add](Trigger<Pointer<DragEnd>> t) { add("dragend", t.original_target()); });
        w().observe_entity(e, [add](Trigger<Pointer<Scroll>> t) { add("scroll", t.original_target()); });
    }
    // Only what the button itself hears, to keep sequences short.
    std::vector<std::string> heard_by(const std::string& who) {
        std::vector<std::string> out;
        // An entry with '<' bubbled up from a descendant, so heard_by("panel") keeps "over@panel"
        // and drops "over@panel<button".
        for (const auto& l : log)
            if (l.find("@" + who) != std::string::npos && l.find('<') == std::string::npos) out.push_back(l);
        return out;
    }
    // Runs one frame with the pointer at pos. An empty press leaves the mouse button as it was,
    // true presses it and false releases it.
    void frame(std::optional<Vec2> pos, std::optional<bool> press = {}, MouseButton b = MouseButton::Left) {
        auto& buttons = w().resource_mut<input::ButtonInput<MouseButton>>()->edit();
        // This drops the press or release of the previous frame but not the held state; drags rely
        // on the button staying down over frames that pass no press.
        buttons.clear();
        if (press) *press ? buttons.press(b) : buttons.release(b);
        w().resource_mut<UiPointerInput>()->edit().position = pos;
        app.update();
    }
    App app;
    Entity root, panel, button;
    std::vector<std::string> log;
};

TEST_F(PointerApp, EventsBubbleToAncestors) {
    frame(Vec2{10, 10}, true);
    EXPECT_EQ(log, (std::vector<std::string>{"over@button", "over@panel<button", "over@root<button",
                                             "pressed@button", "pressed@panel<button", "pressed@root<button"}));
}

TEST_F(PointerApp, StopPropagationKeepsAncestorsOut) {
    // The logging observer on the button still hears the press, since stopping propagation affects
    // only the ancestors.
    w().observe_entity(button, [](Trigger<Pointer<Pressed>> t) { t.propagate(false); });
    frame(Vec2{10, 10}, true);
    EXPECT_EQ(log, (std::vector<std::string>{"over@button", "over@panel<button", "over@root<button",
                                             "pressed@button"}));
}

TEST_F(PointerApp, ClickComesBeforeDragEnd) {
    std::vector<Drag> drags;
    // Drag is not among the events that record() logs, so it is collected here and is absent from
    // the sequence below.
    w().observe_entity(button, [&](Trigger<Pointer<Drag>> t) { drags.push_back(t->event); });
    frame(Vec2{10, 10}, true);
    frame(Vec2{14, 10});
    frame(Vec2{20, 13});
    frame(Vec2{20, 13}, false);
    EXPECT_EQ(heard_by("button"), (std::vector<std::string>{"over@button", "pressed@button", "dragstart@button",
                                                            "released@button", "click@button", "dragend@button"}));
    ASSERT_EQ(drags.size(), 2u);
    // Delta counts from the previous frame, (14, 10) to (20, 13); distance counts from the press
    // at (10, 10). The release frame does not move the pointer, so it adds no third drag.
    EXPECT_EQ(drags[1].delta, (Vec2{6, 3}));
    EXPECT_EQ(drags[1].distance, (Vec2{10, 3}));
}

TEST_F(PointerApp, OverAndOutKeepComingDuringADrag) {
    frame(Vec2{10, 10}, true);
    frame(Vec2{70, 70});   // onto the panel, off the button, button still held
    frame(Vec2{150, 150});  // onto the root only
    frame(Vec2{150, 150}, false);
    // The drag belongs to the node that was pressed: the button hears its start and end although
    // the pointer has left it, while the release goes to the root beneath the pointer.
    EXPECT_EQ(heard_by("button"), (std::vector<std::string>{"over@button", "pressed@button", "out@button",
                                                            "dragstart@button", "dragend@button"}));
    EXPECT_EQ(heard_by("panel"), (std::vector<std::string>{"over@panel", "out@panel"}));
    // Released over the root: no click anywhere.
    EXPECT_EQ(heard_by("root"), (std::vector<std::string>{"over@root", "released@root"}));
}

TEST_F(PointerApp, PassThroughNodesLetTheNodeBeneathHaveThePointer) {
    w().insert(button, Pickable::ignore());
    frame(Vec2{10, 10}, true);
    EXPECT_TRUE(heard_by("button").empty());
    EXPECT_EQ(heard_by("panel"), (std::vector<std::string>{"over@panel", "pressed@panel"}));
}

TEST_F(PointerApp, HiddenNodesAreNotPicked) {
    w().insert(button, Visibility::Hidden);
    // Visibility reaches picking through layout, so the hidden state has to be laid out before the
    // pointer arrives.
    app.update();
    frame(Vec2{10, 10}, true);
    EXPECT_TRUE(heard_by("button").empty());
    EXPECT_EQ(heard_by("panel"), (std::vector<std::string>{"over@panel", "pressed@panel"}));
}

TEST_F(PointerApp, FullWindowRootBlocksWhatIsBeneathAndTheWorld) {
    Node full;
    full.width = Val::percent(100);
    full.height = Val::percent(100);
    Entity cover = w().spawn(full, GlobalZIndex{10});
    app.update();
    frame(Vec2{10, 10}, true);
    // The cover has no logging observers, so an empty log means that the button, panel and root,
    // all under (10, 10), heard nothing.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(w().resource<PointerOverUi>()->value);

    w().insert(cover, Pickable::ignore());
    // The point lies outside the 200 × 200 root, so only the cover is there, and it now lets the
    // pointer through.
    frame(Vec2{300, 300});  // nothing there
    EXPECT_FALSE(w().resource<PointerOverUi>()->value);
}

TEST_F(PointerApp, ClippedPartsAreNotPicked) {
    // The button pokes out of a clipping panel; only its visible part picks.
    w().get_mut<Node>(panel)->edit().overflow = Overflow::both(OverflowAxis::Clip);
    w().get_mut<Node>(panel)->edit().width = Val::px(30);
    // One mark after both writes is enough for the next update to pick them up.
    w().mark_changed<Node>(panel);
    app.update();
    // At x = 40 the pointer is past the right edge of the panel, now 30 wide, so the pick falls
    // through to the root; x = 20 further down is inside.
    frame(Vec2{40, 10});
    EXPECT_TRUE(heard_by("button").empty());
    EXPECT_EQ(heard_by("root"), (std::vector<std::string>{"over@root"}));
    frame(Vec2{20, 10});
    EXPECT_EQ(heard_by("button"), (std::vector<std::string>{"over@button"}));
}

TEST_F(PointerApp, TopmostByGlobalZThenZIndex) {
    Entity low = w().spawn(sized(50, 50), ZIndex{5});
    Entity high = w().spawn(sized(50, 50), GlobalZIndex{1});
    app.update();
    // The global index of 1 beats the plain index of 5, and hits holds only the topmost node
    // because it blocks those below. Without its global index, high falls back among the roots,
    // where low's 5 wins.
    EXPECT_EQ(ui_pick(w(), {10, 10}).hits, (std::vector<Entity>{high}));
    w().remove<GlobalZIndex>(high);
    app.update();
    EXPECT_EQ(ui_pick(w(), {10, 10}).hits, (std::vector<Entity>{low}));
}

TEST_F(PointerApp, ScrollGoesToTheHoveredNode) {
    // The scroll is queued before frame(), which writes only the position and so leaves it for the
    // update. The update empties the queue, so a scroll is delivered once.
    w().resource_mut<UiPointerInput>()->edit().scrolls = {{platform::WheelUnit::Line, {0, -2}}};
    frame(Vec2{10, 10});
    EXPECT_EQ(heard_by("button"), (std::vector<std::string>{"over@button", "scroll@button"}));
    EXPECT_TRUE(w().resource<UiPointerInput>()->scrolls.empty());
}

TEST_F(PointerApp, InteractionAndHoverState) {
    w().insert(panel, Interaction::None, HoverState{});
    w().insert(root, HoverState{});
    frame(Vec2{10, 10});
    EXPECT_EQ(*w().get<Interaction>(panel), Interaction::Hovered);  // through its child
    // The first flag is for the pointer being on the node itself, the second also counts its
    // descendants. The panel is hovered only through the button; the root later gets both when the
    // pointer is on it directly.
    EXPECT_EQ(*w().get<HoverState>(panel), (HoverState{false, true}));
    frame(Vec2{10, 10}, true);
    EXPECT_EQ(*w().get<Interaction>(panel), Interaction::Pressed);
    frame(Vec2{150, 150});
    EXPECT_EQ(*w().get<Interaction>(panel), Interaction::Pressed);  // held
    EXPECT_EQ(*w().get<HoverState>(root), (HoverState{true, true}));
    // The panel stays Pressed while the mouse button is held, even with the pointer elsewhere. On
    // release it becomes None rather than Hovered, since the pointer is over the root.
    frame(Vec2{150, 150}, false);
    EXPECT_EQ(*w().get<Interaction>(panel), Interaction::None);
}

TEST_F(PointerApp, ObserverDespawningTheTargetEndsTheSequenceQuietly) {
    w().observe_entity(button, [](Trigger<Pointer<Pressed>> t, Commands c) { c.despawn(t.target()); });
    frame(Vec2{10, 10}, true);
    frame(Vec2{30, 30});
    frame(Vec2{30, 30}, false);
    EXPECT_FALSE(w().contains(button));
    // With the button gone, the panel is hovered directly from the second frame on. It hears the
    // release but no click, because the press began on another node.
    EXPECT_EQ(heard_by("panel"), (std::vector<std::string>{"over@panel", "released@panel"}));
}

}  // namespace
}  // namespace engine::ui
