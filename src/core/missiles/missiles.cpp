/*
 * Runs missiles from launch to removal. on_launch_missile checks the launch event, takes a slot in
 * the effect instance table and spawns an entity whose MeshTag names that slot. Each frame
 * fly_missiles turns elapsed time into a flight fraction, from which the drawn point and the tile
 * for draw order follow. Arrival and leaving the game both end in a despawn, and the removal of
 * Missile triggers on_remove_missile, which gives the slot back.
 */
#include "src/core/missiles/missiles.hpp"

#include "src/logging/target.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/core/session/cleanup.hpp"
#include "src/shared/core/frame_steps.hpp"

#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace core::missiles {

namespace {
auto logger() { return logging::target<"core::missiles">(); }

constexpr float kSubMissile = 176.0f;

// Pattern cells by sector, east first, counter-clockwise.
constexpr PatternCell kSectorCells[8] = {{2, 1}, {2, 0}, {1, 0}, {0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}};

float seconds_of(std::chrono::nanoseconds d) { return static_cast<float>(d.count()) / 1e9f; }

// Clamps before the cast, since converting a float outside the 16-bit range is undefined.
std::uint16_t clamp_coordinate(float v) { return static_cast<std::uint16_t>(std::clamp(v, 0.0f, 65535.0f)); }
}  // namespace

// dy is negated because tile y grows southwards while atan2 counts counter-clockwise with y up. A
// flight by (0, 1) gives -90, then 270 degrees, and (270 + 22.5) / 45 = 6.5 truncates to sector 6,
// whose cell {1, 2} lies in the bottom row.
std::uint32_t flight_sector(float dx, float dy) {
    float angle = std::atan2(-dy, dx) * 57.29578f;
    if (angle < 0.0f) angle += 360.0f;
    // Adding half a sector centres each one on its direction. The modulo folds the last half
    // sector back to east: 350 degrees gives 372.5 / 45 = 8.27, so 8, so 0.
    return static_cast<std::uint32_t>((angle + 22.5f) / 45.0f) % 8;
}

PatternCell sector_cell(std::uint32_t sector) { return kSectorCells[sector % 8]; }

// The cap is the longest time, in milliseconds, that still fits 64-bit nanoseconds, the unit in
// which Missile stores its duration.
std::chrono::milliseconds flight_duration(float dx, float dy) {
    const float ms = std::sqrt(std::hypot(dx, dy)) * 150.0f;
    // Saturates; the tile grid keeps it far below the limit.
    constexpr float kMax = static_cast<float>(std::numeric_limits<std::int64_t>::max() / 1'000'000);
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(ms, kMax)));
}

engine::Vec3 flight_point(const Missile& m, float t) {
    const engine::Vec3 a = core::effects::sprite_place(m.from, m.sprite_size);
    const engine::Vec3 b = core::effects::sprite_place(m.to, m.sprite_size);
    return {b.x * t + a.x * (1.0f - t), b.y * t + a.y * (1.0f - t), 0.0f};
}

// Interpolates between tile coordinates, not drawn points: from x 100 to 103 at t = 0.5 gives
// 101.5, rounded to 102. The floor stays that of the start even when the target is on another.
Position flight_tile(const Missile& m, float t) {
    const float x = std::round(m.from.x + (float(m.to.x) - float(m.from.x)) * t);
    const float y = std::round(m.from.y + (float(m.to.y) - float(m.from.y)) * t);
    return {clamp_coordinate(x), clamp_coordinate(y), m.from.z};
}

