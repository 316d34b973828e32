/*
 * Builds the options dialog and keeps it in step with Settings. Clicks on tabs and switch rows
 * raise events (SelectOptionsPage, FlipSetting), which the observers here turn into page
 * visibility and changed settings; the slider's own observer writes the interval. Ticks, thumb and
 * readout are not set by those clicks: the two sync functions derive them from Settings and from
 * the slider's value. Pages, tabs and switches are tied together by index, so page numbers,
 * kPageNames and the page fields in kSwitches must agree.
 */
#include "src/game_ui/settings/window.hpp"

#include "src/shared/game_ui/style.hpp"

#include "engine/ui/extract.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace game_ui::settings::window {

using engine::Entity;
using engine::render::Color;
using engine::ui::AlignItems;
using engine::ui::Node;
using engine::ui::Pointer;
using engine::ui::Sides;
using engine::ui::Val;

namespace {

const Color kChosenTab = Color::srgb(0.95f, 0.95f, 0.95f);
const Color kOtherTab = Color::srgb(0.5f, 0.5f, 0.5f);
constexpr float kDialogWidth = 320;

Entity spawn_text(engine::Commands& commands, const assets::GameUiAssets& assets, std::string text,
                  Color color = style::kTextGrey) {
    return commands
        .spawn(engine::ui::UiText{}, style::interface_text(std::move(text), assets.font_bold, style::kFontSize,
                                                           style::kBodyWeight, color))
        .id();
}

Node row(float gap) {
    Node n;
    n.flex_direction = engine::ui::FlexDirection::Row;
    n.column_gap = Val::px(gap);
    n.align_items = AlignItems::Center;
    return n;
}

// Each tab carries its page number twice: in OptionsTab, by which on_select_options_page picks the
// text colour, and in the click observer, which captures it by value because it outlives the loop.
Entity spawn_tab_strip(engine::Commands& commands, const assets::GameUiAssets& assets) {
    const Entity strip = commands.spawn(row(2)).id();
    for (std::uint8_t page = 0; page < kPageNames.size(); ++page) {
        Node node;
        node.height = Val::px(20);
        node.padding.left = Val::px(8);
        node.padding.right = Val::px(8);
        node.border = Sides::all(Val::px(1));
        node.align_items = AlignItems::Center;
        const Entity tab = commands
                               .spawn(OptionsTab{page}, node, style::raised_bevel(),
                                      engine::ui::BackgroundColor{style::kThumbGrey})
                               .id();
        // Page 0 starts out chosen. spawn_page makes the same choice for the page shown, and the
        // two must agree, as opening the dialog sends no SelectOptionsPage.
        commands.entity(tab).add_child(
            spawn_text(commands, assets, std::string(kPageNames[page]), page == 0 ? kChosenTab : kOtherTab));
        commands.entity(tab).observe([page](engine::Trigger<Pointer<engine::ui::Click>> t, engine::Commands c) {
            t.propagate(false);
            c.trigger(SelectOptionsPage{page});
        });
        commands.entity(strip).add_child(tab);
    }
    return strip;
}

// The pages are all built at once and switching changes only their display, so the controls of a
// hidden page keep their state.
Entity spawn_page(engine::Commands& commands, std::uint8_t page) {
    Node node;
    node.flex_direction = engine::ui::FlexDirection::Column;
    // A page with few rows still takes 110 px, so changing tabs does not shrink the dialog below
    // that.
    node.min_height = Val::px(110);
    node.padding.top = Val::px(8);
    node.row_gap = Val::px(4);
    node.display = page == 0 ? engine::ui::Display::Flex : engine::ui::Display::None;
    return commands.spawn(OptionsPage{page}, node).id();
}

// The row reacts as a whole, so a click on the label flips the switch just as one on the box does.
// It only raises FlipSetting; the tick changes when sync_toggle_ticks sees the new value.
Entity spawn_toggle_row(engine::Commands& commands, const assets::GameUiAssets& assets, std::uint8_t setting) {
    Node node = row(6);
    node.height = Val::px(18);
    const Entity toggle = commands.spawn(node).id();

    Node box_node;
    box_node.width = Val::px(12);
    box_node.height = Val::px(12);
    box_node.padding = Sides::all(Val::px(2));
    box_node.border = Sides::all(Val::px(1));
    const Entity box =
        commands.spawn(box_node, style::sunken_bevel(), engine::ui::BackgroundColor{style::kFieldBackground}).id();
    Node tick;
    tick.width = Val::percent(100);
    tick.height = Val::percent(100);
    commands.entity(box).with_children([&](engine::ChildSpawner& c) {
        // Spawned without a look at the current value; sync_toggle_ticks shows or hides it by this
        // setting id.
        c.spawn(ToggleTick{setting}, tick, engine::ui::BackgroundColor{style::kTextGrey});
    });

    commands.entity(toggle).add_child(box).add_child(
        spawn_text(commands, assets, std::string(kSwitches[setting].label)));
    commands.entity(toggle).observe([setting](engine::Trigger<Pointer<engine::ui::Click>> t, engine::Commands c) {
        t.propagate(false);
        c.trigger(FlipSetting{setting});
    });
    return toggle;
}

// Slider and readout are built from the same stored interval, so they agree before any slider
// event or sync has run.
void fill_controls_page(engine::Commands& commands, const assets::GameUiAssets& assets, Entity page,
                        std::uint16_t key_repeat_ms) {
    Node track;
    track.height = Val::px(12);
    track.flex_grow = 1;
    engine::ui::Slider slider;
    slider.value = key_repeat_ms;
    slider.start = kMinKeyRepeatMs;
    slider.end = kMaxKeyRepeatMs;
    slider.step = kRepeatStep;
    slider.precision = 0;
    slider.track_click = engine::ui::TrackClick::Snap;
    const Entity slider_e = game_ui::slider::spawn_slider(commands, slider, track, game_ui::slider::ThumbLook::Raised);
    commands.entity(slider_e).insert(KeyRepeatSlider{});
    commands.entity(slider_e).observe(engine::named<&on_key_repeat_slider>());

    Node readout_node;
    // A fixed width that may not shrink keeps the slider from changing length as the text goes
    // from "50 ms" to "500 ms".
    readout_node.width = Val::px(48);
    readout_node.flex_shrink = 0;
    const Entity readout = spawn_text(commands, assets, repeat_text(key_repeat_ms));
    engine::text::TextLayoutSettings right_aligned;
    right_aligned.justify = engine::text::Justify::Right;
    commands.entity(readout).insert(KeyRepeatReadout{}, readout_node, right_aligned);

    const Entity slider_row = commands.spawn(row(6)).id();
    commands.entity(slider_row).add_child(slider_e).add_child(readout);
    commands.entity(page).add_child(spawn_text(commands, assets, "Key repeat interval")).add_child(slider_row);
}

}  // namespace

