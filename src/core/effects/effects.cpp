/*
 * Turns ShowEffect messages into animated entities and keeps their instance records in step with
 * them. on_show_effect takes one slot per covered tile and stores it in the entity's MeshTag. Each
 * Update then despawns finished effects and copies new frames into the records, and PostUpdate
 * uploads the table if it is dirty. Slots go back through the OnRemove observer rather than at the
 * despawn call, so the table must not be replaced until the despawns of the old session have been
 * applied.
 */
#include "src/core/effects/effects.hpp"

#include "src/logging/target.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/core/session/cleanup.hpp"
#include "src/shared/core/session.hpp"

#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

#include <algorithm>
#include <variant>

namespace core::effects {

namespace {
auto logger() { return logging::target<"core::effects">(); }

constexpr core::sprite::Milliseconds kShortLife{300};
constexpr float kSubEffect = 144.0f;

// True when a full pass takes zero milliseconds. An empty phase list counts too, since all_of
// holds on an empty range. A phase ranging from 0 to 100 ms does not count, although it may draw
// 0.
bool lasts_no_time(const core::sprite::SpriteAnimation& animation) {
    if (const auto* uniform = std::get_if<core::sprite::UniformAnimation>(&animation))
        return uniform->phase_count == 0 || uniform->phase_duration.count() == 0;
    const auto& phases = std::get<core::sprite::PhasesAnimation>(animation).phases;
    return std::all_of(phases.begin(), phases.end(),
                       [](const core::sprite::PhaseRange& r) { return r.shortest == 0 && r.longest == 0; });
}
}  // namespace

std::optional<core::sprite::Milliseconds> effect_lifetime(const std::optional<core::sprite::SpriteAnimation>& animation) {
    // Tested before the counted case, so a counted animation whose phases all last zero also gets
    // the 300 ms timer and does not depend on the animator to finish.
    if (!animation || lasts_no_time(*animation)) return kShortLife;
    if (core::sprite::loop_type(*animation).kind == core::sprite::LoopType::Kind::Counted) return std::nullopt;
    core::sprite::Milliseconds total{0};
    const std::uint32_t phases = core::sprite::phase_count(animation);
    // Eight uniform phases of 75 ms add up to 600 ms.
    for (std::uint32_t i = 0; i < phases; ++i) total += core::animation::phase_duration(animation, i);
    return total;
}

std::vector<Position> covered_tiles(Position center, const std::vector<network::messages::TileOffset>& offsets) {
    std::vector<Position> tiles;
    tiles.reserve(offsets.size());
    for (const auto& o : offsets) {
        const std::int32_t x = std::int32_t{center.x} + o.dx;
        const std::int32_t y = std::int32_t{center.y} + o.dy;
        // The range is tested on the signed 32-bit sum, before narrowing. From x = 2 an offset of
        // -3 gives -1 and is skipped; cast first, it would become 65535, a tile at the far end of
        // the range.
        if (x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF) continue;
        tiles.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), center.z});
    }
    return tiles;
}

engine::Vec3 sprite_place(Position p, std::array<float, 2> sprite_size) {
    // Zero on floor 7, and 32 more for each step down in z, which moves the sprite one tile left
    // and up. A 32 by 32 sprite on tile (100, 50, 7) lands at (3216, -1616), and on floor 6 at
    // (3184, -1584).
    const float o = 224.0f - 32.0f * p.z;
    // Each axis decides for itself: a 64 by 32 sprite gets 0 across and 16 down.
    const float ax = sprite_size[0] <= 32.0f ? 16.0f : 0.0f;
    const float ay = sprite_size[1] <= 32.0f ? 16.0f : 0.0f;
    return {32.0f * p.x - o + ax, o - 32.0f * p.y - ay, 0.0f};
}

// The returned reference points into loaded.by_sheet, so it must not be kept past an eviction of
// the sheet, which erases the entry.
const SheetMaterial& sheet_mesh_material(const std::string& group, const core::sprite::SheetInfo& sheet,
                                         EffectMaterials& loaded,
                                         engine::asset::Assets<engine::render::Material2d>& materials,
                                         engine::asset::Assets<engine::render::Mesh>& meshes,
                                         const engine::asset::Handle<engine::asset::Shader>& shader) {
    return core::instances::sheet_material<EffectMaterial>(loaded.by_sheet, group, sheet, loaded.buffer, materials,
                                                           meshes, shader);
}

std::uint32_t allocate_record(EffectInstances& instances, const core::sprite::SpriteGroup& group,
                              std::size_t box_index, std::array<float, 2> sprite_size) {
    const std::uint32_t slot = instances.allocate();
    EffectInstance& record = instances.get_mut(slot);
    record.box = box_index < group.boxes.size() ? group.boxes[box_index]
                                                : core::sprite::Box{0, 0, sprite_size[0], sprite_size[1]};
    record.shift = group.shift;
    return slot;
}

