/*
 * Turns a password's text and caret position into the numbers and strings the login form draws,
 * and tells whether a field is blank. Characters are counted from the UTF-8 bytes that start one,
 * so the bullet counts and the bullet string agree on one bullet per code point. The functions
 * keep no state; text, caret and clock come in as arguments.
 */
#include "src/game_ui/login/form/password.hpp"

#include "engine/text/utf8.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game_ui::login::form {

namespace {

bool is_continuation(char c) { return engine::text::is_utf8_continuation(static_cast<unsigned char>(c)); }

// The White_Space property of the Unicode character database.
bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::size_t count_chars(std::string_view text) {
    // Each character has a single byte that is not a continuation byte, so counting those counts
    // characters: "aé" is three bytes but gives 2.
    const auto starts = std::count_if(text.begin(), text.end(), [](char c) { return !is_continuation(c); });
    return static_cast<std::size_t>(starts);
}

BulletCounts bullet_counts(std::string_view text, std::size_t caret) {
    const std::size_t total = count_chars(text);
    const std::size_t end = std::min(caret, text.size());
    // For "aé", caret 1 gives 1 before and 1 after, while caret 2 lies between the two bytes of
    // "é" and gives 2 and 0. The size test comes first because a caret at the end has no byte to
    // look at.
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
    // Written as a negated comparison so that a NaN interval is refused as well as zero and
    // negative ones; a zero period would make the remainder below NaN.
    if (!focused || !(blink_interval > 0)) return false;
    const double period = 2.0 * blink_interval;
    // With an interval of 0.5 the period is 1.0: elapsed 1.3 leaves 0.3 and shows the bar, 1.7
    // leaves 0.7 and hides it. The remainder takes the sign of the elapsed time, so a negative one
    // is shifted into the period.
    double r = std::fmod(elapsed, period);
    if (r < 0) r += period;
    return r < blink_interval;
}

bool is_blank(std::string_view text) {
    // Finding one character that is not white space settles the answer, so nothing is actually
    // trimmed; empty text skips the loop and counts as blank.
    for (std::size_t i = 0; i < text.size();) {
        const auto step = engine::text::decode_utf8_at(text, i);
        if (!is_unicode_white_space(step.code_point)) return false;
        i += step.length;
    }
    return true;
}

}  // namespace game_ui::login::form
