// The "Options" dialog driven as a player drives it: tabs, switches and the
// key-repeat slider through the pointer, closing by button and keys, and
// what each change does to Settings and settings.json.
#include "src/game_ui/button.hpp"
#include "src/game_ui/settings/persistence.hpp"
#include "src/shared/game_ui/settings.hpp"
#include "src/game_ui/settings/window.hpp"
#include "src/shared/game_ui/style.hpp"
#include "tests/game_ui/toolkit_app.hpp"
#include "tests/support/temp_dir.hpp"

#include "engine/text/components.hpp"
#include "engine/ui/slider.hpp"

#include <cmath>
#include <functional>
#include <limits>

namespace game_ui_test {
namespace {

using game_ui::settings::Settings;
using namespace game_ui::settings::window;
using Strings = std::vector<std::string>;

// Drives one loaded app. The lookups search the world afresh on every call, because the dialog's
// entities are gone after a close and new ones are made on reopening.
class OptionsWindowTest : public testing::Test {
protected:
    void SetUp() override { t.load(); }
    // May be called while the dialog is already open, which leaves the one dialog in place. The
    // frames let it be built and laid out before a test measures or clicks it.
    void open() {
        t.world().trigger(OpenOptionsWindow{});
        t.frames(2);
    }
    // Refers to the live resource, so a test that wants the values from before a click has to copy
    // them.
    const Settings& settings() { return *t.world().resource<Settings>(); }
    std::string file() { return test_support::read_file(game_ui::settings::persistence::settings_path()); }

    template <class T>
    std::vector<Entity> all() {
        // Collects the entities first, so callers can change the world without a query still
        // running.
        std::vector<Entity> out;
        for (Entity e : t.world().query<Entity, engine::With<T>>()) out.push_back(e);
        return out;
    }
    // Goes depth first, an entity's own text before its children's, so the strings come in reading
    // order: the title is the front and the Close label the back. Only the first section of a text
    // is taken.
    std::vector<std::string> texts_under(Entity e) {
        std::vector<std::string> out;
        if (const auto* text = t.world().get<engine::text::Text>(e)) out.push_back(text->sections.at(0).text);
        if (const auto* kids = t.world().get<engine::Children>(e))
            for (Entity k : *kids)
                for (auto& s : texts_under(k)) out.push_back(s);
        return out;
    }
    Entity page(std::uint8_t n) {
        for (auto [e, p] : t.world().query<Entity, const OptionsPage&>())
            if (p.page == n) return e;
        return Entity::null();
    }
    Entity tab(std::uint8_t n) {
        for (auto [e, p] : t.world().query<Entity, const OptionsTab&>())
            if (p.page == n) return e;
        return Entity::null();
    }
    // Looks at the entity's own display value and not at its ancestors', so a tick can count as
    // shown while its page is hidden.
    bool shown(Entity e) { return t.world().get<engine::ui::Node>(e)->display == engine::ui::Display::Flex; }
    // The switch row labelled `label` on the shown page.
    Entity switch_row(const std::string& label) {
        // Starts from the ticks and climbs two parents, from tick to box to row. Hidden pages keep
        // their entities and are searched too, so a caller has to select the right tab before
        // clicking the row.
        for (auto [e, tick] : t.world().query<Entity, const ToggleTick&>()) {
            const Entity box = t.world().get<engine::Parent>(e)->entity;
            const Entity row = t.world().get<engine::Parent>(box)->entity;
            if (texts_under(row) == Strings{label}) return row;
        }
        ADD_FAILURE() << "no switch " << label;
        return Entity::null();
    }
    bool tick_shown(Entity row) {
        // The way down matches the climb in switch_row: the box is the row's first child and the
        // tick the box's first child.
        const Entity box = (*t.world().get<engine::Children>(row))[0];
        return shown((*t.world().get<engine::Children>(box))[0]);
    }
    Entity slider() { return all<KeyRepeatSlider>().at(0); }
    Entity close_button() {
        for (Entity b : all<game_ui::button::PanelButton>())
            if (texts_under(b) == Strings{"Close"}) return b;
        return Entity::null();
    }
    std::string readout() { return texts_under(all<KeyRepeatReadout>().at(0)).at(0); }

