// Panel buttons: their size from the size asked for or their content, and
// their look following the pointer.
#include "tests/game_ui/toolkit_app.hpp"

#include "src/game_ui/button.hpp"
#include "src/shared/game_ui/style.hpp"

#include "engine/asset/assets.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/text.hpp"

namespace game_ui_test {
namespace {

using game_ui::button::ButtonSize;
using game_ui::button::PanelButtonHighlight;
using game_ui::button::spawn_panel_button;

class PanelButtonTest : public testing::Test {
protected:
    // The assets are loaded first because the tests use their handles and the size of a loaded
    // icon.
    void SetUp() override {
        t.load();
        t.without_game_interface();
    }

    // Builds the button through commands, hangs it under the shared row and runs frames before
    // returning, so callers can measure it at once. A test that spawns several buttons puts them
    // side by side in that row.
    Entity spawn(std::string_view label, std::optional<game_ui::assets::ImageHandle> icon,
                 std::optional<ButtonSize> size) {
        const Entity b = t.with_commands([&](engine::Commands& c) {
            return spawn_panel_button(c, label, std::move(icon), t.assets(), size);
        });
        // Buttons sit in a row at the window's top-left corner.
        engine::add_child(t.world(), row, b);
        t.frames(2);
        return b;
    }
    // Searches the node itself and then its descendants depth first, stopping at the first text
    // node. A node without Children ends its branch.
    bool shows_text(Entity e) {
        if (t.world().has<engine::ui::UiText>(e)) return true;
        if (const auto* children = t.world().get<engine::Children>(e))
            for (Entity c : *children)
                if (shows_text(c)) return true;
        return false;
    }
    // Width of the first text box under the node that is wider than zero. Zero means that no such
    // text was found, so the search moves on to the next child.
    float text_width(Entity e) {
        if (t.world().has<engine::ui::UiText>(e)) return t.box_of(e).width;
        if (const auto* children = t.world().get<engine::Children>(e))
            for (Entity c : *children)
                if (float w = text_width(c); w > 0) return w;
        return 0;
    }

    ToolkitApp t;
    // Declared after t because it is spawned in t's world.
    Entity row = t.world().spawn(engine::ui::Node{});
};

TEST_F(PanelButtonTest, SizeComesFromTheSizeAskedForOrTheContent) {
    const auto* icon = t.world().resource<engine::asset::Assets<engine::render::Image>>()->get(
        t.assets().button_icons.logout);
    // Stops the test here, since the icon is dereferenced in the last checks.
    ASSERT_NE(icon, nullptr);

    // The short label fits inside 64, so the size asked for is met exactly, bevel included.
    const Entity ok = spawn("Ok", std::nullopt, ButtonSize{64, 22});
    EXPECT_EQ(t.box_of(ok).width, 64);
    EXPECT_EQ(t.box_of(ok).height, 22);

    // A label wider than the minimum widens the button; the height holds.
    const Entity wide = spawn("Open download page", std::nullopt, ButtonSize{64, 22});
    EXPECT_GT(t.box_of(wide).width, 64);
    // The 2 is the bevel, 1 px on the left and 1 px on the right: a text 120 px wide makes a
    // button of about 122. Half a pixel is allowed for rounding.
    EXPECT_NEAR(t.box_of(wide).width, text_width(wide) + 2, 0.5);
    EXPECT_EQ(t.box_of(wide).height, 22);

    // Without a size the button wraps its label in its 1 px bevel.
    const Entity free = spawn("Skills", std::nullopt, std::nullopt);
    EXPECT_NEAR(t.box_of(free).width, text_width(free) + 2, 0.5);
    // The bevel alone would give a height of 2, so anything above that comes from the label.
    EXPECT_GT(t.box_of(free).height, 2);

    // With an icon only the icon shows, at its own size.
    const Entity logout = spawn("Logout", t.assets().button_icons.logout, std::nullopt);
    // The label is still passed in, but no text node is made for it once there is an icon.
    EXPECT_FALSE(shows_text(logout));
    EXPECT_EQ(t.box_of(logout).width, icon->width() + 2);
    EXPECT_EQ(t.box_of(logout).height, icon->height() + 2);
}

TEST_F(PanelButtonTest, LookFollowsHoverPressAndRelease) {
    const Entity b = spawn("Ok", std::nullopt, ButtonSize{64, 22});
    // Index 1 is the second child. The check below makes sure it is the highlight before its
    // colour is read.
    const Entity highlight = t.world().get<engine::Children>(b)->operator[](1);
    ASSERT_TRUE(t.world().has<PanelButtonHighlight>(highlight)) << "the highlight is the last child";

    const auto raised = game_ui::style::raised_bevel();
    const auto sunken = game_ui::style::sunken_bevel();
    // White at 6 percent opacity. The colours are compared for equality, so this has to be the
    // very tint the button uses.
    const auto tint = engine::render::Color::srgb(1, 1, 1, 0.06f);
    const auto clear = engine::render::Color::transparent();
    // Reads the components anew at each call, so every step sees the look after its own action.
    const auto look = [&] {
        return std::pair{t.world().get<engine::ui::BorderColor>(b)->top,
                         t.world().get<engine::ui::BackgroundColor>(highlight)->color};
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        engine::render::Color top;
        engine::render::Color highlight;
    };
    const engine::Vec2 centre = t.center_of(b);
    // The steps build on each other, as pointer position and button state carry over, so they
    // cannot be reordered. The bevel follows the press alone and stays sunken when the pointer is
    // dragged off, while the tint needs the pointer over a button that is not pressed. The point
    // 600, 400 lies well away from the button in the top-left corner.
    const std::vector<Step> steps{
        {"at rest", [] {}, raised.top, clear},
        {"pointer over", [&] { t.move_to(centre); }, raised.top, tint},
        {"pressed", [&] { t.press(); }, sunken.top, clear},
        {"released over it", [&] { t.release(); }, raised.top, tint},
        {"pressed again", [&] { t.press(); }, sunken.top, clear},
        {"dragged off while held", [&] { t.move_to({600, 400}); }, sunken.top, clear},
        {"released off it", [&] { t.release(); }, raised.top, clear},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        const auto [top, colour] = look();
        EXPECT_EQ(top, s.top);
        EXPECT_EQ(colour, s.highlight);
    }
    // Right and bottom follow the top and left.
    EXPECT_EQ(t.world().get<engine::ui::BorderColor>(b)->bottom, raised.bottom);
}

}  // namespace
}  // namespace game_ui_test
