/*
 * Converts a minimap chunk between its cells in memory and its bytes on disk, and a chunk key to a
 * file path and back. The two name parsers accept only the spelling that chunk_file_path produces,
 * so no two names can stand for the same chunk.
 */
#include "src/map/chunk_file.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace map::minimap {

std::string encode_chunk(const ChunkCells& cells) {
    std::string bytes(kChunkFileSize, '\0');
    for (std::size_t i = 0; i < kChunkCells; ++i) {
        bytes[2 * i] = static_cast<char>(cells[i].colour);
        // An unknown cell is written as 255 whatever its speed field holds; a default cell has
        // speed 0 and would otherwise be read back as a known tile that cannot be walked on.
        bytes[2 * i + 1] = static_cast<char>(cells[i].known ? cells[i].speed : kUnknownSpeed);
    }
    return bytes;
}

ChunkCells decode_chunk(std::span<const std::uint8_t> bytes) {
    ChunkCells cells{};
    // Five bytes give two cells; the upper bound keeps longer input from running past the array.
    const std::size_t n = std::min(bytes.size() / 2, kChunkCells);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t speed = bytes[2 * i + 1];
        // The file holds colour before speed, while the struct is filled as known, speed, colour.
        cells[i] = {static_cast<std::uint8_t>(speed != kUnknownSpeed), speed, bytes[2 * i]};
    }
    return cells;
}

namespace {

// Plain decimal: digits only, no leading zero unless the number is 0, and
// at most `max`.
std::optional<std::uint32_t> parse_decimal(std::string_view s, std::uint32_t max) {
    // Five digits reach 99999 at most, so the sum below cannot overflow before it is compared with
    // `max`.
    if (s.empty() || s.size() > 5 || (s.size() > 1 && s.front() == '0')) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::uint8_t> parse_floor_name(std::string_view name) {
    auto z = parse_decimal(name, kMaxFloor);
    if (!z) return std::nullopt;
    return static_cast<std::uint8_t>(*z);
}

std::optional<std::pair<std::uint16_t, std::uint16_t>> parse_chunk_file_name(std::string_view name) {
    constexpr std::string_view kSuffix = ".bin";
    if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix)) return std::nullopt;
    name.remove_suffix(kSuffix.size());
    const auto underscore = name.find('_');
    if (underscore == std::string_view::npos) return std::nullopt;
    auto cx = parse_decimal(name.substr(0, underscore), kMaxChunk);
    // Everything after the first underscore must be one number, so "1_2_3.bin" fails on its second
    // underscore.
    auto cy = parse_decimal(name.substr(underscore + 1), kMaxChunk);
    if (!cx || !cy) return std::nullopt;
    return std::pair{static_cast<std::uint16_t>(*cx), static_cast<std::uint16_t>(*cy)};
}

std::filesystem::path chunk_file_path(const std::filesystem::path& data_dir, ChunkKey key) {
    return data_dir / "minimap" / fmt::format("{}", key.z) / fmt::format("{}_{}.bin", key.cx, key.cy);
}

std::optional<ChunkFile> read_chunk_file(std::string_view floor_name, std::string_view file_name,
                                         std::span<const std::uint8_t> bytes) {
    const auto z = parse_floor_name(floor_name);
    const auto xy = parse_chunk_file_name(file_name);
    if (!z || !xy) return std::nullopt;
    return ChunkFile{{xy->first, xy->second, *z}, decode_chunk(bytes)};
}

}  // namespace map::minimap
