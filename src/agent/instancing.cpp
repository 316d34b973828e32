/*
 * Turns outfits and spawn data into creature entities, and keeps one record per creature in an
 * instance table that is copied to a storage buffer. spawn_agent_entity takes a slot, writes its
 * first record and stores the slot number in the MeshTag, through which the later systems find the
 * record again. In a frame the data goes from Agent and Moving into the SpriteAnimator, from there
 * through collect_cells into the record, and last into the buffer, so the systems must run in that
 * order. The hover flag takes its own path into the same record. LoadedMaterials is shared:
 * spawning fills it, eviction removes from it, and the upload walks it.
 */
#include "src/agent/instancing.hpp"

#include "src/agent/hud.hpp"
#include "src/logging/target.hpp"
#include "src/map/draw_order.hpp"
#include "src/shared/overlay/hud.hpp"
#include "text_outline/component.hpp"

#include "engine/text/components.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/ui/node.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace agent::instancing {

namespace {

auto logger() { return logging::target<"agent::instancing">(); }

// The four boxes of a group by facing; a catalogue that gives fewer draws
// the whole cell for the missing ones.
std::array<core::sprite::Box, 4> boxes_of(const core::sprite::SpriteGroup& group) {
    std::array<core::sprite::Box, 4> boxes;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i] = i < group.boxes.size() ? group.boxes[i] : core::sprite::Box{0, 0, 32, 32};
    // Spawning calls this for the still and for the moving group, so an incomplete outfit logs
    // anew with each creature that wears it; the creature is still built.
    if (group.boxes.size() < boxes.size())
        logger()->error("outfit frame group {} has {} boxes instead of one per facing", group.id, group.boxes.size());
    return boxes;
}

// The quad of a creature: 32 × 32 world units from its origin to the right
// and down, so that a creature placed at its tile's corner covers the tile
// as the items lying there do.
engine::render::Mesh creature_quad() {
    engine::render::Mesh mesh = engine::render::Mesh::rectangle(32.0f, 32.0f);
    // The rectangle is centred on its origin, reaching 16 units each way. After the shift x runs
    // from 0 to 32 and y from 0 down to -32, which puts the entity's translation at the top left
    // corner. The plate offset in spawn_agent_entity counts on this.
    for (auto& v : mesh.vertices) {
        v.position.x += 16.0f;
        v.position.y -= 16.0f;
    }
    return mesh;
}

// Looks the sheet up by its group name and makes the quad and material only on a miss. The
// reference points into `by_sheet`: later insertions leave it valid, but erasing the entry in
// on_sheet_evicted ends it, so a caller that keeps the handles must copy them.
const SheetMaterial& sheet_material(SpawnContext& c, const std::string& group, const core::sprite::SheetInfo& sheet) {
    auto it = c.loaded.by_sheet.find(group);
    if (it != c.loaded.by_sheet.end()) return it->second;
    SheetMaterial made{c.meshes.add(creature_quad()),
                       c.materials.add(material::AgentMaterial::for_sheet(sheet, c.loaded.buffer).to_material2d(c.shader))};
    return c.loaded.by_sheet.emplace(group, std::move(made)).first->second;
}

std::uint32_t pack_colors(const components::OutfitColors& c) {
    // Each byte is widened to 32 bits before its shift, so a feet value of 128 or more cannot run
    // into the sign bit of an int. Head 1, body 2, legs 3 and feet 4 give 0x04030201.
    return std::uint32_t{c.head} | std::uint32_t{c.body} << 8 | std::uint32_t{c.legs} << 16 |
           static_cast<std::uint32_t>(c.feet) << 24;
}

// What every plate entity carries: the HUD layer, never picked.
template <class... Ts>
engine::Entity spawn_plate_part(engine::Commands& commands, engine::Entity parent, engine::Vec3 at, Ts&&... parts) {
    // The id is known before the queued spawn has run, so the part can be attached to its parent
    // in the same queue; the spawn stands first and is applied first.
    const engine::Entity e = commands
                                 .spawn(std::forward<Ts>(parts)..., engine::Transform::from_translation(at),
                                        engine::Visibility::Inherited,
                                        engine::render::RenderLayers::layer(kHudLayer), engine::ui::Pickable::ignore())
                                 .id();
    commands.entity(parent).add_child(e);
    return e;
}

