#pragma once
// The plain values the game-server messages are made of, with their wire-byte
// translations. Everything here is trivially cheap to copy except the few
// records that own strings or lists.
#include "src/map/position.hpp"
#include "src/network/messages/debug_form.hpp"

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace network::messages {

using map::position::Position;

// ---------------------------------------------------------------- identifiers

// Each identifier is its own type so that one kind cannot be passed for another.
template <class Tag>
struct Id {
    uint16_t value = 0;

    constexpr Id() = default;
    constexpr explicit Id(uint16_t v) : value(v) {}
    friend constexpr auto operator<=>(const Id&, const Id&) = default;
};

// The u16 0xFFFF stands for "none" in an optional identifier field.
inline constexpr uint16_t kNoId = 0xFFFF;

struct AgentIdTag { static constexpr std::string_view name = "AgentId"; };
struct ItemIdTag { static constexpr std::string_view name = "ItemId"; };
struct ContainerIdTag { static constexpr std::string_view name = "ContainerId"; };
struct SpellIdTag { static constexpr std::string_view name = "SpellId"; };
struct EffectIdTag { static constexpr std::string_view name = "EffectId"; };
struct MissileIdTag { static constexpr std::string_view name = "MissileId"; };
struct OutfitIdTag { static constexpr std::string_view name = "OutfitId"; };

using AgentId = Id<AgentIdTag>;
using ItemId = Id<ItemIdTag>;
using ContainerId = Id<ContainerIdTag>;
using SpellId = Id<SpellIdTag>;
using EffectId = Id<EffectIdTag>;
using MissileId = Id<MissileIdTag>;
using OutfitId = Id<OutfitIdTag>;

// ---------------------------------------------------------------- enumerations

enum class Direction : uint8_t { North, East, South, West };
enum class WalkDirection : uint8_t { North, South, East, West, NorthEast, NorthWest, SouthEast, SouthWest };
enum class InventorySlot : uint8_t {
    Head, Amulet, Chest, Backpack, LeftHand, RightHand, BothHands, Ring, Legs, Feet, Trinket
};
enum class AgentKind : uint8_t { Player, Creature, Npc };
enum class SpellGroup : uint8_t { Attack, Healing, Support };
enum class Skill : uint8_t { Level, Axe, Club, Sword, Distance, Magic, Shielding };
enum class TextMessageType : uint8_t { ActionDenied, Look, ServerMessage };
enum class ChatMessageType : uint8_t { Local, Private, Channel };
// PlayerMessage has no wire byte: the chat code creates such texts itself.
enum class FloatingTextType : uint8_t { HitPoints, PlayerMessage, CreatureSay };

std::string_view variant_name(Direction v);
std::string_view variant_name(WalkDirection v);
std::string_view variant_name(InventorySlot v);
std::string_view variant_name(AgentKind v);
std::string_view variant_name(SpellGroup v);
std::string_view variant_name(Skill v);
std::string_view variant_name(TextMessageType v);
std::string_view variant_name(ChatMessageType v);
std::string_view variant_name(FloatingTextType v);

// Wire translations. Every *_from_wire returns nothing for a byte outside the
// enumeration's mapping.
constexpr uint8_t to_wire(Direction d) { return static_cast<uint8_t>(d) + 1; }
constexpr std::optional<Direction> direction_from_wire(uint8_t b) {
    if (b < 1 || b > 4) return std::nullopt;
    return static_cast<Direction>(b - 1);
}

// The wire order of steps differs from the declared order.
inline constexpr std::array<uint8_t, 8> kWalkDirectionWire{0, 3, 1, 2, 4, 5, 6, 7};
constexpr uint8_t to_wire(WalkDirection d) { return kWalkDirectionWire[static_cast<uint8_t>(d)]; }
constexpr std::optional<WalkDirection> walk_direction_from_wire(uint8_t b) {
    constexpr std::array<WalkDirection, 8> from_wire{
        WalkDirection::North, WalkDirection::East, WalkDirection::West, WalkDirection::South,
        WalkDirection::NorthEast, WalkDirection::NorthWest, WalkDirection::SouthEast, WalkDirection::SouthWest};
    if (b >= from_wire.size()) return std::nullopt;
    return from_wire[b];
}

// The server names equipment slots in its own order; wire bytes 1 to 10 are
// also the order of the equipment fields of the player description.
constexpr std::optional<InventorySlot> slot_from_wire(uint8_t b) {
    constexpr std::array<InventorySlot, 11> from_wire{
        InventorySlot::BothHands, InventorySlot::Head, InventorySlot::Amulet, InventorySlot::Backpack,
        InventorySlot::Chest, InventorySlot::RightHand, InventorySlot::LeftHand, InventorySlot::Legs,
        InventorySlot::Feet, InventorySlot::Ring, InventorySlot::Trinket};
    if (b >= from_wire.size()) return std::nullopt;
    return from_wire[b];
}
// The inverse, for whoever writes slot bytes (the test server); 0xFF for a
// value outside the enumeration.
uint8_t slot_to_wire(InventorySlot slot);

constexpr std::optional<AgentKind> agent_kind_from_wire(uint8_t b) {
    if (b > 2) return std::nullopt;
    return static_cast<AgentKind>(b);
}
constexpr std::optional<SpellGroup> spell_group_from_wire(uint8_t b) {
    if (b > 2) return std::nullopt;
    return static_cast<SpellGroup>(b);
}
constexpr std::optional<Skill> skill_from_wire(uint8_t b) {
    if (b > 6) return std::nullopt;
    return static_cast<Skill>(b);
}
constexpr std::optional<TextMessageType> text_message_type_from_wire(uint8_t b) {
    if (b < 1 || b > 3) return std::nullopt;
    return static_cast<TextMessageType>(b - 1);
}
constexpr std::optional<ChatMessageType> chat_message_type_from_wire(uint8_t b) {
    if (b < 1 || b > 3) return std::nullopt;
    return static_cast<ChatMessageType>(b - 1);
}
constexpr std::optional<FloatingTextType> floating_text_type_from_wire(uint8_t b) {
    if (b == 1) return FloatingTextType::HitPoints;
    if (b == 2) return FloatingTextType::CreatureSay;
    return std::nullopt;
}
constexpr uint8_t to_wire(AgentKind v) { return static_cast<uint8_t>(v); }
constexpr uint8_t to_wire(SpellGroup v) { return static_cast<uint8_t>(v); }
constexpr uint8_t to_wire(Skill v) { return static_cast<uint8_t>(v); }
constexpr uint8_t to_wire(TextMessageType v) { return static_cast<uint8_t>(v) + 1; }
constexpr uint8_t to_wire(ChatMessageType v) { return static_cast<uint8_t>(v) + 1; }
// PlayerMessage has no wire byte; it is never sent, and writes as 0 (invalid).
constexpr uint8_t to_wire(FloatingTextType v) {
    return v == FloatingTextType::HitPoints ? 1 : v == FloatingTextType::CreatureSay ? 2 : 0;
}

// ---------------------------------------------------------------- records

struct OutfitColors {
    static constexpr std::string_view type_name = "OutfitColors";
    uint8_t head = 0;
    uint8_t body = 0;
    uint8_t legs = 0;
    uint8_t feet = 0;
    VELMORAN_FIELDS(head, body, legs, feet)
    friend bool operator==(const OutfitColors&, const OutfitColors&) = default;
};

// Debug form is the pair "(OutfitId(n), OutfitColors { ... })".
struct Outfit {
    OutfitId id;
    OutfitColors colors;
    friend bool operator==(const Outfit&, const Outfit&) = default;
};

struct Health {
    static constexpr std::string_view type_name = "Health";
    uint32_t current = 0;
    uint32_t max = 0;
    VELMORAN_FIELDS(current, max)
    friend bool operator==(const Health&, const Health&) = default;
};

struct Mana {
    static constexpr std::string_view type_name = "Mana";
    uint32_t current = 0;
    uint32_t max = 0;
    VELMORAN_FIELDS(current, max)
    friend bool operator==(const Mana&, const Mana&) = default;
};

// An sRGB colour, 0 to 255 per channel.
struct Color {
    static constexpr std::string_view type_name = "Color";
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    VELMORAN_FIELDS(red, green, blue)
    friend bool operator==(const Color&, const Color&) = default;
};

// A chat conversation: the local speech, a numbered channel, or a private
// conversation with the named player.
struct ChannelKey {
    enum class Kind : uint8_t { Local, Channel, Player };
    Kind kind = Kind::Local;
    uint16_t channel_id = 0;  // for Channel
    std::string name;         // for Player

    static ChannelKey local() { return {}; }
    static ChannelKey channel(uint16_t id) { return {Kind::Channel, id, {}}; }
    static ChannelKey player(std::string name) { return {Kind::Player, 0, std::move(name)}; }
    friend bool operator==(const ChannelKey&, const ChannelKey&) = default;
};

// What a cast spell aims at: nothing, a creature or a tile.
struct SpellTarget {
    enum class Kind : uint8_t { None, Agent, Position };
    Kind kind = Kind::None;
    AgentId agent;      // for Agent
    Position position;  // for Position

    static SpellTarget none() { return {}; }
    static SpellTarget at_agent(AgentId id) { return {Kind::Agent, id, {}}; }
    static SpellTarget at_position(Position p) { return {Kind::Position, {}, p}; }
    friend bool operator==(const SpellTarget&, const SpellTarget&) = default;
};

struct SkillProgress {
    static constexpr std::string_view type_name = "SkillProgress";
    uint16_t level = 0;
    uint16_t percent_bp = 0;  // hundredths of a percent towards the next level
    VELMORAN_FIELDS(level, percent_bp)
    friend bool operator==(const SkillProgress&, const SkillProgress&) = default;
};

struct SkillEntry {
    static constexpr std::string_view type_name = "SkillEntry";
    Skill skill = Skill::Level;
    SkillProgress progress;
    VELMORAN_FIELDS(skill, progress)
    friend bool operator==(const SkillEntry&, const SkillEntry&) = default;
};

struct SpellInfo {
    static constexpr std::string_view type_name = "SpellInfo";
    SpellId id;
    std::string name;
    std::string words;
    uint16_t level = 0;
    uint16_t icon = 0;
    bool aimable = false;
    SpellGroup group = SpellGroup::Attack;
    VELMORAN_FIELDS(id, name, words, level, icon, aimable, group)
    friend bool operator==(const SpellInfo&, const SpellInfo&) = default;
};

struct ShopOffer {
    static constexpr std::string_view type_name = "ShopOffer";
    ItemId item_id;
    uint8_t subtype = 0;
    uint32_t weight = 0;  // hundredths of an ounce
    uint32_t buy = 0;
    uint32_t sell = 0;
    VELMORAN_FIELDS(item_id, subtype, weight, buy, sell)
    friend bool operator==(const ShopOffer&, const ShopOffer&) = default;
};

// One kind of item among the player's goods, as a shop lists them.
struct GoodsEntry {
    static constexpr std::string_view type_name = "GoodsEntry";
    ItemId item_id;
    uint8_t subtype = 0;
    uint16_t count = 0;
    VELMORAN_FIELDS(item_id, subtype, count)
    friend bool operator==(const GoodsEntry&, const GoodsEntry&) = default;
};

struct ChannelEntry {
    static constexpr std::string_view type_name = "ChannelEntry";
    uint16_t id = 0;
    std::string name;
    VELMORAN_FIELDS(id, name)
    friend bool operator==(const ChannelEntry&, const ChannelEntry&) = default;
};

// An item on a tile or in a container. The subtype is the stack count of a
// cumulative item or the fluid kind of a fluid container.
struct ItemEntry {
    static constexpr std::string_view type_name = "ItemEntry";
    ItemId id;
    uint8_t subtype = 0;
    VELMORAN_FIELDS(id, subtype)
    friend bool operator==(const ItemEntry&, const ItemEntry&) = default;
};

// The items of one tile: ten fixed slots, filled from the first in the order
// received. Decoded in place, so a tile costs no allocation of its own.
struct TileItems {
    static constexpr std::string_view type_name = "TileItems";
    static constexpr size_t kSlots = 10;
    std::array<std::optional<ItemEntry>, kSlots> items{};
    VELMORAN_FIELDS(items)
    friend bool operator==(const TileItems&, const TileItems&) = default;
};

// The tiles of one floor that a step brings into view.
struct FloorTiles {
    static constexpr std::string_view type_name = "FloorTiles";
    uint8_t floor = 0;
    std::vector<TileItems> tiles;
    VELMORAN_FIELDS(floor, tiles)
    friend bool operator==(const FloorTiles&, const FloorTiles&) = default;
};

// A tile covered by an effect, relative to the effect's position.
struct TileOffset {
    static constexpr std::string_view type_name = "TileOffset";
    int8_t dx = 0;
    int8_t dy = 0;
    VELMORAN_FIELDS(dx, dy)
    friend bool operator==(const TileOffset&, const TileOffset&) = default;
};

// A value kept on the heap with value semantics (deep copy, deep compare), so
// that a bulky message does not make every message of its variant bulky.
template <class T>
class Boxed {
public:
    Boxed() : ptr_(std::make_unique<T>()) {}
    explicit Boxed(T value) : ptr_(std::make_unique<T>(std::move(value))) {}
    Boxed(const Boxed& other) : ptr_(std::make_unique<T>(*other)) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& other) {
        if (this != &other) ptr_ = std::make_unique<T>(*other);
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;

    // A moved-from box is empty; everything else holds a value.
    T& operator*() { return *ptr_; }
    const T& operator*() const { return *ptr_; }
    T* operator->() { return ptr_.get(); }
    const T* operator->() const { return ptr_.get(); }
    const T* get() const { return ptr_.get(); }
    friend bool operator==(const Boxed& a, const Boxed& b) {
        if (!a.ptr_ || !b.ptr_) return a.ptr_ == b.ptr_;
        return *a == *b;
    }

private:
    std::unique_ptr<T> ptr_;
};

}  // namespace network::messages

