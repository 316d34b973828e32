/*
 * Trims by decoding the text once from front to back, noting where the first character that is not
 * white space starts and where the last one ends. The result views the caller's bytes and must not
 * outlive them.
 */
#include "src/game_ui/chat/trim.hpp"

#include "engine/text/utf8.hpp"

namespace game_ui::chat {

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    std::size_t first = text.size(), last = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto step = engine::text::decode_utf8_at(text, pos);
        if (!is_white_space(step.code_point)) {
            if (first == text.size()) first = pos;
            last = pos + step.length;
        }
        pos += step.length;
    }
    // Text of blanks only: last is still 0, so last - first would wrap.
    if (first == text.size()) return {};
    return text.substr(first, last - first);
}

}  // namespace game_ui::chat
