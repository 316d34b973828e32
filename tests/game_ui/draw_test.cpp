// The toolkit drawn offscreen over a game view and read back: a message
// modal, a context menu, cooldown overlays and a floating dialog. Each
// picture is also written out (to VELMORAN_SHOTS_DIR when set) to be looked at.
#include "tests/game_ui/toolkit_app.hpp"

#include "src/camera/cameras.hpp"
#include "src/core/spells/cooldowns.hpp"
#include "src/game_ui/context_menu.hpp"
#include "src/game_ui/cooldown.hpp"
#include "src/game_ui/floating.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"
#include "src/game_ui/modal.hpp"

#include "engine/render/components.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_layout.hpp"
#include "tests/engine/support/offscreen.hpp"
#include "tests/engine/ui/absolute_box.hpp"

#include <numbers>

namespace game_ui_test {
namespace {

using engine::test::pixel_at;
using engine::test::Rgba;
using engine::ui::Val;

constexpr int kWidth = 800, kHeight = 600;

using engine::test::absolute_box;

// An 800 × 600 offscreen window showing a game view: the dark interface
// background, and at (40, 36) the game image at 720 × 528 with grass, a
// pond, a sand path, a stone floor and a creature drawn by the game camera.
class ToolkitDrawTest : public testing::Test {
protected:
    void SetUp() override {
        t.app.insert_resource(core::spells::SpellCooldowns{});
        t.load();
        if (!engine::test::has_renderer(t.app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");

        engine::ui::Node back;
        back.width = Val::percent(100);
        back.height = Val::percent(100);
        engine::ui::ImageNode dark;
        dark.image = t.assets().background_dark;
        dark.mode = engine::ui::ImageScaleMode::Tiled;
        t.world().spawn(back, dark);
        engine::ui::ImageNode game;
        game.image = t.world().resource<camera::GameRenderTexture>()->image;
        viewport = t.world().spawn(absolute_box(40, 36, 720, 528), game, game_ui::game_overlay::GameViewport{});
        t.paint_game_view();
        t.frames(3);
    }

    ToolkitApp t{engine::window::WindowMode::Offscreen, kWidth, kHeight};
    Entity viewport;
};


TEST_F(ToolkitDrawTest, MessageModalOverTheGameView) {
    const auto before = t.screenshot("game_view.png");
    const Entity root = t.with_commands([&](engine::Commands& c) {
        return game_ui::modal::spawn_message_modal("Connection Lost", "The connection to the server was lost.", c,
                                                   t.assets(), t.modal_order());
    });
    t.frames(2);
    const auto shot = t.screenshot("message_modal_over_game_view.png");
    const auto frame = t.box_of((*t.world().get<engine::Children>(root))[0]);
    EXPECT_NEAR(frame.left + frame.width / 2, kWidth / 2, 0.5);
    // The game view around the dialog shows as it was; the panel covers it.
    EXPECT_EQ(pixel_at(shot, 60, 60), pixel_at(before, 60, 60));
    EXPECT_EQ(pixel_at(shot, 740, 540), pixel_at(before, 740, 540));
    const int cx = static_cast<int>(frame.left + 12), cy = static_cast<int>(frame.top + frame.height / 2);
    EXPECT_NE(pixel_at(shot, cx, cy), pixel_at(before, cx, cy));
    // Raised bevel: light top-left edge, dark bottom-right edge.
    const Rgba light{117, 117, 117, 255}, dark{37, 37, 37, 255};
    EXPECT_EQ(pixel_at(shot, static_cast<int>(frame.left), cy), light);
    EXPECT_EQ(pixel_at(shot, static_cast<int>(frame.left + frame.width - 1), cy), dark);
}

TEST_F(ToolkitDrawTest, ContextMenuWithASeparatorAndADisabledRow) {
    using game_ui::context_menu::ContextMenuItem;
    const Entity root = t.with_commands([&](engine::Commands& c) {
        return game_ui::context_menu::ContextMenu{{ContextMenuItem::action("Look"), ContextMenuItem::action("Use"),
                                                   ContextMenuItem::separator_line(),
                                                   ContextMenuItem::action("Attack", false),
                                                   ContextMenuItem::action("Follow")}}
            .spawn(c, t.assets(), 420, 250);
    });
    t.frames(2);
    const auto& rows = *t.world().get<engine::Children>((*t.world().get<engine::Children>(root))[0]);
    t.move_to(t.center_of(rows[1]));  // hover "Use"
    const auto shot = t.screenshot("context_menu.png");

    const auto use = t.box_of(rows[1]);
    const auto line = t.box_of(rows[2]);
    // The hovered row's highlight beside its label; the separator's line.
    EXPECT_EQ(pixel_at(shot, static_cast<int>(use.left + use.width - 3), static_cast<int>(use.top + 2)),
              (Rgba{64, 82, 115, 255}));
    EXPECT_EQ(pixel_at(shot, static_cast<int>(line.left + 10), static_cast<int>(line.top)),
              (Rgba{37, 37, 37, 255}));
    EXPECT_EQ(line.height, 1);
}

TEST_F(ToolkitDrawTest, CooldownOverlaysAtFourPointsOfTheirTime) {
    using namespace std::chrono_literals;
    // A row of five icon cells of 64 × 64: four cooling down for 4 s, 0, 1,
    // 2 and 3.6 s in (fill 0, 0.25, 0.5, 0.9), and one at rest to compare with.
    const auto& sheet = *t.world().resource<game_ui::cooldown::CooldownAssets>();
    const float fills[] = {0.0f, 0.25f, 0.5f, 0.9f};
    std::vector<Entity> cells;
    engine::ui::Node row = absolute_box(120, 260, 560, 64);
    row.column_gap = Val::px(56);
    const Entity strip = t.world().spawn(row);
    const auto now = std::chrono::round<core::spells::Clock>(t.world().resource<engine::RealTime>()->elapsed);
    auto& cooldowns = t.world().resource_mut<core::spells::SpellCooldowns>()->edit();
    for (int i = 0; i < 5; ++i) {
        engine::ui::ImageNode icon;
        icon.image = sheet.image;
        icon.atlas = engine::render::TextureAtlas{sheet.layout, 6};  // the Support group's icon
        engine::ui::Node size;
        size.width = size.height = Val::px(64);
        const Entity cell = t.world().spawn(size, icon);
        engine::add_child(t.world(), strip, cell);
        cells.push_back(cell);
        if (i == 4) break;
        const network::messages::SpellId spell{static_cast<std::uint16_t>(10 + i)};
        const auto key = core::spells::CooldownKey::of_spell(network::messages::SpellGroup::Support, spell);
        cooldowns.spells[spell] = {now - std::chrono::duration_cast<core::spells::Clock>(4s * fills[i]), 4s};
        const Entity overlay = t.with_commands([&](engine::Commands& c) {
            return game_ui::cooldown::spawn_cooldown_overlay(c, game_ui::cooldown::encode_key(key), &t.assets());
        });
        engine::add_child(t.world(), cell, overlay);
    }
    // Hold the clock from here on, so the frames drawn show these fills.
    t.app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.0}});
    t.frames(2);
    const auto shot = t.screenshot("cooldowns.png");

