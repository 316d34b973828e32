// The minimap window: its palette, anchoring, shown cut and chunk painting as
// tables, and the window itself in the client's interface, driven as a
// player drives it: tiles arrive from the server, the player's creature
// moves, and the zoom buttons are clicked through the window layer's pointer
// input with frames stepped. One picture at two zooms is written for a look.
#include "src/map/minimap_ui.hpp"

#include "src/camera/cameras.hpp"
#include "src/shared/items/changed_tile_queue.hpp"
#include "src/map/plugin.hpp"
#include "src/network/events/events.hpp"
#include "src/shared/player/components.hpp"
#include "tests/engine/support/offscreen.hpp"
#include "tests/game_ui/toolkit_app.hpp"
#include "tests/support/map_world.hpp"

#include "engine/hierarchy/hierarchy.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/pointer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

namespace {

namespace ui = engine::ui;
using engine::Entity;
using engine::render::Rect;
using map::minimap::ChunkCells;
using map::minimap::ChunkKey;
using map::minimap::MinimapData;
using map::minimap_ui::MinimapAnchor;
using map::position::Position;
using Rgba = std::array<std::uint8_t, 4>;

// ---- rules --------------------------------------------------------------

TEST(MinimapPalette, CellColoursMapOntoTheSixLevelCube) {
    const struct {
        std::uint8_t colour;
        Rgba rgba;
    } cases[] = {
        {0, {0, 0, 0, 255}},       {215, {255, 255, 255, 255}}, {1, {0, 0, 51, 255}},
        {6, {0, 51, 0, 255}},      {36, {51, 0, 0, 255}},       {30, {0, 255, 0, 255}},
        {180, {255, 0, 0, 255}},   {97, {102, 204, 51, 255}},   {216, {0, 0, 0, 255}},  // wraps to black
        {255, {51, 0, 153, 255}},
    };
    for (const auto& c : cases) EXPECT_EQ(map::minimap_ui::palette_colour(c.colour), c.rgba) << int(c.colour);
}

TEST(MinimapAnchoring, KeptNearThePlayerAndRenewedAtTheMarginOrOnAnotherFloor) {
    using A = std::optional<MinimapAnchor>;
    const struct {
        A current;
        Position player;
        A renewed;  // none: kept
    } cases[] = {
        {std::nullopt, {100, 100, 7}, MinimapAnchor{0, 0, 7}},
        {MinimapAnchor{0, 0, 7}, {100, 100, 7}, std::nullopt},      // near 0 the anchor stays at 0
        {MinimapAnchor{0, 0, 7}, {1791, 1791, 7}, std::nullopt},
        {MinimapAnchor{0, 0, 7}, {1792, 1791, 7}, MinimapAnchor{768, 767, 7}},
        // Within the margin on one axis and away from the anchor a new one
        // would take: renewed.
        {MinimapAnchor{0, 0, 7}, {1200, 40, 7}, MinimapAnchor{176, 0, 7}},
        {std::nullopt, {5000, 5000, 7}, MinimapAnchor{3976, 3976, 7}},
        {MinimapAnchor{3976, 3976, 7}, {5767, 5000, 7}, std::nullopt},
        {MinimapAnchor{3976, 3976, 7}, {5768, 5000, 7}, MinimapAnchor{4744, 3976, 7}},
        {MinimapAnchor{3976, 3976, 7}, {4232, 4232, 7}, std::nullopt},  // 256 from the edge
        {MinimapAnchor{3976, 3976, 7}, {4231, 4500, 7}, MinimapAnchor{3207, 3476, 7}},
        {MinimapAnchor{3976, 3976, 7}, {5000, 5000, 8}, MinimapAnchor{3976, 3976, 8}},  // floor change
        {MinimapAnchor{0, 0, 7}, {65535, 65535, 7}, MinimapAnchor{64511, 64511, 7}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map::minimap_ui::renewed_anchor(c.current, c.player), c.renewed)
            << c.player.x << "," << c.player.y << "," << int(c.player.z);
}

TEST(MinimapShownCut, CentredOnThePlayerAndKeptInsideTheImage) {
    const struct {
        Position player;
        MinimapAnchor anchor;
        std::uint8_t zoom;
        Rect rect;
    } cases[] = {
        {{100, 100, 7}, {0, 0, 7}, 2, {60, 60, 80, 80}},
        {{100, 100, 7}, {0, 0, 7}, 0, {90, 90, 20, 20}},
        {{100, 100, 7}, {0, 0, 7}, 1, {80, 80, 40, 40}},
        {{30, 30, 7}, {0, 0, 7}, 3, {0, 0, 160, 160}},  // at the image edge the player is off-centre
        {{5000, 5000, 7}, {3976, 3976, 7}, 3, {944, 944, 160, 160}},
        {{2040, 10, 7}, {0, 0, 7}, 3, {1888, 0, 160, 160}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map::minimap_ui::shown_rect(c.player, c.anchor, c.zoom), c.rect)
            << c.player.x << "," << c.player.y << " zoom " << int(c.zoom);
}

// A chunk whose cell (i, j) has colour i + 1 (all of row j alike).
ChunkCells striped_cells() {
    ChunkCells cells{};
    for (std::size_t j = 0; j < 64; ++j)
        for (std::size_t i = 0; i < 64; ++i) cells[j * 64 + i] = {1, 10, static_cast<std::uint8_t>(i + 1)};
    return cells;
}

Rgba pixel(const engine::render::Image& image, int x, int y) {
    const auto p = image.pixels().subspan((static_cast<std::size_t>(y) * image.width() + x) * 4, 4);
    return {p[0], p[1], p[2], p[3]};
}

// Painting writes exactly the part of the chunk that falls inside the image.
TEST(MinimapPainting, ChunksArePaintedWhereTheyFallInsideTheImage) {
    const Rgba black{0, 0, 0, 255};
    const auto colour_of = [](int i) { return map::minimap_ui::palette_colour(static_cast<std::uint8_t>(i + 1)); };
    const struct {
        MinimapAnchor anchor;
        ChunkKey key;
        std::vector<std::pair<std::array<int, 2>, std::optional<int>>> probes;  // pixel → cell column, or black
    } cases[] = {
        // Chunk (2, 1) lies at pixels (128..191, 64..127).
        {{0, 0, 7}, {2, 1, 7}, {{{128, 64}, 0}, {{191, 127}, 63}, {{127, 64}, {}}, {{192, 127}, {}}, {{150, 63}, {}}}},
        // One column past the left edge: only its last column shows, at x 0.
        {{63 + 64 * 4, 0, 7}, {4, 0, 7}, {{{0, 0}, 63}, {{0, 63}, 63}, {{1, 0}, {}}}},
        // Its first column is the image's last.
        {{0, 0, 7}, {31, 0, 7}, {{{1984, 5}, 0}, {{2047, 5}, 63}}},
        {{64, 64, 7}, {32, 2, 7}, {{{2047, 64}, 63}, {{2047, 63}, {}}}},
    };
    const ChunkCells cells = striped_cells();
    for (const auto& c : cases) {
        engine::render::Image image = engine::render::Image::filled(2048, 2048, black);
        map::minimap_ui::paint_chunk(image, c.anchor, c.key, cells);
        for (const auto& [at, column] : c.probes)
            EXPECT_EQ(pixel(image, at[0], at[1]), column ? colour_of(*column) : black)
                << "chunk " << c.key.cx << "," << c.key.cy << " pixel " << at[0] << "," << at[1];
    }
    // Wholly outside: nothing is written (and nothing outside the pixels).
    for (const ChunkKey key : {ChunkKey{0, 0, 7}, ChunkKey{65, 3, 7}}) {
        engine::render::Image image = engine::render::Image::filled(2048, 2048, black);
        map::minimap_ui::paint_chunk(image, {64 * 33, 64, 7}, key, cells);
        const auto p = image.pixels();
        for (std::size_t i = 0; i < p.size(); i += 4) ASSERT_EQ(p[i] | p[i + 1] | p[i + 2], 0) << i / 4;
    }
}

// ---- the window in the client ----------------------------------------------

enum : std::uint16_t { Grass = 1, Water = 2, Wall = 3, Stone = 4 };
// Palette colours of the catalogue's kinds.
constexpr std::uint8_t kGrassColour = 24, kWaterColour = 5, kWallColour = 86, kStoneColour = 129;

// The client's interface with the map module, in game, with the game
// interface's right dock (or, `with_dock` false, without any right dock) and
// the player's creature standing at `start`.
class MinimapWindowApp {
public:
    explicit MinimapWindowApp(engine::window::WindowMode mode = engine::window::WindowMode::Headless,
                              bool with_dock = true)
        : t(mode, 700, 480) {
        t.app.add_plugin(map::MapPlugin{});
        t.app.insert_resource(test_support::item_catalogue({
            {.id = Grass, .flags = {core::items::ItemFlag::IsGround}, .ground_speed = 150, .minimap_color = kGrassColour},
            {.id = Water, .flags = {core::items::ItemFlag::IsGround}, .ground_speed = 150, .minimap_color = kWaterColour},
            {.id = Stone, .flags = {core::items::ItemFlag::IsGround}, .ground_speed = 100, .minimap_color = kStoneColour},
            {.id = Wall, .minimap_color = kWallColour},
        }));
        t.app.init_resource<items::instancing::ChangedTileQueue>();
        // Without a right dock: the game interface's dock loses its marker
        // as soon as it is spawned.
        if (!with_dock)
            world().add_observer(
                [](engine::Trigger<engine::OnAdd<game_ui::window::RightPanelDock>> added, engine::Commands commands) {
                    commands.entity(added.target()).remove<game_ui::window::RightPanelDock>();
                });
        expect_window_ = with_dock;
    }

    // Loads the interface and places the player; fails (fatally, for
    // ASSERT_NO_FATAL_FAILURE) when the window should be open and is not.
    void start(Position at) {
        t.load();
        player = t.world().spawn(player::components::Player{}, at);
        for (const Entity e :
             world().query<Entity, engine::With<game_ui::window::RightPanelDock>>())
            dock = e;
        if (!expect_window_) return;
        ASSERT_NE(dock, Entity::null()) << "the game interface has no right dock";
        ASSERT_NE(res<map::minimap_ui::MinimapWindow>(), nullptr) << "the minimap window was not opened";
    }
    // The window that holds the minimap's image.
    Entity window() {
        Entity e = only(map::minimap_ui::MinimapImageNode{});
        while (e != Entity::null() && !world().get<game_ui::window::UIWindow>(e)) {
            const auto* parent = world().get<engine::Parent>(e);
            e = parent ? parent->get() : Entity::null();
        }
        return e;
    }
    engine::World& world() { return t.world(); }

    void walk_to(Position p) {
        world().get_mut<Position>(player)->set(p);
        t.frames(1);
    }
    void see(Position p, std::uint16_t item) {
        network::events::TileChanged changed;
        changed.position = p;
        changed.items = test_support::wire_tile({{item, 0}});
        world().trigger(changed);
    }

    template <class T>
    const T* res() {
        return world().resource<T>();
    }
    const engine::render::Image& image() {
        const auto* handle = res<map::minimap_ui::MinimapImageHandle>();
        return *world().resource<engine::asset::Assets<engine::render::Image>>()->get(handle->image);
    }
    // The image pixel of tile `p` under the current anchor.
    Rgba pixel_of(Position p) {
        const MinimapAnchor a = *res<map::minimap_ui::MinimapWindow>()->anchor;
        return pixel(image(), p.x - static_cast<int>(a.x), p.y - static_cast<int>(a.y));
    }
    Entity only(auto query_tag) {
        using Tag = decltype(query_tag);
        for (Entity e : world().query<Entity, engine::With<Tag>>()) return e;
        return Entity::null();
    }
    std::optional<Rect> shown() { return world().get<ui::ImageNode>(only(map::minimap_ui::MinimapImageNode{}))->rect; }
    void click(Entity button, engine::input::MouseButton b = engine::input::MouseButton::Left) {
        t.click_at(t.center_of(button), b);
    }

    game_ui_test::ToolkitApp t;
    Entity dock = Entity::null(), player = Entity::null();

private:
    bool expect_window_ = true;
};

TEST(MinimapWindow, OpensInTheRightDockAndPaintsTheKnownMapAroundThePlayer) {
    MinimapWindowApp app;
    // Explored before: a chunk file's worth of tiles already in the store.
    app.world().resource_mut<MinimapData>()->edit().record({90, 95, 7}, 100, kWaterColour);
    ASSERT_NO_FATAL_FAILURE(app.start({100, 100, 7}));
    app.t.frames(1);

    const Entity window = app.window();
    ASSERT_NE(window, Entity::null());
    const auto& w = *app.world().get<game_ui::window::UIWindow>(window);
    EXPECT_EQ(app.world().get<engine::Parent>(window)->get(), app.dock);
    EXPECT_EQ(w.dock_id, app.world().get<game_ui::window::UIWindowDock>(app.dock)->id);
    EXPECT_EQ(app.world().get<game_ui::window::Index>(window)->value, 0u);
    const auto box = app.t.box_of(window);
    EXPECT_FLOAT_EQ(box.width, 180);
    EXPECT_FLOAT_EQ(box.height, 144);
    EXPECT_EQ(app.res<map::minimap_ui::MinimapZoom>()->value, 2);
    EXPECT_EQ(app.res<map::minimap_ui::MinimapWindow>()->anchor, (MinimapAnchor{0, 0, 7}));
    EXPECT_EQ(app.shown(), (Rect{60, 60, 80, 80}));
    EXPECT_EQ(app.pixel_of({90, 95, 7}), map::minimap_ui::palette_colour(kWaterColour));

    // A tile the server describes on the player's floor shows the next frame;
    // one on another floor waits for the player to come there.
    app.see({101, 100, 7}, Grass);
    app.see({101, 100, 8}, Stone);
    app.t.frames(1);
    EXPECT_EQ(app.pixel_of({101, 100, 7}), map::minimap_ui::palette_colour(kGrassColour));
    EXPECT_TRUE(app.res<MinimapData>()->chunks.at({1, 1, 8}).ui_dirty);

    // Going down re-anchors without a step and shows only floor 8.
    app.walk_to({100, 100, 8});
    EXPECT_EQ(app.res<map::minimap_ui::MinimapWindow>()->anchor, (MinimapAnchor{0, 0, 8}));
    EXPECT_EQ(app.pixel_of({101, 100, 8}), map::minimap_ui::palette_colour(kStoneColour));
    EXPECT_EQ(app.pixel_of({90, 95, 8}), (Rgba{0, 0, 0, 255}));
    EXPECT_FALSE(app.res<MinimapData>()->chunks.at({1, 1, 8}).ui_dirty);
    // Floor 7's chunks were painted and stay clean until they change.
    EXPECT_FALSE(app.res<MinimapData>()->chunks.at({1, 1, 7}).ui_dirty);
}

TEST(MinimapWindow, WalkingPastTheMarginRebuildsTheImageAroundThePlayer) {
    MinimapWindowApp app;
    app.world().resource_mut<MinimapData>()->edit().record({3980, 3980, 7}, 100, kWallColour);
    app.world().resource_mut<MinimapData>()->edit().record({5700, 5000, 7}, 100, kGrassColour);
    ASSERT_NO_FATAL_FAILURE(app.start({5000, 5000, 7}));
    app.t.frames(1);
    EXPECT_EQ(app.res<map::minimap_ui::MinimapWindow>()->anchor, (MinimapAnchor{3976, 3976, 7}));
    EXPECT_EQ(app.pixel_of({3980, 3980, 7}), map::minimap_ui::palette_colour(kWallColour));

    app.walk_to({5767, 5000, 7});
    EXPECT_EQ(app.res<map::minimap_ui::MinimapWindow>()->anchor, (MinimapAnchor{3976, 3976, 7}));
    EXPECT_EQ(app.shown(), (Rect{1751, 984, 80, 80}));

    app.walk_to({5768, 5000, 7});
    EXPECT_EQ(app.res<map::minimap_ui::MinimapWindow>()->anchor, (MinimapAnchor{4744, 3976, 7}));
    EXPECT_EQ(app.shown(), (Rect{984, 984, 80, 80}));
    // The old picture is gone (the wall at 3980 is now left of the image) and
    // what is known inside the new one is painted again.
    EXPECT_EQ(pixel(app.image(), 0, 4), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(app.pixel_of({5700, 5000, 7}), map::minimap_ui::palette_colour(kGrassColour));
}

// The zoom buttons, clicked with any pointer button: "+" shows fewer tiles
// down to 20, "−" more up to 160; clicks go no further than the button.
TEST(MinimapWindow, ZoomButtonsStepThroughTheFourCutsAndStopAtTheEnds) {
    MinimapWindowApp app;
    ASSERT_NO_FATAL_FAILURE(app.start({100, 100, 7}));
    app.t.frames(1);
    int clicks_reaching_dock = 0;
    app.world().observe_entity(app.dock, [&](engine::Trigger<ui::Pointer<ui::Click>>) { ++clicks_reaching_dock; });
    const Entity in = app.only(map::minimap_ui::MinimapZoomIn{});
    const Entity out = app.only(map::minimap_ui::MinimapZoomOut{});

    using engine::input::MouseButton;
    const struct {
        Entity button;
        MouseButton with;
        std::uint8_t zoom;
        Rect rect;
    } steps[] = {
        {in, MouseButton::Left, 1, {80, 80, 40, 40}},
        {in, MouseButton::Right, 0, {90, 90, 20, 20}},
        {in, MouseButton::Left, 0, {90, 90, 20, 20}},  // already closest
        {out, MouseButton::Middle, 1, {80, 80, 40, 40}},
        {out, MouseButton::Left, 2, {60, 60, 80, 80}},
        {out, MouseButton::Left, 3, {20, 20, 160, 160}},
        {out, MouseButton::Right, 3, {20, 20, 160, 160}},  // already widest
    };
    for (const auto& s : steps) {
        app.click(s.button, s.with);
        EXPECT_EQ(app.res<map::minimap_ui::MinimapZoom>()->value, s.zoom);
        EXPECT_EQ(app.shown(), s.rect);
    }
    EXPECT_EQ(clicks_reaching_dock, 0);
}

TEST(MinimapWindow, WithoutTheRightDockThereIsNoMinimapForTheSession) {
    MinimapWindowApp app(engine::window::WindowMode::Headless, /*with_dock=*/false);
    ASSERT_NO_FATAL_FAILURE(app.start({100, 100, 7}));
    app.see({101, 100, 7}, Grass);
    app.t.frames(2);
    EXPECT_EQ(app.t.count_with<map::minimap_ui::MinimapImageNode>(), 0u);
    EXPECT_EQ(app.res<map::minimap_ui::MinimapImageHandle>(), nullptr);
    EXPECT_EQ(app.res<map::minimap_ui::MinimapZoom>(), nullptr);
    EXPECT_EQ(app.res<map::minimap_ui::MinimapWindow>(), nullptr);
    // The chunk stays to be painted in a later session that has the window.
    EXPECT_TRUE(app.res<MinimapData>()->chunks.at({1, 1, 7}).ui_dirty);
}

// A chunk counts as painted only once it is in the image: while the image's
// pixels are missing nothing is taken, and it is painted when they are back.
TEST(MinimapWindow, ChunksStayDirtyWhileTheImageCannotBePainted) {
    MinimapWindowApp app;
    ASSERT_NO_FATAL_FAILURE(app.start({100, 100, 7}));
    app.t.frames(1);
    auto& images = app.world().resource_mut<engine::asset::Assets<engine::render::Image>>()->edit();
    const auto handle = app.res<map::minimap_ui::MinimapImageHandle>()->image;
    engine::render::Image saved = *images.get(handle);
    images.insert(handle, engine::render::Image{});

    app.see({101, 100, 7}, Grass);
    app.t.frames(2);
    EXPECT_TRUE(app.res<MinimapData>()->chunks.at({1, 1, 7}).ui_dirty);

    app.world().resource_mut<engine::asset::Assets<engine::render::Image>>()->edit().insert(handle, std::move(saved));
    app.t.frames(1);
    EXPECT_FALSE(app.res<MinimapData>()->chunks.at({1, 1, 7}).ui_dirty);
    EXPECT_EQ(app.pixel_of({101, 100, 7}), map::minimap_ui::palette_colour(kGrassColour));
}

TEST(MinimapWindow, LeavingTheGameRemovesItsResourcesAndKeepsTheExploredMap) {
    MinimapWindowApp app;
    ASSERT_NO_FATAL_FAILURE(app.start({100, 100, 7}));
    app.see({101, 100, 7}, Grass);
    app.t.frames(1);
    app.t.go_to(core::GameState::LoginScreen);
    EXPECT_EQ(app.res<map::minimap_ui::MinimapImageHandle>(), nullptr);
    EXPECT_EQ(app.res<map::minimap_ui::MinimapZoom>(), nullptr);
    EXPECT_EQ(app.res<map::minimap_ui::MinimapWindow>(), nullptr);
    ASSERT_TRUE(app.res<MinimapData>()->tile_at({101, 100, 7}));
}

// ---- the picture ----------------------------------------------------------

// A small explored world around the player: grass, a lake, a stone road and
// a walled square, drawn at zoom 2 (80 tiles) and zoom 0 (20 tiles).
TEST(MinimapWindowPicture, TheExploredMapAtTwoZooms) {
    MinimapWindowApp app(engine::window::WindowMode::Offscreen);
    auto& data = app.world().resource_mut<MinimapData>()->edit();
    for (std::uint16_t y = 50; y < 150; ++y)
        for (std::uint16_t x = 40; x < 160; ++x) {
            std::uint8_t colour = kGrassColour;
            if ((x - 80) * (x - 80) + (y - 85) * (y - 85) < 150) colour = kWaterColour;
            if (y == 100 || x == 120) colour = kStoneColour;
            if ((x == 105 || x == 113) && y >= 105 && y <= 113) colour = kWallColour;
            if ((y == 105 || y == 113) && x >= 105 && x <= 113) colour = kWallColour;
            data.record({x, y, 7}, 100, colour);
        }
    ASSERT_NO_FATAL_FAILURE(app.start({100, 100, 7}));
    if (!engine::test::has_renderer(app.t.app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");
    app.t.frames(2);
    const Entity frame_image = app.only(map::minimap_ui::MinimapImageNode{});
    const auto box = app.t.box_of(frame_image);

    const auto at_zoom_2 = app.t.screenshot("minimap_zoom2.png");
    // At 80 tiles in 141 pixels a tile is about 1.8 pixels: the lake (around
    // (80, 85)) lies left of and above the player, the walled square right of
    // and below.
    const auto sample = [&](const engine::render::CapturedImage& shot, float tx, float ty, float side, float x0,
                            float y0) {
        const float scale = box.width / side;
        return engine::test::pixel_at(shot, static_cast<int>(box.left + (tx - x0 + 0.5f) * scale),
                                      static_cast<int>(box.top + (ty - y0 + 0.5f) * scale));
    };
    const auto colour = [](std::uint8_t c) {
        const Rgba p = map::minimap_ui::palette_colour(c);
        return engine::test::Rgba{p[0], p[1], p[2], p[3]};
    };
    // The cross's lines meet at (72, 72) of the image node.
    EXPECT_EQ(engine::test::pixel_at(at_zoom_2, static_cast<int>(box.left + 72), static_cast<int>(box.top + 72)),
              (engine::test::Rgba{255, 255, 255, 255}));
    EXPECT_EQ(sample(at_zoom_2, 80, 85, 80, 60, 60), colour(kWaterColour));
    EXPECT_EQ(sample(at_zoom_2, 70, 70, 80, 60, 60), colour(kGrassColour));
    EXPECT_EQ(sample(at_zoom_2, 105, 110, 80, 60, 60), colour(kWallColour));

    app.click(app.only(map::minimap_ui::MinimapZoomIn{}));
    app.click(app.only(map::minimap_ui::MinimapZoomIn{}));
    const auto at_zoom_0 = app.t.screenshot("minimap_zoom0.png");
    EXPECT_EQ(sample(at_zoom_0, 105, 107, 20, 90, 90), colour(kWallColour));
    EXPECT_EQ(sample(at_zoom_0, 95, 100, 20, 90, 90), colour(kStoneColour));
    EXPECT_EQ(sample(at_zoom_0, 95, 95, 20, 90, 90), colour(kGrassColour));
}

}  // namespace
