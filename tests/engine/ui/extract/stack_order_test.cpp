// Which of several overlapping interface layers is on top: the stack order,
// the order the interface camera is given the boxes in, and the node a click
// at the shared spot reaches must all agree, whatever components the nodes
// carry and whichever entity indices they got.
#include "engine/asset/plugin.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/input/button_input.hpp"
#include "engine/render/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/ui_layout.hpp"

#include "tests/engine/ui/absolute_box.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine::ui {
namespace {

using input::MouseButton;
using render::Color;

// Components that put a node into another table than a bare one.
enum Extra : unsigned {
    kPlain = 0,
    kTagged = 1,       // a game's own marker
    kImage = 2,        // ImageNode, with what it requires
    kInteractive = 4,  // Interaction and HoverState
    kBordered = 8,     // BorderColor around a box without border widths: draws nothing
};
struct Tag {};

struct Step {
    enum Op {
        spawn,      // a node `name`, a child of `parent` when one is named
        despawn,    // node `name` and what it holds
        bare,       // entity `name` with its colour but not yet a node
        make_node,  // entity `name` becomes a node
        frame,      // a frame runs
    } op;
    char name = 0;
    unsigned extras = kPlain;
    std::optional<int> z_index = {}, global_z = {};
    char parent = 0;
};

struct Case {
    const char* label;
    std::vector<Step> steps;
    std::string bottom_to_top;  // the named nodes' stack order
    // Two names: the first got a lower entity index than the second.
    const char* lower_index = "";
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.label; }

// Every node is a 20 × 20 box at the window's top-left corner, coloured with
// its name, so all of them cover logical point (5, 5).
class StackOrder : public testing::TestWithParam<Case> {
protected:
    StackOrder() {
        app.add_plugin(asset::AssetPlugin{VELMORAN_SOURCE_DIR});
        app.add_plugin(TransformPlugin{});
        app.add_plugin(render::RenderPlugin{});
        app.add_plugin(UiPlugin{});
        app.add_plugin(UiRenderPlugin{});
        app.insert_resource(UiViewport{{100, 100}, 1.0f});
        render::OrthographicProjection p;
        p.width = 100;
        p.height = 100;
        camera = w().spawn(render::Camera2d{}, p, UiCamera{});
        w().add_observer([this](Trigger<Pointer<Click>> t) {
            if (t.target() == t.original_target()) clicked += name_of(t.target());
        });
    }
    World& w() { return app.world(); }

    void run(const Step& s) {
        switch (s.op) {
        case Step::spawn:
            named[s.name] = w().spawn(test::absolute_box(0, 0, 20, 20), colour(s.name));
            index_of[s.name] = named[s.name].index;
            break;
        case Step::bare:
            named[s.name] = w().spawn(colour(s.name));
            index_of[s.name] = named[s.name].index;
            return;
        case Step::make_node:
            w().insert(named.at(s.name), test::absolute_box(0, 0, 20, 20));
            return;
        case Step::despawn:
            w().despawn(named.at(s.name));
            named.erase(s.name);
            return;
        case Step::frame:
            app.update();
            return;
        }
        const Entity e = named[s.name];
        if (s.extras & kTagged) w().insert(e, Tag{});
        if (s.extras & kImage) w().insert(e, ImageNode{});
        if (s.extras & kInteractive) w().insert(e, Interaction{}, HoverState{});
        if (s.extras & kBordered) w().insert(e, BorderColor::all(Color::white()));
        if (s.z_index) w().insert(e, ZIndex{*s.z_index});
        if (s.global_z) w().insert(e, GlobalZIndex{*s.global_z});
        if (s.parent) add_child(w(), named.at(s.parent), e);
    }

    static BackgroundColor colour(char name) { return {Color::linear(static_cast<float>(name) / 255, 0, 0)}; }
    static char name_in(const render::SpriteItem& s) { return static_cast<char>(std::lround(s.color.r * 255)); }
    std::string name_of(Entity e) const {
        for (const auto& [n, entity] : named)
            if (entity == e) return std::string(1, n);
        return "?";
    }

