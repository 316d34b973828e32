#include "src/items/instancing.hpp"

#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"
#include "src/core/animation/sprite_animator.hpp"
#include "src/core/sheet_eviction/sheet_eviction.hpp"

namespace items::instancing {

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

}  // namespace items::instancing
