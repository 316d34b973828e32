/*
 * Builds a square outline from four sprites spawned as children of a given entity, so the outline
 * moves with it.
 */
#include "src/player/marks.hpp"

#include "engine/render/components.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

namespace player::marks {

void spawn_outline(engine::EntityCommands& square, float outer, float thickness, engine::render::Color color) {
    // The bars lie inside the outer size: with outer 32 and thickness 2 their centres are 15 from
    // the middle and their outer edges at 16.
    const float edge = (outer - thickness) / 2;
    struct Bar {
        float w, h, x, y;
    };
    const Bar bars[] = {{outer, thickness, 0, edge}, {outer, thickness, 0, -edge},
                        {thickness, outer, -edge, 0}, {thickness, outer, edge, 0}};
    square.with_children([&](engine::ChildSpawner& children) {
        for (const Bar& b : bars) {
            engine::render::Sprite sprite;
            sprite.color = color;
            sprite.custom_size = engine::Vec2{b.w, b.h};
            children.spawn(std::move(sprite), engine::Transform::from_xyz(b.x, b.y, 0), engine::Visibility::Inherited);
        }
    });
}

}  // namespace player::marks