    std::string stack() {
        std::string out;
        for (Entity e : ui_stack_order(w())) out += name_of(e);
        return out;
    }
    // Drawn back to front: each later box at a nearer depth.
    std::string drawn() {
        const auto& sprites = w().resource<render::ExtractedFrame>()->view_of(camera)->sprites;
        std::string out;
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            out += name_in(sprites[i]);
            if (i > 0) {
                EXPECT_GT(sprites[i].z, sprites[i - 1].z);
            }
        }
        return out;
    }
    // A left click at logical (5, 5): press in one frame, release in the next.
    std::string click() {
        clicked.clear();
        for (bool down : {true, false}) {
            auto buttons = w().resource_mut<input::ButtonInput<MouseButton>>();
            buttons->edit().clear();
            down ? buttons->edit().press(MouseButton::Left) : buttons->edit().release(MouseButton::Left);
            w().resource_mut<UiPointerInput>()->edit().position = Vec2{5, 5};
            app.update();
        }
        return clicked;
    }

    App app;
    Entity camera;
    std::map<char, Entity> named;
    std::map<char, std::uint32_t> index_of;  // despawned ones too
    std::string clicked;
};

TEST_P(StackOrder, LaterSpawnedIsAboveAndDrawingAndClicksAgree) {
    for (const Step& s : GetParam().steps) run(s);
    if (const std::string lower = GetParam().lower_index; !lower.empty()) {
        ASSERT_LT(index_of.at(lower[0]), index_of.at(lower[1])) << "the case no longer reuses an index";
    }
    app.update();
    const std::string& want = GetParam().bottom_to_top;
    EXPECT_EQ(stack(), want);
    EXPECT_EQ(drawn(), want);
    EXPECT_EQ(click(), want.substr(want.size() - 1));
}

const Case kCases[] = {
    {"roots_of_one_table_with_another_spawned_between",
     {{Step::spawn, 'a'}, {Step::spawn, 'b', kTagged}, {Step::spawn, 'c'}},
     "abc"},
    // The image table exists before the richer roots' tables do.
    {"plain_image_root_spawned_after_richer_ones",
     {{Step::spawn, 'x', kImage},
      {Step::frame},
      {Step::despawn, 'x'},
      {Step::frame},
      {Step::spawn, 'a', kTagged | kInteractive | kBordered},
      {Step::spawn, 'b', kTagged},
      {Step::frame},
      {Step::spawn, 'c', kImage}},
     "abc"},
    // `d` takes the index `a` had, lower than those of `b` and `c`.
    {"despawned_root_index_reused_by_a_later_root",
     {{Step::spawn, 'a'},
      {Step::spawn, 'b'},
      {Step::spawn, 'c'},
      {Step::frame},
      {Step::despawn, 'a'},
      {Step::frame},
      {Step::spawn, 'd'}},
     "bcd",
     "db"},
    // `c` takes the index `a` had, and the table made before `b`'s.
    {"reused_index_in_an_earlier_table",
     {{Step::spawn, 'a'}, {Step::spawn, 'b', kImage}, {Step::frame}, {Step::despawn, 'a'}, {Step::spawn, 'c'}},
     "bc",
     "cb"},
    {"global_z_then_z_index_before_spawn_order",
     {{Step::spawn, 'a', kPlain, 1},
      {Step::spawn, 'b', kTagged, std::nullopt, 1},
      {Step::spawn, 'c'},
      {Step::spawn, 'd', kImage, std::nullopt, -1},
      {Step::spawn, 'e', kPlain, 1}},
     "dcaeb"},
    // Counted from when it became a node, not from when the entity was made.
    {"entity_made_a_node_later_is_above",
     {{Step::bare, 'x'}, {Step::spawn, 'a', kTagged}, {Step::frame}, {Step::make_node, 'x'}},
     "ax",
     "xa"},
    // Lifted children with equal global z come after the roots of that z, in
    // the tree's order; `x` made the plain lifted children's table first.
    {"lifted_children_in_tree_order_after_roots",
     {{Step::spawn, 'p'},
      {Step::spawn, 'x', kPlain, std::nullopt, 2, 'p'},
      {Step::frame},
      {Step::despawn, 'x'},
      {Step::spawn, 'q', kTagged, std::nullopt, 2},
      {Step::spawn, 'm', kTagged, std::nullopt, 2, 'p'},
      {Step::spawn, 'n', kPlain, std::nullopt, 2, 'p'},
      {Step::spawn, 'k', kPlain, std::nullopt, 2}},
     "pqkmn"},
};
INSTANTIATE_TEST_SUITE_P(Ui, StackOrder, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace engine::ui
