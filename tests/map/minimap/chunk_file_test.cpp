// The chunk file: which chunk and cell a tile has, the bytes of a chunk, and
// the folder and file names the reader accepts.
#include "src/map/chunk_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using map::minimap::ChunkCells;
using map::minimap::ChunkKey;
using map::minimap::MinimapCell;
using map::position::Position;

// A view and not a copy: the string must outlive the span.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A chunk is 64 by 64 tiles. The chunk number is the coordinate divided by 64, and the cell is the
// rest of y times 64 plus the rest of x: tile (32000, 31950) is in chunk (500, 499) with rests 0
// and 14, so cell 14 * 64 + 0 = 896.
TEST(ChunkFile, ChunkAndCellOfATile) {
    struct Case {
        Position tile;
        ChunkKey chunk;
        std::size_t cell;
    };
    for (const Case& c : std::vector<Case>{
             {{0, 0, 7}, {0, 0, 7}, 0},
             {{63, 64, 7}, {0, 1, 7}, 63},
             {{64, 63, 7}, {1, 0, 7}, 4032},
             {{32768, 31744, 7}, {512, 496, 7}, 0},
             {{32000, 31950, 7}, {500, 499, 7}, 14 * 64 + 0},
             {{65535, 65535, 15}, {1023, 1023, 15}, 4095},
         }) {
        EXPECT_EQ(map::minimap::chunk_of(c.tile), c.chunk) << fmt::format("{}", c.tile);
        EXPECT_EQ(map::minimap::cell_index(c.tile), c.cell) << fmt::format("{}", c.tile);
    }
    // The floor is a folder of its own and is not part of the file name.
    EXPECT_EQ(map::minimap::chunk_file_path("data", {512, 496, 7}), std::filesystem::path("data/minimap/7/512_496.bin"));
}

// Pins the layout on disk: two bytes per cell, colour first, then speed, so cell 130 is at bytes
// 260 and 261. The known flag has no byte; a speed of 255 stands for an unknown cell.
TEST(ChunkFile, GoldenBytesOfASmallChunk) {
    ChunkCells cells{};
    cells[130] = {1, 150, 12};   // seen, walkable at speed 150, colour 12
    cells[131] = {1, 0, 129};    // seen, blocked
    cells[4095] = {0, 255, 7};   // loaded as unknown with a colour byte
    std::string want;
    // The length is given because the first byte is a zero, which would end a plain literal at
    // once.
    for (int i = 0; i < 4096; ++i) want += std::string("\x00\xff", 2);
    want[260] = 12;
    want[261] = static_cast<char>(150);
    want[262] = static_cast<char>(129);
    want[263] = 0;
    // Only the colour byte of cell 4095 changes; its speed byte is 255 already from the fill.
    want[8190] = 7;
    EXPECT_EQ(map::minimap::encode_chunk(cells), want);

    // Read back: the seen cells are known with their values, the blocked one
    // known and blocked, the others unknown (255 kept in their speed).
    const ChunkCells back = map::minimap::decode_chunk(bytes_of(want));
    EXPECT_EQ(back[130], (MinimapCell{1, 150, 12}));
    EXPECT_EQ(back[131], (MinimapCell{1, 0, 129}));
    EXPECT_EQ(back[0], (MinimapCell{0, 255, 0}));
    EXPECT_EQ(back[4095], (MinimapCell{0, 255, 7}));
    EXPECT_EQ(map::minimap::encode_chunk(back), want) << "a loaded chunk is written back unchanged";
}

// A cell needs both its bytes, so 101 bytes give 50 cells and the odd byte is dropped. Whatever
// lies past 8192 bytes is ignored.
TEST(ChunkFile, ShortAndLongFilesFillWhatTheyHold) {
    struct Case {
        std::size_t size;
        std::size_t cells_read;
    };
    for (const Case& c : std::vector<Case>{{8192, 4096}, {8193, 4096}, {100, 50}, {101, 50}, {1, 0}, {0, 0}}) {
        // Every pair (3, 9): a known cell of colour 3 and speed 9.
        std::string bytes;
        for (std::size_t i = 0; i < c.size; ++i) bytes += static_cast<char>(i % 2 == 0 ? 3 : 9);
        const ChunkCells cells = map::minimap::decode_chunk(bytes_of(bytes));
        std::size_t known = 0;
        // known is 0 or 1, so the sum is the number of known cells.
        for (const MinimapCell& cell : cells) known += cell.known;
        EXPECT_EQ(known, c.cells_read) << c.size << " bytes";
        // The first cell past the data keeps its default. A full chunk has no such cell, and index
        // 4096 would be out of range.
        if (c.cells_read < 4096) EXPECT_EQ(cells[c.cells_read], MinimapCell{}) << c.size << " bytes";
    }
}

// A number is accepted in one spelling only, without sign, space or leading zero, so two names
// can't mean the same chunk. Floors end at 15 and chunk numbers at 1023.
TEST(ChunkFile, OnlyNamesTheClientWritesAreAccepted) {
    struct Case {
        std::string floor, file;
        std::optional<ChunkKey> key;
    };
    const std::vector<Case> cases{
        {"7", "12_13.bin", ChunkKey{12, 13, 7}},
        {"0", "0_0.bin", ChunkKey{0, 0, 0}},
        {"15", "1023_1023.bin", ChunkKey{1023, 1023, 15}},
        {"7", "12_x.bin", {}},
        {"7", "12-13.bin", {}},
        {"7", "12_13_14.bin", {}},
        {"7", "12_13.dat", {}},
        {"7", "12_13.bin.tmp", {}},
        {"7", "12_13.tmp", {}},
        {"7", "70000_1.bin", {}},
        {"7", "1024_0.bin", {}},
        {"7", "012_13.bin", {}},
        {"7", "+1_2.bin", {}},
        {"7", "_2.bin", {}},
        {"7", "1_.bin", {}},
        {"7", ".bin", {}},
        {"7", "1_2.BIN", {}},
        {"7", " 1_2.bin", {}},
        {"300", "1_1.bin", {}},
        {"16", "1_1.bin", {}},
        {"07", "1_1.bin", {}},
        {"-1", "1_1.bin", {}},
        {"", "1_1.bin", {}},
        {"7a", "1_1.bin", {}},
    };
    // A full-sized content shared by all rows, so that the names alone decide the outcome.
    const std::string bytes(8192, '\0');
    for (const Case& c : cases) {
        const auto read = map::minimap::read_chunk_file(c.floor, c.file, bytes_of(bytes));
        // Must stop on a mismatch: below, the key is read without another check.
        ASSERT_EQ(read.has_value(), c.key.has_value()) << c.floor << "/" << c.file;
        if (read) EXPECT_EQ(read->key, *c.key) << c.floor << "/" << c.file;
    }
}

}  // namespace
