/*
 * Shows or hides each creature by its Position, which names a step's target from the first frame,
 * not by where its sprite is drawn.
 */
#include "src/agent/viewport.hpp"

namespace agent::viewport {

void hide_agents_outside_viewport(
    engine::Res<map::viewport::ViewportCenter> center,
    engine::Query<const map::position::Position&, engine::With<player::components::Player>> player,
    engine::Query<const map::position::Position&, engine::Mut<engine::Visibility>, engine::With<components::Agent>>
        agents) {
    // Without a centre nothing is written, so creatures keep the visibility they last had.
    if (!center->center) return;
    const map::position::Position c = *center->center;
    std::optional<map::position::Position> second;
    // Null with no player or several; the centre then decides alone.
    if (const map::position::Position* p = player.single()) second = *p;
    agents.for_each([&](const map::position::Position& at, engine::Mut<engine::Visibility> visibility) {
        visibility.set_if_neq(map::viewport::is_visible(c, second, at) ? engine::Visibility::Inherited
                                                                       : engine::Visibility::Hidden);
    });
}

}  // namespace agent::viewport