    ToolkitApp t;
};

TEST_F(OptionsWindowTest, OneDialogOfThreePagesOpensOnInterface) {
    open();
    // The second request comes while the dialog is open and must not add another, hence the count
    // of one below.
    open();
    ASSERT_EQ(all<OptionsWindow>().size(), 1u);
    const Entity root = all<OptionsWindow>()[0];
    EXPECT_EQ(t.box_of((*t.world().get<engine::Children>(root))[0]).width, 320);
    const Strings all_texts = texts_under(root);
    EXPECT_EQ(all_texts.front(), "Options");
    EXPECT_EQ(all_texts.back(), "Close");

    EXPECT_TRUE(shown(page(0)));
    EXPECT_FALSE(shown(page(1)));
    EXPECT_FALSE(shown(page(2)));
    EXPECT_EQ(texts_under(page(0)),
              (Strings{"Show ping", "Show names", "Show health bars", "Show damage numbers", "Show speech"}));
    EXPECT_EQ(texts_under(page(1)), (Strings{"Show FPS", "VSync"}));
    EXPECT_EQ(texts_under(page(2)), (Strings{"Key repeat interval", "200 ms"}));
    EXPECT_EQ(texts_under(tab(0)), Strings{"Interface"});
    EXPECT_EQ(t.world().get<engine::text::Text>((*t.world().get<engine::Children>(tab(0)))[0])->sections[0].color,
              engine::render::Color::srgb(0.95f, 0.95f, 0.95f));
}

// Each switch inverts its own setting, its tick follows, and the file is
// rewritten; a second click puts everything back.
TEST_F(OptionsWindowTest, EverySwitchFlipsItsSettingTwice) {
    struct Case {
        std::uint8_t page;
        const char* label;
        // A pointer to member lets one loop read and flip whichever setting the case names.
        bool Settings::*field;
    };
    const Case cases[] = {
        {0, "Show ping", &Settings::show_ping},
        {0, "Show names", &Settings::show_names},
        {0, "Show health bars", &Settings::show_health_bars},
        {0, "Show damage numbers", &Settings::show_damage_numbers},
        {0, "Show speech", &Settings::show_speech},
        {1, "Show FPS", &Settings::show_fps},
        {1, "VSync", &Settings::vsync},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        t.click_at(t.center_of(tab(c.page)));
        // Copied by value, since the resource behind settings() changes with the click.
        const Settings before = settings();
        const Entity row = switch_row(c.label);
        EXPECT_EQ(tick_shown(row), before.*c.field);

        t.click_at(t.center_of(row));
        t.frames(1);
        // Flips one field in a copy and compares the whole struct, so a switch wired to a
        // neighbouring setting fails too.
        Settings flipped = before;
        flipped.*c.field = !(before.*c.field);
        EXPECT_EQ(settings(), flipped) << "this setting and no other";
        EXPECT_EQ(tick_shown(row), flipped.*c.field);
        EXPECT_EQ(file(), game_ui::settings::persistence::settings_to_json(flipped));

        t.click_at(t.center_of((*t.world().get<engine::Children>(row))[0]));  // the box flips too
        t.frames(1);
        // The box lies inside the row. If both handled the click, the two flips would cancel out
        // and the setting would stay flipped, so equality with before shows that exactly one took
        // effect.
        EXPECT_EQ(settings(), before);
        EXPECT_EQ(tick_shown(row), before.*c.field);
    }
}

TEST(KeyRepeatSlider, RoundsHalvesAwayFromZeroWithinTheRange) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        std::uint16_t ms;
    };
    // 124.5 gives 125 where rounding to even would give 124. Values outside 50 to 500 end at the
    // nearer limit, 30 at 50 and 700 at 500, but infinities and non-numbers give the default 200,
    // not a limit.
    const Case cases[] = {{123.4f, 123}, {125.5f, 126}, {124.5f, 125}, {30, 50},   {49.5f, 50}, {700, 500},
                          {500.4f, 500}, {50, 50},      {500, 500},    {kNaN, 200}, {kInf, 200}, {-kInf, 200}};
    for (const Case& c : cases) EXPECT_EQ(key_repeat_from_slider(c.value), c.ms) << c.value;
}

