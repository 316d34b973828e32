/*
 * Keeps the drawn item sprites in step with the Map. A queued position has its old root despawned
 * and, if items lie there, a new one built, each sprite taking a slot in the shared instance
 * table. Animation changes then go into those records, and a dirty table is uploaded to the one
 * buffer that the materials bind. Slots return through the removal observer, so despawning is all
 * a rebuild has to do to release them. The instance buffer and LoadedMaterials must be set up
 * before the first rebuild.
 */
#include "src/items/instancing.hpp"

#include "src/logging/target.hpp"
#include "src/network/events/events.hpp"

#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

#include <algorithm>

namespace items::instancing {

namespace {
auto logger() { return logging::target<"items::instancing">(); }
}  // namespace

// The slot number ties three things together: the record filled here, the MeshTag by which the
// entity finds it, and the later release in on_remove_item. Each call takes a slot of its own, so
// an entity spawned here must keep both its tag and SpawnedItem until it goes.
engine::Entity spawn_item_entity(engine::Commands& commands, ItemInstances& instances,
                                 const engine::asset::Handle<engine::render::Mesh>& mesh,
                                 const engine::asset::Handle<engine::render::Material2d>& material,
                                 const core::sprite::SharedSpriteGroup& group, Pattern pattern,
                                 const core::sprite::Box& box, engine::Vec3 translation,
                                 const map::draw_order::DrawOrder& order) {
    const std::uint32_t slot = instances.allocate();
    core::animation::SpriteAnimator animator(group, pattern.x, pattern.y, pattern.z);

    // The record is written before the entity exists, so the first upload
    // after this frame already draws the right cell.
    material::ItemInstance& record = instances.get_mut(slot);
    // Read while the animator is still whole; it is moved into the entity below.
    record.sprite = animator.sprites[0];
    record.reserved = 0;
    record.box = box;
    record.shift = group->shift;

    return commands
        .spawn(SpawnedItem{}, engine::render::Mesh2d{mesh}, engine::render::MeshMaterial2d{material},
               engine::render::MeshTag{slot}, engine::Transform::from_translation(translation), order,
               engine::Visibility::Inherited, std::move(animator), core::sheet_eviction::SheetUser{group->group})
        .id();
}

// On floor 7 off is 0, so tile (100, 50) lies at (3200, −1600). On floor 6 off is 32 and the same
// tile lies at (3168, −1568), 32 further left and 32 higher. World y grows upwards while tile y
// grows downwards, hence the opposite signs.
engine::Vec3 tile_corner(Position p) {
    const int off = 224 - 32 * int{p.z};
    return {static_cast<float>(32 * int{p.x} - off), static_cast<float>(off - 32 * int{p.y}), 0.0f};
}

void setup_resources(engine::ResMut<engine::asset::Assets<engine::asset::StorageBuffer>> buffers,
                     engine::Commands commands) {
    commands.insert_resource(LoadedMaterials{core::instances::new_instance_buffer(buffers.edit()), {}});
}

namespace {

// What a tile rebuild needs besides the tile itself.
struct Rebuild {
    // All members are borrowed for one run of process_tile_changed; a Rebuild must not outlive
    // that call.
    ItemInstances& instances;
    LoadedMaterials& loaded;
    engine::asset::Assets<engine::render::Material2d>& materials;
    engine::asset::Assets<engine::render::Mesh>& meshes;
    const core::sprite::Appearances& appearances;
    const engine::asset::Handle<engine::asset::Shader>& shader;
    engine::Commands& commands;

    // The sheet's shared material and mesh, made on its first use.
    const SheetMaterial& sheet_material(const std::string& group, const core::sprite::SheetInfo& sheet) {
        return core::instances::sheet_material<material::ItemMaterial>(loaded.by_sheet, group, sheet, loaded.buffer,
                                                                       materials, meshes, shader);
    }