// A black 31 × 4 frame under `root` with a fill sprite 29 × 2 at most,
// growing from the frame's left edge; the fill.
template <class... Ts>
engine::Entity spawn_bar(engine::Commands& commands, engine::Entity root, float y, float ratio,
                         engine::render::Color color, Ts&&... extra) {
    engine::render::Sprite frame;
    frame.color = engine::render::Color::srgb(0, 0, 0);
    frame.custom_size = engine::Vec2{31.0f, 4.0f};
    const engine::Entity background = spawn_plate_part(commands, root, {0.0f, y, 1.0f}, std::move(frame));
    engine::render::Sprite fill;
    fill.color = color;
    fill.custom_size = engine::Vec2{hud::kFillWidth * ratio, hud::kFillHeight};
    fill.anchor = engine::Vec2{-0.5f, 0.0f};
    // The fill hangs under the frame, not under the root, so its place is relative to the frame's
    // centre. The frame reaches from -15.5 to 15.5; starting at -14.5 leaves a border of one unit,
    // and a full fill ends at 14.5. The anchor holds the left edge still, so at ratio 0.5 the fill
    // covers -14.5 to 0 and a later change of width moves only the right edge.
    return spawn_plate_part(commands, background, {-14.5f, 0.0f, 1.0f}, std::move(fill), hud::HudBar{ratio},
                            std::forward<Ts>(extra)...);
}

}  // namespace

// The cell list is numbered with layers running fastest, then x, y, z and phase, and this walks
// the rows and layers of one frame in that order. With 4 columns, 3 rows, depth 1 and 2 layers,
// phase 1 and x 2 give cells 28 and 29 for row 0, then 36 and 37 for row 1. Both loops also stop
// when the array is full, so a group with more cells loses its last ones.
FrameCells collect_cells(const core::sprite::SpriteGroup& group, std::uint32_t phase, std::uint32_t x, std::uint32_t z,
                         std::uint8_t row_mask) {
    FrameCells cells;
    const std::uint32_t layers = group.layers;
    if (layers == 0) return cells;
    for (std::uint32_t y = 0; y < group.pattern_y && cells.count < cells.sprites.size(); ++y) {
        // With mask 3, rows 1 to 3 are taken and row 4 is left out, as 4 AND 3 is 0.
        if (y > 0 && (y & row_mask) == 0) continue;
        // Wrapping 32-bit arithmetic, as the shader's numbering.
        const std::uint32_t base = ((((phase * group.pattern_z + z) * group.pattern_y + y) * group.pattern_x + x) * layers);
        for (std::uint32_t l = 0; l < layers && cells.count < cells.sprites.size(); ++l) {
            const std::uint32_t index = base + l;
            // A missing cell still takes up a place, so the cells after it keep their position in
            // the layer order.
            cells.sprites[cells.count++] = index < group.sprite_ids.size() ? group.sprite_ids[index] : 0;
        }
    }
    return cells;
}

