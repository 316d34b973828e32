/*
 * Draws items as interface icons and runs the ghost icon shown during a drag. spawn_item_icon
 * picks the pattern, builds an animator for it and spawns a node whose atlas index
 * animate_ui_items later keeps in step with that animator. A drag reuses the same icon, marked
 * with UiItemDragging, which also records where the drag began. That record is the link between
 * start and end: the same lookup that found the map sprite to hide finds it again to show it.
 */
#include "src/items/ui_item.hpp"

#include "src/camera/cameras.hpp"
#include "src/core/sheet_eviction/sheet_eviction.hpp"
#include "text_outline/component.hpp"

#include "engine/render/components.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace items::ui_item {

using core::items::ItemFlag;
using engine::Entity;
using engine::ui::Val;

namespace {

// The pattern index of each fluid kind 1..20, as the map draws fluids.
constexpr std::array<std::uint32_t, 20> kFluidPatterns{1, 7, 3, 3, 2, 4, 3, 5, 6, 7, 2, 5, 3, 5, 6, 3, 3, 8, 10, 9};

// A stack's pattern in a 4 × 2 grid: one to four pieces on the first row,
// then ever bigger piles on the second.
IconPattern stack_pattern(std::uint32_t count) {
    // A count of 3 gives column 2 of the first row. Zero is handled before the subtraction, which
    // would wrap around in unsigned arithmetic. Each later test relies on the ones above it having
    // failed, so 12 passes the first two and lands on {1, 1}.
    if (count < 5) return {count == 0 ? 0 : count - 1, 0};
    if (count < 10) return {0, 1};
    if (count < 25) return {1, 1};
    if (count < 50) return {2, 1};
    return {3, 1};
}

// Absolute placement pins the label to the icon's corner without taking part in the icon's layout.
// It ignores picking so that the pointer finds the icon and not the number on top of it.
Entity spawn_count_label(engine::Commands& commands, std::uint32_t count, const engine::text::FontHandle& font) {
    engine::ui::Node node;
    node.position_type = engine::ui::PositionType::Absolute;
    node.right = Val::px(0);
    node.bottom = Val::px(0);
    engine::text::Text text =
        engine::text::Text::single(std::to_string(count), font, kCountFontSize, engine::render::Color::white());
    text.sections[0].weight = 400;
    return commands
        .spawn(UiItemCount{}, engine::ui::UiText{}, node, std::move(text), engine::ui::Pickable::ignore(),
               text_outline::component::TextOutline{1.0f, engine::render::Color::linear(0, 0, 0, 1)},
               engine::render::RenderLayers::layer(camera::kUiLayer))
        .id();
}

// The map sprite a drag from a tile took hold of: the child of the tile's
// root at the stack index; none when the tile or that child is gone.
std::optional<Entity> dragged_map_sprite(const player::interaction::intent::ThingLocation& from,
                                         const instancing::ItemState& state,
                                         engine::Query<const engine::Children&>& children) {
    const auto* tile = std::get_if<player::interaction::intent::OnTile>(&from);
    // A drag from anywhere but a tile, such as a container slot, has no map sprite, and callers
    // then skip the visibility change.
    if (!tile) return std::nullopt;
    const auto root = state.roots.find(tile->position);
    if (root == state.roots.end()) return std::nullopt;
    const engine::Children* kids = children.get(root->second);
    // The tile's children can change between the start and the end of a drag, so the index is
    // checked against the present count each time.
    if (!kids || tile->stack_index >= kids->size()) return std::nullopt;
    return (*kids)[tile->stack_index];
}

}  // namespace

IconPattern icon_pattern(const core::items::ItemConfig& config, std::uint32_t data,
                         const core::sprite::SpriteGroup& group) {
    // A stackable item whose grid is not 4 × 2 falls through to the fluid test and, if that fails
    // too, to (0, 0).
    if (config.has(ItemFlag::Cumulative) && group.pattern_x == 4 && group.pattern_y == 2) return stack_pattern(data);
    if (config.has(ItemFlag::LiquidPool) || config.has(ItemFlag::LiquidContainer)) {
        // Only the low byte selects the fluid, and 0 or anything above 20 uses pattern 0. Patterns
        // are laid out four to a row: kind 8 maps to pattern 5, hence column 1, row 1. The modulo
        // wraps this into the group's own grid, so a 1 × 1 group gives (0, 0), and the max with 1
        // prevents a division by zero.
        const std::uint32_t v = data & 0xFFu;
        const std::uint32_t t = v >= 1 && v <= kFluidPatterns.size() ? kFluidPatterns[v - 1] : 0;
        return {(t % 4) % std::max(group.pattern_x, 1u), (t / 4) % std::max(group.pattern_y, 1u)};
    }
    return {};
}

