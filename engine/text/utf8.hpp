#pragma once
// UTF-8 decoding for text layout. Text comes from the network and from files,
// so malformed input is expected: every maximal ill-formed subsequence becomes
// one U+FFFD and decoding never reads past the end of the input.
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
// returns it with the number of bytes consumed (at least 1).
struct Utf8Step {
    char32_t code_point;
    std::uint32_t length;
};
Utf8Step decode_utf8_at(std::string_view bytes, std::size_t pos);

std::vector<DecodedCodePoint> decode_utf8(std::string_view bytes);

// Number of code points (not bytes), counting each replacement as one.
std::size_t count_code_points(std::string_view bytes);

}  // namespace engine::text