std::optional<engine::Entity> spawn_agent_entity(SpawnContext& c, AgentSpawn spawn) {
    auto outfit = c.appearances.outfits.find(spawn.outfit);
    // Both groups are needed later without further checks, so this test stands before the slot is
    // taken and before anything is queued; a refusal leaves no slot in use.
    if (outfit == c.appearances.outfits.end() || !outfit->second.still || !outfit->second.moving) return std::nullopt;
    const core::sprite::SharedSpriteGroup& still = outfit->second.still;
    const core::sprite::SharedSpriteGroup& moving = outfit->second.moving;

    const core::sprite::SheetInfo& sheet = c.appearances.get_sheet(still->group);
    // A copy of the two handles, independent of the map entry. The SheetUser component below names
    // the same group, which ties the creature to the sheet that its material draws from.
    const SheetMaterial sm = sheet_material(c, still->group, sheet);

    components::Agent agent;
    agent.name = std::move(spawn.name);
    agent.still_boxes = boxes_of(*still);
    agent.moving_boxes = boxes_of(*moving);
    agent.shift = still->shift;
    agent.colors = spawn.colors;
    agent.id = spawn.id;
    agent.speed = spawn.speed;
    agent.pattern_z = 0;
    agent.kind = spawn.kind;
    agent.facing = spawn.facing;
    // Pattern rows 1 to 3 are all drawn if the group has them; update_agent_instances reads the
    // mask from here again for each new frame.
    agent.row_mask = 3;
    const auto facing = static_cast<std::uint32_t>(spawn.facing);

    const std::uint32_t slot = c.instances.allocate();
    {
        // Every field of the record is assigned, so the result does not depend on what the slot
        // held before. The first frame is written here at once, without waiting for the animator
        // to be seen as changed.
        material::AgentInstance& record = c.instances.get_mut(slot);
        const FrameCells cells = collect_cells(*still, 0, facing, 0, agent.row_mask);
        record.sprites = cells.sprites;
        record.layer_count = cells.count;
        record.colors = pack_colors(spawn.colors);
        // The mask keeps the index within the four boxes whatever number the facing holds.
        record.box = agent.still_boxes[facing & 3u];
        record.shift = still->shift;
        record.hovered = 0;
    }

    const Position p = spawn.position;
    // Name and shift are copied out because `agent` is moved into the entity below and the plate
    // still needs them.
    const std::string name = agent.name;
    const std::array<float, 2> shift = agent.shift;
    // At rest the creature takes stack slot 0, so its draw order starts at 128 on its own tile.
    // The animator starts with the same group, column and phase as the record above, so the two
    // agree from the start.
    const engine::Entity creature =
        c.commands
            .spawn(std::move(agent), engine::render::Mesh2d{sm.mesh}, engine::render::MeshMaterial2d{sm.material},
                   engine::render::MeshTag{slot}, map::draw_order::DrawOrder{1, movement::rest_sub(0), p}, p,
                   engine::Transform::from_translation(movement::rest_translation(p, c.map.elevation(p))),
                   engine::Visibility::Inherited, core::animation::SpriteAnimator(still, facing, 0, 0),
                   components::AgentAnimConfigs{still, moving}, movement::MoveQueue{},
                   core::sheet_eviction::SheetUser{still->group})
            .id();
    if (spawn.health) c.commands.entity(creature).insert(*spawn.health);
    if (spawn.mana) c.commands.entity(creature).insert(*spawn.mana);

    // The plate: hidden until the visibility system shows it.
    const engine::Entity root =
        c.commands
            .spawn(components::WorldHud{}, overlay::HudScaled{},
                   engine::Transform::from_xyz(16.0f - shift[0], shift[1] + 4.0f, 0.0f), engine::Visibility::Hidden,
                   engine::render::RenderLayers::layer(kHudLayer), engine::ui::Pickable::ignore())
            .id();
    c.commands.entity(creature).add_child(root);

    // A creature without health has no ratio to judge, so its level is fixed at 4. The level gives
    // the colour here and is also stored in HealthState on the name plate, so colour and stored
    // level start out equal.
    const std::uint8_t name_level =
        spawn.health ? hud::health_level(hud::raw_ratio(spawn.health->current, spawn.health->max)) : 4;
    engine::text::TextSpan span;
    span.text = name;
    span.font = c.font;
    span.size = 11.0f;
    span.weight = 400;
    span.smoothing = engine::text::Smoothing::None;
    span.features = engine::text::FontFeatures::Off;
    span.color = hud::level_color(name_level);
    engine::text::TextLayoutSettings layout;
    layout.line_height = engine::text::LineHeight::absolute(13.0f);
    layout.linebreak = engine::text::LineBreak::NoWrap;
    // The text is anchored at its bottom centre, so it grows upwards from 2 units above the root
    // and stays clear of the bars below, whatever its height.
    const engine::Entity name_plate = spawn_plate_part(
        c.commands, root, {0.0f, 2.0f, 2.0f}, components::DisplayName{}, components::HealthState{name_level},
        engine::text::Text2d{}, engine::text::Text{{std::move(span)}}, layout, engine::text::anchors::bottom_center,
        text_outline::component::TextOutline{1.0f, engine::render::Color::linear(0, 0, 0, 1)});

    std::optional<engine::Entity> health_fill, mana_fill;
    if (spawn.health) {
        const float ratio = hud::fill_ratio(spawn.health->current, spawn.health->max);
        const std::uint8_t level = hud::health_level(ratio);
        health_fill = spawn_bar(c.commands, root, -2.0f, ratio, hud::level_color(level), components::HealthState{level});
    }
    if (spawn.mana) {
        const float ratio = hud::fill_ratio(spawn.mana->current, spawn.mana->max);
        // Without a health bar the mana bar moves up into its place. With both, the frames are 4
        // high and centred at -2 and -7, so they cover 0 to -4 and -5 to -9 with a gap of one
        // unit.
        mana_fill = spawn_bar(c.commands, root, spawn.health ? -7.0f : -2.0f, ratio,
                              engine::render::Color::srgb(0.0f, 0.0f, 0.7f));
    }
    // Inserted last, since it holds the ids of the plate parts; a bar the creature does not have
    // stays empty here.
    c.commands.entity(creature).insert(components::AgentHud{root, name_plate, health_fill, mana_fill});
    return creature;
}