// The slider's reported value: the thumb keeps it (a non-number becomes the
// default), the setting and the readout take the rounded interval.
TEST_F(OptionsWindowTest, SliderValuesReachTheSettingRounded) {
    open();
    const Entity s = slider();
    struct Case {
        float reported;
        float kept;
        std::uint16_t ms;
    };
    // The fraction stays in the slider: 125.5 is kept as it is while the setting becomes 126.
    // Range and non-number corrections reach both, so 30 is kept as 50.
    const Case cases[] = {{123.4f, 123.4f, 123}, {125.5f, 125.5f, 126}, {30, 50, 50},
                          {700, 500, 500},       {std::nanf(""), 200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        // Sends the event straight to the slider, because a pointer press snaps to steps and could
        // never report a value such as 123.4.
        t.world().trigger_at(engine::ui::SliderValueChange{s, c.reported}, s);
        t.frames(1);
        EXPECT_EQ(t.world().get<engine::ui::Slider>(s)->value, c.kept);
        EXPECT_EQ(settings().key_repeat_ms, c.ms);
        EXPECT_EQ(readout(), std::to_string(c.ms) + " ms");
    }
}

TEST_F(OptionsWindowTest, TheThumbSitsAtTheIntervalAndFollowsTheDrag) {
    open();
    t.click_at(t.center_of(tab(2)));
    t.frames(1);
    const Entity s = slider();
    const Entity thumb = (*t.world().get<engine::Children>(s))[0];
    const auto track = t.box_of(s);
    // The distance the thumb's left edge can travel: the track without a border of 1 on each side
    // and without the thumb's width of 10.
    const float room = track.width - 2 - 10;  // inside the border, beside the thumb
    // The range is 450 ms wide and starts at 50, so 200 ms lies 150 along it, a third of the way.
    EXPECT_NEAR(t.box_of(thumb).left - (track.left + 1), room * 150 / 450, 0.5) << "200 ms";
    EXPECT_EQ(readout(), "200 ms");

    // Pressed on the track three quarters along: snapped to a step.
    t.click_at({track.left + 1 + 5 + room * 0.75f, track.top + track.height / 2});
    t.frames(1);
    const std::uint16_t ms = settings().key_repeat_ms;
    // Three quarters along is 387.5 ms, between two steps, so the tolerance of 10 admits both 380
    // and 390.
    EXPECT_NEAR(ms, 50 + 450 * 0.75, 10);
    EXPECT_EQ(ms % 10, 0);
    EXPECT_EQ(readout(), std::to_string(ms) + " ms");
    // The thumb belongs at the snapped interval and not at the point pressed: for 390 ms that is
    // 340/450 of the room.
    EXPECT_NEAR(t.box_of(thumb).left - (track.left + 1), room * (ms - 50) / 450.0f, 0.5);
    EXPECT_NE(file().find("\"key_repeat_ms\": " + std::to_string(ms)), std::string::npos);

    // Dragged from the thumb beyond the track's start: the shortest interval.
    t.move_to(t.center_of(thumb));
    t.press();
    // The pointer leaves the track with the button still held, and the drag has to go on, with the
    // value stopping at 50.
    t.move_to({track.left - 50, track.top});
    t.release();
    t.frames(1);
    EXPECT_EQ(settings().key_repeat_ms, 50);
}

TEST_F(OptionsWindowTest, ControlsHidesTheOtherPagesAndDimsTheirNames) {
    open();
    t.click_at(t.center_of(tab(2)));
    t.frames(1);
    EXPECT_FALSE(shown(page(0)));
    EXPECT_FALSE(shown(page(1)));
    EXPECT_TRUE(shown(page(2)));
    // Reads the colour from the tab's first child, which holds its name; the selected page has the
    // bright one.
    const auto name_colour = [&](std::uint8_t n) {
        return t.world().get<engine::text::Text>((*t.world().get<engine::Children>(tab(n)))[0])->sections[0].color;
    };
    EXPECT_EQ(name_colour(0), engine::render::Color::srgb(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(name_colour(1), engine::render::Color::srgb(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(name_colour(2), engine::render::Color::srgb(0.95f, 0.95f, 0.95f));
}

TEST_F(OptionsWindowTest, CloseEscapeAndEnterCloseItAndItReopensOnInterface) {
    struct Case {
        const char* how;
        std::function<void()> close;
    };
    // The closing actions run later and look the button up at that moment, since every reopening
    // creates a new one.
    const Case cases[] = {
        {"Close", [&] { t.click_at(t.center_of(close_button())); }},
        {"Escape", [&] { t.keys({KeyCode::Escape}); }},
        {"Enter", [&] { t.keys({KeyCode::Enter}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        open();
        // Leaves the first page before closing; otherwise a dialog that remembered its last page
        // would pass the check after reopening.
        t.click_at(t.center_of(tab(1)));
        c.close();
        t.frames(1);
        EXPECT_TRUE(all<OptionsWindow>().empty());
        open();
        EXPECT_TRUE(shown(page(0))) << "reopened on the first page";
        EXPECT_FALSE(shown(page(1)));
        // Closes the reopened dialog as well, so that the next case starts without one.
        c.close();
        t.frames(1);
    }
}

}  // namespace
}  // namespace game_ui_test
