/*
 * Feeds hex-written frames to MessageCodec::decode and checks both the outcome and how many bytes
 * were consumed. A frame is a two-byte length, low byte first, then a payload that starts with an
 * opcode byte. Most cases are rows of one table run by a single parameterised test; separate tests
 * cover the skill list's warning, several or partial frames in a buffer, and the large map block
 * built by a helper. The last tests check the converters between wire bytes and enumerations on
 * their own.
 */
#include "src/network/messages/codec.hpp"
#include "tests/support/protocol/hex.hpp"
#include "tests/support/protocol/log_capture.hpp"
#include "tests/support/protocol/printers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace network::messages {
namespace {

using support::protocol::hex;

// ---------------------------------------------------------------- the case table

struct Expect {
    // Counts the two length bytes as well as the payload. It is 0 while waiting, but a frame that
    // fails still counts in full: "03 00 00 AA BB" fails and consumes 5, so a reader can step over
    // it to the next frame.
    size_t consumed = 0;
    // The alternatives are the three things a decode can give: wait for more, a message, or an
    // error.
    std::variant<NeedMoreBytes, ServerMessage, CodecError> outcome;
};

struct DecodeCase {
    // Also becomes the gtest case name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    std::string name;
    std::string bytes;
    Expect expect;
};

// Waiting consumes nothing, because the same bytes must be offered again once more have arrived.
Expect waits() { return {0, NeedMoreBytes{}}; }
Expect fails(size_t consumed, CodecError e) { return {consumed, e}; }
Expect gives(size_t consumed, ServerMessage m) { return {consumed, std::move(m)}; }

// Fills slots from the front and leaves the rest empty. There is no bounds check, so pass at most
// TileItems::kSlots entries.
TileItems tile(std::initializer_list<ItemEntry> entries) {
    TileItems t;
    size_t i = 0;
    for (const auto& e : entries) t.items[i++] = e;
    return t;
}

std::vector<DecodeCase> decode_cases() {
    // Shared by unknown opcodes and enumeration bytes outside their range. The frame is still
    // consumed whole: "04 00 0E 07 00 05" has facing 5, fails, and takes all 6 bytes.
    const auto wrong = CodecError::wrong_sequence();
    // The width is that of the value being read, not the number of bytes lacking. "03 00 17 01 02"
    // has two of the four bytes of a u32 and gives 4; a string announcing 10 bytes with only 4
    // present gives 10.
    const auto mid = [](size_t w) { return CodecError::payload_ended_mid_field(w); };
    // Counts what is left after the last field. For the offset list that is what does not make a
    // pair: three bytes "01 02 03" are one offset and one byte over.
    const auto trailing = [](size_t n) { return CodecError::trailing_bytes(n); };

    // The message that spawn_head decodes to once a kind and a stack byte are added. The head is
    // 26 bytes and stops before those two, so the rows can vary the kind: 26 + 2 = 28 = 0x1C, the
    // length they write, and 30 bytes consumed with the length itself. Change a field here and the
    // hex must change with it.
    SpawnAgent spawned;
    spawned.agent_id = AgentId{7};
    spawned.position = {1, 2, 3};
    spawned.facing = Direction::South;
    spawned.name = "Rat";
    spawned.health = 100;
    spawned.outfit = {OutfitId{0x20}, {1, 2, 3, 4}};
    spawned.speed = 0x00C8;
    spawned.kind = AgentKind::Player;
    spawned.stack = 1;
    // SpawnAgent: agent, position, facing, name, health, outfit, speed, kind, stack.
    const std::string spawn_head = "11 07 00 01 00 02 00 03 03 03 00 52 61 74 64 00 00 00 20 00 01 02 03 04 C8 00";

    // A length of 0 is a complete frame, yet it fails with width 1 because even the opcode is
    // lacking. Item runs end with FF FF and walk-ack groups with a single FF: "07 02 FF FF 64 00
    // 01 FF FF 08 00 FF" is floor 7 with two tiles, one empty and one holding item 100, then floor
    // 8 with none, then the end. In the twelve-entry tile, entries 11 and 12 are read but not
    // kept; if reading stopped at ten, their bytes would be left over and the frame would fail.
    return {
        // Framing: waiting, empty payloads, opcodes, trailing bytes.
        {"EmptyBufferWaits", "", waits()},
        {"OneByteWaits", "05", waits()},
        {"ShortPayloadWaits", "03 00 00 01", waits()},
        {"EmptyPayload", "00 00", fails(2, mid(1))},
        {"Pong", "01 00 00", gives(3, Pong{})},
        {"PlayerDied", "01 00 24", gives(3, PlayerDied{})},
        {"OneTrailingByte", "02 00 24 00", fails(4, trailing(1))},
        {"TwoTrailingBytesAfterPong", "03 00 00 AA BB", fails(5, trailing(2))},
        {"OpcodeAboveLast", "01 00 27", fails(3, wrong)},
        {"OpcodeFF", "01 00 FF", fails(3, wrong)},
        {"OnlyFirstFrameOfTwo", "01 00 24 01 00 00", gives(3, PlayerDied{})},

        // Enumeration bytes.
        {"FacingEast", "04 00 0E 07 00 02", gives(6, AgentChangedDirection{AgentId{7}, Direction::East})},
        {"FacingWest", "04 00 0E 07 00 04", gives(6, AgentChangedDirection{AgentId{7}, Direction::West})},
        {"FacingZero", "04 00 0E 07 00 00", fails(6, wrong)},
        {"FacingFive", "04 00 0E 07 00 05", fails(6, wrong)},
        {"SlotBothHandsNoItem", "04 00 0C 00 FF FF", gives(6, IventorySlotUpdated{InventorySlot::BothHands, std::nullopt})},
        {"SlotTrinketItem", "04 00 0C 0A 05 00", gives(6, IventorySlotUpdated{InventorySlot::Trinket, ItemId{5}})},
        {"SlotEleven", "04 00 0C 0B FF FF", fails(6, wrong)},
        {"WalkSouth", "0A 00 10 07 00 03 01 00 02 00 03 00",
         gives(12, MoveAgent{AgentId{7}, WalkDirection::South, {1, 2, 3}, 0})},
        {"WalkEight", "0A 00 10 07 00 08 01 00 02 00 03 00", fails(12, wrong)},
        {"TextMessageLook", "05 00 07 01 00 61 02", gives(7, TextMessage{"a", TextMessageType::Look})},
        {"TextMessageZero", "05 00 07 01 00 61 00", fails(7, wrong)},
        {"TextMessageFour", "05 00 07 01 00 61 04", fails(7, wrong)},
        {"FloatingCreatureSay", "0C 00 16 02 00 68 69 01 00 02 00 03 02 00",
         gives(14, FloatingText{"hi", {1, 2, 3}, FloatingTextType::CreatureSay, std::nullopt})},
        {"FloatingHitPointsColor", "0F 00 16 02 00 68 69 01 00 02 00 03 01 07 FF 80 00",
         gives(17, FloatingText{"hi", {1, 2, 3}, FloatingTextType::HitPoints, Color{0xFF, 0x80, 0x00}})},
        {"FloatingTypeThree", "0C 00 16 02 00 68 69 01 00 02 00 03 03 00", fails(14, wrong)},
        {"FloatingTypeZero", "0C 00 16 02 00 68 69 01 00 02 00 03 00 00", fails(14, wrong)},
        {"SkillUpdatedUnknownSkill", "06 00 1D 09 01 00 00 00", fails(8, wrong)},
        {"SkillUpdatedShielding", "06 00 1D 06 01 00 10 27",
         gives(8, SkillUpdated{Skill::Shielding, {1, 10000}})},
        {"SpawnAgentKindPlayer", "1C 00 " + spawn_head + " 00 01", gives(30, spawned)},
        {"SpawnAgentKindThree", "1C 00 " + spawn_head + " 03 01", fails(30, wrong)},
        {"ChatTypeFour", "0B 00 13 00 00 04 00 00 00 02 00 68 69", fails(13, wrong)},
        {"SpellAimableTwo", "0F 00 20 01 00 01 00 00 00 00 00 00 00 00 00 02 00", fails(17, wrong)},
        {"SpellGroupThree", "0F 00 20 01 00 01 00 00 00 00 00 00 00 00 00 01 03", fails(17, wrong)},
        {"SpellAimableOne", "0F 00 20 01 00 01 00 00 00 00 00 00 00 00 00 01 02",
         gives(17, SpellList{{SpellInfo{SpellId{1}, "", "", 0, 0, true, SpellGroup::Support}}})},

        // Flags, booleans and optional values: any non-zero flag means present.
        {"HasParentTwoIsTrue", "0C 00 08 05 00 08 02 01 42 64 00 03 FF FF",
         gives(14, OpenContainer{ContainerId{5}, 8, true, "B", {{ItemId{100}, 3}}})},
        {"ChatWithPosition", "11 00 13 01 00 41 03 05 00 09 01 00 02 00 03 02 00 68 69",
         gives(19, ChatMessage{"A", ChatMessageType::Channel, 5, Position{1, 2, 3}, "hi"})},
        {"ChatWithoutPosition", "0C 00 13 01 00 41 01 00 00 00 02 00 68 69",
         gives(14, ChatMessage{"A", ChatMessageType::Local, 0, std::nullopt, "hi"})},

        // The offset list takes the rest of the payload, in pairs.
        {"EffectNoOffsets", "08 00 19 01 00 01 00 02 00 03", gives(10, ShowEffect{EffectId{1}, {1, 2, 3}, {}})},
        {"EffectTwoOffsets", "0C 00 19 01 00 01 00 02 00 03 00 00 FF 01",
         gives(14, ShowEffect{EffectId{1}, {1, 2, 3}, {{0, 0}, {-1, 1}}})},
        {"EffectOddOffsets", "0B 00 19 01 00 01 00 02 00 03 01 02 03", fails(13, trailing(1))},

        // A payload ending inside a value names that value's width.
        {"ShortU16", "02 00 0F 07", fails(4, mid(2))},
        {"ShortU32", "03 00 17 01 02", fails(5, mid(4))},
        {"ShortU64", "02 00 1E 00", fails(4, mid(8))},
        {"ShortPositionZ", "05 00 05 01 00 02 00", fails(7, mid(1))},
        {"StringLongerThanPayload", "07 00 15 0A 00 61 62 63 64", fails(9, mid(10))},
        {"ShortStringPrefix", "02 00 15 01", fails(4, mid(2))},
        {"ShortTitlePrefix", "05 00 08 05 00 08 00", fails(7, mid(1))},
        {"ShortItemId", "04 00 09 01 00 05", fails(6, mid(2))},
        {"MissingSubtype", "05 00 09 01 00 05 00", fails(7, mid(1))},
        {"MissingRunEnd", "06 00 09 01 00 05 00 01", fails(8, mid(2))},
        // A count far beyond what the payload holds fails at the first missing
        // element (and reserves no more than the payload could hold).
        {"HostileChannelCount", "03 00 14 FF FF", fails(5, mid(2))},
        {"HostileSpellCount", "03 00 20 FF FF", fails(5, mid(2))},
        {"HostileOfferCount", "0D 00 25 00 00 00 00 00 00 00 00 00 00 FF FF", fails(15, mid(2))},
        {"HostileSkillCount", "0A 00 1C 00 00 00 00 00 00 00 00 FF", fails(12, mid(1))},

        // Strings are decoded as UTF-8 with U+FFFD for each maximal invalid subpart.
        {"LossyString", "05 00 15 02 00 C3 28", gives(7, PrivateChatOpened{"\xEF\xBF\xBD("})},
        {"ValidUtf8Kept", "06 00 15 03 00 E2 82 AC", gives(8, PrivateChatOpened{"\xE2\x82\xAC"})},
        {"TruncatedSequenceIsOneReplacement", "06 00 15 03 00 E2 82 41", gives(8, PrivateChatOpened{"\xEF\xBF\xBD" "A"})},
        {"SurrogateBytesAreThreeReplacements", "06 00 15 03 00 ED A0 80",
         gives(8, PrivateChatOpened{"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"})},
        {"OverlongIsTwoReplacements", "05 00 15 02 00 C0 AF", gives(7, PrivateChatOpened{"\xEF\xBF\xBD\xEF\xBF\xBD"})},
        {"EmptyString", "03 00 15 00 00", gives(5, PrivateChatOpened{""})},
        {"FourByteSequenceKept", "07 00 15 04 00 F0 9F 98 80", gives(9, PrivateChatOpened{"\xF0\x9F\x98\x80"})},
        {"SequenceCutByTheStringEnd", "06 00 15 03 00 F0 9F 98", gives(8, PrivateChatOpened{"\xEF\xBF\xBD"})},
        {"AboveU10FFFFIsFourReplacements", "07 00 15 04 00 F4 90 80 80",
         gives(9, PrivateChatOpened{"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"})},

        // Coordinates are passed on as the wire gives them, floors above 15 included.
        {"FloorAboveFifteenKept", "06 00 05 FF FF 00 00 C8", gives(8, PlayerPosition{{65535, 0, 200}})},

        // Lists.
        {"ChannelList", "0C 00 14 02 00 01 00 01 00 41 02 00 00 00",
         gives(14, ChannelList{{{1, "A"}, {2, ""}}})},
        {"WalkAckGroups", "12 00 04 01 00 02 00 03 07 02 FF FF 64 00 01 FF FF 08 00 FF",
         gives(20, PlayerWalkAck{{1, 2, 3}, {{7, {TileItems{}, tile({{ItemId{100}, 1}})}}, {8, {}}}})},
        {"WalkAckNoGroups", "07 00 04 01 00 02 00 03 FF", gives(9, PlayerWalkAck{{1, 2, 3}, {}})},
        {"TileOfTwelveKeepsTen",
         "2C 00 03 01 00 02 00 03 01 00 01 02 00 02 03 00 03 04 00 04 05 00 05 06 00 06 07 00 07 08 00 08 09 00 09 0A "
         "00 0A 0B 00 0B 0C 00 0C FF FF",
         gives(46, TileUpdated{{1, 2, 3},
                               tile({{ItemId{1}, 1}, {ItemId{2}, 2}, {ItemId{3}, 3}, {ItemId{4}, 4}, {ItemId{5}, 5},
                                     {ItemId{6}, 6}, {ItemId{7}, 7}, {ItemId{8}, 8}, {ItemId{9}, 9},
                                     {ItemId{10}, 10}})})},
        {"EmptyRunIsEmptyTile", "08 00 03 01 00 02 00 03 FF FF", gives(10, TileUpdated{{1, 2, 3}, TileItems{}})},
        {"EmptyRunIsEmptyList", "05 00 09 01 00 FF FF", gives(7, UpdateContainer{ContainerId{1}, {}})},
    };
}

// gtest finds this overload through the namespace of DecodeCase and uses it in failure output, so
// a failing row shows its name and hex rather than a dump of the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name << ": " << c.bytes; }

class DecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, GivesTheExpectedOutcome) {
    const auto bytes = hex(GetParam().bytes);
    const auto& expect = GetParam().expect;
    // A new codec for each row, so no row can depend on an earlier one.
    DecodeResult result = MessageCodec{}.decode(bytes);
    // Checked for all three outcomes, since a wrong count would misplace every later frame even
    // when the message itself is right.
    EXPECT_EQ(result.consumed, expect.consumed);
    if (std::holds_alternative<NeedMoreBytes>(expect.outcome)) {
        EXPECT_TRUE(result.waiting());
    } else if (const auto* error = std::get_if<CodecError>(&expect.outcome)) {
        // ASSERT stops the test before the next line dereferences a null pointer; the streamed
        // text tells what came back instead of an error.
        ASSERT_NE(result.error(), nullptr) << (result.message() ? fmt::format("{}", *result.message()) : "waiting");
        EXPECT_EQ(*result.error(), *error);
    } else {
        ASSERT_NE(result.message(), nullptr)
            << (result.error() ? result.error()->message() : std::string("waiting"));
        // std::get cannot throw here, as the two other alternatives were handled by the branches
        // above.
        EXPECT_EQ(*result.message(), std::get<ServerMessage>(expect.outcome));
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, DecodeTable, testing::ValuesIn(decode_cases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- error texts

TEST(CodecErrorText, DisplayTexts) {
    // The underlying error code is accepted but does not appear in the text. The width of a
    // mid-field error is left out in the same way.
    EXPECT_EQ(CodecError::read_error(std::make_error_code(std::errc::connection_reset)).message(), "Read error");
    EXPECT_EQ(CodecError::wrong_sequence().message(), "Wrong sequence");
    EXPECT_EQ(CodecError::payload_ended_mid_field(8).message(), "Payload ended mid-field");
    EXPECT_EQ(CodecError::trailing_bytes(1).message(), "1 unread byte(s) left in the payload");
    EXPECT_EQ(fmt::format("{}", CodecError::trailing_bytes(12)), "12 unread byte(s) left in the payload");
}

// ---------------------------------------------------------------- skill skip

TEST(PlayerSkillsDecode, UnknownSkillIsSkippedWithAWarning) {
    // Declared before the decode, so that the warning is logged while the capture exists.
    support::protocol::LogCapture log;
    // Experience 5, three entries: skill 1, skill 9 (unknown), skill 2.
    const auto bytes = hex("19 00 1C 05 00 00 00 00 00 00 00 03 01 0A 00 10 27 09 05 00 00 00 02 0B 00 01 00");
    // An unknown id must still have its level and percent read, or the entry after it would start
    // at the wrong byte. The same id 9 in a single SkillUpdated is an error instead, as the table
    // shows.
    DecodeResult result = MessageCodec{}.decode(bytes);
    ASSERT_NE(result.message(), nullptr);
    EXPECT_EQ(result.consumed, bytes.size());
    // Entries 1 and 3 survive in wire order: 0A 00 is level 10, 10 27 is 0x2710 = 10000, and the
    // last entry is level 11 with 1.
    EXPECT_EQ(*result.message(),
              ServerMessage(PlayerSkills{5, {{Skill::Axe, {10, 10000}}, {Skill::Club, {11, 1}}}}));

    auto records = log.records();
    // Exactly one warning for one skipped entry; as an ASSERT it also guards the indexing below.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, spdlog::level::warn);
    EXPECT_EQ(records[0].target, "velmoran_client::network::messages");
    EXPECT_EQ(records[0].text, "ignoring a skill id this build does not know: 9");
}

// ---------------------------------------------------------------- streams

TEST(DecodeStream, TwoFramesInOneBufferComeOneAtATime) {
    const auto bytes = hex("01 00 24 04 00 0F 07 00 00");  // PlayerDied, then a RemoveAgent with a trailing byte
    MessageCodec codec;
    DecodeResult first = codec.decode(bytes);
    ASSERT_NE(first.message(), nullptr);
    EXPECT_EQ(*first.message(), ServerMessage(PlayerDied{}));
    // Must hold before going on, because the next decode starts at this offset.
    ASSERT_EQ(first.consumed, 3u);

    // The caller moves through the buffer, not the codec: skipping 3 bytes leaves "04 00 0F 07 00
    // 00", whose payload is opcode, two-byte agent id and one byte too many.
    DecodeResult second = codec.decode(std::span(bytes).subspan(first.consumed));
    ASSERT_NE(second.error(), nullptr);
    EXPECT_EQ(*second.error(), CodecError::trailing_bytes(1));
    // 3 + 6 = 9: the failed second frame is counted too, so nothing remains in the buffer.
    EXPECT_EQ(first.consumed + second.consumed, bytes.size());
}

TEST(DecodeStream, SplitFrameWaitsForItsLastByte) {
    const auto bytes = hex("0A 00 10 07 00 03 01 00 02 00 03 00");
    MessageCodec codec;
    // Tries every proper prefix, from no bytes to 11 of 12, including those that cut the length
    // field itself. The one codec is reused to show that partial attempts do not spoil the final
    // decode.
    for (size_t n = 0; n < bytes.size(); ++n) {
        DecodeResult partial = codec.decode(std::span(bytes).first(n));
        EXPECT_TRUE(partial.waiting()) << n << " bytes";
        EXPECT_EQ(partial.consumed, 0u);
    }
    DecodeResult whole = codec.decode(bytes);
    ASSERT_NE(whole.message(), nullptr);
    EXPECT_EQ(whole.consumed, bytes.size());
}

// ---------------------------------------------------------------- the map block

std::vector<uint8_t> describe_map_bytes(size_t entries_per_tile, uint8_t floor) {
    // The opcode, the centre and the floor come before the tiles on the wire, though the debug
    // form prints the tiles first.
    std::vector<uint8_t> payload{0x02, 0x64, 0x00, 0xC8, 0x00, 0x07, floor};  // centre (100, 200, 7)
    for (size_t t = 0; t < kMapBlockColumns * kMapBlockRows; ++t) {
        for (size_t e = 0; e < entries_per_tile; ++e) {
            // Each entry encodes where it belongs: the low id byte is the tile index, the high
            // byte the entry index, and the subtype is the entry index plus one. Tile 3, entry 2
            // is written 03 02 03, which is id 0x0203 with subtype 3. The tile index is cut to one
            // byte, so the check later masks it with 0xFF.
            payload.push_back(static_cast<uint8_t>(t));
            payload.push_back(static_cast<uint8_t>(e));
            payload.push_back(static_cast<uint8_t>(e + 1));
        }
        // The run end is written even for a tile without entries, so an empty tile takes exactly
        // two bytes.
        payload.push_back(0xFF);
        payload.push_back(0xFF);
    }
    // The length goes low byte first and covers the payload only. It has 16 bits, so the payload
    // must stay within 65,535 bytes.
    std::vector<uint8_t> frame{static_cast<uint8_t>(payload.size()), static_cast<uint8_t>(payload.size() >> 8)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

TEST(DescribeMapDecode, OverfullTilesKeepTenAndTheRestOfTheMessageReadsOn) {
    // Twelve entries in each tile is two more than a tile keeps. The surplus must be read past in
    // each one, or the following tiles would shift.
    const auto bytes = describe_map_bytes(12, 6);
    DecodeResult result = MessageCodec{}.decode(bytes);
    ASSERT_NE(result.message(), nullptr) << (result.error() ? result.error()->message() : "waiting");
    EXPECT_EQ(result.consumed, bytes.size());
    const auto& map = std::get<DescribeMap>(*result.message());
    EXPECT_EQ(map.center, (Position{100, 200, 7}));
    EXPECT_EQ(map.floor, 6);
    for (size_t t = 0; t < map.tiles->size(); ++t) {
        const auto& items = (*map.tiles)[t].items;
        // The kept entries must be the first ten, not the last: slot 0 has subtype 1 and slot 9
        // has subtype 10.
        for (size_t e = 0; e < TileItems::kSlots; ++e) {
            ASSERT_TRUE(items[e].has_value()) << "tile " << t << " slot " << e;
            // Rebuilds the id from the builder's scheme, so an entry that landed in the wrong tile
            // or slot is noticed.
            EXPECT_EQ(items[e]->id, ItemId(static_cast<uint16_t>((e << 8) | (t & 0xFF))));
            EXPECT_EQ(items[e]->subtype, e + 1);
        }
    }
}

TEST(DescribeMapDecode, MissingTilesFailMidField) {
    // With no entries each tile is just its run end, so cutting two bytes removes exactly one
    // tile.
    auto bytes = describe_map_bytes(0, 7);
    // Drop the last tile's run end and fix the length.
    bytes.resize(bytes.size() - 2);
    // The length has to shrink with the data. Left as it was, it would promise two more bytes and
    // the decoder would wait instead of failing.
    const size_t payload = bytes.size() - 2;
    bytes[0] = static_cast<uint8_t>(payload);
    bytes[1] = static_cast<uint8_t>(payload >> 8);
    DecodeResult result = MessageCodec{}.decode(bytes);
    ASSERT_NE(result.error(), nullptr);
    // Width 2 because the decoder was about to read an item id or run end, both two bytes wide.
    EXPECT_EQ(*result.error(), CodecError::payload_ended_mid_field(2));
    EXPECT_EQ(result.consumed, bytes.size());
}

// ---------------------------------------------------------------- value tables

TEST(WireValues, SlotFromWireFollowsTheServersOrder) {
    const std::vector<InventorySlot> expected{
        InventorySlot::BothHands, InventorySlot::Head, InventorySlot::Amulet, InventorySlot::Backpack,
        InventorySlot::Chest,     InventorySlot::RightHand, InventorySlot::LeftHand, InventorySlot::Legs,
        InventorySlot::Feet,      InventorySlot::Ring, InventorySlot::Trinket};
    // The position in the list is the wire byte, checked in both directions, so reordering the
    // list changes the protocol being tested.
    for (uint8_t b = 0; b < expected.size(); ++b) {
        EXPECT_EQ(slot_from_wire(b), expected[b]) << int(b);
        EXPECT_EQ(slot_to_wire(expected[b]), b);
    }
    // 11 is the first byte past the last slot.
    EXPECT_EQ(slot_from_wire(11), std::nullopt);
    EXPECT_EQ(slot_from_wire(255), std::nullopt);
}

TEST(WireValues, WalkDirectionsTranslateBothWays) {
    // Walk bytes start at 0 and run North, East, West, South, then the diagonals. They differ from
    // facing bytes: West is 2 here but 4 as a facing.
    const std::vector<std::pair<WalkDirection, uint8_t>> table{
        {WalkDirection::North, 0},     {WalkDirection::South, 3},     {WalkDirection::East, 1},
        {WalkDirection::West, 2},      {WalkDirection::NorthEast, 4}, {WalkDirection::NorthWest, 5},
        {WalkDirection::SouthEast, 6}, {WalkDirection::SouthWest, 7}};
    for (auto [direction, wire] : table) {
        EXPECT_EQ(to_wire(direction), wire);
        EXPECT_EQ(walk_direction_from_wire(wire), direction);
    }
    EXPECT_EQ(walk_direction_from_wire(8), std::nullopt);
}

TEST(WireValues, ByteOffsetsOfTheSmallEnumerations) {
    EXPECT_EQ(direction_from_wire(4), Direction::West);
    // Facings start at 1, so 0 is rejected rather than read as North.
    EXPECT_EQ(direction_from_wire(0), std::nullopt);
    EXPECT_EQ(direction_from_wire(5), std::nullopt);
    EXPECT_EQ(agent_kind_from_wire(0), AgentKind::Player);  // no offset, unlike facing
    EXPECT_EQ(text_message_type_from_wire(1), TextMessageType::ActionDenied);
    EXPECT_EQ(chat_message_type_from_wire(3), ChatMessageType::Channel);
    // 3 is one past the last floating text type, although it is valid for a chat message.
    EXPECT_EQ(floating_text_type_from_wire(3), std::nullopt);
}

}  // namespace
}  // namespace network::messages