void init_instances_buffer(engine::ResMut<engine::asset::Assets<engine::asset::StorageBuffer>> buffers,
                           engine::Commands commands) {
    // The insertion is queued: the resource exists only once the commands have been applied, and
    // systems that ask for LoadedMaterials must run after that.
    commands.insert_resource(LoadedMaterials{core::instances::new_instance_buffer(buffers.edit()), {}});
}

void on_sheet_evicted(engine::Trigger<core::sheet_eviction::SheetEvicted> evicted,
                      engine::ResMut<LoadedMaterials> loaded) {
    // Erasing a group that has no entry does nothing, so an eviction of a sheet without creatures
    // needs no check.
    loaded.edit().by_sheet.erase(evicted->group);
}

void set_agent_animation_state(
    engine::Query<const components::Agent&, const movement::Moving*, const components::AgentAnimConfigs&,
                  engine::Mut<core::animation::SpriteAnimator>,
                  engine::Or<engine::Changed<components::Agent>, engine::Changed<movement::Moving>>>
        changed) {
    // Taking Moving away does not count as a change of Moving, so the end of a step gets here only
    // because move_agent marks the Agent as changed.
    changed.for_each([](const components::Agent& agent, const movement::Moving* moving,
                        const components::AgentAnimConfigs& configs,
                        engine::Mut<core::animation::SpriteAnimator> animator_mut) {
        const core::sprite::SharedSpriteGroup& group = moving ? configs.moving : configs.still;
        if (!group) return;
        const auto facing = static_cast<std::uint32_t>(agent.facing);
        core::animation::SpriteAnimator& animator = animator_mut.edit();
        // A new animator is made only when the group differs, so a creature that turns on the spot
        // keeps its place in the animation and just changes its column. For the moving group the
        // phase is set by hand below.
        if (animator.group != group) {
            animator = core::animation::SpriteAnimator(group, facing, 0, agent.pattern_z);
            animator.manual_phase = moving != nullptr;
        }
        animator.pattern_x = facing;
        animator.pattern_z = agent.pattern_z;
        if (moving) {
            // At least one phase is assumed, as `n - 1` below would wrap around for zero.
            const std::uint32_t n = std::max<std::uint32_t>(core::sprite::phase_count(group->animation), 1);
            const double duration = moving->timer.duration().count();
            const float f = duration > 0.0 ? static_cast<float>(moving->timer.elapsed().count() / duration) : 1.0f;
            const float product = std::clamp(std::floor(static_cast<float>(n) * f), 0.0f, 4294967295.0f);
            // With 8 phases, a step that is half done gives phase 4. At its very end the product
            // is 8, one past the last phase, and is held at 7. A step without duration counts as
            // finished and shows the last phase.
            animator.phase = std::min(n - 1, static_cast<std::uint32_t>(product));
        }
        // Must come after the column, depth and phase are set, since it works from them.
        animator.update_sprites();
    });
}

