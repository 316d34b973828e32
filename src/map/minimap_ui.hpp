#pragma once
// The minimap window: the explored map around the player, one pixel per
// tile, in the right panel's dock, with a white cross on the player and two
// zoom buttons.
//
// Behind it is one image of 2048 × 2048 pixels showing 2048 × 2048 tiles of
// the player's floor from its anchor (the tile at pixel (0, 0)). The anchor
// is placed 1024 tiles up and left of the player (not below coordinate 0) and
// kept until the player comes within 256 tiles of an image edge that is not
// at coordinate 0, or changes floor; then the image is cleared and every
// known chunk of the floor painted anew. Otherwise only chunks whose
// `ui_dirty` is set are painted, each at most 64 × 64 pixels, and their flag
// is cleared only once they are in the image. The window shows a square cut
// of 20, 40, 80 or 160 tiles (by `MinimapZoom` 0 to 3) around the player,
// clamped to the image.
//
// The window and its three resources exist only in game: created on entering
// the game, at the top of the right panel's dock, removed by the map module's
// session cleanup.
#include "src/map/chunk_file.hpp"
#include "src/map/minimap.hpp"
#include "src/map/position.hpp"
#include "src/shared/game_ui/assets.hpp"
#include "src/shared/game_ui/window.hpp"
#include "src/shared/player/components.hpp"

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/handle.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/render/image.hpp"
#include "engine/render/math.hpp"
#include "engine/ui/extract.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace map::minimap_ui {

using map::position::Position;

inline constexpr int kImageSide = 2048;
inline constexpr std::uint8_t kMaxZoom = 3;
inline constexpr std::uint8_t kInitialZoom = 2;

struct MinimapImageHandle {
    engine::asset::Handle<engine::render::Image> image;
};

// Index into the shown side lengths 20, 40, 80 and 160 tiles.
struct MinimapZoom {
    std::uint8_t value = kInitialZoom;
    friend bool operator==(const MinimapZoom&, const MinimapZoom&) = default;
};

struct MinimapAnchor {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint8_t floor = 0;
    friend bool operator==(const MinimapAnchor&, const MinimapAnchor&) = default;
};

// The tile at image pixel (0, 0) and the floor painted; none until the first
// paint.
struct MinimapWindow {
    std::optional<MinimapAnchor> anchor;
};

// The image node showing the minimap image.
struct MinimapImageNode {};
// The two zoom buttons.
struct MinimapZoomIn {};
struct MinimapZoomOut {};

// Opaque RGBA of a cell colour: a 6 × 6 × 6 colour cube, 0 black, 215 white;
// 216 to 255 wrap within the cube.
std::array<std::uint8_t, 4> palette_colour(std::uint8_t colour);

// The anchor to move to for a player at `p`, or none when `current` is kept:
// it is kept while on the player's floor and either the player is 256 to
// 1791 tiles from it on both axes or it is where a new anchor would go.
std::optional<MinimapAnchor> renewed_anchor(const std::optional<MinimapAnchor>& current, Position p);

// Side of the shown square in tiles for a zoom (above 3 counts as 3).
float shown_side(std::uint8_t zoom);
// The cut of the image shown for a player at `p`: a square of the zoom's side
// centred on the player's pixel, moved inside the image where it would
// leave it.
engine::render::Rect shown_rect(Position p, const MinimapAnchor& anchor, std::uint8_t zoom);

// Writes a chunk's cells into the image's pixels where they fall inside it.
// The image must be kImageSide square with its pixels kept.
void paint_chunk(engine::render::Image& image, const MinimapAnchor& anchor, map::minimap::ChunkKey key,
                 const map::minimap::ChunkCells& cells);

// The window's size in its dock, logical pixels.
inline constexpr float kWindowWidth = 180;
inline constexpr float kWindowHeight = 144;

// On entering the game: with exactly one right dock, creates the image and
// the three resources and spawns the window into that dock. Nothing without
// one (or with several).
void setup_minimap(
    engine::Query<engine::Entity, const game_ui::window::UIWindowDock&, engine::With<game_ui::window::RightPanelDock>>
        docks,
    engine::OptResMut<engine::asset::Assets<engine::render::Image>> images,
    engine::OptRes<game_ui::assets::GameUiAssets> assets, engine::Commands commands);

// Every frame in game, with exactly one player creature: keeps the anchor,
// paints what changed and sets the shown cut.
void update_minimap_image(
    engine::ResMut<map::minimap::MinimapData> minimap, engine::OptResMut<MinimapWindow> window,
    engine::OptRes<MinimapZoom> zoom, engine::OptRes<MinimapImageHandle> handle,
    engine::OptResMut<engine::asset::Assets<engine::render::Image>> images,
    engine::Query<engine::Mut<engine::ui::ImageNode>, engine::With<MinimapImageNode>> image_nodes,
    engine::Query<const Position&, engine::With<player::components::Player>> player);

struct MinimapPlugin {
    void build(engine::App& app) const;
};

}  // namespace map::minimap_ui
