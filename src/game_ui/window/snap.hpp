#pragma once
// Windows glide into their laid-out place: a window found somewhere else than
// where its dock's rebuild recorded it is drawn where it was and eased home.
#include "engine/ecs/ecs.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/node.hpp"
#include "src/shared/game_ui/window.hpp"

namespace game_ui::window {

// Share of the offset removed per second, damping per second, and the
// distance (logical pixels, per axis) at which a window has arrived.
inline constexpr float kSnapPull = 40.0f;
inline constexpr float kSnapDecay = 12.0f;
inline constexpr float kSnapArrival = 0.5f;

// Whether an offset is within the arrival distance on both axes.
bool snap_arrived(Vec2 offset);
// The offset after one frame of `dt` seconds: multiplied by (1 − 40·dt)·decay,
// with decay = e^(−12·dt) computed once per frame.
Vec2 snap_step(Vec2 offset, float dt, float decay);

void check_window_position_changed(
    engine::Query<Entity, engine::With<DraggingIntent>> dragged,
    engine::Query<Entity, const engine::ui::UiGlobalTransform&, const engine::ui::ComputedNode&,
                  const PreviousPosition&, engine::Mut<engine::ui::UiTransform>, engine::Without<DraggingIntent>>
        windows,
    engine::Commands commands);

void snap_window_to_place(engine::Res<engine::Time> time,
                          engine::Query<Entity, engine::Mut<engine::ui::UiTransform>, engine::With<SnapToPlace>> windows,
                          engine::Commands commands);

}  // namespace game_ui::window
