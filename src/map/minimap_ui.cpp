/*
 * Shows the explored map around the player in a docked window. The picture is one image with a
 * pixel per tile, whose top left pixel is the tile named by the anchor. setup_minimap builds the
 * window and its resources; update_minimap_image then moves the visible rectangle with the player,
 * paints chunks marked ui_dirty, and repaints the whole floor when renewed_anchor picks a new
 * anchor. The zoom buttons change just the MinimapZoom value, which the next update turns into a
 * larger or smaller rectangle. Without the resources from setup the update does nothing.
 */
#include "src/map/minimap_ui.hpp"

#include "src/shared/core/game_state.hpp"
#include "src/shared/game_ui/style.hpp"
#include "src/shared/game_ui/docked_window.hpp"
#include "src/shared/game_ui/window_ids.hpp"
#include "src/shared/core/frame_steps.hpp"

#include "engine/ui/node.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/text.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace map::minimap_ui {

using engine::Entity;
using engine::ui::Node;
using engine::ui::Val;
using map::minimap::ChunkKey;
using map::minimap::kChunkSide;

namespace {

// The player is kept at least this far from an image edge that is not at
// coordinate 0.
constexpr std::int64_t kMargin = 256;
// A fresh anchor lies this many tiles left of and above the player, which puts the player in the
// middle of the image unless coordinate 0 is nearer.
constexpr std::int64_t kHalf = kImageSide / 2;

Node fill() {
    Node n;
    n.width = Val::percent(100);
    n.height = Val::percent(100);
    return n;
}

Node cross_line(float left, float top, float width, float height) {
    Node n;
    n.position_type = engine::ui::PositionType::Absolute;
    n.left = Val::px(left);
    n.top = Val::px(top);
    n.width = Val::px(width);
    n.height = Val::px(height);
    return n;
}

// A 12 × 12 raised button with `label` on the light background.
template <class Marker>
Entity spawn_zoom_button(engine::Commands& commands, const game_ui::assets::GameUiAssets& assets,
                         const char* label, int step) {
    namespace style = game_ui::style;
    Node button;
    button.width = Val::px(12);
    button.height = Val::px(12);
    button.border = engine::ui::Sides::all(Val::px(1));
    Node inside = fill();
    inside.align_items = engine::ui::AlignItems::Center;
    inside.justify_content = engine::ui::JustifyContent::Center;
    engine::ui::ImageNode background;
    background.image = assets.background_light;
    background.mode = engine::ui::ImageScaleMode::Tiled;

    const Entity text =
        commands.spawn(engine::ui::UiText{}, style::interface_text(label, assets.font_bold, 10, style::kBodyWeight,
                                                                   style::kTextGrey))
            .id();
    const Entity face = commands.spawn(inside, std::move(background)).id();
    commands.entity(face).add_child(text);
    // The button is nested: the bevelled border outside, the tiled face inside it, the label in
    // the face. The observer sits on the outermost entity, which clicks on the inner two reach by
    // propagation.
    const Entity e = commands.spawn(Marker{}, button, style::raised_bevel()).id();
    commands.entity(e).add_child(face);
    // Any pointer button zooms; the click goes no further than the button.
    commands.entity(e).observe([step](engine::Trigger<engine::ui::Pointer<engine::ui::Click>> t,
                                      engine::OptResMut<MinimapZoom> zoom) {
        // Comes before the early returns, so a click at the end of the zoom range is swallowed
        // too.
        t.propagate(false);
        if (!zoom) return;
        // Computed as int: a step of -1 from zoom 0 gives -1 and is refused, where eight unsigned
        // bits would wrap to 255.
        const int next = (*zoom)->value + step;
        if (next < 0 || next > kMaxZoom) return;
        (*zoom).edit().value = static_cast<std::uint8_t>(next);
    });
    return e;
}

}  // namespace

