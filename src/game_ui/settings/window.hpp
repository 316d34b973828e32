#pragma once
// The "Options" dialog: seven switches over the user's settings on two
// pages ("Interface", "Graphics") and the key-repeat interval on a third
// ("Controls"), chosen by tabs, closed by "Close", Escape or Enter. Every
// click or slider step writes Settings at once; saving the file and every
// other consequence follow from Settings changing. There is no cancel.
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/slider.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/modal.hpp"
#include "src/shared/game_ui/settings.hpp"
#include "src/shared/game_ui/slider.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace game_ui::settings::window {

// ---- events ---------------------------------------------------------------

// Opens the dialog unless it is open (the button row's "Options").
struct OpenOptionsWindow {};
// Shows page 0 "Interface", 1 "Graphics" or 2 "Controls".
struct SelectOptionsPage {
    std::uint8_t page = 0;
};
// Inverts the switch `setting` (0..6, see kSwitches).
struct FlipSetting {
    std::uint8_t setting = 0;
};

// ---- components -------------------------------------------------------------

struct OptionsWindow {};
struct OptionsTab {
    std::uint8_t page = 0;
};
struct OptionsPage {
    std::uint8_t page = 0;
};
struct ToggleTick {
    std::uint8_t setting = 0;
};
struct KeyRepeatSlider {};
struct KeyRepeatReadout {};

// ---- the switches -------------------------------------------------------------

struct Switch {
    std::uint8_t page = 0;
    std::string_view label;
    bool Settings::*field = nullptr;
};
// In the order they are built; a switch's index is its setting id.
inline constexpr std::array<Switch, 7> kSwitches{{
    {0, "Show ping", &Settings::show_ping},
    {0, "Show names", &Settings::show_names},
    {0, "Show health bars", &Settings::show_health_bars},
    {0, "Show damage numbers", &Settings::show_damage_numbers},
    {0, "Show speech", &Settings::show_speech},
    {1, "Show FPS", &Settings::show_fps},
    {1, "VSync", &Settings::vsync},
}};
inline constexpr std::array<std::string_view, 3> kPageNames{"Interface", "Graphics", "Controls"};

inline constexpr float kRepeatStep = 10;

// The interval a slider value stands for: rounded to whole milliseconds
// (halves away from zero) within 50..500; 200 for a value that is not a
// number.
std::uint16_t key_repeat_from_slider(float value);

// "{} ms".
std::string repeat_text(std::uint16_t ms);

// ---- observers and systems ---------------------------------------------------------

void on_open_options_window(engine::Trigger<OpenOptionsWindow> event,
                            engine::Query<engine::Entity, engine::With<OptionsWindow>> open,
                            engine::Res<assets::GameUiAssets> assets, engine::ResMut<modal::ModalOrder> order,
                            engine::Res<Settings> settings, engine::Commands commands);

void on_select_options_page(engine::Trigger<SelectOptionsPage> event,
                            engine::Query<const OptionsPage&, engine::Mut<engine::ui::Node>> pages,
                            engine::Query<const OptionsTab&, const engine::Children&> tabs,
                            engine::Query<engine::Mut<engine::text::Text>> texts);

void on_flip_setting(engine::Trigger<FlipSetting> event, engine::ResMut<Settings> settings);

// Any button of the options dialog (and only of it) closes it.
void on_options_button(engine::Trigger<modal::DialogButtonPressed> event,
                       engine::Query<engine::Entity, engine::With<OptionsWindow>> windows, engine::Commands commands);

// On the key-repeat slider: the thumb follows the pointer, the setting takes
// the rounded interval.
void on_key_repeat_slider(engine::Trigger<engine::ui::SliderValueChange> event,
                          engine::Query<engine::Mut<engine::ui::Slider>, engine::With<KeyRepeatSlider>> sliders,
                          engine::ResMut<Settings> settings);

// Each tick shows while its setting is on; written only when it differs.
void sync_toggle_ticks(engine::Res<Settings> settings,
                       engine::Query<const ToggleTick&, engine::Mut<engine::ui::Node>> ticks);

// The thumb at the slider's own value, the readout at the stored interval.
void sync_options_slider(
    engine::Res<Settings> settings,
    engine::Query<const engine::ui::Slider&, const engine::ui::ComputedNode&, const engine::Children&,
                  engine::With<KeyRepeatSlider>>
        sliders,
    game_ui::slider::ThumbNodes thumbs,
    engine::Query<engine::Mut<engine::text::Text>, engine::With<KeyRepeatReadout>> readouts);

}  // namespace game_ui::settings::window
