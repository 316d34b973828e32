/*
 * Turns a jump in a window's position into a short glide. The first system compares each recorded
 * centre with the current one, writes the difference into the window's UiTransform as a
 * translation and marks the window with SnapToPlace. The second shrinks that translation every
 * frame until it is small enough to zero, then takes the marker off.
 */
#include "src/game_ui/window/snap.hpp"

#include <cmath>

namespace game_ui::window {

using engine::ui::UiTransform;

bool snap_arrived(Vec2 offset) { return std::abs(offset.x) <= kSnapArrival && std::abs(offset.y) <= kSnapArrival; }

// At 60 frames a second the factor is (1 − 0.667) · 0.819 ≈ 0.27, so an offset of 100 becomes
// about 27. Above 25 ms the first part turns negative and the window crosses its place, but the
// product stays below 1 in size for every positive dt (at most about 0.91), so the offset still
// shrinks.
Vec2 snap_step(Vec2 offset, float dt, float decay) {
    return {(offset.x + (-offset.x) * kSnapPull * dt) * decay, (offset.y + (-offset.y) * kSnapPull * dt) * decay};
}

void check_window_position_changed(
    engine::Query<Entity, engine::With<DraggingIntent>> dragged,
    engine::Query<Entity, const engine::ui::UiGlobalTransform&, const engine::ui::ComputedNode&,
                  const PreviousPosition&, engine::Mut<UiTransform>, engine::Without<DraggingIntent>>
        windows,
    engine::Commands commands) {
    // Records wait for the next drag; the drag's first rebuild renews those
    // of its start dock.
    if (dragged.is_empty()) return;
    for (auto [entity, global, computed, previous, transform] : windows) {
        const Vec2 cur = global.center;
        const Vec2 prev = previous.position;
        if (cur != prev) {
            UiTransform next = *transform;
            // Centres are scaled into the logical pixels that the translation and kSnapArrival
            // use: 100 apart at an inverse scale of 0.5 gives 50.
            next.translation = {(prev.x - cur.x) * computed.inverse_scale_factor,
                                (prev.y - cur.y) * computed.inverse_scale_factor};
            transform.set(next);
            commands.entity(entity).insert(SnapToPlace{});
        }
        commands.entity(entity).remove<PreviousPosition>();
    }
}

void snap_window_to_place(engine::Res<engine::Time> time,
                          engine::Query<Entity, engine::Mut<UiTransform>, engine::With<SnapToPlace>> windows,
                          engine::Commands commands) {
    const float dt = static_cast<float>(time->delta_secs());
    const float decay = std::exp(-kSnapDecay * dt);
    for (auto [entity, transform] : windows) {
        if (snap_arrived(transform->translation)) {
            UiTransform next = *transform;
            next.translation = {};
            transform.set_if_neq(next);
            commands.entity(entity).remove<SnapToPlace>();
            // The others go on next frame.
            return;
        }
        UiTransform next = *transform;
        next.translation = snap_step(transform->translation, dt, decay);
        transform.set(next);
    }
}

}  // namespace game_ui::window