// Reads the colour as three base-6 digits, red first, each scaled by 51 to the range 0 to 255. For
// example 210 is 5*36 + 5*6 + 0 and gives 255, 255, 0. The modulo keeps values from 216 up in
// range, so 216 comes out black.
std::array<std::uint8_t, 4> palette_colour(std::uint8_t colour) {
    const auto level = [](int v) { return static_cast<std::uint8_t>((v % 6) * 51); };
    return {level(colour / 36), level(colour / 6), level(colour), 255};
}

// Returns nothing when the current anchor can stay, which implies that there is one;
// update_minimap_image relies on this. A change of floor leads to a new anchor wherever the player
// stands.
std::optional<MinimapAnchor> renewed_anchor(const std::optional<MinimapAnchor>& current, Position p) {
    // Worked out in 64 signed bits, so that a player near coordinate 0 gives a negative difference
    // that is raised to 0 instead of wrapping.
    const MinimapAnchor fresh{static_cast<std::uint32_t>(std::max<std::int64_t>(p.x - kHalf, 0)),
                              static_cast<std::uint32_t>(std::max<std::int64_t>(p.y - kHalf, 0)), p.z};
    if (current && current->floor == p.z) {
        const std::int64_t dx = std::int64_t{p.x} - current->x, dy = std::int64_t{p.y} - current->y;
        // The same margin at both ends: offset 256 is still inside, 255 is not. An offset is
        // negative when the player has jumped to the left of or above the image.
        const auto inside = [](std::int64_t d) { return d >= kMargin && d <= kImageSide - 1 - kMargin; };
        // Close to coordinate 0 the margin cannot be kept: at x 100 with the anchor at 0 the
        // offset is 100. Where the fresh anchor is the same again, keeping it avoids a full
        // repaint on each frame.
        if ((inside(dx) && inside(dy)) || fresh == *current) return std::nullopt;
    }
    return fresh;
}

// Tiles along one side of the visible square, doubling per step: zoom 0 shows 20, zoom 1 shows 40,
// zoom 2 shows 80. A value above kMaxZoom counts as kMaxZoom.
float shown_side(std::uint8_t zoom) { return static_cast<float>(20 << std::min(zoom, kMaxZoom)); }

engine::render::Rect shown_rect(Position p, const MinimapAnchor& anchor, std::uint8_t zoom) {
    const float side = shown_side(zoom);
    const auto axis = [side](std::int64_t offset) {
        // Centres the square on the player but keeps it within the image. With a side of 80,
        // offset 300 starts at 260, while offset 10 would start at -30 and is held at 0.
        return std::clamp(static_cast<float>(offset) - side / 2, 0.0f, kImageSide - side);
    };
    return {axis(std::int64_t{p.x} - anchor.x), axis(std::int64_t{p.y} - anchor.y), side, side};
}

void paint_chunk(engine::render::Image& image, const MinimapAnchor& anchor, ChunkKey key,
                 const map::minimap::ChunkCells& cells) {
    // Position of the chunk's first tile in image pixels, signed because the chunk may begin left
    // of or above the image.
    const std::int64_t ox = std::int64_t{key.cx} * kChunkSide - anchor.x;
    const std::int64_t oy = std::int64_t{key.cy} * kChunkSide - anchor.y;
    constexpr std::int64_t side = kChunkSide;
    // Chunks that do not touch the image end here, so the ranges below are never empty.
    if (ox <= -side || oy <= -side || ox >= kImageSide || oy >= kImageSide) return;
    // The part of the chunk inside the image.
    const std::int64_t i0 = std::max<std::int64_t>(0, -ox), i1 = std::min<std::int64_t>(side, kImageSide - ox);
    // Both ranges count tiles within the chunk. If it starts 10 pixels outside the image, ox or oy
    // is -10, and the range runs from 10 to 64.
    const std::int64_t j0 = std::max<std::int64_t>(0, -oy), j1 = std::min<std::int64_t>(side, kImageSide - oy);
    std::span<std::uint8_t> pixels = image.pixels_mut();
    for (std::int64_t j = j0; j < j1; ++j) {
        // Counts from the chunk's column 0, even when that lies left of the image: with ox at -10
        // the first pixel written is row + 10 * 4, which is image column 0.
        std::uint8_t* row = pixels.data() + ((oy + j) * kImageSide + ox) * 4;
        for (std::int64_t i = i0; i < i1; ++i) {
            // Cells are stored row by row. Each cell in range is painted, explored or not, so the
            // chunk's old pixels are fully overwritten.
            const auto rgba = palette_colour(cells[static_cast<std::size_t>(j * side + i)].colour);
            std::copy(rgba.begin(), rgba.end(), row + i * 4);
        }
    }
}

