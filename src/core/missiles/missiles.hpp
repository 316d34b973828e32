#pragma once
// Missiles: a projectile sprite the server launches from one tile to another.
// Each is one entity drawn like an effect (the sheet's shared mesh and
// EffectMaterial, one slot of the effect instance table) that shows the one
// still sprite facing its flight, moves in a straight line from the start
// tile to the target tile and is removed on arrival.
#include "src/core/effects/effects.hpp"

#include <array>
#include <chrono>
#include <cstdint>

namespace core::missiles {

using map::position::Position;

// A missile in flight.
struct Missile {
    std::chrono::nanoseconds elapsed{0};
    std::chrono::nanoseconds duration{0};
    std::array<float, 2> sprite_size{};  // one cell of its sheet, for the centring offsets
    Position from;
    Position to;
};

// The pattern cell of a missile group's 3 × 3 layout that shows a flight in
// one of eight directions; the centre cell is never chosen.
struct PatternCell {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    friend bool operator==(const PatternCell&, const PatternCell&) = default;
};

// The sector (0 east, counter-clockwise with north up, 45° each, a boundary
// belonging to the higher sector) of a flight by (dx, dy) tiles, tile y
// growing southwards. No movement counts as east.
std::uint32_t flight_sector(float dx, float dy);
PatternCell sector_cell(std::uint32_t sector);

// 150 ms times the square root of the straight tile distance, truncated to
// whole milliseconds: one tile 150 ms, four tiles 300 ms, nine 450 ms.
std::chrono::milliseconds flight_duration(float dx, float dy);

// Where a missile of `sprite_size` is drawn at flight fraction t (0 start,
// 1 target), and the tile cell it is drawn in (its start floor, x and y
// rounded half away from zero).
engine::Vec3 flight_point(const Missile& missile, float t);
Position flight_tile(const Missile& missile, float t);

// Spawns the missile as a child of its start floor's entity. A launch onto
// its own start tile is ignored; a missile id the catalogue lacks is logged
// as a warning and nothing flies.
void on_launch_missile(engine::Trigger<network::events::LaunchMissile> launched,
                       engine::Res<core::sprite::Appearances> appearances, engine::Res<map::floors::FloorEntities> floors,
                       engine::ResMut<core::effects::EffectMaterials> loaded,
                       engine::ResMut<core::effects::EffectInstances> instances,
                       engine::ResMut<engine::asset::Assets<engine::render::Material2d>> materials,
                       engine::ResMut<engine::asset::Assets<engine::render::Mesh>> meshes,
                       engine::OptRes<core::instances::MaterialShader<core::effects::EffectMaterial>> shader,
                       engine::Commands commands);

// Missile leaving an entity, also by despawn: its slot is free.
void on_remove_missile(engine::Trigger<engine::OnRemove<Missile>> removed,
                       engine::Query<const engine::render::MeshTag&> tags,
                       engine::ResMut<core::effects::EffectInstances> instances);

// Update, in game: advances every flight by the frame's time; a missile
// whose time is up is despawned without being drawn at its target.
// DrawOrder is written only when the missile enters another tile cell.
void fly_missiles(engine::Res<engine::Time> time,
                  engine::Query<engine::Entity, engine::Mut<Missile>, engine::Mut<engine::Transform>,
                                engine::Mut<map::draw_order::DrawOrder>>
                      missiles,
                  engine::Commands commands);

// Leaving the game: every missile despawned (before the effect table is
// replaced, see core::effects::EffectSlotHoldersCleanup).
void cleanup_session(engine::Query<engine::Entity, engine::With<Missile>> missiles, engine::Commands commands);

struct MissilesPlugin {
    void build(engine::App& app) const;
};

}  // namespace core::missiles
