#include "src/game_ui/login/form/password.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game_ui::login::form {

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code point starting at `i` and the index after it; a malformed
// sequence yields its first byte as a code point of its own.
std::pair<char32_t, std::size_t> decode_at(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (i + len > s.size()) len = 1;
    if (len == 1) return {lead, i + 1};
    char32_t cp = lead & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        if (!is_continuation(s[i + k])) return {lead, i + 1};
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    return {cp, i + len};
}

// The White_Space property of the Unicode character database.
bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::size_t count_chars(std::string_view text) {
    const auto starts = std::count_if(text.begin(), text.end(), [](char c) { return !is_continuation(c); });
    return static_cast<std::size_t>(starts);
}

BulletCounts bullet_counts(std::string_view text, std::size_t caret) {
    const std::size_t total = count_chars(text);
    const std::size_t end = std::min(caret, text.size());
    const bool inside_a_character = end < text.size() && is_continuation(text[end]);
    const std::size_t before = inside_a_character ? total : count_chars(text.substr(0, end));
    return {before, total - before};
}

std::string bullets(std::size_t count) {
    std::string out;
    out.reserve(count * kBullet.size());
    for (std::size_t i = 0; i < count; ++i) out += kBullet;
    return out;
}

bool password_caret_shown(bool focused, double elapsed, float blink_interval) {
    if (!focused || !(blink_interval > 0)) return false;
    const double period = 2.0 * blink_interval;
    double r = std::fmod(elapsed, period);
    if (r < 0) r += period;
    return r < blink_interval;
}

bool is_blank(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto [cp, next] = decode_at(text, i);
        if (!is_unicode_white_space(cp)) return false;
        i = next;
    }
    return true;
}

}  // namespace game_ui::login::form