    const auto text_of = [&](Entity cell) {
        const Entity overlay = (*t.world().get<engine::Children>(cell))[0];
        const Entity timer = (*t.world().get<engine::Children>(overlay))[0];
        return t.world().get<engine::text::Text>(timer)->sections[0].text;
    };
    EXPECT_EQ(text_of(cells[0]), "4.0");
    EXPECT_EQ(text_of(cells[1]), "3.0");
    EXPECT_EQ(text_of(cells[2]), "2.0");
    EXPECT_EQ(text_of(cells[3]), "0.4");

    // Probe points 24 px from a cell's centre at 45°, 135°, 225°, 315°
    // (clockwise from the top): clear where that much time has passed.
    const auto rest = t.box_of(cells[4]);
    const float pi = std::numbers::pi_v<float>;
    for (int i = 0; i < 4; ++i) {
        const auto cell = t.box_of(cells[i]);
        for (const float angle : {pi / 4, pi * 3 / 4, pi * 5 / 4, pi * 7 / 4}) {
            const float dx = 24 * std::sin(angle), dy = -24 * std::cos(angle);
            const Rgba here = pixel_at(shot, static_cast<int>(cell.left + 32 + dx), static_cast<int>(cell.top + 32 + dy));
            // The same spot of the cell at rest.
            const Rgba bare = pixel_at(shot, static_cast<int>(rest.left + 32 + dx), static_cast<int>(rest.top + 32 + dy));
            const bool clear = angle < fills[i] * 2 * pi;
            if (clear)
                EXPECT_EQ(here, bare) << "fill " << fills[i] << " at " << angle;
            else
                EXPECT_NE(here, bare) << "fill " << fills[i] << " at " << angle;
        }
    }
}

TEST_F(ToolkitDrawTest, FloatingDialogBesideTheGame) {
    const auto panel = t.with_commands([&](engine::Commands& c) {
        auto frame = absolute_box(560, 60, 190, 0);
        frame.height = Val::automatic();
        frame.flex_direction = engine::ui::FlexDirection::Column;
        frame.border = engine::ui::Sides::all(Val::px(2));
        return game_ui::floating::FloatingDialog::spawn(c, t.assets(), "Shop", frame);
    });
    engine::ui::Node body;
    body.height = Val::px(80);
    engine::add_child(t.world(), panel.content, t.world().spawn(body));
    t.frames(2);
    t.screenshot("floating_dialog.png");
    const auto bar = t.box_of(panel.title_bar);
    EXPECT_EQ(bar.height, 20);
}

}  // namespace
}  // namespace game_ui_test