void update_agent_instances(
    engine::Query<const components::Agent&, const core::animation::SpriteAnimator&, const engine::render::MeshTag&,
                  const movement::Moving*,
                  engine::Or<engine::Changed<core::animation::SpriteAnimator>, engine::Changed<components::Agent>,
                             engine::Changed<movement::Moving>>>
        changed,
    engine::ResMut<AgentInstances> instances) {
    // The table's own dirty flag, set only by a real change, is what the
    // upload reads; the resource itself is not marked.
    AgentInstances& table = instances.bypass_change_detection();
    changed.for_each([&](const components::Agent& agent, const core::animation::SpriteAnimator& animator,
                         const engine::render::MeshTag& tag, const movement::Moving* moving) {
        if (!animator.group || tag.value >= table.records().size()) return;
        const auto facing = static_cast<std::uint32_t>(agent.facing);
        const FrameCells cells = collect_cells(*animator.group, animator.phase, facing, agent.pattern_z, agent.row_mask);
        // `hovered` is left alone here: sync_hover_highlight owns it, and writing it would put out
        // the highlight at the next animation frame.
        table.update(tag.value, [&](material::AgentInstance& r) {
            r.sprites = cells.sprites;
            r.layer_count = cells.count;
            r.colors = pack_colors(agent.colors);
            // The box follows Moving while the cells follow the animator's group. They match
            // because set_agent_animation_state has already switched the group for this frame.
            r.box = (moving ? agent.moving_boxes : agent.still_boxes)[facing & 3u];
            r.shift = agent.shift;
        });
    });
}

void sync_hover_highlight(
    engine::RemovedComponents<components::Hovered> unhovered,
    engine::Query<const engine::render::MeshTag&, engine::With<components::Agent>> tags,
    engine::Query<const engine::render::MeshTag&, engine::With<components::Agent>, engine::Added<components::Hovered>>
        hovered,
    engine::ResMut<AgentInstances> instances) {
    AgentInstances& table = instances.bypass_change_detection();
    const auto set = [&](std::uint32_t slot, std::uint32_t on) {
        if (slot < table.records().size()) table.update(slot, [&](material::AgentInstance& r) { r.hovered = on; });
    };
    // Removals are handled before additions, so a creature that lost and regained Hovered since
    // the last run ends at 1. One that no longer exists has no tag and is skipped.
    for (engine::Entity e : unhovered)
        if (const engine::render::MeshTag* tag = tags.get(e)) set(tag->value, 0);
    hovered.for_each([&](const engine::render::MeshTag& tag) { set(tag.value, 1); });
}

void upload_instance_buffer(engine::ResMut<AgentInstances> instances, engine::Res<LoadedMaterials> loaded,
                            engine::ResMut<engine::asset::Assets<engine::asset::StorageBuffer>> buffers,
                            engine::ResMut<engine::asset::Assets<engine::render::Material2d>> materials) {
    // Read through the const access first: edit() marks a resource as changed, and on a frame
    // without changes neither the table nor the assets should be marked.
    if (!instances->dirty()) return;
    // On failure the materials are not touched either, and the next run tries again.
    if (!core::instances::upload_instances(instances.edit(), buffers.edit(), loaded->buffer)) return;
    for (const auto& [group, sheet] : loaded->by_sheet) core::instances::touch(materials.edit(), sheet.material);
}

}  // namespace agent::instancing