void setup_minimap(
    engine::Query<Entity, const game_ui::window::UIWindowDock&, engine::With<game_ui::window::RightPanelDock>> docks,
    engine::OptResMut<engine::asset::Assets<engine::render::Image>> images,
    engine::OptRes<game_ui::assets::GameUiAssets> assets, engine::Commands commands) {
    namespace window = game_ui::window;
    namespace style = game_ui::style;
    const auto dock = docks.single();
    // Tested before anything is created, so a missing piece leaves no half-built window.
    if (!dock || !images || !assets) return;
    const auto [dock_entity, dock_id] = *dock;

    engine::render::Image pixels = engine::render::Image::filled(kImageSide, kImageSide, {0, 0, 0, 255});
    pixels.keep_pixels = true;  // painted into for the whole session
    // The same handle goes to the resource and to the image node, so what update_minimap_image
    // paints is what the window shows.
    engine::asset::Handle<engine::render::Image> image = (*images).edit().add(std::move(pixels));
    commands.insert_resource(MinimapImageHandle{image});
    commands.insert_resource(MinimapZoom{});
    // Replaced together with the image. An anchor kept from an earlier window would count as
    // painted, and the new black image would show just the chunks that change afterwards.
    commands.insert_resource(MinimapWindow{});

    const window::WindowId id = window::next_window_id();
    const Entity root = window::spawn_docked_window_root(commands, id, dock_id.id, kWindowWidth, kWindowHeight);

    Node content_node = fill();
    content_node.flex_direction = engine::ui::FlexDirection::Column;
    content_node.align_items = engine::ui::AlignItems::Center;
    const Entity content = commands.spawn(window::UiWindowRef{id}, content_node).id();

    Node frame_node;
    frame_node.width = Val::px(143);
    frame_node.height = Val::px(143);
    frame_node.border = engine::ui::Sides::all(Val::px(1));
    const Entity frame = commands.spawn(frame_node, style::sunken_bevel()).id();

    engine::ui::ImageNode shown;
    shown.image = image;
    shown.rect = engine::render::Rect{0, 0, shown_side(kInitialZoom), shown_side(kInitialZoom)};
    const Entity map_image = commands.spawn(MinimapImageNode{}, fill(), std::move(shown)).id();
    const engine::ui::BackgroundColor white{engine::render::Color::white()};
    // Two bars of 7 by 1 and 1 by 7 that cross at 72, 72 (68.5 + 3.5 and 71.5 + 0.5). As children
    // of the image node they stay in place while the visible rectangle moves.
    commands.entity(map_image)
        .add_child(commands.spawn(cross_line(68.5f, 71.5f, 7, 1), white).id())
        .add_child(commands.spawn(cross_line(71.5f, 68.5f, 1, 7), white).id());

    Node row;
    row.position_type = engine::ui::PositionType::Absolute;
    row.right = Val::px(22);
    row.top = Val::px(7);
    row.flex_direction = engine::ui::FlexDirection::Row;
    row.align_items = engine::ui::AlignItems::Center;
    row.justify_content = engine::ui::JustifyContent::End;
    const Entity buttons = commands.spawn(row).id();
    // Plus steps down, since a smaller zoom value shows fewer tiles and so draws them larger.
    commands.entity(buttons)
        .add_child(spawn_zoom_button<MinimapZoomIn>(commands, *assets, "+", -1))
        .add_child(spawn_zoom_button<MinimapZoomOut>(commands, *assets, "\u2212", +1));

    commands.entity(frame).add_child(map_image);
    commands.entity(content).add_child(frame).add_child(buttons);
    commands.entity(root).add_child(content);
    commands.entity(dock_entity).add_child(root);
}