    // Spawns the sprites of one tile's items under a new root; the root.
    engine::Entity tile(Position p, const std::vector<core::items::SharedTileItem>& items,
                        const std::vector<core::sprite::SharedSpriteGroup>& groups, engine::Entity floor) {
        // The root carries the tile's place, so the offsets of the sprites below are relative to
        // the tile's corner. `groups` must hold one entry for each item, in the same order, as
        // both are read by the same index.
        const engine::Entity root =
            commands.spawn(engine::Transform::from_translation(tile_corner(p)), engine::Visibility::Inherited).id();
        commands.entity(floor).add_child(root);
        float e = 0.0f;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const core::items::ItemConfig& config = *items[i]->config;
            const core::sprite::SharedSpriteGroup& group = groups[i];
            const core::sprite::SheetInfo& sheet = appearances.get_sheet(group->group);
            const SheetMaterial& sm = sheet_material(group->group, sheet);
            const float w = sheet.sprite_size[0], h = sheet.sprite_size[1];
            const Pattern pattern = item::item_pattern(config, items[i]->data, *group, p);
            // A pattern column for which the group lists no box falls back to one of 32 × 32
            // instead of reading past the end.
            const core::sprite::Box box =
                pattern.x < group->boxes.size() ? group->boxes[pattern.x] : core::sprite::Box{0, 0, 32, 32};
            const item::DrawClass cls = item::draw_class(config);
            // Width and height are judged separately. A 32 × 32 sprite sits at (16, −16), the
            // middle of the tile, a 64 × 64 one at (0, 0), its top-left corner, and a 64 × 32 one
            // at (0, −16). Elevation moves the sprite left and up by the same amount: with e = 8
            // the first lands at (8, −8).
            const engine::Vec3 offset{(w <= 32.0f ? 16.0f : 0.0f) - e, (h <= 32.0f ? -16.0f : 0.0f) + e, 0.0f};
            if (item::is_cut(cls, w, h)) {
                // The cell takes the offset once for the whole object, so its pieces are spawned
                // with a zero translation. They share mesh, material and pattern, and differ in
                // box, sub-order and the tile that gives their depth; each uses an instance slot
                // of its own.
                const engine::Entity cell =
                    commands.spawn(engine::Transform::from_translation(offset), engine::Visibility::Inherited).id();
                commands.entity(root).add_child(cell);
                for (const item::Piece& piece : item::cut_pieces(box, w, h, p, i)) {
                    const engine::Entity sprite =
                        spawn_item_entity(commands, instances, sm.mesh, sm.material, group, pattern, piece.box, {},
                                          {cls.layer, piece.sub, piece.tile});
                    commands.entity(cell).add_child(sprite);
                }
            } else {
                const engine::Entity sprite = spawn_item_entity(commands, instances, sm.mesh, sm.material, group,
                                                                pattern, box, offset,
                                                                {cls.layer, item::sub_order(cls, i), p});
                commands.entity(root).add_child(sprite);
            }
            // Added after the item is placed, so its own elevation lifts only what lies above it.
            // With three items of elevation 16 the sprites are raised by 0, 16 and 24, the last
            // held by the cap.
            if (config.elevation) e = std::min(24.0f, e + *config.elevation);
        }
        return root;
    }
};

}  // namespace

