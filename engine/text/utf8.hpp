#pragma once
// The one UTF-8 decoder: text layout, text fields, and the game's checks of
// text from files and the network all go through it. Malformed input is
// expected: every maximal ill-formed subsequence becomes one U+FFFD and
// decoding never reads past the end of the input.
//
// The step decoder and the validity check are inline on purpose: the readers
// of outside input (configuration and settings files), which link no engine
// library, use them too.
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine::text {

inline constexpr char32_t replacement_character = U'\uFFFD';

struct DecodedCodePoint {
    char32_t code_point = 0;
    std::uint32_t byte_offset = 0;  // where its bytes start in the input
};

// Decodes one code point starting at `pos` (which must be < bytes.size()) and
// returns it with the number of bytes consumed (at least 1); `valid` is false
// when the bytes were ill-formed (and `code_point` is then U+FFFD).
struct Utf8Step {
    char32_t code_point;
    std::uint32_t length;
    bool valid = true;
};

// Whether a byte continues a sequence (is not the first byte of a code
// point): for stepping a caret over whole characters.
inline constexpr bool is_utf8_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

inline Utf8Step decode_utf8_at(std::string_view bytes, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return {lead, 1};

    std::uint32_t length = 0;
    char32_t value = 0;
    // The allowed range of the second byte excludes overlong forms, surrogates
    // and values above U+10FFFF up front, so a bad sequence is cut where it
    // first goes wrong (one U+FFFD per maximal ill-formed subsequence).
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {replacement_character, 1, false};
    }

    std::uint32_t consumed = 1;
    while (consumed < length) {
        const std::size_t at = pos + consumed;
        if (at >= bytes.size()) return {replacement_character, consumed, false};
        const unsigned char c = byte(at);
        const bool in_range = consumed == 1 ? (c >= low && c <= high) : is_utf8_continuation(c);
        if (!in_range) return {replacement_character, consumed, false};
        value = (value << 6) | (c & 0x3F);
        ++consumed;
    }
    return {value, length};
}

std::vector<DecodedCodePoint> decode_utf8(std::string_view bytes);

// Number of code points (not bytes), counting each replacement as one.
std::size_t count_code_points(std::string_view bytes);

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogate
// code points, nothing above U+10FFFF, no cut-off sequence.
inline bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Utf8Step step = decode_utf8_at(bytes, pos);
        if (!step.valid) return false;
        pos += step.length;
    }
    return true;
}

}  // namespace engine::text
