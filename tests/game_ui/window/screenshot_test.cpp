// Two docks of windows drawn offscreen with the interface images and fonts,
// after the player folded one window and scrolled another; the picture is
// read back, checked at a few places and saved as window_docks.png (and one
// mid-drag as window_drag.png) under VELMORAN_SHOTS_DIR, else the temporary
// folder's velmoran_shots.
#include "engine/asset/plugin.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/text/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/support/offscreen.hpp"
#include "tests/game_ui/window/window_app.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace window_test {
namespace {

using engine::render::Color;
using engine::test::Rgba;

constexpr int kWidth = 480;
constexpr int kHeight = 360;

class DockScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        engine::test::add_offscreen_window(app.app, kWidth, kHeight);
        app.build([](engine::App& a) {
            a.add_plugin(engine::asset::AssetPlugin{std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets"});
            a.add_plugin(engine::TransformPlugin{});
            a.add_plugin(engine::render::RenderPlugin{});
            a.add_plugin(engine::text::TextPlugin{});
            a.add_plugin(ui::UiRenderPlugin{});
            a.add_systems(engine::Startup, &game_ui::assets::setup_game_ui_assets);
        });
        if (!engine::test::has_renderer(app.app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");
        engine::render::Camera2d camera;
        camera.clear_color = Color::srgb_u8(20, 20, 24);
        engine::render::OrthographicProjection projection;
        projection.width = kWidth;
        projection.height = kHeight;
        app.world().spawn(camera, projection, ui::UiCamera{});
        // The docks were made before the interface images were requested.
        for (Entity dock : {app.left_dock, app.right_dock}) {
            app.world().get_mut<ui::ImageNode>(dock)->edit().image = assets().background_light;
        }
    }
    const game_ui::assets::GameUiAssets& assets() { return *app.world().resource<game_ui::assets::GameUiAssets>(); }

    // A column of `rows` text lines ("Skill 1 … 10") 20 px apart.
    Entity text_rows(int rows) {
        ui::Node column;
        column.width = ui::Val::percent(100);
        column.flex_direction = ui::FlexDirection::Column;
        column.flex_shrink = 0;
        column.padding = ui::Sides::all(ui::Val::px(3));
        const Entity content = app.world().spawn(column);
        for (int i = 1; i <= rows; ++i) {
            ui::Node row;
            row.height = ui::Val::px(20);
            row.flex_shrink = 0;
            auto text = engine::text::Text::single("Skill " + std::to_string(i) + "  ....  " + std::to_string(10 * i),
                                                   assets().font_bold, 11, Color::srgb_u8(192, 192, 192));
            engine::add_child(app.world(), content, app.world().spawn(row, ui::UiText{}, std::move(text)));
        }
        return content;
    }
    // A row of coloured 32 px cells, like item slots.
    Entity cells(std::initializer_list<Color> colours) {
        ui::Node row;
        row.width = ui::Val::percent(100);
        row.height = ui::Val::px(40);
        row.padding = ui::Sides::all(ui::Val::px(4));
        row.column_gap = ui::Val::px(4);
        const Entity content = app.world().spawn(row);
        for (Color c : colours) {
            ui::Node cell;
            cell.width = ui::Val::px(32);
            cell.height = ui::Val::px(32);
            cell.border = ui::Sides::all(ui::Val::px(1));
            engine::add_child(app.world(), content,
                              app.world().spawn(cell, ui::BackgroundColor{c},
                                                ui::BorderColor{Color::srgb_u8(37, 37, 37), Color::srgb_u8(117, 117, 117),
                                                                Color::srgb_u8(37, 37, 37),
                                                                Color::srgb_u8(117, 117, 117)}));
        }
        return content;
    }
    Entity open(const std::string& title, std::size_t height, Entity content) {
        app.world().trigger(AddUIWindow{title, {}, content, height});
        app.frames(2);
        return app.window_of(content);
    }
    // Frames until every interface image and both fonts have loaded.
    void wait_for_assets() {
        const auto& server = *app.world().resource<engine::asset::AssetServer>();
        const auto& a = assets();
        auto loaded = [&] {
            for (const auto& image : {a.background_dark, a.background_light, a.window_buttons.minimize,
                                      a.window_buttons.close})
                if (server.load_state(image).kind != engine::asset::LoadState::Kind::Loaded) return false;
            return server.load_state(a.font_bold).kind == engine::asset::LoadState::Kind::Loaded;
        };
        for (int i = 0; i < 500 && !loaded(); ++i) {
            app.frames();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(loaded());
    }
    void save(const engine::render::CapturedImage& shot, const std::string& name) {
        const char* dir = std::getenv("VELMORAN_SHOTS_DIR");
        const std::filesystem::path folder =
            dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path() / "velmoran_shots";
        std::filesystem::create_directories(folder);
        const auto written = engine::render::write_png(folder / name, shot.width, shot.height, shot.pixels);
        EXPECT_TRUE(written) << (folder / name).string();
    }
    Rgba at(const engine::render::CapturedImage& shot, Vec2 p) {
        return engine::test::pixel_at(shot, static_cast<int>(p.x), static_cast<int>(p.y));
    }
    WindowApp app{false};
};

TEST_F(DockScreenshot, TwoDocksWithAFoldedAndAScrolledWindow) {
    wait_for_assets();
    const Color red = Color::srgb_u8(170, 40, 40), green = Color::srgb_u8(40, 150, 60),
                blue = Color::srgb_u8(40, 70, 170), gold = Color::srgb_u8(200, 160, 40);
    const Entity backpack = open("Backpack", 40, cells({red, green, blue, gold}));
    const Entity skills = open("Skills", 100, text_rows(15));
    const Entity minimap = open("Minimap", 80, cells({green, green, green}));
    const Entity chest = open("Chest", 100, cells({gold, red}));  // no room on the right
    const Entity depot = open("Depot", 60, cells({blue}));
    ASSERT_EQ(app.windows_in(app.left_dock), (std::vector<Entity>{chest, depot}));

    // Fold the minimap and scroll the skills three notches, by pointer.
    const Vec2 fold = app.rect(app.child(app.title_bar(minimap), 1)).center();
    app.move(fold);
    app.frames();
    app.press();
    app.frames();
    app.release();
    app.frames(10);
    app.move(app.rect(app.scroll_area(skills)).center());
    for (int i = 0; i < 3; ++i) app.wheel(-1);
    app.frames(3);
    app.move({470, 350});
    app.frames(3);

    ASSERT_EQ(app.rect(minimap).height, 12);
    ASSERT_EQ(app.world().get<ui::ScrollPosition>(app.scroll_area(skills))->offset.y, 63);

    auto captured = engine::render::capture(app.world(), engine::render::CameraTarget::window());
    ASSERT_TRUE(captured) << captured.error;
    const auto& shot = captured.image;
    save(shot, "window_docks.png");

    // The raised bevel of the first window: light top-left, dark bottom-right.
    const Rect pack = app.rect(backpack);
    EXPECT_EQ(at(shot, {pack.left + 50, pack.top}), (Rgba{117, 117, 117, 255}));
    EXPECT_EQ(at(shot, {pack.left + 50, pack.bottom() - 1}), (Rgba{37, 37, 37, 255}));
    // Its first slot shows its colour.
    const Rect slot = app.rect(app.child(app.child(app.child(app.scroll_area(backpack), 0), 0), 0));
    EXPECT_EQ(at(shot, slot.center()), (Rgba{170, 40, 40, 255}));
    // The folded minimap shows no content; the depot stands below the chest.
    const Rect folded = app.rect(minimap);
    EXPECT_NE(at(shot, {folded.left + 30, folded.bottom() + 20}), (Rgba{40, 150, 60, 255}));
    EXPECT_FLOAT_EQ(app.rect(depot).top, app.rect(chest).bottom());
    // The scrolled list no longer shows its first row at the top of the view.
    const Entity first_row = app.child(app.child(app.child(app.scroll_area(skills), 0), 0), 0);
    EXPECT_LT(app.rect(first_row).bottom(), app.rect(app.scroll_area(skills)).top);

    // The depot carried over the right dock: it floats above, the right dock
    // is outlined, and the left dock's gap has closed.
    app.grab_and_move(app.grip(depot), {300, 260}, 6);
    app.frames(2);
    auto dragging = engine::render::capture(app.world(), engine::render::CameraTarget::window());
    ASSERT_TRUE(dragging) << dragging.error;
    save(dragging.image, "window_drag.png");
    // The outline: 3 px wide, 3 px outside the dock's left edge.
    EXPECT_EQ(at(dragging.image, {kRightDockAt.x - 5, 200}), (Rgba{255, 255, 255, 255}));
    EXPECT_NE(at(dragging.image, {kLeftDockAt.x - 5, 200}), (Rgba{255, 255, 255, 255}));
    app.drop();
}

}  // namespace
}  // namespace window_test
