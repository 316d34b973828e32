// The decoder's fuzz seeds are generated from the protocol samples, so they
// stay valid frames as the protocol changes. This test checks the committed
// seeds against what the samples encode to; with VELMORAN_WRITE_SEEDS=1 in
// the environment it writes them instead.
#include "src/network/messages/codec.hpp"
#include "tests/support/protocol/hex.hpp"
#include "tests/support/protocol/samples.hpp"
#include "tools/server_kit/server_codec.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace network::messages {
namespace {

using Seeds = std::map<std::string, std::vector<uint8_t>>;

// Maps each seed's file name to its bytes. A sample that fails to encode is recorded with
// EXPECT_TRUE and the loop goes on, since the ASSERT macros cannot be used in a function that
// returns a value.
Seeds expected_seeds() {
    Seeds seeds;
    std::vector<uint8_t> stream;
    int index = 0;
    for (const auto& m : support::protocol::server_samples()) {
        std::vector<uint8_t> frame;
        EXPECT_TRUE(server_kit::encode_server(m, frame));
        // The copy into the stream has to come before the next line, which moves the frame's bytes
        // away.
        stream.insert(stream.end(), frame.begin(), frame.end());
        // The name holds the sample's position, padded to two digits, so reordering the samples or
        // inserting one renames the seeds after it.
        seeds[fmt::format("kind_{:02}_{}", index++, kind_name(m))] = std::move(frame);
    }
    seeds["stream_every_kind"] = stream;
    seeds["stream_cut_short"] = std::vector<uint8_t>(stream.begin(), stream.begin() + stream.size() / 2);

    using support::protocol::hex;
    // The frames below are written by hand. The first two bytes are the length, low byte first,
    // and count what follows them: 02 00 24 00 announces two bytes, 24 and 00. When editing a
    // frame, keep this length in step unless the mismatch is the point.
    seeds["error_empty_payload"] = hex("00 00");
    seeds["error_opcode"] = hex("01 00 27");
    seeds["error_trailing"] = hex("02 00 24 00");
    seeds["error_facing"] = hex("04 00 0E 07 00 05");
    seeds["error_string_length"] = hex("07 00 15 0A 00 61 62 63 64");
    seeds["error_odd_offsets"] = hex("0B 00 19 01 00 01 00 02 00 03 01 02 03");
    seeds["error_hostile_count"] = hex("03 00 20 FF FF");
    seeds["skills_unknown_skill"] =
        hex("19 00 1C 05 00 00 00 00 00 00 00 03 01 0A 00 10 27 09 05 00 00 00 02 0B 00 01 00");
    seeds["lossy_string"] = hex("0A 00 15 07 00 C3 28 ED A0 80 F4 90");
    seeds["tile_overfull"] =
        hex("2C 00 03 01 00 02 00 03 01 00 01 02 00 02 03 00 03 04 00 04 05 00 05 06 00 06 07 00 07 08 00 08 09 00 09 "
            "0A 00 0A 0B 00 0B 0C 00 0C FF FF");
    return seeds;
}

std::filesystem::path corpus_dir() {
    return std::filesystem::path(VELMORAN_SOURCE_DIR) / "tests/fuzz/corpus/message_decode";
}

// A file that cannot be opened yields an empty vector and no exception, so the caller tests for
// existence first to tell a missing seed from a stale one.
std::vector<uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SeedCorpus, MatchesTheProtocolSamples) {
    const Seeds seeds = expected_seeds();
    // Writing needs the exact value 1; an unset variable or another value leaves the corpus
    // untouched.
    if (const char* write = std::getenv("VELMORAN_WRITE_SEEDS"); write && std::string(write) == "1") {
        std::filesystem::create_directories(corpus_dir());
        for (const auto& [name, bytes] : seeds) {
            // The stream is closed at the end of each pass, so the bytes are on file before the
            // comparison below reads them. Truncating keeps the tail of a longer old seed from
            // surviving.
            std::ofstream out(corpus_dir() / name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    // The comparison also runs after writing, which confirms what was written. Names come from the
    // map, so additional files in the directory have no effect on the result.
    for (const auto& [name, bytes] : seeds) {
        const auto path = corpus_dir() / name;
        ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing; run with VELMORAN_WRITE_SEEDS=1";
        EXPECT_EQ(read_file(path), bytes) << path << " is stale; run with VELMORAN_WRITE_SEEDS=1";
    }
}

}  // namespace
}  // namespace network::messages
