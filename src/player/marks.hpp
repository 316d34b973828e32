#pragma once
// The outlined squares drawn in the world: four plain-colour bars around a
// square of a given outer size, centred on their entity.
#include "engine/ecs/ecs.hpp"
#include "engine/render/color.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

#include <utility>

namespace player::marks {

// Spawns the square's four bars (each `thickness` wide) as children of
// `square`, in the order top, bottom, left, right.
void spawn_outline(engine::EntityCommands& square, float outer, float thickness, engine::render::Color color);

// A square with `marker` under a creature: a child of its entity at the
// centre of its 32-unit tile, 16 depth units below the creature itself.
template <class Marker>
void spawn_square_under(engine::Commands& commands, engine::Entity creature, Marker marker, float outer,
                        engine::render::Color color) {
    constexpr float kTileCentre = 16;
    constexpr float kBar = 2;
    auto square = commands.spawn(std::move(marker), engine::Transform::from_xyz(kTileCentre, -kTileCentre, -kTileCentre),
                                 engine::Visibility::Inherited);
    spawn_outline(square, outer, kBar, color);
    square.set_parent(creature);
}

}  // namespace player::marks
