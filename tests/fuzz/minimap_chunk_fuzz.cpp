// Feeds a minimap chunk file and its names to the reader that start-up
// loading uses. The input is the floor folder's name, a NUL, the file's name,
// a NUL, and the file's content. A chunk comes back only when both names are
// ones the client writes, under the key they spell; its first
// min(size / 2, 4096) cells hold the file's bytes and are known exactly where
// their speed byte is not 255, every later cell is unknown (so a trailing odd
// byte and anything past 8192 bytes are ignored), and encoding it gives back
// the bytes it was read from.
#include "src/map/chunk_file.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace mm = map::minimap;
    using fuzz::check;
    fuzz::quiet_logs();
    const std::string_view input = fuzz::text_of(data, size);
    const std::size_t first = input.find('\0');
    if (first == std::string_view::npos) return 0;
    const std::size_t second = input.find('\0', first + 1);
    if (second == std::string_view::npos) return 0;
    const std::string_view floor_name = input.substr(0, first);
    const std::string_view file_name = input.substr(first + 1, second - first - 1);
    const std::span<const std::uint8_t> bytes(data + second + 1, size - second - 1);

    const auto chunk = mm::read_chunk_file(floor_name, file_name, bytes);
    const auto floor = mm::parse_floor_name(floor_name);
    const auto xy = mm::parse_chunk_file_name(file_name);
    check(chunk.has_value() == (floor && xy));
    if (!chunk) return 0;

    // The key is the one the names spell, and the names are the ones the
    // client would write for it.
    check(chunk->key == (mm::ChunkKey{xy->first, xy->second, *floor}));
    check(chunk->key.z <= mm::kMaxFloor && chunk->key.cx <= mm::kMaxChunk && chunk->key.cy <= mm::kMaxChunk);
    check(floor_name == fmt::format("{}", chunk->key.z));
    check(file_name == fmt::format("{}_{}.bin", chunk->key.cx, chunk->key.cy));

    const std::size_t read = std::min(bytes.size() / 2, mm::kChunkCells);
    for (std::size_t i = 0; i < mm::kChunkCells; ++i) {
        const mm::MinimapCell& cell = chunk->cells[i];
        if (i >= read) {
            check(cell == mm::MinimapCell{});
            continue;
        }
        const std::uint8_t colour = bytes[2 * i], speed = bytes[2 * i + 1];
        check(cell.known == (speed != mm::kUnknownSpeed));
        check(cell.colour == colour && cell.speed == speed);
    }

    // Written back, the cells read give the bytes read, and unknown cells
    // after them.
    const std::string written = mm::encode_chunk(chunk->cells);
    check(written.size() == mm::kChunkFileSize);
    for (std::size_t i = 0; i < mm::kChunkCells; ++i) {
        const bool was_read = i < read;
        check(static_cast<std::uint8_t>(written[2 * i]) == (was_read ? bytes[2 * i] : 0));
        check(static_cast<std::uint8_t>(written[2 * i + 1]) == (was_read ? bytes[2 * i + 1] : mm::kUnknownSpeed));
    }
    return 0;
}