void process_tile_changed(engine::ResMut<ChangedTileQueue> changed, engine::ResMut<ItemState> state,
                          engine::ResMut<ItemInstances> instances, engine::ResMut<LoadedMaterials> loaded,
                          engine::ResMut<engine::asset::Assets<engine::render::Material2d>> materials,
                          engine::ResMut<engine::asset::Assets<engine::render::Mesh>> meshes,
                          engine::Res<map::storage::Map> map, engine::Res<core::sprite::Appearances> appearances,
                          engine::Res<map::floors::FloorEntities> floors,
                          engine::OptRes<core::instances::MaterialShader<material::ItemMaterial>> shader,
                          engine::Commands commands) {
    // Returning before the edit() calls below keeps the resources from being marked changed in
    // frames where no tile changed.
    if (changed->positions.empty()) return;
    // A named local, because Rebuild holds a reference to the handle that has to last through the
    // loop.
    const engine::asset::Handle<engine::asset::Shader> no_shader;
    Rebuild rebuild{instances.edit(), loaded.edit(), materials.edit(), meshes.edit(), *appearances,
                    shader ? shader->shader : no_shader, commands};
    auto& queue = changed.edit().positions;
    auto& roots = state.edit().roots;
    bool outdated = false;
    std::vector<core::sprite::SharedSpriteGroup> groups;
    while (!queue.empty()) {
        // Copied, since pop_front ends the life of the queue's own element. A position queued
        // twice is simply built twice: the second round finds the root made by the first and
        // despawns it.
        const Position p = queue.front();
        queue.pop_front();
        // The old root goes before any check, so every `continue` below leaves the tile without a
        // root or an entry in `roots`.
        if (auto old = roots.find(p); old != roots.end()) {
            // Despawning takes the root out of its floor's children too.
            commands.despawn(old->second);
            roots.erase(old);
        }
        // Also guards the lookup by p.z in the floor entities at the end of the loop.
        if (!map::position::has_valid_floor(p)) {
            logger()->warn("tile {} lies on no floor; its items are not drawn", map::position::tile_form(p));
            continue;
        }
        const map::storage::Tile* tile = map->tile(p);
        if (!tile || tile->items.empty()) continue;

        // All groups are gathered before anything is spawned, so a tile is drawn with all of its
        // items or not at all. The vector is reused from tile to tile to save allocations.
        groups.clear();
        for (const auto& item : tile->items) {
            auto group = appearances->items.find(item->config->id);
            if (group == appearances->items.end()) break;
            groups.push_back(group->second);
        }
        // The search stopped at the first item without a group, so groups.size() is that item's
        // index: if the second of three is missing, the size is 1 and items[1] is the one to name.
        if (groups.size() != tile->items.size()) {
            logger()->error("item {} on {} has no sprite group; the client is outdated",
                            tile->items[groups.size()]->config->id, map::position::tile_form(p));
            // However many tiles fail, the event is raised once per run; the remaining tiles are
            // still rebuilt.
            if (!outdated) commands.trigger(network::events::ClientOutdated{});
            outdated = true;
            continue;
        }
        roots.emplace(p, rebuild.tile(p, tile->items, groups, floors->floors[p.z]));
    }
}

// Visits only sprites whose animator changed, and writes only the sprite field; box and shift keep
// the values given at spawn.
void update_item_instances(engine::Query<const engine::render::MeshTag&, const core::animation::SpriteAnimator&,
                                         engine::With<SpawnedItem>, engine::Changed<core::animation::SpriteAnimator>>
                               animated,
                           engine::ResMut<ItemInstances> instances) {
    // The table's own dirty flag, set only by a real change, is what the
    // upload reads; the resource itself is not marked.
    animated.for_each([&](const engine::render::MeshTag& tag, const core::animation::SpriteAnimator& animator) {
        instances.bypass_change_detection().update(tag.value,
                                                   [&](material::ItemInstance& r) { r.sprite = animator.sprites[0]; });
    });
}

void upload_instance_buffer(engine::ResMut<ItemInstances> instances, engine::Res<LoadedMaterials> loaded,
                            engine::ResMut<engine::asset::Assets<engine::asset::StorageBuffer>> buffers,
                            engine::ResMut<engine::asset::Assets<engine::render::Material2d>> materials) {
    // Asked through read access first, so a frame without changes marks neither the buffers nor
    // the materials as modified.
    if (!instances->dirty()) return;
    core::instances::upload_and_rebind(instances.edit(), buffers.edit(), loaded->buffer, loaded->by_sheet,
                                       materials.edit());
}

void on_remove_item(engine::Trigger<engine::OnRemove<SpawnedItem>> removed,
                    engine::Query<const engine::render::MeshTag&> tags, engine::ResMut<ItemInstances> instances) {
    // The tag is the only link from the entity to its slot, so it has to be readable while the
    // removal is handled; without one nothing is freed.
    if (const engine::render::MeshTag* tag = tags.get(removed.target())) instances.edit().free(tag->value);
}

void on_sheet_evicted(engine::Trigger<core::sheet_eviction::SheetEvicted> evicted,
                      engine::ResMut<LoadedMaterials> loaded) {
    // The group name is the key under which sheet_material files its entry, so the next lookup
    // misses and builds a new one. The instance buffer serves all sheets and stays.
    loaded.edit().by_sheet.erase(evicted->group);
}

}  // namespace items::instancing