template <class Tag>
struct std::hash<network::messages::Id<Tag>> {
    size_t operator()(network::messages::Id<Tag> id) const noexcept { return std::hash<uint16_t>{}(id.value); }
};

template <>
struct std::hash<network::messages::ChannelKey> {
    size_t operator()(const network::messages::ChannelKey& k) const noexcept {
        size_t h = std::hash<std::string>{}(k.name);
        return h ^ (size_t{k.channel_id} << 8) ^ static_cast<size_t>(k.kind);
    }
};

// ---------------------------------------------------------------- debug forms

template <class Tag>
struct fmt::formatter<network::messages::Id<Tag>> {
    constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
    template <class Ctx>
    auto format(network::messages::Id<Tag> id, Ctx& ctx) const {
        return fmt::format_to(ctx.out(), "{}({})", Tag::name, id.value);
    }
};

template <>
struct fmt::formatter<network::messages::Outfit> {
    constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
    template <class Ctx>
    auto format(const network::messages::Outfit& o, Ctx& ctx) const {
        return fmt::format_to(ctx.out(), "({}, {})", o.id, network::messages::debug::to_string(o.colors));
    }
};

template <>
struct fmt::formatter<network::messages::ChannelKey> {
    constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
    template <class Ctx>
    auto format(const network::messages::ChannelKey& k, Ctx& ctx) const {
        using Kind = network::messages::ChannelKey::Kind;
        switch (k.kind) {
            case Kind::Channel: return fmt::format_to(ctx.out(), "Channel({})", k.channel_id);
            case Kind::Player:
                return fmt::format_to(ctx.out(), "Player({})", network::messages::debug::to_string(k.name));
            case Kind::Local: break;
        }
        return fmt::format_to(ctx.out(), "Local");
    }
};

template <>
struct fmt::formatter<network::messages::SpellTarget> {
    constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
    template <class Ctx>
    auto format(const network::messages::SpellTarget& t, Ctx& ctx) const {
        using Kind = network::messages::SpellTarget::Kind;
        switch (t.kind) {
            case Kind::Agent: return fmt::format_to(ctx.out(), "Agent({})", t.agent);
            case Kind::Position: return fmt::format_to(ctx.out(), "Position({})", t.position);
            case Kind::None: break;
        }
        return fmt::format_to(ctx.out(), "None");
    }
};

template <class T>
struct fmt::formatter<network::messages::Boxed<T>> {
    constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
    template <class Ctx>
    auto format(const network::messages::Boxed<T>& b, Ctx& ctx) const {
        if (b.get() == nullptr) return fmt::format_to(ctx.out(), "(moved)");
        return fmt::format_to(ctx.out(), "{}", network::messages::debug::to_string(*b));
    }
};

// Records and enumerations print through the shared debug writer.
template <class T>
    requires network::messages::debug::Record<T> || network::messages::debug::FieldlessRecord<T> ||
             network::messages::debug::NamedEnum<T>
struct fmt::formatter<T> : network::messages::debug::Formatter<T> {};