std::uint16_t key_repeat_from_slider(float value) {
    // Tested first because converting NaN to an integer is undefined. 123.4 gives 123, 62.5 gives
    // 63, 20 gives 50 and 900 gives 500; both infinities take the default, not the nearer end.
    if (!std::isfinite(value)) return Settings{}.key_repeat_ms;
    return static_cast<std::uint16_t>(
        std::clamp(std::round(value), static_cast<float>(kMinKeyRepeatMs), static_cast<float>(kMaxKeyRepeatMs)));
}

std::string repeat_text(std::uint16_t ms) { return fmt::format("{} ms", ms); }

void on_open_options_window(engine::Trigger<OpenOptionsWindow>,
                            engine::Query<Entity, engine::With<OptionsWindow>> open,
                            engine::Res<assets::GameUiAssets> assets, engine::ResMut<modal::ModalOrder> order,
                            engine::Res<Settings> settings, engine::Commands commands) {
    // A second request while the dialog stands changes nothing, so the page being looked at stays.
    if (!open.is_empty()) return;
    const modal::SpawnedModal dialog =
        modal::ModalDialog{.title = "Options",
                           .buttons = {{modal::DialogButtonId::ok(), "Close"}},
                           .width = Val::px(kDialogWidth)}
            .spawn(commands, *assets, order.edit());
    commands.entity(dialog.root).insert(OptionsWindow{});

    // The ids are kept because each switch goes to the page its table entry names; that page
    // number indexes this array and must stay below its size.
    std::array<Entity, kPageNames.size()> pages{};
    for (std::uint8_t p = 0; p < pages.size(); ++p) pages[p] = spawn_page(commands, p);
    for (std::uint8_t id = 0; id < kSwitches.size(); ++id)
        commands.entity(pages[kSwitches[id].page]).add_child(spawn_toggle_row(commands, *assets, id));
    // Index 2 is "Controls" in kPageNames.
    fill_controls_page(commands, *assets, pages[2], settings->key_repeat_ms);

    // Added before the pages so that the tabs come first in the dialog's content.
    commands.entity(dialog.content).add_child(spawn_tab_strip(commands, *assets));
    for (Entity page : pages) commands.entity(dialog.content).add_child(page);
}

