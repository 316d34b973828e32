#pragma once
// How the login form draws a password: one bullet per character, split at
// the caret, and a caret bar of its own that blinks on the engine's clock.
#include <cstddef>
#include <string>
#include <string_view>

namespace game_ui::login::form {

// A bullet, U+2022.
inline constexpr std::string_view kBullet = "\u2022";

struct BulletCounts {
    std::size_t before = 0;  // bullets drawn left of the caret
    std::size_t after = 0;   // and right of it
    bool operator==(const BulletCounts&) const = default;
};

// The bullets for `text` (UTF-8, one per character) with the caret at byte
// `caret`. A caret past the end counts as at the end; a caret that falls
// inside a character puts every bullet before it.
BulletCounts bullet_counts(std::string_view text, std::size_t caret);

// `count` bullets.
std::string bullets(std::size_t count);

// The number of characters (code points) of UTF-8 `text`.
std::size_t count_chars(std::string_view text);

// Whether the password caret shows: only with the focus, for the first
// `blink_interval` seconds of every 2 × `blink_interval` of `elapsed`;
// never with an interval that is not positive.
bool password_caret_shown(bool focused, double elapsed, float blink_interval);

// Whether `text` is empty once Unicode white space is trimmed from both ends.
bool is_blank(std::string_view text);

}  // namespace game_ui::login::form
