/*
 * Defines the client's half of the game protocol as plain value types gathered in one variant.
 * Each record names itself and its opcode through a macro, compares by value, and lists its
 * printable fields where it has some. The records hold no wire logic: the codec has one writer per
 * kind, which decides the byte order of the fields. Adding a kind therefore means a record here, a
 * place at the matching position in the variant, and a writer in the codec.
 */
#pragma once
// The messages the client sends to the game server, one record per kind. The
// opcode of a kind is its position in ClientMessage.
#include "src/network/messages/value_types.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace network::messages {

// Gives a record its log name and opcode as compile-time constants. #Name turns the argument into
// text, so Ping yields "Ping". The number is written by hand and has to match the record's place
// in ClientMessage, counted from 0. The macro is undefined again after the last record to keep it
// out of including files.
#define VELMORAN_CLIENT_KIND(Name, Op)                  \
    static constexpr std::string_view type_name = #Name; \
    static constexpr uint8_t opcode = Op;

// A kind without fields has an empty payload; its opcode is the whole message.
struct Ping {
    VELMORAN_CLIENT_KIND(Ping, 0)
    friend bool operator==(const Ping&, const Ping&) = default;
};
// The debug form of Login is the kind's name alone: the token never reaches a log.
struct Login {
    VELMORAN_CLIENT_KIND(Login, 1)
    std::string auth_token;
    // Equality does compare the token, although the debug form leaves it out.
    friend bool operator==(const Login&, const Login&) = default;
};
struct MovePlayer {
    // A step uses WalkDirection while ChangeDirection uses Direction. They are separate types,
    // each with its own conversion to a wire byte.
    VELMORAN_CLIENT_KIND(MovePlayer, 2)
    WalkDirection direction = WalkDirection::North;
    VELMORAN_FIELDS(direction)
    friend bool operator==(const MovePlayer&, const MovePlayer&) = default;
};
struct GetPlayerPosition {
    VELMORAN_CLIENT_KIND(GetPlayerPosition, 3)
    friend bool operator==(const GetPlayerPosition&, const GetPlayerPosition&) = default;
};
struct MoveItem {
    VELMORAN_CLIENT_KIND(MoveItem, 4)
    Position from;
    ItemId item_id;
    // One byte on the wire, so a single message moves at most 255.
    uint8_t amount = 0;
    uint8_t stack_index = 0;
    Position to;
    VELMORAN_FIELDS(from, item_id, amount, stack_index, to)
    friend bool operator==(const MoveItem&, const MoveItem&) = default;
};
struct UseItem {
    VELMORAN_CLIENT_KIND(UseItem, 5)
    Position position;
    ItemId item_id;
    uint8_t stack_index = 0;
    VELMORAN_FIELDS(position, item_id, stack_index)
    friend bool operator==(const UseItem&, const UseItem&) = default;
};
struct CloseContainer {
    VELMORAN_CLIENT_KIND(CloseContainer, 6)
    ContainerId container_id;
    VELMORAN_FIELDS(container_id)
    friend bool operator==(const CloseContainer&, const CloseContainer&) = default;
};
struct OpenParentContainer {
    // The payload has the same layout as CloseContainer's; the opcode alone tells the server which
    // of the two is meant.
    VELMORAN_CLIENT_KIND(OpenParentContainer, 7)
    ContainerId container_id;
    VELMORAN_FIELDS(container_id)
    friend bool operator==(const OpenParentContainer&, const OpenParentContainer&) = default;
};
struct ChangeDirection {
    VELMORAN_CLIENT_KIND(ChangeDirection, 8)
    Direction direction = Direction::North;
    VELMORAN_FIELDS(direction)
    friend bool operator==(const ChangeDirection&, const ChangeDirection&) = default;
};
struct Logout {
    VELMORAN_CLIENT_KIND(Logout, 9)
    friend bool operator==(const Logout&, const Logout&) = default;
};
struct UseItemWith {
    VELMORAN_CLIENT_KIND(UseItemWith, 10)
    Position source;
    ItemId source_item_id;
    uint8_t source_index = 0;
    Position target;
    ItemId target_item_id;
    uint8_t target_index = 0;
    // Sent in addition to the target position and item, not in place of them, and written last.
    // Empty when the target is not an agent.
    std::optional<AgentId> target_agent;
    VELMORAN_FIELDS(source, source_item_id, source_index, target, target_item_id, target_index, target_agent)
    friend bool operator==(const UseItemWith&, const UseItemWith&) = default;
};
struct Look {
    VELMORAN_CLIENT_KIND(Look, 11)
    Position position;
    VELMORAN_FIELDS(position)
    friend bool operator==(const Look&, const Look&) = default;
};
// Declared text first; on the wire the key comes first and the text runs to
// the end of the payload.
struct Say {
    VELMORAN_CLIENT_KIND(Say, 12)
    std::string message;
    ChannelKey target;
    VELMORAN_FIELDS(message, target)
    friend bool operator==(const Say&, const Say&) = default;
};
struct RequestChannels {
    VELMORAN_CLIENT_KIND(RequestChannels, 13)
    friend bool operator==(const RequestChannels&, const RequestChannels&) = default;
};
struct OpenChannel {
    // As wide as the channel id in ChannelKey and in the server's channel list, so ids pass
    // between them without narrowing.
    VELMORAN_CLIENT_KIND(OpenChannel, 14)
    uint16_t channel = 0;
    VELMORAN_FIELDS(channel)
    friend bool operator==(const OpenChannel&, const OpenChannel&) = default;
};
struct CloseChannel {
    VELMORAN_CLIENT_KIND(CloseChannel, 15)
    uint16_t channel = 0;
    VELMORAN_FIELDS(channel)
    friend bool operator==(const CloseChannel&, const CloseChannel&) = default;
};
struct OpenPmChat {
    // The name fills the whole payload without a length in front. A field added later would have
    // to be written before it.
    VELMORAN_CLIENT_KIND(OpenPmChat, 16)
    std::string name;
    VELMORAN_FIELDS(name)
    friend bool operator==(const OpenPmChat&, const OpenPmChat&) = default;
};
struct SetTarget {
    // An empty agent_id is still written, so `seq` follows in either case. The server's TargetLost
    // carries a `seq` of the same width.
    VELMORAN_CLIENT_KIND(SetTarget, 17)
    std::optional<AgentId> agent_id;
    uint32_t seq = 0;
    VELMORAN_FIELDS(agent_id, seq)
    friend bool operator==(const SetTarget&, const SetTarget&) = default;
};
// An absent and an empty parameter look the same on the wire.
struct CastSpell {
    VELMORAN_CLIENT_KIND(CastSpell, 18)
    SpellId spell_id;
    SpellTarget target;
    std::optional<std::string> param;
    VELMORAN_FIELDS(spell_id, target, param)
    friend bool operator==(const CastSpell&, const CastSpell&) = default;
};
struct ShopBuy {
    VELMORAN_CLIENT_KIND(ShopBuy, 19)
    ItemId item_id;
    uint8_t subtype = 0;
    uint8_t amount = 0;
    VELMORAN_FIELDS(item_id, subtype, amount)
    friend bool operator==(const ShopBuy&, const ShopBuy&) = default;
};
struct ShopSell {
    // Field for field the same payload as ShopBuy, told apart by the opcode. Both are limited to
    // an amount of 255 by the single byte.
    VELMORAN_CLIENT_KIND(ShopSell, 20)
    ItemId item_id;
    uint8_t subtype = 0;
    uint8_t amount = 0;
    VELMORAN_FIELDS(item_id, subtype, amount)
    friend bool operator==(const ShopSell&, const ShopSell&) = default;
};
struct CloseShop {
    VELMORAN_CLIENT_KIND(CloseShop, 21)
    friend bool operator==(const CloseShop&, const CloseShop&) = default;
};

#undef VELMORAN_CLIENT_KIND

using ClientMessage =
    std::variant<Ping, Login, MovePlayer, GetPlayerPosition, MoveItem, UseItem, CloseContainer, OpenParentContainer,
                 ChangeDirection, Logout, UseItemWith, Look, Say, RequestChannels, OpenChannel, CloseChannel,
                 OpenPmChat, SetTarget, CastSpell, ShopBuy, ShopSell, CloseShop>;

// Opcodes run from 0 to 21, which makes 22 kinds. The check catches a record missing from the
// variant or a count not updated, but two swapped entries would still pass it, so keep the order
// by hand.
static_assert(std::variant_size_v<ClientMessage> == 22);

// The kind's name, for log lines.
std::string_view kind_name(const ClientMessage& message);
// The opcode of the kind the variant holds now: 12 for a Say, 0 for a Ping.
uint8_t opcode(const ClientMessage& message);

}  // namespace network::messages

// Debug form: the kind's name and its fields in declared order. Login prints
// as "Login" only.
template <>
struct fmt::formatter<network::messages::ClientMessage>
    : network::messages::debug::KindFormatter<network::messages::ClientMessage> {};
