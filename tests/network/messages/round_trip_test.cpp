// Both directions of every kind through the client's codec and the test
// server's mirror of it.
#include "src/network/messages/codec.hpp"
#include "tests/support/protocol/printers.hpp"
#include "tests/support/protocol/samples.hpp"
#include "tools/server_kit/server_codec.hpp"

#include <gtest/gtest.h>

#include <set>

namespace network::messages {
namespace {

using support::protocol::client_samples;
using server_kit::decode_client;
using server_kit::encode_server;
using support::protocol::server_samples;

// The decoding tests loop over the sample lists and would silently skip a kind that has no sample.
// Comparing the number of distinct variant indexes with the size of the variant makes such a gap
// fail here. A set drops duplicates, so two samples of one kind count once.
TEST(RoundTrip, SamplesCoverEveryKind) {
    std::set<size_t> server_kinds, client_kinds;
    for (const auto& m : server_samples()) server_kinds.insert(m.index());
    for (const auto& m : client_samples()) client_kinds.insert(m.index());
    EXPECT_EQ(server_kinds.size(), std::variant_size_v<ServerMessage>);
    EXPECT_EQ(client_kinds.size(), std::variant_size_v<ClientMessage>);
}

TEST(RoundTrip, EveryServerKindDecodesToWhatWasSent) {
    for (const auto& sent : server_samples()) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(encode_server(sent, bytes));
        DecodeResult result = MessageCodec{}.decode(bytes);
        ASSERT_NE(result.message(), nullptr)
            << kind_name(sent) << ": " << (result.error() ? result.error()->message() : "waiting");
        EXPECT_EQ(*result.message(), sent);
        // Two length bytes open the frame, so the opcode is the byte at index 2.
        EXPECT_EQ(opcode(*result.message()), bytes[2]);
        // A consumed count that is off by even one byte would make a reader start the next frame
        // in the wrong place.
        EXPECT_EQ(result.consumed, bytes.size());
    }
}

TEST(RoundTrip, EveryClientKindDecodesToWhatWasSent) {
    for (const auto& sent : client_samples()) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(MessageCodec{}.encode(sent, bytes));
        auto result = decode_client(bytes);
        ASSERT_NE(result.message(), nullptr)
            << kind_name(sent) << ": " << (result.error() ? result.error()->message() : "waiting");
        EXPECT_EQ(*result.message(), sent);
        EXPECT_EQ(result.consumed, bytes.size());
    }
}

TEST(RoundTrip, StreamOfEveryKindDecodesInOrderWhateverTheReadSizes) {
    const auto sent = server_samples();
    std::vector<uint8_t> stream;
    // encode_server appends to the vector it is given, so the frames end up back to back in sample
    // order.
    for (const auto& m : sent) ASSERT_TRUE(encode_server(m, stream));

    // Bytes arrive in reads of 1, 7 and 1000 bytes, as a socket might hand them over.
    for (size_t chunk : {size_t{1}, size_t{7}, size_t{1000}}) {
        std::vector<uint8_t> buffer;
        std::vector<ServerMessage> received;
        for (size_t offset = 0; offset < stream.size(); offset += chunk) {
            const size_t n = std::min(chunk, stream.size() - offset);
            buffer.insert(buffer.end(), stream.begin() + offset, stream.begin() + offset + n);
            // One read may complete several frames or none, so decoding repeats until the codec
            // reports that it is waiting. An empty buffer counts as waiting too, which ends the
            // loop after the last frame.
            for (;;) {
                DecodeResult r = MessageCodec{}.decode(buffer);
                // Waiting has to be ruled out before the null check below, because that check's
                // failure text dereferences the error.
                if (r.waiting()) break;
                ASSERT_NE(r.message(), nullptr) << r.error()->message();
                received.push_back(std::move(*r.message()));
                buffer.erase(buffer.begin(), buffer.begin() + r.consumed);
            }
        }
        EXPECT_TRUE(buffer.empty());
        EXPECT_EQ(received, sent) << "reads of " << chunk;
    }
}

// Text is carried as UTF-8 both ways; what the client sends in a run-to-the-end
// field arrives unchanged.
TEST(RoundTrip, NonAsciiTextSurvives) {
    // These 9 characters take 15 bytes in UTF-8, so a codec that measured text in characters would
    // cut it short.
    const ClientMessage sent = Say{"Grüße, 世界", ChannelKey::channel(3)};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(MessageCodec{}.encode(sent, bytes));
    auto result = decode_client(bytes);
    ASSERT_NE(result.message(), nullptr);
    EXPECT_EQ(*result.message(), sent);
}

}  // namespace
}  // namespace network::messages