Entity spawn_item_icon(engine::Commands& commands, const core::items::SharedTileItem& item,
                       const core::sprite::Appearances& appearances,
                       engine::asset::Assets<engine::asset::TextureAtlasLayout>& layouts,
                       const engine::text::FontHandle& font, engine::Vec2 at) {
    const core::sprite::SharedSpriteGroup group = appearances.get(item->config->id);
    const core::sprite::SheetInfo& sheet = appearances.get_sheet(group->group);
    const IconPattern pattern = icon_pattern(*item->config, item->data, *group);
    core::animation::SpriteAnimator animator(group, pattern.x, pattern.y, 0);

    engine::ui::ImageNode image;
    image.image = sheet.texture();
    // The layout divides the sheet into its sprite cells, and the index selects the animator's
    // current one. It has to be read here, before the animator is moved into the spawn below.
    image.atlas = engine::render::TextureAtlas{
        layouts.add(engine::asset::TextureAtlasLayout::from_grid(
            {sheet.sprite_size[0], sheet.sprite_size[1]}, static_cast<std::uint32_t>(sheet.grid_size[0]),
            static_cast<std::uint32_t>(sheet.grid_size[1]))),
        animator.sprites[0]};

    engine::ui::Node node;
    node.width = Val::px(kIconSize);
    node.height = Val::px(kIconSize);
    const Entity icon = commands
                            .spawn(UiItem{item}, std::move(animator), node, std::move(image),
                                   engine::ui::UiTransform{at, {1, 1}},
                                   engine::render::RenderLayers::layer(camera::kUiLayer),
                                   core::sheet_eviction::SheetUser{group->group})
                            .id();
    // As a child of the icon the label is despawned along with it, so no one has to track it
    // separately.
    if (item->config->has(ItemFlag::Cumulative) && item->data >= 2)
        commands.entity(icon).add_child(spawn_count_label(commands, item->data, font));
    return icon;
}

void animate_ui_items(engine::Query<engine::Mut<engine::ui::ImageNode>, const core::animation::SpriteAnimator&,
                                    engine::With<UiItem>, engine::Changed<core::animation::SpriteAnimator>>
                          icons) {
    for (auto [image, animator] : icons) {
        const auto& atlas = image.get().atlas;
        // An animator can change without its sprite changing, for instance within a frame, so
        // equal indices are skipped and the image is left unmodified. An icon without an atlas has
        // no index to set.
        if (!atlas || atlas->index == animator.sprites[0]) continue;
        image.edit().atlas->index = animator.sprites[0];
    }
}

}  // namespace items::ui_item

namespace items::ui_item {

void item_drag_started(engine::Trigger<events::ItemDragStarted> started,
                       engine::Res<core::sprite::Appearances> appearances,
                       engine::Res<game_ui::assets::GameUiAssets> assets,
                       engine::Res<player::interaction::hover::MouseHoverState> hover,
                       engine::Res<instancing::ItemState> state,
                       engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts,
                       engine::Query<Entity, engine::With<UiItemDragging>> ghosts,
                       engine::Query<const engine::Children&> children, engine::Commands commands) {
    // Leftover ghosts must go because item_drag_ended uses single(), which yields nothing when
    // there are several, and the new ghost would then stay on screen.
    for (const Entity ghost : ghosts) commands.despawn(ghost);
    if (const auto sprite = dragged_map_sprite(started->from, *state, children))
        commands.entity(*sprite).insert(engine::Visibility::Hidden);
    if (!started->item) return;
    const auto& at = hover->screen_position;
    // Starting at the pointer's position means the ghost does not have to wait for
    // move_dragged_item to be in place.
    const Entity ghost = spawn_item_icon(commands, started->item, *appearances, layouts.edit(), assets->font_bold,
                                         {at[0], at[1]});
    // The ghost sits right under the pointer, so it must ignore picking; otherwise it would cover
    // the slot or window the item is to be dropped on.
    commands.entity(ghost).insert(UiItemDragging{started->from}, engine::ui::ZIndex{kGhostZIndex},
                                  engine::ui::Pickable::ignore());
}

void item_drag_ended(engine::Trigger<events::ItemDragEnded>, engine::Res<instancing::ItemState> state,
                     engine::Query<Entity, const UiItemDragging&> ghosts,
                     engine::Query<const engine::Children&> children, engine::Commands commands) {
    const auto ghost = ghosts.single();
    if (!ghost) return;
    const auto [entity, dragging] = *ghost;
    // The sprite is looked up afresh from the recorded location, so a tile that has gone since the
    // drag began yields nothing. Inherited, unlike Visible, lets the sprite stay hidden when its
    // parent is.
    if (const auto sprite = dragged_map_sprite(dragging.from, *state, children))
        commands.entity(*sprite).insert(engine::Visibility::Inherited);
    commands.despawn(entity);
}

void move_dragged_item(engine::Res<player::interaction::hover::MouseHoverState> hover,
                       engine::Query<engine::Mut<engine::ui::UiTransform>, engine::With<UiItemDragging>> ghosts) {
    const engine::Vec2 at{hover->screen_position[0], hover->screen_position[1]};
    for (auto transform : ghosts) {
        // A resting pointer causes no write to the transform.
        if (transform->translation != at) transform.edit().translation = at;
    }
}

}  // namespace items::ui_item
