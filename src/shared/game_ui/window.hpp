#pragma once
// The window system's vocabulary: identifiers, components, the dock-hover
// resource and the events through which other modules open, refill and close
// windows.
//
// A dock is a vertical node (`UIWindowDock`, `Index`) whose children are
// window roots. A window root carries `UIWindow` and `Index`; its children
// are, in this order, the title bar, the body and the resize handle:
//
//   window root   (UIWindow, Index; column, 180 wide)
//   ├── title bar (UIWindowTitleBar): title text, opener's buttons, minimize, close
//   ├── body      └── scroll view (UIScrollableView)
//   │                 ├── scroll area (ScrollPosition) └── inner node └── content (UiWindowRef)
//   │                 └── scrollbar └── thumb
//   └── resize handle
//
// Invariants the systems rely on: the `dock_id` of every window equals the
// `UIWindowDock` of its parent dock; the windows of a dock stand in the
// order of their `Index` whenever no drag is in progress; while a drag runs,
// exactly one window carries `DraggingIntent`, every window of its start
// dock carries `PreviewIndex`, and exactly one `UIWindowPreview` slot exists.
#include "engine/ecs/entity.hpp"
#include "engine/math/vec2.hpp"
#include "engine/ui/layout/style.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game_ui::window {

using engine::Entity;
using engine::Vec2;
using engine::ui::layout::Val;

struct WindowId {
    std::uint64_t value = 0;
    friend bool operator==(WindowId, WindowId) = default;
};

struct DockId {
    std::uint8_t value = 0;
    friend bool operator==(DockId, DockId) = default;
};

// ---- components -------------------------------------------------------------

struct UIWindow {
    WindowId id;
    DockId dock_id;  // changed only by a transfer
    friend bool operator==(const UIWindow&, const UIWindow&) = default;
};

// A window's place in its dock (smaller is higher up), or a dock's rank
// (new windows try docks in ascending order).
struct Index {
    std::size_t value = 0;
    friend bool operator==(const Index&, const Index&) = default;
};

// During a drag, on every window of the start dock: the place it would take
// if the drag ended now.
struct PreviewIndex {
    std::size_t value = 0;
    friend bool operator==(const PreviewIndex&, const PreviewIndex&) = default;
};

struct UIWindowDock {
    DockId id;
    friend bool operator==(const UIWindowDock&, const UIWindowDock&) = default;
};

struct UIWindowTitleBar {};

// The node below a window's body that holds the content and scrolls; hidden
// while the window is folded.
struct UIScrollableView {};

// On a content node: the window that shows it.
struct UiWindowRef {
    WindowId window;
    friend bool operator==(const UiWindowRef&, const UiWindowRef&) = default;
};

// On a folded window: the height value it had before folding (pixels,
// percent or automatic alike), restored when it unfolds.
struct UIWindowMinimized {
    Val height;
    friend bool operator==(const UIWindowMinimized&, const UIWindowMinimized&) = default;
};

// A fold or unfold in progress. A pixel target is approached at the fold
// speed; any other target (an unfold to a percent or automatic height) is
// taken at once.
struct MinimizeAnimation {
    Val target;
    bool minimizing = false;
    friend bool operator==(const MinimizeAnimation&, const MinimizeAnimation&) = default;
};

// The gap in the start dock that shows where a dragged window would land;
// its value is the place it stands at.
struct UIWindowPreview {
    std::size_t index = 0;
    friend bool operator==(const UIWindowPreview&, const UIWindowPreview&) = default;
};

struct DraggingIntent {
    WindowId window;
    Vec2 start_position;          // drawn centre at the drag start, logical pixels
    Vec2 start_pointer_location;  // pointer at the drag start
    DockId start_dock;
    std::optional<DockId> current_dock;  // dock under the pointer; none over no dock
    std::size_t current_index = 0;       // place in the start dock the window would take
    std::size_t prev_index = 0;          // current_index before its last change
    friend bool operator==(const DraggingIntent&, const DraggingIntent&) = default;
};

// The window's laid-out height when the resize started, and that height plus
// the vertical drag distance since (logical pixels).
struct ResizeIntent {
    float start_height = 0;
    float target_height = 0;
    friend bool operator==(const ResizeIntent&, const ResizeIntent&) = default;
};

