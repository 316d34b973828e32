// The options dialog drawn offscreen on two of its pages and read back. The
// pictures are written out (to VELMORAN_SHOTS_DIR when set) to be looked at.
#include "src/shared/game_ui/settings.hpp"
#include "src/game_ui/settings/window.hpp"
#include "tests/game_ui/toolkit_app.hpp"

#include "engine/ui/extract.hpp"
#include "tests/engine/support/offscreen.hpp"

namespace game_ui_test {
namespace {

using engine::test::pixel_at;
using engine::test::Rgba;
using namespace game_ui::settings::window;

TEST(OptionsDrawn, InterfaceAndControlsPages) {
    ToolkitApp t(engine::window::WindowMode::Offscreen, 640, 480);
    t.load();
    if (!engine::test::has_renderer(t.app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");
    t.backdrop();
    t.world().trigger(FlipSetting{1});  // names off
    t.world().trigger(OpenOptionsWindow{});
    t.frames(3);
    const auto interface_page = t.screenshot("options_interface.png");

    // The names switch is off: its box shows the field colour, not the tick.
    std::vector<Entity> ticks;
    for (auto [e, tick] : t.world().query<Entity, const ToggleTick&>()) ticks.resize(7), ticks[tick.setting] = e;
    const auto box_centre = [&](std::uint8_t id) {
        return t.center_of(t.world().get<engine::Parent>(ticks[id])->entity);
    };
    const auto on = box_centre(0), off = box_centre(1);
    EXPECT_EQ(pixel_at(interface_page, static_cast<int>(on.x), static_cast<int>(on.y)), (Rgba{192, 192, 192, 255}));
    EXPECT_EQ(pixel_at(interface_page, static_cast<int>(off.x), static_cast<int>(off.y)), (Rgba{51, 52, 53, 255}));

    for (auto [e, tab] : t.world().query<Entity, const OptionsTab&>())
        if (tab.page == 2) t.click_at(t.center_of(e));
    t.frames(2);
    t.screenshot("options_controls.png");
}

}  // namespace
}  // namespace game_ui_test
