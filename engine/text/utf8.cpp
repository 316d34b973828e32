/*
 * Both loops advance by the length decode_utf8_at reports, which is at least 1 even for malformed
 * bytes, so they end on any input.
 */
#include "engine/text/utf8.hpp"

namespace engine::text {

std::vector<DecodedCodePoint> decode_utf8(std::string_view bytes) {
    std::vector<DecodedCodePoint> out;
    // Enough for the worst case, as each code point takes at least one byte.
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