// A window's drawn centre (physical pixels) when its dock's children were
// last rebuilt; a window found elsewhere after layout glides from there.
struct PreviousPosition {
    Vec2 position;
    friend bool operator==(const PreviousPosition&, const PreviousPosition&) = default;
};

// The window's post-layout offset is being eased to zero.
struct SnapToPlace {};

// Marks the right panel's dock, where fixed windows are spawned.
struct RightPanelDock {};

// ---- resource ---------------------------------------------------------------

// The dock whose rectangle holds the pointer, if any.
struct CurrentDockHover {
    std::optional<DockId> dock;
    friend bool operator==(const CurrentDockHover&, const CurrentDockHover&) = default;
};

// ---- events (triggered; handled by the plugin's global observers) ----------

// Opens a window around `content` (an already spawned node) in the first dock
// with room for `height` + 12 logical pixels. `title_bar_buttons` are nodes
// the title bar adopts between the title and its own buttons.
struct AddUIWindow {
    std::string title;
    std::vector<Entity> title_bar_buttons;
    Entity content;
    std::size_t height = 0;
};

// Puts a new title, title-bar buttons and content into an open window; the
// old ones are despawned.
struct ReplaceUIWindowContent {
    std::string title;
    std::vector<Entity> title_bar_buttons;
    Entity content;
    WindowId window;
};

struct CloseUIWindow {
    WindowId window;
};
struct MinimizeUIWindow {
    WindowId window;
};
// The outcomes of a drag: dropped in its start dock, over no dock, over
// another dock.
struct CommitOrder {
    DockId dock;
};
struct RollbackOrder {
    DockId dock;
};
struct TransferWindow {
    WindowId window;
    DockId dock;
};
// The pointer entered or left a dock's rectangle.
struct OverDock {
    DockId dock;
};
struct LeftDock {
    DockId dock;
};

}  // namespace game_ui::window

// Debug renderings, as the order log shows them: "WindowId(3)",
// "UIWindow { id: WindowId(3), dock_id: DockId(1) }".
namespace game_ui::window::debug {
// The one-value types print as their name and value.
inline auto parts(WindowId v) { return std::pair{"WindowId", std::uint64_t{v.value}}; }
inline auto parts(DockId v) { return std::pair{"DockId", unsigned{v.value}}; }
inline auto parts(Index v) { return std::pair{"Index", v.value}; }
inline auto parts(PreviewIndex v) { return std::pair{"PreviewIndex", v.value}; }
inline auto parts(UIWindowPreview v) { return std::pair{"UIWindowPreview", v.index}; }
}  // namespace game_ui::window::debug

template <class T>
    requires requires(const T& v) { game_ui::window::debug::parts(v); }
struct fmt::formatter<T> : fmt::formatter<std::string_view> {
    template <class Ctx>
    auto format(const T& v, Ctx& ctx) const {
        const auto [name, value] = game_ui::window::debug::parts(v);
        return fmt::format_to(ctx.out(), "{}({})", name, value);
    }
};

template <>
struct fmt::formatter<game_ui::window::UIWindow> : fmt::formatter<std::string_view> {
    template <class Ctx>
    auto format(const game_ui::window::UIWindow& v, Ctx& ctx) const {
        return fmt::format_to(ctx.out(), "UIWindow {{ id: {}, dock_id: {} }}", v.id, v.dock_id);
    }
};
template <>
struct fmt::formatter<game_ui::window::DraggingIntent> : fmt::formatter<std::string_view> {
    template <class Ctx>
    auto format(const game_ui::window::DraggingIntent& v, Ctx& ctx) const {
        auto out = fmt::format_to(ctx.out(),
                                  "DraggingIntent {{ window: {}, start_position: ({}, {}), "
                                  "start_pointer_location: ({}, {}), start_dock: {}, current_dock: ",
                                  v.window, v.start_position.x, v.start_position.y, v.start_pointer_location.x,
                                  v.start_pointer_location.y, v.start_dock);
        out = v.current_dock ? fmt::format_to(out, "Some({})", *v.current_dock) : fmt::format_to(out, "None");
        return fmt::format_to(out, ", current_index: {}, prev_index: {} }}", v.current_index, v.prev_index);
    }
};
