#pragma once
// The split-stack dialog: "Move Objects", asked when a stack of two or more
// is dropped with Ctrl held. A slider from 1 to the stack's count (at most
// 255) with the chosen number under it; "Ok" moves that many, as a plain
// drop would, and "Cancel" moves nothing. At most one is open.
#include "src/shared/core/item_config.hpp"
#include "src/shared/game_ui/assets.hpp"
#include "src/shared/game_ui/modal.hpp"
#include "src/shared/game_ui/slider.hpp"
#include "src/shared/items/events.hpp"
#include "src/network/messages/value_types.hpp"
#include "src/shared/player/intent.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/slider.hpp"

#include <cstdint>
#include <string>

namespace items::split_dialog {

using player::interaction::intent::ThingLocation;

// On the dialog's root.
struct SplitDialog {
    ThingLocation from;
    ThingLocation to;
    network::messages::ItemId item_id;
    std::uint8_t max = 0;  // the stack's count, at most 255
};
struct SplitSlider {};
struct SplitAmountText {};

inline constexpr const char* kTitle = "Move Objects";

// The label over the slider: "Move how many? (1-12)".
std::string prompt(std::uint8_t max);

// The amount "Ok" moves for a slider value: rounded (halves away from zero)
// into 1..max (a max of 0 counts as 1); a value that is not a number gives
// max.
std::uint8_t split_amount(float value, std::uint8_t max);

// The number shown under the slider: the value rounded, without decimals.
std::string amount_text(float value);

void on_open_split_dialog(engine::Trigger<events::OpenSplitDialog> event,
                          engine::Res<game_ui::assets::GameUiAssets> assets,
                          engine::ResMut<game_ui::modal::ModalOrder> order,
                          engine::Query<engine::Entity, engine::With<SplitDialog>> open, engine::Commands commands);

// Update stage, in game: the thumb stands at the value and the number shows
// it.
void sync_split_slider(
    engine::Query<const engine::ui::Slider&, const engine::ui::ComputedNode&, const engine::Children&,
                  engine::With<SplitSlider>>
        sliders,
    game_ui::slider::ThumbNodes thumbs,
    engine::Query<engine::Mut<engine::text::Text>, engine::With<SplitAmountText>> numbers);

// "Ok" raises the Move of the chosen amount; any button closes the dialog.
void on_split_dialog_button(engine::Trigger<game_ui::modal::DialogButtonPressed> pressed,
                            engine::Query<const SplitDialog&> dialogs,
                            engine::Query<const engine::ui::Slider&, engine::With<SplitSlider>> sliders,
                            engine::Commands commands);

}  // namespace items::split_dialog
