/*
 * Mirrors the shared hover record into the scene: a marker component on the hovered creature's
 * entity and one outline entity over the hovered tile. Both functions read that record and queue
 * entity changes through Commands. The outline is spawned once, hidden, and later calls move, show
 * or hide it.
 */
#include "src/player/hover_feedback.hpp"

#include "src/player/marks.hpp"

namespace player::hover_feedback {

namespace {
constexpr float kOutlineSub = 96;  // between lying items and creatures at rest
constexpr float kTileSize = 32;
constexpr float kOutlineBar = 1;
}  // namespace

void sync_hovered_marker(engine::Res<interaction::hover::MouseHoverState> hover, engine::Res<map::storage::Map> map,
                         engine::Query<engine::Entity, engine::With<agent::components::Hovered>> marked,
                         engine::Commands commands) {
    // Stays empty when the hovered creature's id has no entity in the map; the loop below then
    // takes the marker off everything.
    std::optional<engine::Entity> hovered;
    if (hover->agent) {
        const auto known = map->agent_entities.find(*hover->agent);
        if (known != map->agent_entities.end()) hovered = known->second;
    }
    bool already = false;
    for (engine::Entity e : marked) {
        if (hovered && e == *hovered)
            already = true;
        else
            commands.entity(e).remove<agent::components::Hovered>();
    }
    if (hovered && !already) commands.entity(*hovered).insert(agent::components::Hovered{});
}

void sync_hover_outline(engine::Res<interaction::hover::MouseHoverState> hover,
                        engine::Query<engine::Mut<engine::Transform>, engine::Mut<map::draw_order::DrawOrder>,
                                      engine::Mut<engine::Visibility>, engine::With<HoverOutline>>
                            outline,
                        engine::Commands commands) {
    // Gives nothing both for no outline and for several, so the range test below tells the two
    // cases apart.
    auto found = outline.single();
    if (!found) {
        if (outline.begin() != outline.end()) return;  // more than one: leave them be
        auto e = commands.spawn(HoverOutline{}, map::draw_order::DrawOrder{1, kOutlineSub, {0, 0, 7}},
                                engine::Transform::from_xyz(0, 0, 0), engine::Visibility::Hidden);
        marks::spawn_outline(e, kTileSize, kOutlineBar, engine::render::Color::linear(1, 1, 1));
        return;
    }
    auto& [transform, order, visibility] = *found;
    const auto& tile = hover->tile_position;
    if (!tile) {
        visibility.set_if_neq(engine::Visibility::Hidden);
        return;
    }
    // A floor shifts the picture by one tile: floor 7 gives 0, floor 6 gives 32. Tile (100, 50, 6)
    // is centred at x = 3200 - 32 + 16 = 3184 and y = 32 - 1600 - 16 = -1584.
    const float off = 224.0f - 32.0f * tile->z;
    const float x = kTileSize * tile->x - off + 16;
    const float y = off - kTileSize * tile->y - 16;
    if (transform->translation.x != x || transform->translation.y != y) {
        auto& t = transform.edit().translation;
        t.x = x;
        t.y = y;
    }
    order.set_if_neq(map::draw_order::DrawOrder{1, kOutlineSub, *tile});
    if (*visibility == engine::Visibility::Hidden) visibility.set(engine::Visibility::Inherited);
}

}  // namespace player::hover_feedback
