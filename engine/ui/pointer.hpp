#pragma once
// Picking and pointer events of the interface.
//
// Each frame, in pre-update's `UiPointerSet`, the node under the pointer is
// found (drawing order from the top: global z, then z index and tree order;
// clipped nodes only where their clip lets them show), and the pointer's
// changes are sent as `Pointer<...>` events at the node concerned. The events
// bubble up the node's ancestors until an observer calls `propagate(false)`.
//
// Per frame, in this order: Out, Over; Pressed; DragStart, Drag; Released,
// Click, DragEnd; one Scroll per wheel turn. Hovering is tracked while a
// button is held, so Over and Out keep coming during a drag. A press starts a
// drag on the node it hit; the drag's events go to that node wherever the
// pointer goes, and a release over the pressed node clicks it (before the
// drag ends).
#include "engine/app/app.hpp"
#include "engine/input/key_code.hpp"
#include "engine/math/vec2.hpp"
#include "engine/platform/event.hpp"

#include <array>
#include <optional>
#include <vector>

namespace engine::ui {

struct UiPointerSet {};

// One turn of the wheel as the window layer reported it: `delta` counts
// `unit`s, the wheel's lines or a touchpad's or smooth wheel's pixels.
// Positive y away from the user, positive x to the right. Each listener
// knows how tall its own line is, so the amount stays in the reported unit.
struct Scroll {
    platform::WheelUnit unit = platform::WheelUnit::Line;
    Vec2 delta;

    // The turn in logical pixels where one line is `line_pixels` tall.
    Vec2 pixels(float line_pixels) const { return unit == platform::WheelUnit::Line ? delta * line_pixels : delta; }

    friend bool operator==(const Scroll&, const Scroll&) = default;
};

// The pointer as the interface sees it, logical window pixels. The window
// layer writes it before `UiPointerSet`; `scrolls` are this frame's wheel
// turns in the order they came, and are consumed.
// Buttons come from the `input::ButtonInput<input::MouseButton>` resource.
struct UiPointerInput {
    std::optional<Vec2> position;
    std::vector<Scroll> scrolls;
};

// Whether the pointer is over a node that blocks what lies beneath it:
// world picking and clicks should then be ignored.
struct PointerOverUi {
    bool value = false;
};

// A pointer event at a node. `position` is the pointer in logical window
// pixels when the event happened.
template <class E>
struct Pointer {
    static constexpr bool propagates = true;
    Entity entity;  // the node the event was sent to
    Vec2 position;
    E event;
};

struct Over {};
struct Out {};
struct Pressed {
    input::MouseButton button = input::MouseButton::Left;
};
struct Released {
    input::MouseButton button = input::MouseButton::Left;
};
struct Click {
    input::MouseButton button = input::MouseButton::Left;
};
struct DragStart {
    input::MouseButton button = input::MouseButton::Left;
};
// Logical pixels: `delta` since the last Drag, `distance` since the press.
struct Drag {
    input::MouseButton button = input::MouseButton::Left;
    Vec2 delta;
    Vec2 distance;
};
struct DragEnd {
    input::MouseButton button = input::MouseButton::Left;
    Vec2 distance;
};

// A button's state on a node: hovered by the pointer, or pressed (the left
// button went down on it and is still held). Opt-in per node.
enum class Interaction : std::uint8_t { None, Hovered, Pressed };

// Opt-in per node: whether the pointer is over the node itself (topmost hit)
// and whether it is over the node or any of its descendants.
struct HoverState {
    bool hovered = false;
    bool hovered_within = false;
    friend bool operator==(const HoverState&, const HoverState&) = default;
};

// The pointer's state between frames; owned by the pointer system.
struct UiPointerState {
    struct Press {
        Entity target;
        Vec2 start;
        Vec2 last;
        bool dragging = false;
    };
    std::vector<Entity> hovered;  // hit nodes, topmost first
    std::optional<Vec2> position;
    std::array<std::optional<Press>, 5> presses{};  // by MouseButton
};

// Hoverable nodes under `physical` (physical window pixels), topmost first,
// down to and including the first one that blocks; `blocked` tells whether a
// blocking node was met.
struct PickResult {
    std::vector<Entity> hits;
    bool blocked = false;
};
PickResult ui_pick(World& world, Vec2 physical);

void ui_pointer_system(World& world);

// Registers the resources and the pointer system in `UiPointerSet`.
struct UiPointerPlugin {
    void build(App& app) const;
};

}  // namespace engine::ui
