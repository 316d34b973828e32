/*
 * Translates between message records and the bytes of the game protocol. Each client kind has a
 * write_body overload and each server kind a read_body overload, and the sequence of calls inside
 * them is the wire layout: there are no field tags, so swapping two lines changes the protocol.
 * Bodies passes these overloads to the shared framing code, which selects the kind and handles the
 * frame around the payload. Counts received from the server are treated as claims, and memory is
 * reserved only as far as they are plausible.
 */
#include "src/network/messages/codec.hpp"

#include "src/logging/target.hpp"
#include "src/network/messages/wire.hpp"

#include <array>
#include <utility>

namespace network::messages {

namespace {

const std::shared_ptr<spdlog::logger>& logger() {
    // Looked up on the first call and kept from then on. The language guarantees that a static
    // local is initialised once, even when threads race to it.
    static const auto log = logging::target<"network::messages">();
    return log;
}

// ---------------------------------------------------------------- encoding

void write_body(WireWriter&, const Ping&) {}
// Raw bytes without a length: the token ends where the payload ends.
void write_body(WireWriter& w, const Login& m) { w.bytes(m.auth_token); }
void write_body(WireWriter& w, const MovePlayer& m) { w.u8(to_wire(m.direction)); }
void write_body(WireWriter&, const GetPlayerPosition&) {}
void write_body(WireWriter& w, const MoveItem& m) {
    w.position(m.from);
    w.id(m.item_id);
    w.u8(m.amount);
    w.u8(m.stack_index);
    w.position(m.to);
}
void write_body(WireWriter& w, const UseItem& m) {
    w.position(m.position);
    w.id(m.item_id);
    w.u8(m.stack_index);
}
void write_body(WireWriter& w, const CloseContainer& m) { w.id(m.container_id); }
void write_body(WireWriter& w, const OpenParentContainer& m) { w.id(m.container_id); }
void write_body(WireWriter& w, const ChangeDirection& m) { w.u8(to_wire(m.direction)); }
void write_body(WireWriter&, const Logout&) {}
// The source triple comes first, then the target triple in the same order, then the optional
// agent.
void write_body(WireWriter& w, const UseItemWith& m) {
    w.position(m.source);
    w.id(m.source_item_id);
    w.u8(m.source_index);
    w.position(m.target);
    w.id(m.target_item_id);
    w.u8(m.target_index);
    w.opt_id(m.target_agent);
}
void write_body(WireWriter& w, const Look& m) { w.position(m.position); }
void write_body(WireWriter& w, const Say& m) {
    // A tag byte tells the server how to read the key. Local has nothing after it, a player has a
    // name, a channel has a 16-bit id. "hi" sent to channel 5 becomes the tag 3, two bytes for the
    // id and two for the text: a payload of 5 bytes. A new kind needs a tag of its own here, or
    // the text would be taken for the key.
    switch (m.target.kind) {
        case ChannelKey::Kind::Local: w.u8(1); break;
        case ChannelKey::Kind::Player:
            w.u8(2);
            // The name needs its length in front because the message text follows directly; the
            // text itself runs to the end and needs none.
            w.string_u16(m.target.name);
            break;
        case ChannelKey::Kind::Channel:
            w.u8(3);
            w.u16(m.target.channel_id);
            break;
    }
    w.bytes(m.message);
}
void write_body(WireWriter&, const RequestChannels&) {}
void write_body(WireWriter& w, const OpenChannel& m) { w.u16(m.channel); }
void write_body(WireWriter& w, const CloseChannel& m) { w.u16(m.channel); }
void write_body(WireWriter& w, const OpenPmChat& m) { w.bytes(m.name); }
void write_body(WireWriter& w, const SetTarget& m) {
    w.opt_id(m.agent_id);
    w.u32(m.seq);
}
void write_body(WireWriter& w, const CastSpell& m) {
    w.id(m.spell_id);
    // The tag is written for None too, so the parameter after the target can be found in each of
    // the three cases.
    switch (m.target.kind) {
        case SpellTarget::Kind::None: w.u8(0); break;
        case SpellTarget::Kind::Agent:
            w.u8(1);
            w.id(m.target.agent);
            break;
        case SpellTarget::Kind::Position:
            w.u8(2);
            w.position(m.target.position);
            break;
    }
    // Both branches are views, so the parameter is not copied. An absent one is written as an
    // empty string, which still takes its 2 length bytes.
    w.string_u16(m.param ? std::string_view(*m.param) : std::string_view{});
}
void write_body(WireWriter& w, const ShopBuy& m) {
    w.id(m.item_id);
    w.u8(m.subtype);
    w.u8(m.amount);
}
void write_body(WireWriter& w, const ShopSell& m) {
    w.id(m.item_id);
    w.u8(m.subtype);
    w.u8(m.amount);
}
void write_body(WireWriter&, const CloseShop&) {}

// ---------------------------------------------------------------- decoding

void read_body(WireReader&, Pong&) {}
// Nothing to read, but the overload must exist: the generic reader in Bodies calls read_body for
// whichever server kind arrives.
void read_body(WireReader&, LoginError&) {}
void read_body(WireReader& r, DescribeMap& m) {
    m.center = r.position();
    m.floor = r.u8();
    // The payload has no tile count. As many tiles are read as the container behind `tiles` holds,
    // so its size is part of the protocol, and the pointer must be set before this runs.
    for (auto& tile : *m.tiles) r.read_tile_items(tile);
}
void read_body(WireReader& r, TileUpdated& m) {
    m.position = r.position();
    r.read_tile_items(m.items);
}
// Reads the tiles that come with a step as groups, one per floor, until a marker byte takes the
// place of a floor number. After the position, the bytes 7, 2, two tiles and 0xFF give one group
// for floor 7 with two tiles. An immediate 0xFF gives no groups. The value 0xFF can therefore
// never be a floor.
void read_body(WireReader& r, PlayerWalkAck& m) {
    constexpr uint8_t kEndOfGroups = 0xFF;
    constexpr size_t kMinTileSize = 2;  // an empty item run
    m.position = r.position();
    for (;;) {
        uint8_t floor = r.u8();
        if (floor == kEndOfGroups) break;
        FloorTiles& group = m.tiles.emplace_back();
        group.floor = floor;
        uint8_t count = r.u8();
        // The count is the server's claim and may exceed what the payload can hold: with 10 bytes
        // left, at most 5 tiles of 2 bytes can follow. The vector starts at the plausible size,
        // not at the claimed one.
        group.tiles.resize(r.plausible_count(count, kMinTileSize));
        for (size_t i = 0; i < count; ++i) {
            // Grows the vector when the plausible size was below the claimed count. `i` rises by
            // one each round, so it is never past the end here and the index below stays valid.
            if (i == group.tiles.size()) group.tiles.emplace_back();
            r.read_tile_items(group.tiles[i]);
        }
    }
}
void read_body(WireReader& r, PlayerPosition& m) { m.position = r.position(); }
// The ten equipment slots at the end are read in the order of the pointer list, so moving an entry
// there puts items into the wrong slot. Each slot is read whether or not it holds an item.
void read_body(WireReader& r, DescribePlayer& m) {
    m.agent_id = r.id<AgentId>();
    m.position = r.position();
    m.facing = r.direction();
    m.name = r.string_u16();
    m.level = r.u16();
    m.health.current = r.u32();
    m.health.max = r.u32();
    m.mana.current = r.u32();
    m.mana.max = r.u32();
    m.outfit = r.outfit();
    m.speed = r.u16();
    m.capacity = r.u32();
    // The equipment in wire-slot order 1 to 10.
    for (auto* slot : {&m.inventory_head, &m.inventory_amulet, &m.inventory_backpack, &m.inventory_chest,
                       &m.inventory_right_hand, &m.inventory_left_hand, &m.inventory_legs, &m.inventory_feet,
                       &m.inventory_ring, &m.inventory_trinket}) {
        *slot = r.opt_id<ItemId>();
    }
}
void read_body(WireReader& r, TextMessage& m) {
    m.text = r.string_u16();
    m.message_type = r.text_message_type();
}
void read_body(WireReader& r, OpenContainer& m) {
    m.container_id = r.id<ContainerId>();
    m.capacity = r.u8();
    // Any non-zero byte counts as true, unlike the `aimable` flag of a spell, which goes through
    // strict_bool.
    m.has_parent = r.u8() != 0;
    // The title uses the string_u8 form, where the other texts in this file use string_u16.
    m.title = r.string_u8();
    m.items = r.read_item_list();
}
void read_body(WireReader& r, UpdateContainer& m) {
    m.container_id = r.id<ContainerId>();
    m.items = r.read_item_list();
}
void read_body(WireReader& r, ContainerClosed& m) { m.container_id = r.id<ContainerId>(); }
void read_body(WireReader&, PlayerWalkDenied&) {}
void read_body(WireReader& r, IventorySlotUpdated& m) {
    m.slot = r.slot();
    m.item_id = r.opt_id<ItemId>();
}
void read_body(WireReader& r, PlayerCapacityUpdated& m) { m.capacity = r.u32(); }
void read_body(WireReader& r, AgentChangedDirection& m) {
    m.agent_id = r.id<AgentId>();
    m.facing = r.direction();
}
void read_body(WireReader& r, RemoveAgent& m) { m.agent_id = r.id<AgentId>(); }
// The message has the starting tile and the direction but no destination; whoever handles it has
// to work that out.
void read_body(WireReader& r, MoveAgent& m) {
    m.agent_id = r.id<AgentId>();
    m.direction = r.read_walk_direction();
    m.from = r.position();
    m.stack = r.u8();
}
void read_body(WireReader& r, SpawnAgent& m) {
    m.agent_id = r.id<AgentId>();
    m.position = r.position();
    m.facing = r.direction();
    m.name = r.string_u16();
    m.health = r.u32();
    m.outfit = r.outfit();
    m.speed = r.u16();
    m.kind = r.agent_kind();
    m.stack = r.u8();
}
void read_body(WireReader& r, TeleportAgent& m) {
    m.agent_id = r.id<AgentId>();
    m.position = r.position();
    m.stack = r.u8();
}
// The channel and the optional position are read for each message type, so the layout does not
// depend on the type read before them.
void read_body(WireReader& r, ChatMessage& m) {
    m.author = r.string_u16();
    m.message_type = r.chat_message_type();
    m.channel = r.u16();
    m.position = r.read_opt_position();
    m.text = r.string_u16();
}
void read_body(WireReader& r, ChannelList& m) {
    constexpr size_t kMinEntry = 4;  // id and an empty name
    // The 16-bit count is an argument, so it is consumed before read_list reads the first entry.
    // The minimum of 4 bytes is 2 for the id and 2 for the length of an empty name.
    r.read_list(m.channels, r.u16(), kMinEntry, [&r](ChannelEntry& entry) {
        entry.id = r.u16();
        entry.name = r.string_u16();
    });
}
void read_body(WireReader& r, PrivateChatOpened& m) { m.name = r.string_u16(); }
void read_body(WireReader& r, FloatingText& m) {
    m.text = r.string_u16();
    m.position = r.position();
    m.text_type = r.floating_text_type();
    m.color = r.read_color();
}
void read_body(WireReader& r, TargetLost& m) { m.seq = r.u32(); }
void read_body(WireReader& r, DamagedBy& m) { m.agent_id = r.id<AgentId>(); }
void read_body(WireReader& r, ShowEffect& m) {
    m.effect_id = r.id<EffectId>();
    m.position = r.position();
    m.delta = r.read_byte_pairs();
}
void read_body(WireReader& r, AgentLifeUpdated& m) {
    m.agent_id = r.id<AgentId>();
    m.current = r.u32();
    m.max = r.u32();
}
void read_body(WireReader& r, AgentManaUpdated& m) {
    m.agent_id = r.id<AgentId>();
    m.current = r.u32();
    m.max = r.u32();
}
void read_body(WireReader& r, PlayerSkills& m) {
    // One byte for the skill id and four for its progress. The entry size is fixed, so an unknown
    // skill can be skipped without losing the place.
    constexpr size_t kEntrySize = 5;
    m.experience = r.u64();
    uint8_t count = r.u8();
    // Only memory is reserved here; the loop still runs for the full count. Unknown skills are
    // left out, so the list can end up shorter than that.
    m.skills.reserve(r.plausible_count(count, kEntrySize));
    for (uint8_t i = 0; i < count; ++i) {
        uint8_t wire = r.u8();
        // Read before the id is looked up. If an unknown skill left its progress unread, the next
        // round would take those bytes for a skill id.
        SkillProgress progress = r.skill_progress();
        // A newer server may know skills this build does not: keep the rest.
        if (auto skill = skill_from_wire(wire)) {
            m.skills.push_back(SkillEntry{*skill, progress});
        } else {
            logger()->warn("ignoring a skill id this build does not know: {}", wire);
        }
    }
}
void read_body(WireReader& r, SkillUpdated& m) {
    m.skill = r.skill();
    m.progress = r.skill_progress();
}
void read_body(WireReader& r, ExperienceUpdated& m) { m.experience = r.u64(); }
void read_body(WireReader& r, LaunchMissile& m) {
    m.from = r.position();
    m.to = r.position();
    m.missile_id = r.id<MissileId>();
}
void read_body(WireReader& r, SpellCast& m) {
    m.spell_id = r.id<SpellId>();
    m.spell_cooldown_ms = r.u32();
    m.group_cooldown_ms = r.u32();
}
void read_body(WireReader& r, SpellList& m) {
    // The empty strings take 2 bytes each and level and icon 2 each, which makes 8; the other 3
    // are the id, the flag and the group.
    constexpr size_t kMinEntry = 11;  // id, two empty strings, level, icon, aimable, group
    r.read_list(m.spells, r.u16(), kMinEntry, [&r](SpellInfo& spell) {
        spell.id = r.id<SpellId>();
        spell.name = r.string_u16();
        spell.words = r.string_u16();
        spell.level = r.u16();
        spell.icon = r.u16();
        spell.aimable = r.strict_bool();
        spell.group = r.spell_group();
    });
}
void read_body(WireReader& r, AgentSpeedUpdated& m) {
    m.agent_id = r.id<AgentId>();
    m.speed = r.u16();
}
void read_body(WireReader& r, PlayerStatus& m) { m.status = r.u32(); }
void read_body(WireReader&, PlayerDied&) {}
void read_body(WireReader& r, Shop& m) {
    // An item id of 2 bytes, the subtype of 1 and three 32-bit numbers of 4 each: 2 + 1 + 12 = 15.
    // The goods entry is 2 + 1 + 2 = 5. Change these sizes together with the fields read below.
    constexpr size_t kOfferSize = 15;
    constexpr size_t kGoodsSize = 5;
    m.npc_name = r.string_u16();
    m.money = r.u64();
    r.read_list(m.offers, r.u16(), kOfferSize, [&r](ShopOffer& offer) {
        offer.item_id = r.id<ItemId>();
        offer.subtype = r.u8();
        offer.weight = r.u32();
        offer.buy = r.u32();
        offer.sell = r.u32();
    });
    r.read_list(m.goods, r.u16(), kGoodsSize, [&r](GoodsEntry& entry) {
        entry.item_id = r.id<ItemId>();
        entry.subtype = r.u8();
        entry.count = r.u16();
    });
}
void read_body(WireReader&, ShopClosed&) {}

// Client kinds are written, server kinds read.
struct Bodies {
    // The overloads live in the unnamed namespace, where argument-dependent lookup does not find
    // them. A new write_body or read_body must therefore be declared above this struct, or these
    // templates will not see it.
    template <class T>
    void operator()(WireWriter& w, const T& message) const {
        write_body(w, message);
    }
    template <class T>
    void operator()(WireReader& r, T& message) const {
        read_body(r, message);
    }
};

}  // namespace

// Whether a message fits is known only once it has been written, so the check comes after the
// append. A payload of exactly kMaxPayloadSize passes. Texts such as a Say message or a login
// token have no limit of their own in the writers, which makes this the place where overlong ones
// are refused. The log names the kind and the size, never the content, and callers must look at
// the result before sending.
bool MessageCodec::encode(const ClientMessage& message, std::vector<uint8_t>& out) const {
    const size_t payload = append_message<Bodies>(out, message);
    if (payload > kMaxPayloadSize) {
        logger()->error("dropping a {} message: its payload of {} bytes does not fit a frame (at most {})",
                        kind_name(message), payload, kMaxPayloadSize);
        return false;
    }
    return true;
}

// Reading goes through ServerMessage and writing through ClientMessage, so this codec cannot
// decode what it encodes itself. No state is kept between calls; the outcome depends on the buffer
// passed in.
DecodeResult MessageCodec::decode(std::span<const uint8_t> buffer) const {
    return FrameDecoder<ServerMessage, Bodies>::decode(buffer);
}

}  // namespace network::messages
