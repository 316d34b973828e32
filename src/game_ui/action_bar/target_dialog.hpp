#pragma once
// The target dialog: how a spell or item put into a slot is aimed — "Use on
// yourself", "Use on target" or "With crosshair" — beside the object's icon.
// Ok stores the object with the chosen aim; the slot's hotkey stays.
#include "src/shared/core/item_config.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/game_ui/action_bar/bar.hpp"
#include "src/shared/game_ui/action_bar_events.hpp"
#include "src/game_ui/action_bar/state.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/modal.hpp"

#include "engine/ecs/ecs.hpp"

#include <cstdint>
#include <string>

namespace game_ui::action_bar::target_dialog {

// On the dialog's root; `aim` starts at Yourself.
struct TargetDialog {
    AimObject object;
    std::uint16_t slot = 0;
    Aim aim = Aim::Yourself;
};

// On the small square of one option.
struct AimIndicator {
    Aim aim = Aim::Yourself;
};

std::string dialog_title(std::uint16_t slot);
// The action the dialog stores for its object and aim.
SlotAction chosen_action(const TargetDialog& dialog);

void on_open_target_dialog(engine::Trigger<OpenTargetDialog> event, engine::Commands commands,
                           engine::Res<assets::GameUiAssets> ui, engine::ResMut<modal::ModalOrder> order,
                           engine::OptRes<core::spells::SpellBook> book, engine::OptRes<core::items::ItemConfigs> items,
                           engine::OptRes<core::sprite::Appearances> appearances, engine::ResMut<ActionBarAssets> icons,
                           engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts,
                           engine::Query<engine::Entity, engine::With<TargetDialog>> open);

void on_target_dialog_button(engine::Trigger<modal::DialogButtonPressed> event, engine::Commands commands,
                             engine::ResMut<ActionBar> bar, engine::Query<const TargetDialog&> dialogs);

void update_aim_options(engine::Query<const TargetDialog&, engine::Changed<TargetDialog>> dialogs,
                        engine::Query<const AimIndicator&, engine::Mut<engine::ui::BackgroundColor>> indicators);

}  // namespace game_ui::action_bar::target_dialog
