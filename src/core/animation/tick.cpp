/*
 * Ticks each animator with change detection bypassed, then sets the change flag only when its tick
 * returns true.
 */
#include "src/core/animation/tick.hpp"

namespace core::animation {

void tick_sprite_animators(engine::Res<engine::Time> time, engine::Query<engine::Mut<SpriteAnimator>> animators) {
    for (engine::Mut<SpriteAnimator> animator : animators)
        if (animator.bypass_change_detection().tick(time->delta)) animator.set_changed();
}

}  // namespace core::animation
