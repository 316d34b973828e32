// The debug forms and summaries that end up in the connection's log lines.
#include "src/network/messages/codec.hpp"
#include "tests/support/protocol/samples.hpp"

#include <gtest/gtest.h>

namespace network::messages {
namespace {

// Every expected string in these tests passes through the type's fmt formatter with a plain "{}",
// the same text a log call using that placeholder would get.
template <class T>
std::string debug(const T& v) {
    return fmt::format("{}", v);
}

TEST(DebugForm, ValueTypes) {
    EXPECT_EQ(debug(AgentId{5}), "AgentId(5)");
    EXPECT_EQ(debug(WalkDirection::NorthEast), "NorthEast");
    EXPECT_EQ(debug(Outfit{OutfitId{3}, {1, 2, 3, 4}}), "(OutfitId(3), OutfitColors { head: 1, body: 2, legs: 3, feet: 4 })");
    // Levels and percent_bp print as raw numbers; nothing is scaled for display.
    EXPECT_EQ(debug(SkillProgress{3, 50}), "SkillProgress { level: 3, percent_bp: 50 }");
    EXPECT_EQ(debug(ChannelKey::player("Bo")), "Player(\"Bo\")");
    EXPECT_EQ(debug(SpellTarget::at_position({1, 2, 3})), "Position(Position { x: 1, y: 2, z: 3 })");
}

TEST(DebugForm, ClientMessagesPrintKindAndFieldsInDeclaredOrder) {
    EXPECT_EQ(debug(ClientMessage(Ping{})), "Ping");
    // Quotes and the newline in the chat text must come out escaped, so one message stays on one
    // log line whatever a player typed.
    EXPECT_EQ(debug(ClientMessage(Say{"hi \"you\"\n", ChannelKey::channel(5)})),
              "Say { message: \"hi \\\"you\\\"\\n\", target: Channel(5) }");
    // An empty optional prints as None and a filled one as Some(...), as the param of the
    // CastSpell check below shows.
    EXPECT_EQ(debug(ClientMessage(SetTarget{std::nullopt, 1})), "SetTarget { agent_id: None, seq: 1 }");
    EXPECT_EQ(debug(ClientMessage(CastSpell{SpellId{7}, SpellTarget::at_agent(AgentId{9}), "x"})),
              "CastSpell { spell_id: SpellId(7), target: Agent(AgentId(9)), param: Some(\"x\") }");
}

TEST(DebugForm, LoginNeverShowsItsToken) {
    // Exact equality is what guards the token: a Login that printed any field, even a shortened
    // one, would no longer equal the bare kind name.
    EXPECT_EQ(debug(ClientMessage(Login{"s3cr3t-token"})), "Login");
}

TEST(DebugForm, ServerMessagesPrintInDeclaredOrder) {
    SpawnAgent spawn;
    spawn.agent_id = AgentId{2};
    spawn.outfit = {OutfitId{35}, {1, 2, 3, 4}};
    spawn.position = {5, 6, 7};
    spawn.facing = Direction::West;
    spawn.name = "Rat";
    spawn.health = 100;
    spawn.speed = 150;
    spawn.kind = AgentKind::Creature;
    spawn.stack = 1;
    EXPECT_EQ(debug(ServerMessage(spawn)),
              "SpawnAgent { agent_id: AgentId(2), outfit: (OutfitId(35), OutfitColors { head: 1, body: 2, legs: 3, "
              "feet: 4 }), position: Position { x: 5, y: 6, z: 7 }, facing: West, name: \"Rat\", health: 100, "
              "speed: 150, kind: Creature, stack: 1 }");
    EXPECT_EQ(debug(ServerMessage(ShowEffect{EffectId{1}, {1, 2, 3}, {{-1, 1}}})),
              "ShowEffect { effect_id: EffectId(1), position: Position { x: 1, y: 2, z: 3 }, delta: [TileOffset { "
              "dx: -1, dy: 1 }] }");
    EXPECT_EQ(debug(ServerMessage(PlayerWalkDenied{})), "PlayerWalkDenied");
}

TEST(DebugForm, DescribeMapDeclaresTilesFirst) {
    DescribeMap map;
    map.center = {1, 2, 7};
    map.floor = 7;
    std::string text = debug(ServerMessage(map));
    // rfind with position 0 can match only at the very start, so this is a prefix check that also
    // pins an untouched slot printing as None. The failure text is cut to 80 characters because
    // the whole map is long.
    EXPECT_EQ(text.rfind("DescribeMap { tiles: [TileItems { items: [None, ", 0), 0u) << text.substr(0, 80);
    EXPECT_TRUE(text.ends_with("], floor: 7, center: Position { x: 1, y: 2, z: 7 } }")) << text.substr(text.size() - 80);
}

// The map block lives on the heap so that every message is not as large as a
// map description; copies still behave like values.
TEST(DescribeMapValue, CopiesAreDeepAndAMovedFromMessageStillPrints) {
    DescribeMap original;
    (*original.tiles)[5].items[0] = ItemEntry{ItemId{9}, 1};
    // The copy's slot is changed right after copying, so a shared heap block would show up as item
    // 10 in the original.
    DescribeMap copy = original;
    (*copy.tiles)[5].items[0] = ItemEntry{ItemId{10}, 1};
    EXPECT_EQ((*original.tiles)[5].items[0]->id, ItemId{9});
    // Floor and center are equal in both messages, so this holds only if comparison looks inside
    // the tiles and not just at the plain fields.
    EXPECT_NE(copy, original);

    DescribeMap moved = std::move(copy);
    EXPECT_EQ((*moved.tiles)[5].items[0]->id, ItemId{10});
    // Printing the moved-from copy is deliberate: its tiles pointer is gone, and the formatter
    // must write (moved) instead of following it.
    EXPECT_EQ(debug(copy), "DescribeMap { tiles: (moved), floor: 0, center: Position { x: 0, y: 0, z: 0 } }");
}

struct SummaryCase {
    ServerMessage message;
    std::string summary;
};

TEST(LogSummary, BulkyKindsAreShortened) {
    DescribeMap map;
    map.center = {100, 200, 7};
    map.floor = 5;
    // The walk-ack row lists floors 7, 6, 8 to show that a summary keeps the order of the groups
    // and leaves out their tiles.
    const std::vector<SummaryCase> cases{
        {map, "DescribeMap { center: Tile(100, 200, 7), floor: 5 }"},
        {TileUpdated{{1, 2, 3}, {}}, "TileUpdated { position: Tile(1, 2, 3) }"},
        {PlayerWalkAck{{4, 5, 6}, {{7, {}}, {6, {}}, {8, {}}}}, "PlayerWalkAck { position: Tile(4, 5, 6), floors: [7, 6, 8] }"},
        {PlayerWalkAck{{4, 5, 6}, {}}, "PlayerWalkAck { position: Tile(4, 5, 6), floors: [] }"},
        {OpenContainer{ContainerId{3}, 8, false, "Bag", {{ItemId{1}, 1}}}, "OpenContainer { container_id: ContainerId(3) }"},
        {UpdateContainer{ContainerId{3}, {{ItemId{1}, 1}}}, "UpdateContainer { container_id: ContainerId(3) }"},
        {RemoveAgent{AgentId{9}}, "RemoveAgent { agent_id: AgentId(9) }"},
        {TextMessage{"hi", TextMessageType::ServerMessage}, "TextMessage { text: \"hi\", message_type: ServerMessage }"},
    };
    for (const auto& c : cases) EXPECT_EQ(log_summary(c.message), c.summary);
}

TEST(LogSummary, EveryOtherKindIsItsDebugForm) {
    for (const auto& m : support::protocol::server_samples()) {
        const auto name = kind_name(m);
        // These are the kinds with a shortened summary. A kind that gains one must be added here
        // and to the table above, or the equality below fails for its sample.
        if (name == "DescribeMap" || name == "TileUpdated" || name == "PlayerWalkAck" || name == "OpenContainer" ||
            name == "UpdateContainer")
            continue;
        EXPECT_EQ(log_summary(m), debug(m));
        // Ties kind_name to the formatter, so that both spell a kind the same way.
        EXPECT_TRUE(debug(m).starts_with(name)) << debug(m);
    }
}

}  // namespace
}  // namespace network::messages
