// Cooldown overlays: the sweep and the time left drawn from SpellCooldowns,
// written only when what they show changes.
#include "tests/game_ui/toolkit_app.hpp"

#include "src/core/spells/cooldowns.hpp"
#include "src/game_ui/cooldown.hpp"
#include "text_outline/component.hpp"
#include "tests/engine/ui/absolute_box.hpp"

#include "engine/text/components.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_layout.hpp"

#include <numbers>

namespace game_ui_test {
namespace {

using core::spells::Cooldown;
using core::spells::CooldownKey;
using core::spells::SpellCooldowns;
using game_ui::cooldown::CooldownOverlay;
using game_ui::cooldown::CooldownTimer;
using network::messages::SpellGroup;
using network::messages::SpellId;
using namespace std::chrono_literals;

constexpr float kPi = std::numbers::pi_v<float>;

TEST(CooldownTimerText, TenthsRoundedUp) {
    const std::vector<std::pair<core::spells::Clock, const char*>> cases{
        {12340ms, "12.4"}, {3s, "3.0"},     {10ms, "0.1"},   {1045ms, "1.1"},       {100ms, "0.1"},
        {100000001ns, "0.2"}, {1ns, "0.1"}, {59950ms, "60.0"}, {123456789ms, "123456.8"},
    };
    for (const auto& [remaining, text] : cases)
        EXPECT_EQ(game_ui::cooldown::timer_text(remaining), text) << remaining.count() << " ns";
}

// Which parts of a cell the sweep leaves clear: from the top clockwise up
// to fill × 360°; the rest is grey.
TEST(CooldownSweep, ClearFromTheTopClockwiseUpToTheElapsedPart) {
    const auto grey = engine::render::Color::srgb(0.345098f, 0.345098f, 0.345098f, 0.666667f);
    const auto clear = engine::render::Color::transparent();
    struct Probe {
        float angle;  // radians clockwise from the top
        const char* where;
    };
    const std::vector<Probe> probes{{0.05f, "just right of the top"},  {kPi / 4, "top right"},
                                    {kPi * 3 / 4, "bottom right"},     {kPi * 5 / 4, "bottom left"},
                                    {kPi * 7 / 4, "top left"},         {2 * kPi - 0.05f, "just left of the top"}};
    for (const float fill : {0.0f, 0.25f, 0.5f, 0.9f}) {
        const engine::ui::ConicGradient g = game_ui::cooldown::sweep(fill);
        EXPECT_FLOAT_EQ(g.stops[1].angle, fill * 2 * kPi);
        for (const Probe& p : probes) {
            const bool elapsed = p.angle < fill * 2 * kPi;
            EXPECT_EQ(g.color_at(p.angle), elapsed ? clear : grey) << "fill " << fill << ", " << p.where;
        }
    }
}

TEST(CooldownKeys, BitsNameAGroupOrASpellWithItsGroup) {
    struct Case {
        std::uint32_t bits;
        std::optional<CooldownKey> key;
    };
    const std::vector<Case> cases{
        {0x0000'0001, CooldownKey::of_group(SpellGroup::Attack)},
        {0x0000'0201, CooldownKey::of_group(SpellGroup::Support)},
        {0x0017'0100, CooldownKey::of_spell(SpellGroup::Healing, SpellId{23})},
        {0xFFFF'0000, CooldownKey::of_spell(SpellGroup::Attack, SpellId{0xFFFF})},
        {0x0000'0301, std::nullopt},  // no fourth group
        {0x0005'FF00, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game_ui::cooldown::decode_key(c.bits), c.key) << std::hex << c.bits;
        if (c.key) EXPECT_EQ(game_ui::cooldown::encode_key(*c.key), c.bits) << std::hex << c.bits;
    }
}

// The overlay system in the game, driven by a real-time clock stepped by
// exactly 10 ms a frame. A probe after it counts the frames in which it
// wrote the test's overlay's sweep and text (the game interface has
// overlays of its own).
class CooldownOverlayTest : public testing::Test {
protected:
    struct Writes {
        int sweeps = 0, texts = 0;
        Entity overlay, timer;
    };

    void SetUp() override {
        t.app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.01}});
        t.app.insert_resource(SpellCooldowns{});
        t.app.add_systems(engine::PostUpdate,
                          [w = writes](engine::Query<engine::Entity, engine::Changed<engine::ui::BackgroundGradients>,
                                                     engine::With<CooldownOverlay>>
                                           sweeps,
                                       engine::Query<engine::Entity, engine::Changed<engine::text::Text>,
                                                     engine::With<CooldownTimer>>
                                           texts) {
                              w->sweeps += sweeps.get(w->overlay) ? 1 : 0;
                              w->texts += texts.get(w->timer) ? 1 : 0;
                          })
            .after<engine::ui::UiContentSet>();
        t.load();
        overlay = t.with_commands([&](engine::Commands& c) {
            return game_ui::cooldown::spawn_cooldown_overlay(
                c, game_ui::cooldown::encode_key(CooldownKey::of_group(SpellGroup::Attack)), &t.assets());
        });
        timer = (*t.world().get<engine::Children>(overlay))[0];
        writes->overlay = overlay;
        writes->timer = timer;
        t.app.update();
        writes->sweeps = writes->texts = 0;
    }
    core::spells::Clock now() {
        return std::chrono::round<core::spells::Clock>(t.world().resource<engine::RealTime>()->elapsed);
    }
    // Starts a group cooldown of `length` that began `ago` before the last frame.
    void start(core::spells::Clock ago, core::spells::Clock length) {
        auto cooldowns = t.world().resource_mut<SpellCooldowns>();
        cooldowns->edit().groups[0] = Cooldown{now() - ago, length};
    }
    const std::vector<engine::ui::ConicGradient>& gradients() {
        return t.world().get<engine::ui::BackgroundGradients>(overlay)->gradients;
    }
    const std::string& text() { return t.world().get<engine::text::Text>(timer)->sections[0].text; }

    ToolkitApp t;
    std::shared_ptr<Writes> writes = std::make_shared<Writes>();
    Entity overlay, timer;
};

TEST_F(CooldownOverlayTest, ShowsTheSweepAndTimeLeftAndWritesOnlyChanges) {
    EXPECT_TRUE(gradients().empty());
    EXPECT_EQ(text(), "");
    EXPECT_EQ(writes->sweeps + writes->texts, 0) << "nothing runs: nothing written";

    // One second's cooldown begun 10 ms ago, seen one frame (10 ms) later:
    // 20 ms gone, 980 ms left.
    start(10ms, 1s);
    t.app.update();
    ASSERT_EQ(gradients().size(), 1u);
    EXPECT_NEAR(gradients()[0].stops[1].angle, 0.02f * 2 * kPi, 1e-4);
    EXPECT_EQ(text(), "1.0");

    // 50 frames on: the sweep moved every frame; the text only when its
    // tenth changed, at 900, 800, 700, 600 and 500 ms left.
    writes->sweeps = writes->texts = 0;
    t.frames(50);
    EXPECT_EQ(writes->sweeps, 50);
    EXPECT_EQ(writes->texts, 5);
    EXPECT_EQ(text(), "0.5");
    EXPECT_NEAR(gradients()[0].stops[1].angle, 0.52f * 2 * kPi, 1e-3);

    // The end clears both in one frame; then nothing is written.
    t.frames(47);
    EXPECT_EQ(text(), "0.1");
    writes->sweeps = writes->texts = 0;
    t.frames(1);
    EXPECT_TRUE(gradients().empty());
    EXPECT_EQ(text(), "");
    EXPECT_EQ(writes->sweeps, 1);
    EXPECT_EQ(writes->texts, 1);
    t.frames(5);
    EXPECT_EQ(writes->sweeps, 1);
    EXPECT_EQ(writes->texts, 1);
}

TEST_F(CooldownOverlayTest, OutsideTheGameOverlaysKeepWhatTheyShowed) {
    start(0ms, 2s);
    t.app.update();
    const std::string shown = text();
    ASSERT_FALSE(shown.empty());
    // On the login screen (a dialog's despawn marker is not on overlays).
    t.go_to(core::GameState::LoginScreen);
    t.frames(30);
    EXPECT_EQ(text(), shown);
    EXPECT_EQ(gradients().size(), 1u);
}

TEST_F(CooldownOverlayTest, WithoutInterfaceAssetsOnlyTheSweepShows) {
    const Entity bare = t.with_commands([&](engine::Commands& c) {
        return game_ui::cooldown::spawn_cooldown_overlay(
            c, game_ui::cooldown::encode_key(CooldownKey::of_group(SpellGroup::Attack)), nullptr);
    });
    start(0ms, 2s);
    t.app.update();
    EXPECT_EQ(t.world().get<engine::ui::BackgroundGradients>(bare)->gradients.size(), 1u);
    EXPECT_EQ(t.world().get<engine::Children>(bare), nullptr);
}

TEST_F(CooldownOverlayTest, TheCellUnderAnOverlayStillGetsThePointer) {
    const Entity slot = t.world().spawn(engine::test::absolute_box(40, 40, 36, 36));
    engine::add_child(t.world(), slot, overlay);
    auto clicks = std::make_shared<int>(0);
    t.world().observe_entity(slot, [clicks](engine::Trigger<engine::ui::Pointer<engine::ui::Click>> e) {
        if (e.original_target() == e.target()) ++*clicks;
    });
    start(0ms, 2s);
    t.frames(2);
    ASSERT_EQ(t.box_of(overlay).width, 36) << "the overlay covers its cell";
    t.click_at({58, 58});
    EXPECT_EQ(*clicks, 1);
}

}  // namespace
}  // namespace game_ui_test
