/*
 * Defines the server's messages as plain records and joins them into one variant. A kind macro
 * gives each record its name and opcode as static constants, and VELMORAN_FIELDS exposes its
 * fields to the debug formatter; kind_name(), opcode() and the log text are built on these.
 * Equality is defaulted and compares the members themselves, whatever the field list says. Adding
 * a kind means writing the record, adding it to ServerMessage with an unused opcode, and keeping
 * the count and the last opcode below in step.
 */
#pragma once
// The messages the game server sends, one record per kind. ServerMessage lists
// them in their declared order, which is not the order of their opcodes.
#include "src/network/messages/value_types.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace network::messages {

// Name is turned into text as given, so it must repeat the struct's name; that text appears in
// kind_name() and in the debug form. Op must fit in one byte.
#define VELMORAN_SERVER_KIND(Name, Op)                   \
    static constexpr std::string_view type_name = #Name; \
    static constexpr uint8_t opcode = Op;

// A floor's block of 18 by 14 tiles, in rows.
inline constexpr size_t kMapBlockColumns = 18;
// With 18 columns and 14 rows a block has 252 tiles. Both constants fix the row-major index, so
// tile 20 is column 2 of row 1.
inline constexpr size_t kMapBlockRows = 14;
using MapBlock = std::array<TileItems, kMapBlockColumns * kMapBlockRows>;

