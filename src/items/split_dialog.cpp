/*
 * Asks how many items of a stack to move and turns the answer into a Move intent. Opening builds a
 * modal whose root carries the move's data in SplitDialog, and whose slider holds the chosen
 * amount. Slider changes are written back to the Slider component, from which sync_split_slider
 * refreshes the thumb and number and the button handler takes the final amount. The number on
 * screen is thus only a view and is not read back.
 */
#include "src/items/split_dialog.hpp"

#include "src/shared/game_ui/style.hpp"

#include "engine/ui/extract.hpp"
#include "engine/ui/text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace items::split_dialog {

using engine::Entity;
using engine::ui::Node;
using engine::ui::Val;
namespace modal = game_ui::modal;
namespace style = game_ui::style;

std::string prompt(std::uint8_t max) { return fmt::format("Move how many? (1-{})", max); }

// Rounding comes before clamping: with a max of 12, 2.5 gives 3, 0.4 rounds to 0 and is lifted to
// 1, and 14 is cut to 12. Keeping the upper bound at 1 or more stops the clamp's bounds from
// crossing when max is 0. The finite check must come first, because clamp lets NaN through and
// converting that to an integer is undefined.
std::uint8_t split_amount(float value, std::uint8_t max) {
    const float upper = std::max<float>(max, 1);
    if (!std::isfinite(value)) return static_cast<std::uint8_t>(upper);
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 1.0f, upper));
}

// The explicit round keeps the display in step with split_amount: formatting alone takes an exact
// half to the even neighbour, so 2.5 would show 2 while 3 items moved.
std::string amount_text(float value) {
    if (!std::isfinite(value)) return "0";
    return fmt::format("{:.0f}", std::round(value));
}

void on_open_split_dialog(engine::Trigger<events::OpenSplitDialog> event,
                          engine::Res<game_ui::assets::GameUiAssets> assets,
                          engine::ResMut<modal::ModalOrder> order,
                          engine::Query<Entity, engine::With<SplitDialog>> open, engine::Commands commands) {
    // A request made while a dialog is open is ignored, not queued. The config check guards the
    // read of the item's id below.
    if (!open.is_empty() || !event->item || !event->item->config) return;
    const std::uint8_t max = event->item->data;  // a count of one byte is at most 255

    modal::ModalDialog dialog;
    dialog.title = kTitle;
    dialog.buttons = {{modal::DialogButtonId::ok(), "Ok"}, {modal::DialogButtonId::cancel(), "Cancel"}};
    dialog.width = Val::px(300);
    const modal::SpawnedModal spawned = std::move(dialog).spawn(commands, *assets, order.edit());
    // The event is gone by the time a button is pressed, so the root keeps both locations, the
    // item id and the upper limit for on_split_dialog_button.
    commands.entity(spawned.root).insert(SplitDialog{event->from, event->to, network::messages::ItemId{event->item->config->id}, max});

    const auto text = [&](std::string s, engine::render::Color colour) {
        return style::interface_text(std::move(s), assets->font_bold, 11, style::kTitleWeight, colour);
    };
    const Entity label = commands.spawn(engine::ui::UiText{}, text(prompt(max), style::kTextGrey)).id();

    // The slider starts at its upper end, so "Ok" without touching it moves the whole stack, up to
    // the limit.
    engine::ui::Slider slider;
    slider.value = max;
    slider.start = 1;
    slider.end = max;
    slider.step = 1;
    slider.precision = 0;
    slider.track_click = engine::ui::TrackClick::Snap;
    Node track;
    track.width = Val::percent(100);
    track.height = Val::px(12);
    track.margin.top = Val::px(8);
    track.margin.bottom = Val::px(8);
    const Entity bar = game_ui::slider::spawn_slider(commands, slider, track, game_ui::slider::ThumbLook::Flat);
    // The observer outlives this call, so it captures the slider entity and the limit by value.
    // Storing the reported value in the Slider is what lets the number and "Ok" see it.
    commands.entity(bar).insert(SplitSlider{}).observe(
        [bar, max](engine::Trigger<engine::ui::SliderValueChange> change,
                   engine::Query<engine::Mut<engine::ui::Slider>> sliders) {
            auto s = sliders.get(bar);
            if (!s) return;
            // The slider reports values within its range; one that is not a
            // number would stick, so the whole stack stands in for it.
            const float v = std::isfinite(change->value) ? change->value : static_cast<float>(max);
            if (s->get().value != v) s->edit().value = v;
        });

    Node number_node;
    number_node.width = Val::percent(100);
    engine::text::TextLayoutSettings centred;
    centred.justify = engine::text::Justify::Center;
    const Entity number = commands
                              .spawn(SplitAmountText{}, engine::ui::UiText{}, number_node,
                                     text(fmt::format("{}", max), engine::render::Color::white()), centred)
                              .id();
    commands.entity(spawned.content).add_child(label).add_child(bar).add_child(number);
}

void sync_split_slider(
    engine::Query<const engine::ui::Slider&, const engine::ui::ComputedNode&, const engine::Children&,
                  engine::With<SplitSlider>>
        sliders,
    game_ui::slider::ThumbNodes thumbs,
    engine::Query<engine::Mut<engine::text::Text>, engine::With<SplitAmountText>> numbers) {
    for (auto [slider, track, children] : sliders) {
        game_ui::slider::place_thumbs(slider, track, children, thumbs);
        const std::string shown = amount_text(slider.value);
        for (auto number : numbers) {
            // A text without sections has no first section to write to, and one already showing
            // the amount is left untouched.
            if (number->sections.empty() || number->sections[0].text == shown) continue;
            number.edit().sections[0].text = shown;
        }
    }
}

void on_split_dialog_button(engine::Trigger<modal::DialogButtonPressed> pressed,
                            engine::Query<const SplitDialog&> dialogs,
                            engine::Query<const engine::ui::Slider&, engine::With<SplitSlider>> sliders,
                            engine::Commands commands) {
    // DialogButtonPressed is not specific to this dialog; a root without SplitDialog belongs to
    // some other modal and is left alone.
    const SplitDialog* dialog = dialogs.get(pressed->dialog);
    if (!dialog) return;
    if (pressed->button == modal::DialogButtonId::ok()) {
        // Without a single slider to read, no Move is raised, but the dialog still closes.
        if (const engine::ui::Slider* slider = sliders.single()) {
            namespace intent = player::interaction::intent;
            commands.trigger(intent::InteractionIntent{
                intent::Move{split_amount(slider->value, dialog->max), dialog->item_id, dialog->from, dialog->to}});
        }
    }
    commands.despawn(pressed->dialog);
}

}  // namespace items::split_dialog