void on_show_effect(engine::Trigger<network::events::ShowEffect> shown, engine::Res<core::sprite::Appearances> appearances,
                    engine::Res<map::floors::FloorEntities> floors, engine::ResMut<EffectMaterials> loaded,
                    engine::ResMut<EffectInstances> instances,
                    engine::ResMut<engine::asset::Assets<engine::render::Material2d>> materials,
                    engine::ResMut<engine::asset::Assets<engine::render::Mesh>> meshes,
                    engine::OptRes<core::instances::MaterialShader<EffectMaterial>> shader, engine::Commands commands) {
    const auto found = appearances->effects.find(shown->effect_id.value);
    if (found == appearances->effects.end()) {
        logger()->warn("server sent effect {}, which this client's assets do not have", shown->effect_id.value);
        return;
    }
    const core::sprite::SharedSpriteGroup& group = found->second;
    // There is no failure branch because check_catalogues refuses, at start-up, a pack in which an
    // effect's sheet group is missing.
    const core::sprite::SheetInfo& sheet = appearances->get_sheet(group->group);
    const engine::asset::Handle<engine::asset::Shader> no_shader;
    const SheetMaterial& sm = sheet_mesh_material(group->group, sheet, loaded.edit(), materials.edit(), meshes.edit(),
                                                  shader ? shader->shader : no_shader);
    // Must come before the floor is used as an index into FloorEntities below.
    if (!map::position::has_valid_floor(shown->position)) {
        logger()->warn("effect {} shown on floor {}, which does not exist; not drawn", shown->effect_id.value,
                       shown->position.z);
        return;
    }

    // One lifetime for the whole message, drawn before any tile.
    const std::optional<core::sprite::Milliseconds> life = effect_lifetime(group->animation);
    // A pattern size of 0 is read as 1, since the tile coordinates are taken modulo these values
    // and a division by zero is undefined.
    const std::uint32_t px = std::max<std::uint32_t>(1, group->pattern_x);
    const std::uint32_t py = std::max<std::uint32_t>(1, group->pattern_y);
    const engine::Entity floor = (*floors)[shown->position.z];
    EffectInstances& table = instances.edit();
    for (const Position& tile : covered_tiles(shown->position, shown->delta)) {
        // Neighbouring tiles of an area effect show matching cells of a
        // multi-tile pattern.
        const std::uint32_t ix = tile.x % px, iy = tile.y % py;
        // The box is chosen by column alone, so all rows of a pattern share the same boxes.
        const std::uint32_t slot = allocate_record(table, *group, ix, sheet.sprite_size);
        core::animation::SpriteAnimator animator(group, ix, iy, 0);
        // The record gets its first frame here, which completes what allocate_record left open;
        // later frames come from update_effect_instances.
        table.get_mut(slot).sprite = animator.sprites[0];

        Effect effect;
        // Each tile has its own timer but the same duration, so a timed area effect ends on all
        // its tiles together. Left empty, the animator's finished flag decides.
        if (life) effect.lifetime = engine::Timer(*life, engine::TimerMode::Once);
        // The MeshTag ties the entity to its record. It has to stay on the entity as long as
        // Effect does, or the slot can be neither updated nor freed.
        const engine::Entity e =
            commands
                .spawn(std::move(effect), engine::render::Mesh2d{sm.mesh}, engine::render::MeshMaterial2d{sm.material},
                       engine::render::MeshTag{slot}, engine::Transform::from_translation(sprite_place(tile, sheet.sprite_size)),
                       map::draw_order::DrawOrder{1, kSubEffect, tile}, engine::Visibility::Inherited,
                       std::move(animator), core::sheet_eviction::SheetUser{group->group})
                .id();
        commands.entity(floor).add_child(e);
    }
}

void free_slot(engine::Entity entity, const engine::Query<const engine::render::MeshTag&>& tags,
               EffectInstances& instances) {
    // An entity without a tag is passed over and frees nothing.
    if (const engine::render::MeshTag* tag = tags.get(entity)) instances.free(tag->value);
}

void on_remove_effect(engine::Trigger<engine::OnRemove<Effect>> removed,
                      engine::Query<const engine::render::MeshTag&> tags, engine::ResMut<EffectInstances> instances) {
    // Freeing changes no record, so the table is not marked for upload.
    free_slot(removed.target(), tags, instances.bypass_change_detection());
}

void on_sheet_evicted(engine::Trigger<core::sheet_eviction::SheetEvicted> evicted,
                      engine::ResMut<EffectMaterials> loaded) {
    // Nothing else needs resetting: the next effect drawn from this sheet makes a new entry
    // through sheet_mesh_material.
    loaded.edit().by_sheet.erase(evicted->group);
}

