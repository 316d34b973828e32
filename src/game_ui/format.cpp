/*
 * Groups a number's decimal digits for display.
 */
#include "src/game_ui/format.hpp"

namespace game_ui {

std::string format_thousands(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // For 1234567, commas go in where 6 and 3 digits remain; "123" gets none.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace game_ui
