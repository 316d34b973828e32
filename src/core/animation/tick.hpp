#pragma once
// The frame's animation step: every sprite animator advances by the game
// clock, and the systems that copy animator sprites into instance records or
// interface icons order themselves after AnimationSet to see this frame's
// phases.
#include "engine/ecs/ecs.hpp"
#include "engine/time/time.hpp"
#include "src/core/animation/sprite_animator.hpp"

#include <string_view>

namespace core::animation {

// The update-stage set holding tick_sprite_animators.
struct AnimationSet {
    static constexpr std::string_view name = "AnimationSet";
};

// Advances every animator by the frame's game-clock delta, at most one phase
// per frame. An animator is marked changed only when its phase moved on, so
// the record writers, which look only at changed animators, rewrite nothing
// while a timer merely runs.
void tick_sprite_animators(engine::Res<engine::Time> time, engine::Query<engine::Mut<SpriteAnimator>> animators);

}  // namespace core::animation
