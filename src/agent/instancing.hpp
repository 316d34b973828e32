#pragma once
// Creatures as GPU instances. Every creature is one 32 × 32 quad of the
// creature material of its outfit's sprite sheet; its mesh tag is its slot in
// InstanceManager<AgentInstance>, whose record tells the shader which cells
// (up to six: pictures and their colour masks), colours, box and shift to
// draw. One storage buffer holds every record; each sheet has one material
// and one quad, made when its first creature appears and dropped when the
// sheet is evicted.
//
// A creature's entity tree, built by spawn_agent_entity:
//
//   creature   Agent, quad, material, MeshTag, DrawOrder, Position, ...
//   └ plate root (WorldHud, HudScaled; render layer 2, hidden until shown)
//     ├ name plate (DisplayName, HealthState, world text)
//     ├ health bar frame (black 31 × 4) └ fill (HudBar, HealthState)
//     └ mana bar frame (black 31 × 4)   └ fill (HudBar)
#include "src/shared/agent/components.hpp"
#include "src/agent/material/agent_instance.hpp"
#include "src/agent/material/agent_material.hpp"
#include "src/agent/movement.hpp"
#include "src/core/animation/sprite_animator.hpp"
#include "src/core/instances/instance_manager.hpp"
#include "src/core/instances/instanced_material.hpp"
#include "src/core/sheet_eviction/sheet_eviction.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/map/storage.hpp"

#include "engine/asset/handle.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/render/components.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace agent::instancing {

using AgentInstances = core::instances::InstanceManager<material::AgentInstance>;
using map::position::Position;

// The quad mesh and creature material of one sprite sheet.
struct SheetMaterial {
    engine::asset::Handle<engine::render::Mesh> mesh;
    engine::asset::Handle<engine::render::Material2d> material;
};

// The creature instance buffer, bound by every creature material, and each
// sheet group's quad and material. Lives for the whole run.
struct LoadedMaterials {
    engine::asset::Handle<engine::asset::StorageBuffer> buffer;
    std::unordered_map<std::string, SheetMaterial, core::sprite::SheetGroupHash, std::equal_to<>> by_sheet;
};

// The render layer of the HUD camera, on which plates are drawn.
inline constexpr unsigned kHudLayer = 2;

// The cells of one frame of `group`: for each pattern row y (row 0 always,
// a row y > 0 only when y AND `row_mask` is not 0), the `layers` cells of
// pattern column `x`, depth `z` and phase `phase`; an index past the end of
// the group's list gives 0. At most six.
struct FrameCells {
    std::array<std::uint32_t, 6> sprites{};
    std::uint32_t count = 0;
};
FrameCells collect_cells(const core::sprite::SpriteGroup& group, std::uint32_t phase, std::uint32_t x, std::uint32_t z,
                         std::uint8_t row_mask);

// What a spawn uses of the world; the caller holds each for writing.
struct SpawnContext {
    engine::Commands& commands;
    LoadedMaterials& loaded;
    engine::asset::Assets<engine::render::Material2d>& materials;
    engine::asset::Assets<engine::render::Mesh>& meshes;
    AgentInstances& instances;
    const engine::asset::Handle<engine::asset::FontAsset>& font;
    const core::sprite::Appearances& appearances;
    const map::storage::Map& map;
    // The creature shader (empty without an asset server: nothing is drawn).
    const engine::asset::Handle<engine::asset::Shader>& shader;
};

// A creature as the server or the player description gives it.
struct AgentSpawn {
    std::uint16_t outfit = 0;
    components::OutfitColors colors;
    network::messages::Direction facing = network::messages::Direction::North;
    std::uint16_t speed = 0;
    Position position;
    std::string name;
    network::messages::AgentKind kind = network::messages::AgentKind::Creature;
    std::optional<components::Health> health;
    std::optional<components::Mana> mana;
    network::messages::AgentId id;
};

// The creature a spawn message describes, the creature's own or the
// player's: its outfit, facing, speed, place, name and id. Its kind, health
// and mana are read differently from each message and left to the caller.
template <class Spawn>
AgentSpawn agent_spawn_of(const Spawn& s) {
    AgentSpawn what;
    what.outfit = s.outfit.id.value;
    what.colors = {s.outfit.colors.head, s.outfit.colors.body, s.outfit.colors.legs, s.outfit.colors.feet};
    what.facing = s.facing;
    what.speed = s.speed;
    what.position = s.position;
    what.name = s.name;
    what.id = s.agent_id;
    return what;
}

// Builds a creature's entity tree through the command queue (ids usable at
// once) and takes its instance slot, writing its first record; the sheet's
// material and quad are made on first use. None, with nothing done, when the
// catalogue has no such outfit. The caller records the entity in the Map and
// parents it.
std::optional<engine::Entity> spawn_agent_entity(SpawnContext& context, AgentSpawn spawn);

// Start-up: the creature instance buffer and an empty LoadedMaterials.
void init_instances_buffer(engine::ResMut<engine::asset::Assets<engine::asset::StorageBuffer>> buffers,
                           engine::Commands commands);

// An evicted sheet's quad and material are dropped; the next creature of
// that sheet makes new ones.
void on_sheet_evicted(engine::Trigger<core::sheet_eviction::SheetEvicted> evicted,
                      engine::ResMut<LoadedMaterials> loaded);

// Update, in game: a creature that started or ended a step, or turned, uses
// the moving or still frames; while stepping its phase follows the step's
// progress (once through the moving animation per step).
void set_agent_animation_state(
    engine::Query<const components::Agent&, const movement::Moving*, const components::AgentAnimConfigs&,
                  engine::Mut<core::animation::SpriteAnimator>,
                  engine::Or<engine::Changed<components::Agent>, engine::Changed<movement::Moving>>>
        changed);

// Update, in game, after the animation step and set_agent_animation_state:
// the changed creatures' frames, colours, box and shift into their records
// (the table becomes dirty only where a record really changed).
void update_agent_instances(
    engine::Query<const components::Agent&, const core::animation::SpriteAnimator&, const engine::render::MeshTag&,
                  const movement::Moving*,
                  engine::Or<engine::Changed<core::animation::SpriteAnimator>, engine::Changed<components::Agent>,
                             engine::Changed<movement::Moving>>>
        changed,
    engine::ResMut<AgentInstances> instances);

// Post-update, in game, before the upload: the hover flag of creatures that
// lost, then gained, Hovered.
void sync_hover_highlight(
    engine::RemovedComponents<components::Hovered> unhovered,
    engine::Query<const engine::render::MeshTag&, engine::With<components::Agent>> tags,
    engine::Query<const engine::render::MeshTag&, engine::With<components::Agent>, engine::Added<components::Hovered>>
        hovered,
    engine::ResMut<AgentInstances> instances);

// Post-update, in game: a dirty table into the instance buffer, and every
// creature material marked modified so that it binds the new contents. A
// buffer that is not there leaves the table dirty.
void upload_instance_buffer(engine::ResMut<AgentInstances> instances, engine::Res<LoadedMaterials> loaded,
                            engine::ResMut<engine::asset::Assets<engine::asset::StorageBuffer>> buffers,
                            engine::ResMut<engine::asset::Assets<engine::render::Material2d>> materials);

}  // namespace agent::instancing
