#pragma once
// Magic effects: the server shows an effect over a set of tiles, and each
// covered tile becomes one short-lived entity that plays the effect's sprite
// animation once and goes. Effects (and missiles, missiles.hpp) are not
// sprites of their own: every one drawn from a sheet shares that sheet's
// rectangle mesh and EffectMaterial and differs only by its slot in the
// shared table of instance records, whose slot is the entity's mesh tag.
//
// Invariants: a slot is held by at most one live Effect or Missile, and is
// not on the free list while it is; by_sheet holds at most one entry per
// sheet group.
#include "src/core/animation/sprite_animator.hpp"
#include "src/core/animation/tick.hpp"
#include "src/core/effects/effect_instance.hpp"
#include "src/core/effects/effect_material.hpp"
#include "src/core/instances/instance_manager.hpp"
#include "src/core/instances/instanced_material.hpp"
#include "src/core/sheet_eviction/sheet_eviction.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/shared/map/draw_order.hpp"
#include "src/shared/map/floors.hpp"
#include "src/network/events/events.hpp"

#include "engine/app/app.hpp"
#include "engine/asset/handle.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/math/vec3.hpp"
#include "engine/render/components.hpp"
#include "engine/transform/transform.hpp"
#include "engine/time/time.hpp"
#include "engine/time/timer.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace core::effects {

using map::position::Position;
using EffectInstances = core::instances::InstanceManager<EffectInstance>;

// An effect entity. With a lifetime it ends when the timer runs out; without
// one when its animator reports that its counted animation finished.
struct Effect {
    std::optional<engine::Timer> lifetime;
};

using core::instances::SheetMaterial;

// The instance buffer bound by every effect material, and each sheet's
// material and mesh by sheet group name (made on first use, dropped when the
// sheet is evicted). Lives for the whole run, across sessions.
struct EffectMaterials {
    engine::asset::Handle<engine::asset::StorageBuffer> buffer;
    core::instances::SheetMaterials by_sheet;
};

// How long an effect of a group with this animation lives: 300 ms when it
// has no animation or no phase that lasts; none (until the animator
// finishes) for a counted animation; otherwise one pass of all phases, a
// random phase drawn once as the animator draws it.
std::optional<core::sprite::Milliseconds> effect_lifetime(const std::optional<core::sprite::SpriteAnimation>& animation);

// The tiles an effect centred on `center` covers, one per offset in order
// (duplicates kept). An offset leading outside 0..65535 covers no tile.
std::vector<Position> covered_tiles(Position center, const std::vector<network::messages::TileOffset>& offsets);

// Where a sprite of `sprite_size` drawn for tile `p` is centred: a sprite of
// at most 32 pixels on the tile's centre, a larger one on its top-left
// corner (so a 64 × 64 sprite also covers the tiles left of and above it).
// The same offsets hold for missiles along their flight.
engine::Vec3 sprite_place(Position p, std::array<float, 2> sprite_size);

// The sheet's entry in by_sheet, made on first use: an EffectMaterial of the
// sheet binding the shared buffer, and a sprite_size rectangle mesh centred
// on the origin.
const SheetMaterial& sheet_mesh_material(const std::string& group, const core::sprite::SheetInfo& sheet,
                                         EffectMaterials& loaded,
                                         engine::asset::Assets<engine::render::Material2d>& materials,
                                         engine::asset::Assets<engine::render::Mesh>& meshes,
                                         const engine::asset::Handle<engine::asset::Shader>& shader);

// Takes a slot (the last freed one, reset, or a new one) and writes its box
// (`boxes[box_index]`, else the whole cell) and the group's shift; the
// caller writes the sprite.
std::uint32_t allocate_record(EffectInstances& instances, const core::sprite::SpriteGroup& group,
                              std::size_t box_index, std::array<float, 2> sprite_size);

