// The trade dialog drawn offscreen and read back, on both tabs. The
// pictures are written out (to VELMORAN_SHOTS_DIR when set) to be looked at.
#include "tests/game_ui/shop/shop_app.hpp"

#include "src/shared/game_ui/style.hpp"

#include "engine/ui/extract.hpp"
#include "tests/engine/support/offscreen.hpp"

namespace game_ui_test {
namespace {

using engine::test::pixel_at;
using engine::test::Rgba;

constexpr int kWidth = 640, kHeight = 480;

class ShopDrawnTest : public testing::Test {
protected:
    void SetUp() override {
        if (!engine::test::has_renderer(t.app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");
        t.backdrop();
    }
    // Frames until the item sheet the icons need has loaded.
    void settle() {
        auto& server = t.world().resource_mut<engine::asset::AssetServer>()->edit();
        for (int i = 0; i < 2000 && server.pending() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            t.app.update();
        }
        t.frames(2);
    }
    Rgba at(const engine::render::CapturedImage& shot, float x, float y) {
        return pixel_at(shot, static_cast<int>(x), static_cast<int>(y));
    }

    ShopApp t{engine::window::WindowMode::Offscreen, kWidth, kHeight};
};

TEST_F(ShopDrawnTest, BuyingApplesAndSellingTheSword) {
    t.receive(tobin());
    t.click(t.rows()[0]);
    const auto track = t.box_of(t.only<ShopSlider>());
    t.click_at({track.left + track.width * 0.3f, track.top + 5});
    settle();
    const auto buy = t.screenshot("shop_buy.png");

    const auto dialog = t.box_of(t.dialog());
    EXPECT_NEAR(dialog.left, (kWidth - 190) / 2.0f, 0.5);
    // The raised frame; the selected row's colour beside its name.
    const Rgba light{117, 117, 117, 255}, dark{37, 37, 37, 255};
    EXPECT_EQ(at(buy, dialog.left, dialog.top + 40), light);
    EXPECT_EQ(at(buy, dialog.left + dialog.width - 1, dialog.top + 40), dark);
    const auto row = t.box_of(t.rows()[0]);
    EXPECT_EQ(at(buy, row.left + row.width - 3, row.top + 3), (Rgba{64, 82, 115, 255}));
    // The apple icon in the selected-icon box is drawn (not the field colour).
    const auto icon = t.box_of(t.only<SelectedIcon>());
    int drawn = 0;
    for (int y = 1; y < 33; ++y)
        for (int x = 1; x < 33; ++x)
            if (at(buy, icon.left + x, icon.top + y) != at(buy, icon.left + 1, icon.top + 1)) ++drawn;
    EXPECT_GT(drawn, 30) << "the apples' sprite shows";
    // The amount slider's thumb is a raised knob: light top left, dark
    // bottom right, grey inside.
    const auto thumb = t.box_of((*t.world().get<engine::Children>(t.only<ShopSlider>()))[0]);
    const float right = thumb.left + thumb.width - 1, bottom = thumb.top + thumb.height - 1;
    EXPECT_EQ(at(buy, thumb.left, thumb.top), light);
    EXPECT_EQ(at(buy, right, bottom), dark);
    EXPECT_EQ(at(buy, thumb.left + thumb.width / 2, thumb.top + thumb.height / 2), (Rgba{87, 87, 87, 255}));

    t.click(t.tab(ShopTab::Sell));
    t.click(t.rows()[1]);
    settle();
    const auto sell = t.screenshot("shop_sell.png");
    // The rune is not held: its name is drawn in the disabled grey only.
    const auto rune = t.box_of(t.rows()[2]);
    bool white = false;
    for (int y = 0; y < 36; ++y)
        for (int x = 40; x < static_cast<int>(rune.width); ++x)
            if (at(sell, rune.left + x, rune.top + y) == (Rgba{255, 255, 255, 255})) white = true;
    EXPECT_FALSE(white);
}

}  // namespace
}  // namespace game_ui_test