void on_launch_missile(engine::Trigger<network::events::LaunchMissile> launched,
                       engine::Res<core::sprite::Appearances> appearances, engine::Res<map::floors::FloorEntities> floors,
                       engine::ResMut<core::effects::EffectMaterials> loaded,
                       engine::ResMut<core::effects::EffectInstances> instances,
                       engine::ResMut<engine::asset::Assets<engine::render::Material2d>> materials,
                       engine::ResMut<engine::asset::Assets<engine::render::Mesh>> meshes,
                       engine::OptRes<core::instances::MaterialShader<core::effects::EffectMaterial>> shader,
                       engine::Commands commands) {
    const Position from = launched->from, to = launched->to;
    // Position includes the floor, so a launch that differs only in z passes. Its duration is 0
    // and the first fly_missiles run removes it.
    if (from == to) return;
    const auto found = appearances->missiles.find(launched->missile_id.value);
    if (found == appearances->missiles.end()) {
        logger()->warn("server sent missile {}, which this client's assets do not have", launched->missile_id.value);
        return;
    }
    // from.z indexes the floor entities at the end. Checking it here, before a slot is allocated,
    // means no early return can leave a slot without an entity to free it.
    if (!map::position::has_valid_floor(from)) {
        logger()->warn("missile {} launched from floor {}, which does not exist; ignored", launched->missile_id.value,
                       from.z);
        return;
    }
    const core::sprite::SpriteGroup& group = *found->second;
    const core::sprite::SheetInfo& sheet = appearances->get_sheet(group.group);
    // Without a MaterialShader resource this empty handle is passed instead, and the missile is
    // still spawned.
    const engine::asset::Handle<engine::asset::Shader> no_shader;
    const core::effects::SheetMaterial& sm = core::effects::sheet_mesh_material(
        group.group, sheet, loaded.edit(), materials.edit(), meshes.edit(), shader ? shader->shader : no_shader);

    const float dx = float(to.x) - float(from.x), dy = float(to.y) - float(from.y);
    const PatternCell cell = sector_cell(flight_sector(dx, dy));
    core::effects::EffectInstances& table = instances.edit();
    const std::uint32_t slot = core::effects::allocate_record(table, group, cell.x, sheet.sprite_size);
    // Sprites are stored row by row: with pattern_x 3, cell {1, 2} is 2 * 3 + 1 = 7. A pattern_x
    // of 0 counts as 1.
    const std::size_t index = std::size_t{cell.y} * std::max<std::uint32_t>(1, group.pattern_x) + cell.x;
    // Overwrites the record's sprite, as allocate_record was given only the column. A group with
    // too few sprites gets id 0 instead of a read past its end.
    table.get_mut(slot).sprite = index < group.sprite_ids.size() ? group.sprite_ids[index] : 0;

    Missile missile{std::chrono::nanoseconds{0}, flight_duration(dx, dy), sheet.sprite_size, from, to};
    const engine::Entity e =
        commands
            .spawn(std::move(missile), engine::render::Mesh2d{sm.mesh}, engine::render::MeshMaterial2d{sm.material},
                   engine::render::MeshTag{slot},
                   engine::Transform::from_translation(core::effects::sprite_place(from, sheet.sprite_size)),
                   map::draw_order::DrawOrder{1, kSubMissile, from}, engine::Visibility::Inherited,
                   core::sheet_eviction::SheetUser{group.group})
            .id();
    commands.entity((*floors)[from.z]).add_child(e);
}

void on_remove_missile(engine::Trigger<engine::OnRemove<Missile>> removed,
                       engine::Query<const engine::render::MeshTag&> tags,
                       engine::ResMut<core::effects::EffectInstances> instances) {
    // The slot is found through the entity's MeshTag, so the tag must keep the value set at spawn
    // for as long as the missile lives.
    core::effects::free_slot(removed.target(), tags, instances.bypass_change_detection());
}

void fly_missiles(engine::Res<engine::Time> time,
                  engine::Query<engine::Entity, engine::Mut<Missile>, engine::Mut<engine::Transform>,
                                engine::Mut<map::draw_order::DrawOrder>>
                      missiles,
                  engine::Commands commands) {
    const auto step = std::chrono::duration_cast<std::chrono::nanoseconds>(time->delta);
    missiles.for_each([&](engine::Entity e, engine::Mut<Missile> missile, engine::Mut<engine::Transform> transform,
                          engine::Mut<map::draw_order::DrawOrder> order) {
        Missile& m = missile.edit();
        m.elapsed += step;
        // This test comes before the division below, so a zero duration never reaches it.
        if (m.elapsed >= m.duration) {
            commands.despawn(e);
            return;
        }
        const float t = std::min(1.0f, seconds_of(m.elapsed) / seconds_of(m.duration));
        const engine::Vec3 p = flight_point(m, t);
        // Compares first so that edit() is called only for a real move. z is left alone, because
        // flight_point does not compute a depth.
        if (transform->translation.x != p.x || transform->translation.y != p.y) {
            engine::Transform& tr = transform.edit();
            tr.translation.x = p.x;
            tr.translation.y = p.y;
        }
        const Position tile = flight_tile(m, t);
        if (order->tile != tile || order->sub != kSubMissile) {
            map::draw_order::DrawOrder& o = order.edit();
            o.tile = tile;
            o.sub = kSubMissile;
        }
    });
}

void cleanup_session(engine::Query<engine::Entity, engine::With<Missile>> missiles, engine::Commands commands) {
    core::session::despawn_all(missiles, commands);
}

// The observers have no state condition, unlike fly_missiles, so despawns made while leaving the
// game still free their slots.
void MissilesPlugin::build(engine::App& app) const {
    app.add_systems(engine::Update, engine::named<&fly_missiles>())
        .in_set(UpdateStep::World)
        .run_if(engine::in_state(GameState::InGame));
    app.add_systems(engine::OnExit(GameState::InGame), engine::named<&cleanup_session>())
        .in_set<core::effects::EffectSlotHoldersCleanup>();
    app.add_observer(engine::named<&on_launch_missile>());
    app.add_observer(engine::named<&on_remove_missile>());
}

}  // namespace core::missiles
