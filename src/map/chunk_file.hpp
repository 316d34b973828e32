#pragma once
// The explored minimap on disk: one file per chunk of 64 by 64 tiles of one
// floor, at "minimap/{z}/{cx}_{cy}.bin" in the data folder, where cx and cy
// are the tile coordinates divided by 64 and every number is plain decimal.
// A file is 8192 bytes without header: for each cell in row-major order
// (cell (y mod 64)·64 + (x mod 64)) its colour byte, then its walk cost, with
// 255 for a cell never seen (known walk costs stop at 254).
//
// This part knows bytes and names only (no engine, no disk), so that the
// reader can be fuzzed on its own.
#include "src/map/position.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace map::minimap {

inline constexpr std::uint32_t kChunkSide = 64;
inline constexpr std::size_t kChunkCells = kChunkSide * kChunkSide;
inline constexpr std::size_t kChunkFileSize = 2 * kChunkCells;
inline constexpr std::uint8_t kUnknownSpeed = 255;
inline constexpr std::uint8_t kMaxSpeed = 254;
// Chunk numbers of coordinates 0 to 65535.
inline constexpr std::uint32_t kMaxChunk = 65535 / kChunkSide;
inline constexpr std::uint8_t kMaxFloor = 15;

// One tile of the explored minimap. `speed` is the walk cost (0 for a tile
// that cannot be walked on, 1 to 254 its ground speed) and means something
// only when `known` is 1; a cell loaded as unknown keeps 255 in it. `colour`
// indexes the minimap palette.
struct MinimapCell {
    std::uint8_t known = 0;
    std::uint8_t speed = 0;
    std::uint8_t colour = 0;
    friend bool operator==(const MinimapCell&, const MinimapCell&) = default;
};

using ChunkCells = std::array<MinimapCell, kChunkCells>;

struct ChunkKey {
    std::uint16_t cx = 0;
    std::uint16_t cy = 0;
    std::uint8_t z = 0;
    friend bool operator==(const ChunkKey&, const ChunkKey&) = default;
};

struct ChunkKeyHash {
    std::size_t operator()(const ChunkKey& k) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{k.z} << 32) | (std::uint64_t{k.cy} << 16) | k.cx);
    }
};

// The chunk holding a tile, and the tile's cell in it.
constexpr ChunkKey chunk_of(map::position::Position p) {
    return {static_cast<std::uint16_t>(p.x / kChunkSide), static_cast<std::uint16_t>(p.y / kChunkSide), p.z};
}
constexpr std::size_t cell_index(map::position::Position p) {
    return (p.y % kChunkSide) * kChunkSide + (p.x % kChunkSide);
}

// The 8192 bytes of a chunk file.
std::string encode_chunk(const ChunkCells& cells);
// Cells from a file's bytes: the first min(size / 2, 4096) cells are read,
// known exactly where the speed byte is not 255; the others stay zero
// (unknown). A trailing odd byte and anything past 8192 bytes are ignored.
ChunkCells decode_chunk(std::span<const std::uint8_t> bytes);

// A floor folder's name: "0" to "15", digits only, no leading zero.
std::optional<std::uint8_t> parse_floor_name(std::string_view name);
// A chunk file's name "{cx}_{cy}.bin", each number 0 to 1023 in plain
// decimal (no sign, no leading zero): its (cx, cy).
std::optional<std::pair<std::uint16_t, std::uint16_t>> parse_chunk_file_name(std::string_view name);

// "{data_dir}/minimap/{z}/{cx}_{cy}.bin".
std::filesystem::path chunk_file_path(const std::filesystem::path& data_dir, ChunkKey key);

// A chunk read from the file `file_name` in the floor folder `floor_name`:
// its key and cells, or nothing when either name is not one the client
// writes.
struct ChunkFile {
    ChunkKey key;
    ChunkCells cells;
};
std::optional<ChunkFile> read_chunk_file(std::string_view floor_name, std::string_view file_name,
                                         std::span<const std::uint8_t> bytes);

}  // namespace map::minimap
