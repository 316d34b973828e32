#pragma once
// Interface nodes as entity components.
//
// An entity with `Node` is a box of the interface: `Node` is its style (the
// flexbox record), `ComputedNode` and `UiGlobalTransform` are what the layout
// system writes back after post-update's `UiLayoutSet`. The node tree is the
// entity hierarchy: a node whose parent is not a node (or that has none) is a
// root, laid out against the whole viewport.
//
// Inserting `Node` inserts `ComputedNode`, `UiGlobalTransform`, `UiTransform`
// and `Pickable` with their defaults, and the node's `NodeSerial` (see
// `UiLayoutPlugin`).
#include "engine/ecs/entity.hpp"
#include "engine/math/vec2.hpp"
#include "engine/render/color.hpp"
#include "engine/ui/layout/layout_tree.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine::ui {

using layout::AlignContent;
using layout::AlignItems;
using layout::AlignSelf;
using layout::Display;
using layout::FlexDirection;
using layout::FlexWrap;
using layout::JustifyContent;
using layout::Overflow;
using layout::OverflowAxis;
using layout::PositionType;
using layout::Sides;
using layout::Val;

// The style of a node, in logical pixels (see engine/ui/layout/style.hpp).
struct Node : layout::Style {};

// Per-side widths of a computed box, physical pixels.
struct EdgeSizes {
    float left = 0, right = 0, top = 0, bottom = 0;
    friend bool operator==(const EdgeSizes&, const EdgeSizes&) = default;
};

// Layout's result for a node, physical pixels. Multiply by
// `inverse_scale_factor` for logical pixels.
struct ComputedNode {
    Vec2 size;          // border box
    Vec2 content_size;  // extent of the content, what scrolling moves through
    EdgeSizes border;
    EdgeSizes padding;
    // The scroll position layout applied (logical pixels), clamped to the
    // scrollable range.
    Vec2 scroll_position;
    float inverse_scale_factor = 1;
    // False under `Display::None`, or when `Visibility` hides the node or
    // an ancestor node (it keeps its place in the layout): nothing drawn,
    // nothing picked.
    bool visible = true;
    // Position in drawing order among all nodes: larger is drawn later (on top).
    std::uint32_t stack_index = 0;

    Vec2 logical_size() const { return size * inverse_scale_factor; }
    // The content box's size: the border box less borders and padding.
    Vec2 inner_size() const {
        return {size.x - border.left - border.right - padding.left - padding.right,
                size.y - border.top - border.bottom - padding.top - padding.bottom};
    }
    friend bool operator==(const ComputedNode&, const ComputedNode&) = default;
};

// A post-layout adjustment of a node and its subtree: moved by `translation`
// logical pixels and scaled about its centre. Layout does not see it.
struct UiTransform {
    Vec2 translation;
    Vec2 scale{1, 1};
    friend bool operator==(const UiTransform&, const UiTransform&) = default;
};

// Where a node ended up, physical pixels from the viewport's top-left corner,
// y down: the centre of its box and the scale accumulated from `UiTransform`s.
struct UiGlobalTransform {
    Vec2 center;
    Vec2 scale{1, 1};
    friend bool operator==(const UiGlobalTransform&, const UiGlobalTransform&) = default;
};

// The requested scroll offset of a node's content, logical pixels. Layout
// clamps it; the applied value is `ComputedNode::scroll_position`.
struct ScrollPosition {
    Vec2 offset;
    friend bool operator==(const ScrollPosition&, const ScrollPosition&) = default;
};

// A leaf that sizes itself from its content (text, an image): layout calls
// `measure` for the content box. Bump `revision` (or replace the component)
// when the content changes so cached measurements are dropped.
struct ContentSize {
    layout::MeasureFunc measure;
    std::uint32_t revision = 0;
};

// Drawing order among siblings: higher is drawn above (and picked before)
// lower; equal values keep the children's order. Roots are siblings of one
// another. The whole stack order is written down at `ui_stack_order`
// (engine/ui/ui_layout.hpp).
struct ZIndex {
    int value = 0;
};
// Lifts the node and its subtree out of the tree's order: subtrees with a
// higher global z are above everything with a lower one. Nodes without it
// count as 0.
struct GlobalZIndex {
    int value = 0;
};
// When the entity became a node: the layout plugin numbers entities from 1,
// counting up per app, as `Node` is first inserted on them (so for a node
// spawned with its `Node`, the spawn order). Among roots alike in global z
// and `ZIndex` it is the tree's order: the root numbered later is above.
// Unlike entity indices, numbers are never handed out again. Set by the
// engine only; a node keeps its number when it is re-parented or loses and
// regains `Node`.
struct NodeSerial {
    std::uint64_t value = 0;
};

// How a node takes part in picking. `blocks_lower`: nodes beneath it (and
// the game world) do not see the pointer where it lies. `hoverable`: it
// receives pointer events itself. A node with neither is pass-through.
struct Pickable {
    bool blocks_lower = true;
    bool hoverable = true;
    static constexpr Pickable ignore() { return {false, false}; }
    friend bool operator==(const Pickable&, const Pickable&) = default;
};

// ---- looks ------------------------------------------------------------------

struct BackgroundColor {
    render::Color color = render::Color::transparent();
};

struct BorderColor {
    render::Color left = render::Color::transparent();
    render::Color right = render::Color::transparent();
    render::Color top = render::Color::transparent();
    render::Color bottom = render::Color::transparent();
    static BorderColor all(render::Color c) { return {c, c, c, c}; }
};

// Corner radii, logical pixels. The node's background, border, image and
// outline all follow them.
struct BorderRadius {
    float top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
    static constexpr BorderRadius all(float r) { return {r, r, r, r}; }
};

// A line drawn around the border box, outside it by `offset`; takes no space.
// Around rounded corners it follows them: radius r becomes r + offset on the
// inside of the line.
struct Outline {
    float width = 0;   // logical pixels
    float offset = 0;  // logical pixels
    render::Color color = render::Color::transparent();
};

// A colour stop of a conic gradient at an angle (radians, clockwise from
// the gradient's start). `hint` (0..1) is where, between this stop and the
// next, the blend is half-way: 0.5 blends evenly.
struct AngularStop {
    render::Color color;
    float angle = 0;
    float hint = 0.5f;
    friend bool operator==(const AngularStop&, const AngularStop&) = default;
};

// Colours sweeping around a centre, `center_offset` logical pixels from the
// node's centre, starting at `start` radians clockwise from straight up.
// Before the first stop the first colour shows, after the last the last;
// two stops at one angle make a hard edge. Colours blend with premultiplied
// alpha, so fading to transparent does not darken.
struct ConicGradient {
    float start = 0;
    Vec2 center_offset;
    std::vector<AngularStop> stops;

    // The colour at `angle` radians clockwise from straight up.
    render::Color color_at(float angle) const;
    friend bool operator==(const ConicGradient&, const ConicGradient&) = default;
};

// Gradients painted over the node's background colour, in order.
struct BackgroundGradients {
    std::vector<ConicGradient> gradients;
    friend bool operator==(const BackgroundGradients&, const BackgroundGradients&) = default;
};

}  // namespace engine::ui