// With page 1 chosen, page 1 gets Flex while 0 and 2 get None, and tab 1 turns light while the
// others turn grey. The number must be one that a page carries, or every page would be hidden.
void on_select_options_page(engine::Trigger<SelectOptionsPage> event,
                            engine::Query<const OptionsPage&, engine::Mut<engine::ui::Node>> pages,
                            engine::Query<const OptionsTab&, const engine::Children&> tabs,
                            engine::Query<engine::Mut<engine::text::Text>> texts) {
    const std::uint8_t chosen = event->page;
    for (auto [page, node] : pages) {
        const auto display = page.page == chosen ? engine::ui::Display::Flex : engine::ui::Display::None;
        // Compared first, so a page that stays as it is does not count as changed.
        if (node.get().display != display) node.edit().display = display;
    }
    for (auto [tab, children] : tabs) {
        const Color color = tab.page == chosen ? kChosenTab : kOtherTab;
        for (Entity child : children) {
            auto text = texts.get(child);
            if (!text) continue;
            for (auto& section : text->edit().sections) section.color = color;
        }
    }
}

void on_flip_setting(engine::Trigger<FlipSetting> event, engine::ResMut<Settings> settings) {
    // Checked before edit(), so an id outside the table neither reads past its end nor marks
    // Settings as changed, which would start a save.
    if (event->setting >= kSwitches.size()) return;
    bool& value = settings.edit().*kSwitches[event->setting].field;
    value = !value;
}

void on_options_button(engine::Trigger<modal::DialogButtonPressed> event,
                       engine::Query<Entity, engine::With<OptionsWindow>> windows, engine::Commands commands) {
    if (windows.contains(event->dialog)) commands.despawn(event->dialog);
}

void on_key_repeat_slider(engine::Trigger<engine::ui::SliderValueChange> event,
                          engine::Query<engine::Mut<engine::ui::Slider>, engine::With<KeyRepeatSlider>> sliders,
                          engine::ResMut<Settings> settings) {
    auto slider = sliders.get(event.target());
    if (!slider) return;
    const float value = event->value;
    // One value gives two results: 123.4 leaves the slider at 123.4 and stores 123, while 700
    // gives 500 for both.
    const std::uint16_t ms = key_repeat_from_slider(value);
    // A value that is no number takes the stored interval's place in the
    // slider too; any other is kept within the range.
    const float shown = std::isfinite(value) ? std::clamp(value, slider->get().start, slider->get().end)
                                             : static_cast<float>(ms);
    if (slider->get().value != shown) slider->edit().value = shown;
    // A change of Settings makes the plugin save it and apply the present mode, so pointer moves
    // within the same millisecond must not write.
    if (settings->key_repeat_ms != ms) settings.edit().key_repeat_ms = ms;
}

void sync_toggle_ticks(engine::Res<Settings> settings,
                       engine::Query<const ToggleTick&, engine::Mut<engine::ui::Node>> ticks) {
    for (auto [tick, node] : ticks) {
        if (tick.setting >= kSwitches.size()) continue;
        const bool on = settings.get().*kSwitches[tick.setting].field;
        const auto display = on ? engine::ui::Display::Flex : engine::ui::Display::None;
        if (node.get().display != display) node.edit().display = display;
    }
}

void sync_options_slider(
    engine::Res<Settings> settings,
    engine::Query<const engine::ui::Slider&, const engine::ui::ComputedNode&, const engine::Children&,
                  engine::With<KeyRepeatSlider>>
        sliders,
    game_ui::slider::ThumbNodes thumbs,
    engine::Query<engine::Mut<engine::text::Text>, engine::With<KeyRepeatReadout>> readouts) {
    for (auto [s, track, children] : sliders) game_ui::slider::place_thumbs(s, track, children, thumbs);
    const std::string text = repeat_text(settings->key_repeat_ms);
    for (auto readout : readouts) {
        const auto& sections = readout.get().sections;
        // A text without sections is left alone, as sections[0] needs an element, and an equal
        // text is not written again.
        if (sections.empty() || sections[0].text == text) continue;
        readout.edit().sections[0].text = text;
    }
}

}  // namespace game_ui::settings::window
