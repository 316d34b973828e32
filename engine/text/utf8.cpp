#include "engine/text/utf8.hpp"

namespace engine::text {

namespace {
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

Utf8Step decode_utf8_at(std::string_view bytes, std::size_t pos) {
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
        return {replacement_character, 1};
    }

    std::uint32_t consumed = 1;
    while (consumed < length) {
        const std::size_t at = pos + consumed;
        if (at >= bytes.size()) return {replacement_character, consumed};
        const unsigned char c = byte(at);
        const bool in_range = consumed == 1 ? (c >= low && c <= high) : is_continuation(c);
        if (!in_range) return {replacement_character, consumed};
        value = (value << 6) | (c & 0x3F);
        ++consumed;
    }
    return {value, length};
}

std::vector<DecodedCodePoint> decode_utf8(std::string_view bytes) {
    std::vector<DecodedCodePoint> out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Utf8Step step = decode_utf8_at(bytes, pos);
        out.push_back({step.code_point, static_cast<std::uint32_t>(pos)});
        pos += step.length;
    }
    return out;
}

std::size_t count_code_points(std::string_view bytes) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < bytes.size(); ++count) pos += decode_utf8_at(bytes, pos).length;
    return count;
}

}  // namespace engine::text
