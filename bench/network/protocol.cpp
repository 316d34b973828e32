// Decoding speed of server messages: a mixed stream as a game session sends
// it (goal: at least 500 MB/s) and a full map description with ten items on
// every tile (goal: at most 20 µs per message).
#include "src/network/messages/codec.hpp"

#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

namespace {

using namespace network::messages;

// Appends one frame written by `body` after the opcode.
template <class Body>
void frame(std::vector<uint8_t>& out, uint8_t op, Body&& body) {
    append_frame(out, [&](WireWriter& w) {
        w.u8(op);
        body(w);
    });
}

// Writes a list without a length: kNoId ends it, so first_id + i must not reach that value. Three
// items from 400 give (400, 1), (401, 2), (402, 3) and the end mark, 11 bytes; zero items give the
// mark alone.
void tile(WireWriter& w, size_t items, uint16_t first_id) {
    for (size_t i = 0; i < items; ++i) {
        w.u16(static_cast<uint16_t>(first_id + i));
        w.u8(static_cast<uint8_t>(i + 1));
    }
    w.u16(kNoId);
}

// No tile count goes into the frame, so the number of lists rests on the two block constants
// alone.
void describe_map(std::vector<uint8_t>& out, size_t items_per_tile) {
    frame(out, DescribeMap::opcode, [&](WireWriter& w) {
        w.position({1000, 2000, 7});
        w.u8(7);
        // First ids rise by one per tile, so neighbours overlap: with two items, tile 0 holds 100
        // and 101, tile 1 holds 101 and 102.
        for (size_t t = 0; t < kMapBlockColumns * kMapBlockRows; ++t) tile(w, items_per_tile, static_cast<uint16_t>(100 + t));
    });
}

// A hundred messages in the proportions of a busy session: mostly creature
// moves and health changes, chat, effects and tile changes, some spawns and
// walk acknowledgements, and one map description.
std::vector<uint8_t> mixed_stream() {
    // The loop counts below add up to the hundred: 30 moves, four kinds at 10, four at 5, 9 walk
    // acknowledgements and 1 map. Changing one shifts the mix that the speed is measured for.
    std::vector<uint8_t> out;
    constexpr std::string_view chat = "anyone selling fire runes near the depot? paying well";
    for (int i = 0; i < 30; ++i)
        frame(out, MoveAgent::opcode, [&](WireWriter& w) {
            w.u16(static_cast<uint16_t>(0x2000 + i));
            w.u8(to_wire(WalkDirection::East));
            w.position({1001, 2001, 7});
            w.u8(1);
        });
    for (int i = 0; i < 10; ++i)
        frame(out, AgentLifeUpdated::opcode, [&](WireWriter& w) {
            w.u16(0x2000);
            w.u32(150);
            w.u32(200);
        });
    for (int i = 0; i < 10; ++i)
        frame(out, ChatMessage::opcode, [&](WireWriter& w) {
            w.string_u16("Mira Longname");
            w.u8(to_wire(ChatMessageType::Channel));
            w.u16(4);
            w.u8(1);
            w.position({1000, 2001, 7});
            w.string_u16(chat);
        });
    for (int i = 0; i < 10; ++i)
        frame(out, TileUpdated::opcode, [&](WireWriter& w) {
            w.position({1002, 2003, 7});
            tile(w, 3, 400);
        });
    for (int i = 0; i < 10; ++i)
        frame(out, ShowEffect::opcode, [&](WireWriter& w) {
            w.u16(13);
            w.position({1000, 2000, 7});
            // Nine signed offsets cover the 3 by 3 square around the position, row by row: d = 0
            // gives (-1, -1), d = 4 gives (0, 0), d = 8 gives (1, 1).
            for (int d = 0; d < 9; ++d) {
                w.i8(static_cast<int8_t>(d % 3 - 1));
                w.i8(static_cast<int8_t>(d / 3 - 1));
            }
        });
    for (int i = 0; i < 5; ++i)
        frame(out, SpawnAgent::opcode, [&](WireWriter& w) {
            w.u16(static_cast<uint16_t>(0x3000 + i));
            w.position({1003, 2004, 7});
            w.u8(to_wire(Direction::South));
            w.string_u16("Cave Rat");
            w.u32(100);
            w.outfit({OutfitId{35}, {1, 2, 3, 4}});
            w.u16(150);
            w.u8(to_wire(AgentKind::Creature));
            w.u8(1);
        });
    // Uses the ids of the spawn loop above, 0x3000 to 0x3004, so each removal matches a spawn.
    for (int i = 0; i < 5; ++i) frame(out, RemoveAgent::opcode, [&](WireWriter& w) { w.u16(static_cast<uint16_t>(0x3000 + i)); });
    for (int i = 0; i < 5; ++i)
        frame(out, TextMessage::opcode, [&](WireWriter& w) {
            w.string_u16("You see a wooden chest.");
            w.u8(to_wire(TextMessageType::Look));
        });
    for (int i = 0; i < 5; ++i)
        frame(out, FloatingText::opcode, [&](WireWriter& w) {
            w.string_u16("-12");
            w.position({1001, 2001, 7});
            w.u8(to_wire(FloatingTextType::HitPoints));
            w.u8(1);
            w.u8(255);
            w.u8(0);
            w.u8(0);
        });
    for (int i = 0; i < 9; ++i)
        frame(out, PlayerWalkAck::opcode, [&](WireWriter& w) {
            w.position({1001, 2000, 7});
            w.u8(7);
            // This byte and the bound of the loop below are both 14 and have to change together.
            w.u8(14);
            for (int t = 0; t < 14; ++t) tile(w, 2, static_cast<uint16_t>(500 + t));
            w.u8(0xFF);
        });
    describe_map(out, 2);
    return out;
}

// The stream is built once, before the timed loop, so encoding it costs the result nothing. Each
// iteration walks a fresh view over the same bytes, cutting r.consumed off the front after every
// message.
void BM_DecodeMixedStream(benchmark::State& state) {
    const std::vector<uint8_t> stream = mixed_stream();
    const MessageCodec codec;
    size_t messages = 0;
    for (auto _ : state) {
        std::span<const uint8_t> rest(stream);
        for (;;) {
            DecodeResult r = codec.decode(rest);
            // The only way out of the inner loop. The stream consists of whole frames, so it is
            // taken once rest has run empty.
            if (r.waiting()) break;
            benchmark::DoNotOptimize(r.message());
            rest = rest.subspan(r.consumed);
            ++messages;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
    state.counters["stream_bytes"] = static_cast<double>(stream.size());
}
BENCHMARK(BM_DecodeMixedStream);

// The buffer holds one frame, so every iteration decodes it from the start and r.consumed is not
// needed. Each tile takes 10 * 3 + 2 = 32 bytes.
void BM_DecodeDescribeMapTenItemsPerTile(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    describe_map(bytes, 10);
    const MessageCodec codec;
    for (auto _ : state) {
        DecodeResult r = codec.decode(bytes);
        // Without this check a failed decode would pass for a very fast one.
        if (r.message() == nullptr) state.SkipWithError("the map description did not decode");
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeDescribeMapTenItemsPerTile)->Unit(benchmark::kMicrosecond);

}  // namespace
