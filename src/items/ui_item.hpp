#pragma once
// Item icons: an item shown in the interface (an equipment slot, a container
// slot, the shop) is a 32 × 32 node drawing the current frame of its animated
// sprite from its sheet, with the stack count at its bottom-right corner for
// a stackable item of two or more. An icon keeps its sheet from eviction for
// as long as it exists (it carries the sheet's SheetUser).
#include "engine/asset/assets.hpp"
#include "engine/asset/types.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/math/vec2.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/extract.hpp"
#include "src/core/animation/sprite_animator.hpp"
#include "src/shared/core/item_config.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/shared/game_ui/assets.hpp"
#include "src/shared/items/events.hpp"
#include "src/items/instancing.hpp"
#include "src/shared/player/hover_state.hpp"

#include <cstdint>

namespace items::ui_item {

// On every item icon: the item it shows.
struct UiItem {
    core::items::SharedTileItem item;
};

// Marks an icon's count label.
struct UiItemCount {};

// On the drag ghost, the icon that follows the pointer during an item drag:
// where the drag started.
struct UiItemDragging {
    player::interaction::intent::ThingLocation from;
};

inline constexpr int kGhostZIndex = 100;

inline constexpr float kIconSize = 32;
inline constexpr float kCountFontSize = 10;

struct IconPattern {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    friend bool operator==(const IconPattern&, const IconPattern&) = default;
};

// Which pattern of its group an icon shows, first rule that applies: a
// stackable item with a 4 × 2 pattern grid shows its count (1–4 on the first
// row, count 0 as 1; then piles for 5–9, 10–24, 25–49 and 50 or more on the
// second); a fluid pool or container shows its fluid kind `data` as the map
// does; anything else shows (0, 0).
IconPattern icon_pattern(const core::items::ItemConfig& config, std::uint32_t data,
                         const core::sprite::SpriteGroup& group);

// Queues an icon of `item` with its top-left corner moved by `at` (logical
// pixels, a post-layout translation) and returns it without a parent. Its
// sheet is requested (it shows once loaded) and a grid atlas of the sheet is
// added to `layouts` for it. The count label uses `font`. The item's id must
// have a sprite group (Appearances::get fails otherwise).
engine::Entity spawn_item_icon(engine::Commands& commands, const core::items::SharedTileItem& item,
                               const core::sprite::Appearances& appearances,
                               engine::asset::Assets<engine::asset::TextureAtlasLayout>& layouts,
                               const engine::text::FontHandle& font, engine::Vec2 at = {});

// Update stage, after the animation step: an icon whose animator moved on
// shows the animator's current sprite.
void animate_ui_items(engine::Query<engine::Mut<engine::ui::ImageNode>, const core::animation::SpriteAnimator&,
                                    engine::With<UiItem>, engine::Changed<core::animation::SpriteAnimator>>
                          icons);

// The ghost of a drag: any older ghost goes, a drag from a tile hides the
// dragged map sprite (the tile root's child at the stack index, when there
// is one), and an icon of the item is spawned as an interface root at the
// pointer, above the windows.
void item_drag_started(engine::Trigger<events::ItemDragStarted> started,
                       engine::Res<core::sprite::Appearances> appearances,
                       engine::Res<game_ui::assets::GameUiAssets> assets,
                       engine::Res<player::interaction::hover::MouseHoverState> hover,
                       engine::Res<instancing::ItemState> state,
                       engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts,
                       engine::Query<engine::Entity, engine::With<UiItemDragging>> ghosts,
                       engine::Query<const engine::Children&> children, engine::Commands commands);

// With exactly one ghost: the map sprite a tile drag hid follows its tile
// again, and the ghost goes. Nothing without a ghost.
void item_drag_ended(engine::Trigger<events::ItemDragEnded> ended, engine::Res<instancing::ItemState> state,
                     engine::Query<engine::Entity, const UiItemDragging&> ghosts,
                     engine::Query<const engine::Children&> children, engine::Commands commands);

// Update stage, in game: the ghost's top-left corner sits on the pointer.
void move_dragged_item(engine::Res<player::interaction::hover::MouseHoverState> hover,
                       engine::Query<engine::Mut<engine::ui::UiTransform>, engine::With<UiItemDragging>> ghosts);

}  // namespace items::ui_item