void setup_resources(engine::ResMut<engine::asset::Assets<engine::asset::StorageBuffer>> buffers,
                     engine::Commands commands) {
    // The handle made here is the one sheet_mesh_material passes on for each material, so all of
    // them read the same table.
    commands.insert_resource(EffectMaterials{core::instances::new_instance_buffer(buffers.edit()), {}});
}

void despawn_finished_effects(engine::Res<engine::Time> time,
                              engine::Query<engine::Entity, engine::Mut<Effect>, const core::animation::SpriteAnimator&>
                                  effects,
                              engine::Commands commands) {
    effects.for_each([&](engine::Entity e, engine::Mut<Effect> effect, const core::animation::SpriteAnimator& animator) {
        bool done = false;
        if (effect->lifetime) {
            engine::Timer& timer = *effect.edit().lifetime;
            // Ticked before it is tested, so the current frame counts: a 300 ms timer standing at
            // 290 ms ends in this run if the frame took 16 ms.
            timer.tick(time->delta);
            done = timer.finished();
        } else {
            done = animator.finished;
        }
        // The slot is not freed here. The despawn removes Effect, and on_remove_effect then gives
        // the slot back; freeing it here too would put it on the free list twice.
        if (done) commands.despawn(e);
    });
}

void update_effect_instances(
    engine::Query<const engine::render::MeshTag&, const core::animation::SpriteAnimator&, engine::With<Effect>,
                  engine::Changed<core::animation::SpriteAnimator>>
        animated,
    engine::ResMut<EffectInstances> instances) {
    animated.for_each([&](const engine::render::MeshTag& tag, const core::animation::SpriteAnimator& animator) {
        // Bypassing change detection loses nothing, because upload_effect_buffer asks the table's
        // own dirty mark.
        instances.bypass_change_detection().update(tag.value, [&](EffectInstance& r) { r.sprite = animator.sprites[0]; });
    });
}

void upload_effect_buffer(engine::ResMut<EffectInstances> instances, engine::Res<EffectMaterials> loaded,
                          engine::ResMut<engine::asset::Assets<engine::asset::StorageBuffer>> buffers,
                          engine::ResMut<engine::asset::Assets<engine::render::Material2d>> materials) {
    // Returning before the edit() calls keeps a quiet frame from marking the table, the buffers
    // and the materials as changed.
    if (!instances->dirty()) return;
    core::instances::upload_and_rebind(instances.edit(), buffers.edit(), loaded->buffer, loaded->by_sheet,
                                       materials.edit());
}

void cleanup_session(engine::Query<engine::Entity, engine::With<Effect>> effects, engine::Commands commands) {
    core::session::despawn_all(effects, commands);
    // Queued after the despawns, so their slots go back to the old table.
    commands.insert_resource(EffectInstances{});
}

void EffectsPlugin::build(engine::App& app) const {
    const auto in_game = [] { return engine::in_state(GameState::InGame); };
    app.add_plugin(core::instances::InstancedMaterialPlugin<EffectMaterial>{});
    app.init_resource<EffectInstances>();
    // Only where assets are kept at all (a headless test app may have none).
    app.add_systems(engine::Startup, engine::named<&setup_resources>())
        .in_set(core::instances::InstanceTable::Effects)
        .run_if(engine::resource_exists<engine::asset::Assets<engine::asset::StorageBuffer>>());
    // Both after the animation step; the despawns first, so no record is
    // rewritten for an effect that is going.
    app.add_systems(engine::Update, engine::chain(engine::named<&despawn_finished_effects>(),
                                                  engine::named<&update_effect_instances>()))
        .after<core::animation::AnimationSet>()
        .run_if(in_game());
    // A headless app without a renderer has no materials to bind a buffer to.
    app.add_systems(engine::PostUpdate, engine::named<&upload_effect_buffer>())
        .in_set(core::instances::InstanceTable::Effects)
        .run_if(in_game())
        .run_if(engine::resource_exists<engine::asset::Assets<engine::render::Material2d>>());
    const engine::OnExit leaving_game(GameState::InGame);
    // Other slot holders must be finished before the table is replaced. A missile freeing slot 5
    // afterwards would free it in the new table, where slot 5 may belong to another effect or not
    // exist yet.
    app.configure_sets(leaving_game, engine::set<EffectSlotHoldersCleanup>().in_set<core::session::SessionCleanup>());
    app.add_systems(leaving_game, engine::named<&cleanup_session>())
        .in_set<core::session::SessionCleanup>()
        .after<EffectSlotHoldersCleanup>();
    // The observers carry no in-game condition, so effects despawned while the game is being left
    // still give back their slots.
    app.add_observer(engine::named<&on_show_effect>());
    app.add_observer(engine::named<&on_remove_effect>());
    app.add_observer(engine::named<&on_sheet_evicted>());
}

}  // namespace core::effects
