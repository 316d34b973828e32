#pragma once
// Whether an entity is drawn, in three steps:
//
// - `Visibility` is what game code writes: `Inherited` follows the parent
//   (a root, or a child of an entity without visibility, is shown),
//   `Hidden` hides the entity and, through inheritance, its descendants,
//   `Visible` shows it whatever its ancestors say (an explicitly visible
//   child of a hidden parent is shown).
// - `InheritedVisibility` is the outcome of that rule along the parent chain,
//   computed by the visibility propagation in post-update
//   (`VisibilityPropagateSet`). Read it; do not write it.
// - `ViewVisibility` says whether any camera draws the entity this frame. The
//   render plugin owns it: in the Extract stage (after propagation) it first
//   resets every `ViewVisibility` to false, then sets it to true for each
//   entity whose `InheritedVisibility` is true and that some camera sees
//   (render layers, view bounds); the ViewVisibility of a mesh entity is
//   kept from frame to frame and rewritten only when the entity or the
//   cameras change. Outside the render plugin it is read-only.
//
// Inserting a Visibility inserts the other two with it (TransformPlugin).
#include <cstdint>

namespace engine {

enum class Visibility : std::uint8_t { Inherited, Hidden, Visible };

struct InheritedVisibility {
    bool visible = true;
    bool get() const { return visible; }
    friend bool operator==(const InheritedVisibility&, const InheritedVisibility&) = default;
};

struct ViewVisibility {
    bool visible = false;
    bool get() const { return visible; }
    void set() { visible = true; }
    void reset() { visible = false; }
    friend bool operator==(const ViewVisibility&, const ViewVisibility&) = default;
};

}  // namespace engine