void update_minimap_image(
    engine::ResMut<map::minimap::MinimapData> minimap, engine::OptResMut<MinimapWindow> window,
    engine::OptRes<MinimapZoom> zoom, engine::OptRes<MinimapImageHandle> handle,
    engine::OptResMut<engine::asset::Assets<engine::render::Image>> images,
    engine::Query<engine::Mut<engine::ui::ImageNode>, engine::With<MinimapImageNode>> image_nodes,
    engine::Query<const Position&, engine::With<player::components::Player>> player) {
    const Position* at = player.single();
    if (!at || !window || !zoom || !handle) return;
    const std::optional<MinimapAnchor> renewed = renewed_anchor((*window)->anchor, *at);
    // The dereference holds because renewed_anchor returns nothing only when a current anchor
    // exists.
    const MinimapAnchor anchor = renewed ? *renewed : *(*window)->anchor;

    for (auto node : image_nodes) {
        const engine::render::Rect rect = shown_rect(*at, anchor, zoom->value);
        // Compared first, so the node is not edited on frames where the player stands still.
        if (node->rect != rect) node.edit().rect = rect;
    }

    // The flags are looked at on each frame, which must not count as a change of the minimap data;
    // set_changed below reports it once flags were really cleared.
    auto& chunks = minimap.bypass_change_detection().chunks;
    // Chunks of other floors do not trigger painting. They keep their flag until that floor is
    // shown, when the new anchor has its chunks painted anyway.
    const bool any_dirty = std::any_of(chunks.begin(), chunks.end(), [&](const auto& entry) {
        return entry.first.z == anchor.floor && entry.second.ui_dirty;
    });
    if (!renewed && !any_dirty) return;

    // Without pixels to paint into, nothing is taken as painted: the anchor
    // and the dirty flags stay, and the next frame with an image tries again.
    engine::render::Image* image = nullptr;
    if (images) {
        const engine::render::Image* current = (*images)->get(handle->image);
        if (current && current->has_pixels() && current->width() == kImageSide && current->height() == kImageSide)
            image = (*images).edit().get_mut(handle->image);
    }
    if (!image) return;

    if (renewed) {
        (*window).edit().anchor = anchor;
        // Back to opaque black first: where no chunk exists nothing is painted, and the pixels of
        // the old position would remain.
        std::span<std::uint8_t> pixels = image->pixels_mut();
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = pixels[i + 1] = pixels[i + 2] = 0;
            pixels[i + 3] = 255;
        }
    }
    bool painted = false;
    for (auto& [key, chunk] : chunks) {
        if (key.z != anchor.floor || !(chunk.ui_dirty || renewed)) continue;
        paint_chunk(*image, anchor, key, chunk.cells);
        // Also cleared for a chunk on this floor that lies outside the image. Nothing is lost,
        // because a later anchor paints the floor's chunks whatever their flags say.
        chunk.ui_dirty = false;
        painted = true;
    }
    if (painted) minimap.set_changed();
}

void MinimapPlugin::build(engine::App& app) const {
    // Set up on entering the game, once the interface's right dock exists and
    // before the inventory opens under it; painted from the first frame on.
    app.add_systems(engine::OnEnter(core::GameState::InGame), engine::named<&setup_minimap>())
        .in_set(core::EnterGameStep::Minimap);
    // Outside the game no painting happens, and chunks loaded at start-up keep their ui_dirty flag
    // until then.
    app.add_systems(engine::Update, engine::named<&update_minimap_image>())
        .in_set(core::UpdateStep::WorldPictures)
        .run_if(engine::in_state(core::GameState::InGame));
}

}  // namespace map::minimap_ui