// Without a VELMORAN_FIELDS line a record counts as fieldless and prints as its bare name. A field
// added here would stay out of the logs until such a line is added too. Being first in the
// variant, this is also the kind a default-constructed ServerMessage holds.
struct Pong {
    VELMORAN_SERVER_KIND(Pong, 0)
    friend bool operator==(const Pong&, const Pong&) = default;
};
struct LoginError {
    VELMORAN_SERVER_KIND(LoginError, 1)
    friend bool operator==(const LoginError&, const LoginError&) = default;
};
struct DescribePlayer {
    VELMORAN_SERVER_KIND(DescribePlayer, 6)
    AgentId agent_id;
    Position position;
    Direction facing = Direction::North;
    std::string name;
    uint16_t level = 0;
    Health health;
    Mana mana;
    Outfit outfit;
    uint16_t speed = 0;
    uint32_t capacity = 0;
    // The slots from here to inventory_trinket are separate optionals, so a slot without an item
    // is told apart from every item id and prints as None.
    std::optional<ItemId> inventory_head;
    std::optional<ItemId> inventory_amulet;
    std::optional<ItemId> inventory_backpack;
    std::optional<ItemId> inventory_chest;
    std::optional<ItemId> inventory_right_hand;
    std::optional<ItemId> inventory_left_hand;
    std::optional<ItemId> inventory_legs;
    std::optional<ItemId> inventory_feet;
    std::optional<ItemId> inventory_ring;
    std::optional<ItemId> inventory_trinket;
    // The macro ties references to the members, so the tuple from fields() must not outlive the
    // message. This order sets the debug form only; a member missing from the list would still be
    // compared by operator==.
    VELMORAN_FIELDS(agent_id, position, facing, name, level, health, mana, outfit, speed, capacity, inventory_head,
                    inventory_amulet, inventory_backpack, inventory_chest, inventory_right_hand, inventory_left_hand,
                    inventory_legs, inventory_feet, inventory_ring, inventory_trinket)
    friend bool operator==(const DescribePlayer&, const DescribePlayer&) = default;
};
// Tile i of `tiles` lies at column i % 18 and row i / 18 of the block whose
// first tile is at (center.x + d - 8, center.y + d - 6) on `floor`, where
// d = center.z - floor. Declared in this order; the wire has center first.
struct DescribeMap {
    // For center (100, 200, 7) and floor 6, d is 1 and the block starts at (93, 195); tile 20 then
    // lies at (95, 196).
    VELMORAN_SERVER_KIND(DescribeMap, 2)
    Boxed<MapBlock> tiles;
    uint8_t floor = 0;
    Position center;
    VELMORAN_FIELDS(tiles, floor, center)
    friend bool operator==(const DescribeMap&, const DescribeMap&) = default;
};
struct TileUpdated {
    VELMORAN_SERVER_KIND(TileUpdated, 3)
    Position position;
    TileItems items;
    VELMORAN_FIELDS(position, items)
    friend bool operator==(const TileUpdated&, const TileUpdated&) = default;
};
// The floor groups stay in the order received; the walk code places them.
struct PlayerWalkAck {
    VELMORAN_SERVER_KIND(PlayerWalkAck, 4)
    Position position;
    // May hold any number of groups, including none. log_summary() prints just their floor
    // numbers.
    std::vector<FloorTiles> tiles;
    VELMORAN_FIELDS(position, tiles)
    friend bool operator==(const PlayerWalkAck&, const PlayerWalkAck&) = default;
};
struct PlayerPosition {
    VELMORAN_SERVER_KIND(PlayerPosition, 5)
    Position position;
    VELMORAN_FIELDS(position)
    friend bool operator==(const PlayerPosition&, const PlayerPosition&) = default;
};
struct TextMessage {
    VELMORAN_SERVER_KIND(TextMessage, 7)
    std::string text;
    TextMessageType message_type = TextMessageType::ActionDenied;
    VELMORAN_FIELDS(text, message_type)
    friend bool operator==(const TextMessage&, const TextMessage&) = default;
};
struct OpenContainer {
    VELMORAN_SERVER_KIND(OpenContainer, 8)
    ContainerId container_id;
    uint8_t capacity = 0;  // number of slots
    bool has_parent = false;
    std::string title;
    std::vector<ItemEntry> items;
    VELMORAN_FIELDS(container_id, capacity, has_parent, title, items)
    friend bool operator==(const OpenContainer&, const OpenContainer&) = default;
};
// Carries no capacity, title or parent flag. Those come with OpenContainer, so a receiver has to
// keep them under the same container_id.
struct UpdateContainer {
    VELMORAN_SERVER_KIND(UpdateContainer, 9)
    ContainerId container_id;
    std::vector<ItemEntry> items;
    VELMORAN_FIELDS(container_id, items)
    friend bool operator==(const UpdateContainer&, const UpdateContainer&) = default;
};
struct ContainerClosed {
    VELMORAN_SERVER_KIND(ContainerClosed, 10)
    ContainerId container_id;
    VELMORAN_FIELDS(container_id)
    friend bool operator==(const ContainerClosed&, const ContainerClosed&) = default;
};
// Names neither a tile nor a direction, so the receiver must know for itself which step was
// refused.
struct PlayerWalkDenied {
    VELMORAN_SERVER_KIND(PlayerWalkDenied, 11)
    friend bool operator==(const PlayerWalkDenied&, const PlayerWalkDenied&) = default;
};
// The spelling of the name reaches kind_name() and the log lines through the macro, so renaming
// the record changes that text as well.
struct IventorySlotUpdated {
    VELMORAN_SERVER_KIND(IventorySlotUpdated, 12)
    InventorySlot slot = InventorySlot::Head;
    std::optional<ItemId> item_id;
    VELMORAN_FIELDS(slot, item_id)
    friend bool operator==(const IventorySlotUpdated&, const IventorySlotUpdated&) = default;
};
struct PlayerCapacityUpdated {
    VELMORAN_SERVER_KIND(PlayerCapacityUpdated, 13)
    uint32_t capacity = 0;
    VELMORAN_FIELDS(capacity)
    friend bool operator==(const PlayerCapacityUpdated&, const PlayerCapacityUpdated&) = default;
};
struct AgentChangedDirection {
    VELMORAN_SERVER_KIND(AgentChangedDirection, 14)
    AgentId agent_id;
    Direction facing = Direction::North;
    VELMORAN_FIELDS(agent_id, facing)
    friend bool operator==(const AgentChangedDirection&, const AgentChangedDirection&) = default;
};
struct RemoveAgent {
    VELMORAN_SERVER_KIND(RemoveAgent, 15)
    AgentId agent_id;
    VELMORAN_FIELDS(agent_id)
    friend bool operator==(const RemoveAgent&, const RemoveAgent&) = default;
};
// Gives the starting tile and a direction but no destination, which the receiver has to work out
// from the two. The direction is a WalkDirection, a separate type from the Direction used for
// facing.
struct MoveAgent {
    VELMORAN_SERVER_KIND(MoveAgent, 16)
    AgentId agent_id;
    WalkDirection direction = WalkDirection::North;
    Position from;
    uint8_t stack = 0;  // the creature's place in its tile's stack
    VELMORAN_FIELDS(agent_id, direction, from, stack)
    friend bool operator==(const MoveAgent&, const MoveAgent&) = default;
};
// Declared in this order; the wire has agent_id, position, facing, name,
// health, outfit, speed, kind, stack. `health` is in percent.
struct SpawnAgent {
    VELMORAN_SERVER_KIND(SpawnAgent, 17)
    AgentId agent_id;
    Outfit outfit;
    Position position;
    Direction facing = Direction::North;
    std::string name;
    // Not comparable with AgentLifeUpdated, which has absolute values: an agent at 45 of 180 there
    // is at 25 here.
    uint32_t health = 0;
    uint16_t speed = 0;
    AgentKind kind = AgentKind::Player;
    uint8_t stack = 0;
    VELMORAN_FIELDS(agent_id, outfit, position, facing, name, health, speed, kind, stack)
    friend bool operator==(const SpawnAgent&, const SpawnAgent&) = default;
};
struct TeleportAgent {
    VELMORAN_SERVER_KIND(TeleportAgent, 18)
    AgentId agent_id;
    Position position;
    uint8_t stack = 0;
    VELMORAN_FIELDS(agent_id, position, stack)
    friend bool operator==(const TeleportAgent&, const TeleportAgent&) = default;
};
struct ChatMessage {
    VELMORAN_SERVER_KIND(ChatMessage, 19)
    std::string author;
    ChatMessageType message_type = ChatMessageType::Local;
    uint16_t channel = 0;
    // An empty value means that no tile was given, which differs from a position whose coordinates
    // are zero.
    std::optional<Position> position;  // the speaker's tile
    std::string text;
    VELMORAN_FIELDS(author, message_type, channel, position, text)
    friend bool operator==(const ChatMessage&, const ChatMessage&) = default;
};
struct ChannelList {
    VELMORAN_SERVER_KIND(ChannelList, 20)
    std::vector<ChannelEntry> channels;
    VELMORAN_FIELDS(channels)
    friend bool operator==(const ChannelList&, const ChannelList&) = default;
};
struct PrivateChatOpened {
    VELMORAN_SERVER_KIND(PrivateChatOpened, 21)
    std::string name;
    VELMORAN_FIELDS(name)
    friend bool operator==(const PrivateChatOpened&, const PrivateChatOpened&) = default;
};
struct FloatingText {
    VELMORAN_SERVER_KIND(FloatingText, 22)
    std::string text;
    Position position;
    FloatingTextType text_type = FloatingTextType::HitPoints;
    std::optional<Color> color;
    VELMORAN_FIELDS(text, position, text_type, color)
    friend bool operator==(const FloatingText&, const FloatingText&) = default;
};
struct TargetLost {
    VELMORAN_SERVER_KIND(TargetLost, 23)
    uint32_t seq = 0;
    VELMORAN_FIELDS(seq)
    friend bool operator==(const TargetLost&, const TargetLost&) = default;
};
// Position in the variant and opcode part ways here: this kind has index 24 and opcode 35, while
// opcode 24 belongs to AgentLifeUpdated. Never derive one from the other.
struct DamagedBy {
    VELMORAN_SERVER_KIND(DamagedBy, 35)
    AgentId agent_id;
    VELMORAN_FIELDS(agent_id)
    friend bool operator==(const DamagedBy&, const DamagedBy&) = default;
};
// The position itself is covered only through the offset (0, 0).
struct ShowEffect {
    VELMORAN_SERVER_KIND(ShowEffect, 25)
    EffectId effect_id;
    Position position;
    // Offsets are relative to position: at (100, 100), the offsets (0, 0) and (1, 0) cover (100,
    // 100) and (101, 100). An empty list covers no tile.
    std::vector<TileOffset> delta;
    VELMORAN_FIELDS(effect_id, position, delta)
    friend bool operator==(const ShowEffect&, const ShowEffect&) = default;
};
struct AgentLifeUpdated {
    VELMORAN_SERVER_KIND(AgentLifeUpdated, 24)
    AgentId agent_id;
    uint32_t current = 0;
    uint32_t max = 0;
    VELMORAN_FIELDS(agent_id, current, max)
    friend bool operator==(const AgentLifeUpdated&, const AgentLifeUpdated&) = default;
};
struct AgentManaUpdated {
    VELMORAN_SERVER_KIND(AgentManaUpdated, 27)
    AgentId agent_id;
    uint32_t current = 0;
    uint32_t max = 0;
    VELMORAN_FIELDS(agent_id, current, max)
    friend bool operator==(const AgentManaUpdated&, const AgentManaUpdated&) = default;
};
struct PlayerSkills {
    VELMORAN_SERVER_KIND(PlayerSkills, 28)
    uint64_t experience = 0;
    std::vector<SkillEntry> skills;
    VELMORAN_FIELDS(experience, skills)
    friend bool operator==(const PlayerSkills&, const PlayerSkills&) = default;
};
struct SkillUpdated {
    VELMORAN_SERVER_KIND(SkillUpdated, 29)
    Skill skill = Skill::Level;
    SkillProgress progress;
    VELMORAN_FIELDS(skill, progress)
    friend bool operator==(const SkillUpdated&, const SkillUpdated&) = default;
};
struct ExperienceUpdated {
    VELMORAN_SERVER_KIND(ExperienceUpdated, 30)
    uint64_t experience = 0;
    VELMORAN_FIELDS(experience)
    friend bool operator==(const ExperienceUpdated&, const ExperienceUpdated&) = default;
};
// Opcode 26, although it stands between the kinds with 30 and 31.
struct LaunchMissile {
    VELMORAN_SERVER_KIND(LaunchMissile, 26)
    Position from;
    Position to;
    MissileId missile_id;
    VELMORAN_FIELDS(from, to, missile_id)
    friend bool operator==(const LaunchMissile&, const LaunchMissile&) = default;
};
struct SpellCast {
    VELMORAN_SERVER_KIND(SpellCast, 31)
    SpellId spell_id;
    // Both cooldowns are in milliseconds and independent of each other, so 1500 is one and a half
    // seconds.
    uint32_t spell_cooldown_ms = 0;
    uint32_t group_cooldown_ms = 0;
    VELMORAN_FIELDS(spell_id, spell_cooldown_ms, group_cooldown_ms)
    friend bool operator==(const SpellCast&, const SpellCast&) = default;
};
struct SpellList {
    VELMORAN_SERVER_KIND(SpellList, 32)
    std::vector<SpellInfo> spells;
    VELMORAN_FIELDS(spells)
    friend bool operator==(const SpellList&, const SpellList&) = default;
};
struct AgentSpeedUpdated {
    VELMORAN_SERVER_KIND(AgentSpeedUpdated, 33)
    AgentId agent_id;
    uint16_t speed = 0;
    VELMORAN_FIELDS(agent_id, speed)
    friend bool operator==(const AgentSpeedUpdated&, const AgentSpeedUpdated&) = default;
};
// `status` is a set of bits whose meaning the status display gives.
struct PlayerStatus {
    VELMORAN_SERVER_KIND(PlayerStatus, 34)
    uint32_t status = 0;
    VELMORAN_FIELDS(status)
    friend bool operator==(const PlayerStatus&, const PlayerStatus&) = default;
};
struct PlayerDied {
    VELMORAN_SERVER_KIND(PlayerDied, 36)
    friend bool operator==(const PlayerDied&, const PlayerDied&) = default;
};
struct Shop {
    VELMORAN_SERVER_KIND(Shop, 37)
    std::string npc_name;
    // 64 bits wide, so narrowing it to 32 bits would lose large sums.
    uint64_t money = 0;
    std::vector<ShopOffer> offers;
    std::vector<GoodsEntry> goods;
    VELMORAN_FIELDS(npc_name, money, offers, goods)
    friend bool operator==(const Shop&, const Shop&) = default;
};
struct ShopClosed {
    VELMORAN_SERVER_KIND(ShopClosed, 38)
    friend bool operator==(const ShopClosed&, const ShopClosed&) = default;
};