// What drawing an effect or missile needs, as one system parameter list.
struct DrawContext {
    const core::sprite::Appearances& appearances;
    const map::floors::FloorEntities& floors;
    EffectMaterials& loaded;
    EffectInstances& instances;
    engine::asset::Assets<engine::render::Material2d>& materials;
    engine::asset::Assets<engine::render::Mesh>& meshes;
    const engine::asset::Handle<engine::asset::Shader>& shader;
};

// One entity per covered tile of the message, each a child of its floor's
// entity, playing the group's animation on the pattern cell of its tile. An
// effect id the catalogue lacks is logged as a warning and shows nothing.
void on_show_effect(engine::Trigger<network::events::ShowEffect> shown, engine::Res<core::sprite::Appearances> appearances,
                    engine::Res<map::floors::FloorEntities> floors, engine::ResMut<EffectMaterials> loaded,
                    engine::ResMut<EffectInstances> instances,
                    engine::ResMut<engine::asset::Assets<engine::render::Material2d>> materials,
                    engine::ResMut<engine::asset::Assets<engine::render::Mesh>> meshes,
                    engine::OptRes<core::instances::MaterialShader<EffectMaterial>> shader, engine::Commands commands);

// Effect (or Missile) leaving an entity, also by despawn: its slot is free.
void on_remove_effect(engine::Trigger<engine::OnRemove<Effect>> removed,
                      engine::Query<const engine::render::MeshTag&> tags, engine::ResMut<EffectInstances> instances);
void free_slot(engine::Entity entity, const engine::Query<const engine::render::MeshTag&>& tags,
               EffectInstances& instances);

// An evicted sheet's material and mesh are dropped.
void on_sheet_evicted(engine::Trigger<core::sheet_eviction::SheetEvicted> evicted,
                      engine::ResMut<EffectMaterials> loaded);

// Start-up: the shared instance buffer (one zero byte) and EffectMaterials.
void setup_resources(engine::ResMut<engine::asset::Assets<engine::asset::StorageBuffer>> buffers,
                     engine::Commands commands);

// Update, in game, after AnimationSet: ends effects whose lifetime ran out
// or whose counted animation finished.
void despawn_finished_effects(engine::Res<engine::Time> time,
                              engine::Query<engine::Entity, engine::Mut<Effect>, const core::animation::SpriteAnimator&>
                                  effects,
                              engine::Commands commands);

// Update, in game, after AnimationSet: the animators' new frames into the
// records (the table becomes dirty only where a record really changed).
void update_effect_instances(
    engine::Query<const engine::render::MeshTag&, const core::animation::SpriteAnimator&, engine::With<Effect>,
                  engine::Changed<core::animation::SpriteAnimator>>
        animated,
    engine::ResMut<EffectInstances> instances);

// Post-update, in game: when the table is dirty, all records into the
// buffer, and every effect material marked modified to bind it anew.
void upload_effect_buffer(engine::ResMut<EffectInstances> instances, engine::Res<EffectMaterials> loaded,
                          engine::ResMut<engine::asset::Assets<engine::asset::StorageBuffer>> buffers,
                          engine::ResMut<engine::asset::Assets<engine::render::Material2d>> materials);

// The clean-ups of other holders of effect slots (the missiles'), run and
// applied before the effects' own, which replaces the table.
struct EffectSlotHoldersCleanup {
    static constexpr std::string_view name = "EffectSlotHoldersCleanup";
};

// Leaving the game, after EffectSlotHoldersCleanup: every
// effect despawned (their slots freed into the old table), then a new,
// empty table, so the next session starts at slot 0 and no old slot can be
// freed into the new table.
void cleanup_session(engine::Query<engine::Entity, engine::With<Effect>> effects, engine::Commands commands);

// Registers the effect module: the material's shader, the empty table, the
// start-up buffer, its systems and observers.
struct EffectsPlugin {
    void build(engine::App& app) const;
};

}  // namespace core::effects
