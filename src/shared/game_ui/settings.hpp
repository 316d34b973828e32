#pragma once
// The user's settings. Read with change detection by key repeat, the HUD
// readouts, creature names and bars, the floating texts and the present mode;
// edited by the options window.
#include <cstdint>

namespace game_ui::settings {

struct Settings {
    bool show_fps = false;
    bool show_ping = true;
    bool vsync = false;
    bool show_names = true;
    bool show_health_bars = true;
    bool show_damage_numbers = true;
    bool show_speech = true;
    // Key-repeat interval in milliseconds; 50 to 500 once loaded.
    std::uint16_t key_repeat_ms = 200;

    friend bool operator==(const Settings&, const Settings&) = default;
};

inline constexpr std::uint16_t kMinKeyRepeatMs = 50;
inline constexpr std::uint16_t kMaxKeyRepeatMs = 500;

}  // namespace game_ui::settings