#undef VELMORAN_SERVER_KIND

using ServerMessage =
    std::variant<Pong, LoginError, DescribePlayer, DescribeMap, TileUpdated, PlayerWalkAck, PlayerPosition,
                 TextMessage, OpenContainer, UpdateContainer, ContainerClosed, PlayerWalkDenied, IventorySlotUpdated,
                 PlayerCapacityUpdated, AgentChangedDirection, RemoveAgent, MoveAgent, SpawnAgent, TeleportAgent,
                 ChatMessage, ChannelList, PrivateChatOpened, FloatingText, TargetLost, DamagedBy, ShowEffect,
                 AgentLifeUpdated, AgentManaUpdated, PlayerSkills, SkillUpdated, ExperienceUpdated, LaunchMissile,
                 SpellCast, SpellList, AgentSpeedUpdated, PlayerStatus, PlayerDied, Shop, ShopClosed>;

// Checks the number of kinds only. Two kinds sharing an opcode would still compile, so uniqueness
// has to be kept by hand.
static_assert(std::variant_size_v<ServerMessage> == 39);
// Inclusive. The 39 kinds use each opcode from 0 to 38 once, so this is the variant's size less
// one; a new kind would take 39 and raise both numbers.
inline constexpr uint8_t kLastServerOpcode = 38;

// The returned view refers to a string literal, so it stays valid after the message is gone.
std::string_view kind_name(const ServerMessage& message);
uint8_t opcode(const ServerMessage& message);

// The argument of the connection task's "receiveing msg" line: the five bulky
// kinds are shortened, every other kind is its full debug form.
std::string log_summary(const ServerMessage& message);

}  // namespace network::messages

// Debug form of the kind it holds.
template <>
struct fmt::formatter<network::messages::ServerMessage>
    : network::messages::debug::KindFormatter<network::messages::ServerMessage> {};
