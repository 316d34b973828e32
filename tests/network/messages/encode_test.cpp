/*
 * Checks that MessageCodec::encode turns client messages into exact wire bytes and appends them to
 * the caller's buffer. A table pairs messages with their frames in hex, and further tests cover
 * the length field, several frames in one buffer and the largest payload. A second parameterised
 * test gives the codec messages that are too long, and expects a refusal, an unchanged buffer and
 * one logged error.
 */
#include "src/network/messages/codec.hpp"
#include "tests/support/protocol/hex.hpp"
#include "tests/support/protocol/log_capture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace network::messages {
namespace {

using support::protocol::hex;
using support::protocol::to_hex;

std::string encoded(const ClientMessage& m) {
    std::vector<uint8_t> out;
    // An EXPECT inside a helper still fails the running test; a refused message then also shows up
    // as a mismatch against the expected hex.
    EXPECT_TRUE(MessageCodec{}.encode(m, out));
    return to_hex(out);
}

struct GoldenCase {
    std::string name;
    ClientMessage message;
    std::string bytes;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class ClientGolden : public testing::TestWithParam<GoldenCase> {};

// The expected text goes through hex and back, so both sides are in to_hex's own spelling and only
// the bytes matter.
TEST_P(ClientGolden, EncodesToTheWireBytes) { EXPECT_EQ(encoded(GetParam().message), to_hex(hex(GetParam().bytes))); }

// Numbers go low byte first. Text that ends a message, as in Say, Login and OpenPmChat, has no
// length of its own and runs to the end of the payload, while a player name in front of it does:
// "02 02 00 42 6F 68 69" is key tag 2, a two-byte name, then "hi". An absent agent is FF FF. A
// spell with no param and one with an empty param give the same bytes, so the wire cannot tell
// them apart.
std::vector<GoldenCase> golden_cases() {
    return {
        {"Ping", Ping{}, "01 00 00"},
        {"Logout", Logout{}, "01 00 09"},
        {"CloseShop", CloseShop{}, "01 00 15"},
        {"GetPlayerPosition", GetPlayerPosition{}, "01 00 03"},
        {"RequestChannels", RequestChannels{}, "01 00 0D"},
        {"MovePlayerSouth", MovePlayer{WalkDirection::South}, "02 00 02 03"},
        {"MovePlayerNorthEast", MovePlayer{WalkDirection::NorthEast}, "02 00 02 04"},
        {"MovePlayerEast", MovePlayer{WalkDirection::East}, "02 00 02 01"},
        {"ChangeDirectionWest", ChangeDirection{Direction::West}, "02 00 08 04"},
        {"ChangeDirectionNorth", ChangeDirection{Direction::North}, "02 00 08 01"},
        {"SayLocal", Say{"hi", ChannelKey::local()}, "04 00 0C 01 68 69"},
        {"SayChannel", Say{"hi", ChannelKey::channel(5)}, "06 00 0C 03 05 00 68 69"},
        {"SayPlayer", Say{"hi", ChannelKey::player("Bo")}, "08 00 0C 02 02 00 42 6F 68 69"},
        {"SetTargetNone", SetTarget{std::nullopt, 1}, "07 00 11 FF FF 01 00 00 00"},
        {"SetTargetAgent", SetTarget{AgentId{0x0304}, 0x01020304}, "07 00 11 04 03 04 03 02 01"},
        {"CastSpellNoParam", CastSpell{SpellId{7}, SpellTarget::none(), std::nullopt}, "06 00 12 07 00 00 00 00"},
        {"CastSpellEmptyParam", CastSpell{SpellId{7}, SpellTarget::none(), ""}, "06 00 12 07 00 00 00 00"},
        {"CastSpellAgentParam", CastSpell{SpellId{7}, SpellTarget::at_agent(AgentId{9}), "x"},
         "09 00 12 07 00 01 09 00 01 00 78"},
        {"CastSpellPosition", CastSpell{SpellId{7}, SpellTarget::at_position({1, 2, 3}), std::nullopt},
         "0B 00 12 07 00 02 01 00 02 00 03 00 00"},
        {"MoveItem", MoveItem{{0x0102, 0x0304, 7}, ItemId{0x0A0B}, 3, 1, {5, 6, 8}},
         "0F 00 04 02 01 04 03 07 0B 0A 03 01 05 00 06 00 08"},
        {"UseItem", UseItem{{1, 2, 3}, ItemId{100}, 2}, "09 00 05 01 00 02 00 03 64 00 02"},
        {"CloseContainer", CloseContainer{ContainerId{3}}, "03 00 06 03 00"},
        {"OpenParentContainer", OpenParentContainer{ContainerId{3}}, "03 00 07 03 00"},
        {"UseItemWithAgent", UseItemWith{{1, 2, 3}, ItemId{4}, 5, {6, 7, 8}, ItemId{9}, 10, AgentId{0x0102}},
         "13 00 0A 01 00 02 00 03 04 00 05 06 00 07 00 08 09 00 0A 02 01"},
        {"UseItemWithoutAgent", UseItemWith{{1, 2, 3}, ItemId{4}, 5, {6, 7, 8}, ItemId{9}, 10, std::nullopt},
         "13 00 0A 01 00 02 00 03 04 00 05 06 00 07 00 08 09 00 0A FF FF"},
        {"Look", Look{{0x0100, 2, 7}}, "06 00 0B 00 01 02 00 07"},
        {"OpenChannel", OpenChannel{0x0203}, "03 00 0E 03 02"},
        {"CloseChannel", CloseChannel{0x0203}, "03 00 0F 03 02"},
        {"OpenPmChat", OpenPmChat{"Al"}, "03 00 10 41 6C"},
        {"ShopBuy", ShopBuy{ItemId{0x0102}, 3, 4}, "05 00 13 02 01 03 04"},
        {"ShopSell", ShopSell{ItemId{0x0102}, 3, 4}, "05 00 14 02 01 03 04"},
        {"Login", Login{"tok"}, "04 00 01 74 6F 6B"},
    };
}

INSTANTIATE_TEST_SUITE_P(Messages, ClientGolden, testing::ValuesIn(golden_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(ClientEncode, LoginFrameHoldsTheTokenAndNothingAfterIt) {
    // 300 characters make the payload 301 = 0x012D bytes, so both length bytes are non-zero and
    // swapping them would be noticed.
    const std::string token(300, 'k');
    std::vector<uint8_t> out;
    ASSERT_TRUE(MessageCodec{}.encode(Login{token}, out));
    // Two length bytes, one opcode, then the token with no prefix or terminator.
    ASSERT_EQ(out.size(), 2 + 1 + token.size());
    EXPECT_EQ(out[0] | (out[1] << 8), static_cast<int>(token.size() + 1));
    EXPECT_EQ(out[2], 0x01);
    EXPECT_EQ(std::string(out.begin() + 3, out.end()), token);
}

TEST(ClientEncode, SecondFrameLandsBehindTheFirstWithItsOwnLength) {
    std::vector<uint8_t> out;
    MessageCodec codec;
    ASSERT_TRUE(codec.encode(Say{"hi", ChannelKey::local()}, out));
    // encode appends and does not clear the buffer, and the second length counts only its own
    // payload of one byte.
    ASSERT_TRUE(codec.encode(Logout{}, out));
    EXPECT_EQ(to_hex(out), "04 00 0C 01 68 69 01 00 09");
}

TEST(ClientEncode, LargestPayloadStillFits) {
    std::vector<uint8_t> out;
    // opcode + key tag + 65,533 bytes of text = 65,535.
    ASSERT_TRUE(MessageCodec{}.encode(Say{std::string(65533, 'a'), ChannelKey::local()}, out));
    ASSERT_EQ(out.size(), 2u + 65535u);
    // FF FF is the largest length the field can state; one more character would be refused, as the
    // SayText case below shows.
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xFF);
}

// A payload over 65,535 bytes cannot carry a true length: the message is
// dropped with an error naming its kind, and frames already in the buffer stay.
struct OversizeCase {
    std::string name;
    ClientMessage message;
    // Text that must occur somewhere in the logged error, not the whole message.
    std::string kind;
};

void PrintTo(const OversizeCase& c, std::ostream* os) { *os << c.name; }

class OversizedMessage : public testing::TestWithParam<OversizeCase> {};

TEST_P(OversizedMessage, IsDroppedWithAnErrorNamingItsKind) {
    support::protocol::LogCapture log;
    // Starts with a complete Ping frame, so the test can see that a refusal neither removes
    // earlier frames nor leaves part of its own behind.
    std::vector<uint8_t> out{0x01, 0x00, 0x00};
    EXPECT_FALSE(MessageCodec{}.encode(GetParam().message, out));
    EXPECT_EQ(to_hex(out), "01 00 00");

    auto records = log.records();
    // One refusal must log exactly once; the ASSERT also guards the indexing below.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, spdlog::level::err);
    EXPECT_EQ(records[0].target, "velmoran_client::network::messages");
    EXPECT_NE(records[0].text.find(GetParam().kind), std::string::npos) << records[0].text;
}

// Except for the 70,000-character name, these are one byte over the limit. SayText is opcode, key
// tag and 65,534 characters = 65,536; the spell is opcode, two-byte id, target tag, two-byte param
// length and 65,530 characters = 65,536.
INSTANTIATE_TEST_SUITE_P(
    Messages, OversizedMessage,
    testing::Values(OversizeCase{"SayText", Say{std::string(65534, 'a'), ChannelKey::local()}, "Say"},
                    OversizeCase{"SayPlayerName", Say{"", ChannelKey::player(std::string(70000, 'n'))}, "Say"},
                    OversizeCase{"LoginToken", Login{std::string(65535, 't')}, "Login"},
                    OversizeCase{"OpenPmChatName", OpenPmChat{std::string(65535, 'n')}, "OpenPmChat"},
                    OversizeCase{"CastSpellParam",
                                 CastSpell{SpellId{1}, SpellTarget::none(), std::string(65530, 'p')}, "CastSpell"}),
    [](const auto& info) { return info.param.name; });

TEST(ClientEncode, DroppedLoginDoesNotLogItsToken) {
    support::protocol::LogCapture log;
    std::vector<uint8_t> out;
    // With the opcode this is 65,536 bytes, one too many, so the error path runs with a token in
    // hand.
    std::string token(65535, 'Z');
    EXPECT_FALSE(MessageCodec{}.encode(Login{token}, out));
    // Searches for a short run of the token's letter rather than the whole token, so even a
    // shortened excerpt in a log line fails the test.
    for (const auto& r : log.records()) EXPECT_EQ(r.text.find("ZZZZ"), std::string::npos);
}

}  // namespace
}  // namespace network::messages
