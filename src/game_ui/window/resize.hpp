#pragma once
// Resizing a window by dragging the handle along its bottom edge. A growing
// window takes room first from the free space of its dock, then from the
// windows below it, nearest first, none of which goes below 32 pixels.
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/window/window.hpp"
#include "src/shared/game_ui/window.hpp"
#include "src/shared/player/mode.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace game_ui::window {

// A window below the resized one: its place, its laid-out height and the
// height its new value is counted from (its pixel height, or the laid-out
// height when it has none), logical pixels.
struct WindowBelow {
    Entity entity;
    std::size_t index = 0;
    float height = 0;
    float base = 0;
};

struct ResizePlan {
    float own = 0;                                // the resized window's new height
    std::vector<std::pair<Entity, float>> below;  // new heights of windows below
};

// What a resize to `target` (started at `start`) does in a dock `dock` high
// whose other windows take `others`. None when nothing changes this frame.
std::optional<ResizePlan> plan_resize(float target, float start, float dock, float others,
                                      std::vector<WindowBelow> below);

void on_over_resize_handle(engine::Trigger<engine::ui::Pointer<engine::ui::Over>> event,
                           engine::Query<const engine::Parent&> parents,
                           engine::Query<Entity, engine::With<UIWindowMinimized>> minimized,
                           engine::OptResMut<engine::window::PrimaryWindow> window,
                           engine::OptRes<player::interaction::mode::InteractionMode> mode);
void on_out_resize_handle(engine::Trigger<engine::ui::Pointer<engine::ui::Out>> event,
                          engine::Query<const engine::Parent&> parents,
                          engine::Query<Entity, engine::With<UIWindowMinimized>> minimized,
                          engine::OptResMut<engine::window::PrimaryWindow> window,
                          engine::OptRes<player::interaction::mode::InteractionMode> mode);
void on_resize_start(engine::Trigger<engine::ui::Pointer<engine::ui::DragStart>> event,
                     engine::Query<const engine::Parent&> parents,
                     engine::Query<const engine::ui::ComputedNode&, engine::With<UIWindow>,
                                   engine::Without<UIWindowMinimized>>
                         windows,
                     engine::Commands commands);
void on_resize_change(engine::Trigger<engine::ui::Pointer<engine::ui::Drag>> event,
                      engine::Query<engine::Mut<ResizeIntent>> intents);
void on_resize_end(engine::Trigger<engine::ui::Pointer<engine::ui::DragEnd>> event,
                   engine::Query<Entity, engine::With<ResizeIntent>> intents, engine::Commands commands);

void resize_window(engine::Query<const UIWindowDock&, const engine::ui::ComputedNode&> docks,
                   engine::Single<Entity, const ResizeIntent&, const UIWindow&, const Index&> resizing,
                   engine::Query<Entity, const UIWindow&, const Index&, const engine::ui::ComputedNode&,
                                 engine::Mut<engine::ui::Node>>
                       windows);

}  // namespace game_ui::window
