#pragma once
// Number formatting shared by the interface's windows.
#include <cstdint>
#include <string>

namespace game_ui {

// The value in decimal digits with "," between groups of three, counted from
// the right: 999 reads "999", 1234567 reads "1,234,567". No sign, no other
// separator.
std::string format_thousands(std::uint64_t value);

}  // namespace game_ui
