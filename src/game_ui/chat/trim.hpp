#pragma once
// Typed text with the white space at both ends removed, white space as
// Unicode defines it (tabs, line breaks, the no-break and ideographic
// spaces and the rest of the White_Space property).
#include <string_view>

namespace game_ui::chat {

std::string_view trim_white_space(std::string_view text);

}  // namespace game_ui::chat
