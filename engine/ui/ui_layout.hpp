#pragma once
// The interface layout system and what it reads.
//
// Every frame, in post-update's `UiLayoutSet`, the node entities and their
// hierarchy are mirrored into a `layout::LayoutTree` (only differences are
// written, so unchanged trees are not laid out again), each root is laid out
// in the viewport, and the nodes whose results changed get a new
// `ComputedNode`. `UiGlobalTransform` and the drawing order follow for every
// node, written only when they differ, so `Changed<...>` means a real change.
//
// A frame in which nothing layout reads changed is skipped whole. Layout
// learns of changes through change detection only: code that edits `Node`,
// `ContentSize`, `ScrollPosition`, `UiTransform`, `ZIndex`, `GlobalZIndex`,
// `Visibility` or the hierarchy in place (through `World::get`) must mark
// the component changed. `UiViewport` and `UiScale` are compared by value.
// `ComputedNode` and `UiGlobalTransform` belong to layout: what others write
// there stays until layout next has a reason to run.
#include "engine/app/app.hpp"
#include "engine/ecs/query.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/math/vec2.hpp"
#include "engine/ui/layout/layout_tree.hpp"

#include <unordered_map>
#include <vector>

namespace engine::ui {

// Post-update systems that change node content (texts, images, gradients,
// thumbs placed from a value) run in this set, before layout.
struct UiContentSet {};

// The space the interface is laid out in: the window's inner size in
// logical pixels and its scale factor (physical pixels per logical one).
// The window layer keeps it up to date.
struct UiViewport {
    Vec2 size;
    float scale_factor = 1;
    friend bool operator==(const UiViewport&, const UiViewport&) = default;
};

// An extra zoom of the whole interface on top of the window's scale factor.
struct UiScale {
    float value = 1;
};

// The mirror of the node entities; owned by the layout system.
struct UiLayoutState {
    layout::LayoutTree tree;
    std::unordered_map<Entity, layout::NodeId> nodes;
    std::vector<Entity> entity_of;  // by NodeId::index
    std::unordered_map<Entity, std::uint32_t> content_revision;
    std::vector<Entity> roots;
    QueryState nodes_query, roots_query, lifted_query;

    // What the last complete run saw, so that a frame in which none of the
    // layout's inputs changed is skipped whole. `synced` is the change tick
    // taken at that run's start: later writes carry a newer one.
    bool synced_once = false;
    Tick synced = 0;
    UiViewport viewport;
    float zoom = 1;
    // Reused from run to run: drawing order of each depth's children, and
    // which nodes a GlobalZIndex lifts (by NodeId::index).
    std::vector<std::vector<std::pair<int, layout::NodeId>>> stacked;
    std::vector<char> lifted;
};

// Every node in the stack order, back to front, as layout last placed them
// (`ComputedNode::stack_index`). Drawing follows it and picking takes the
// first hit from the front, so what is drawn on top is what the pointer hits.
//
// Each root, and each subtree a `GlobalZIndex` lifts out of its parent's,
// is a layer, drawn whole, its nodes in the tree's order: a node before its
// children, siblings by `ZIndex`, equals in `Children` order. Layers go:
// 1. by global z (a root without `GlobalZIndex` counts as 0);
// 2. at one global z, the roots first, by `ZIndex` and then by `NodeSerial`:
//    a root that became a node later is above one that became a node
//    earlier, whatever components either carries and whichever entity
//    index either got, so a game's roots stack in the order it spawned them;
// 3. then the lifted subtrees of that global z, in the order the whole tree
//    lists them (roots in the order above, each node before its children,
//    siblings by `ZIndex`).
std::vector<Entity> ui_stack_order(World& world);

void ui_layout_system(World& world);

// Registers the node components' defaults, the resources and the layout
// system in `UiLayoutSet`.
struct UiLayoutPlugin {
    void build(App& app) const;
};

}  // namespace engine::ui
