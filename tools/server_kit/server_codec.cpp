/*
 * Writes server messages and reads client messages. encode_server() and decode_client() pass
 * Bodies to the framing templates, and Bodies picks the write_body or read_body overload for the
 * message's type. The order of statements in an overload is the order of fields on the wire, so
 * reordering them changes the format. Parts of variable length are delimited by a count in front,
 * a presence flag, a closing mark or the end of the payload, depending on the message.
 */
#include "tools/server_kit/server_codec.hpp"

namespace server_kit {

using namespace network::messages;

namespace {

// ---------------------------------------------------------------- server side: writing

void write_run_end(WireWriter& w) { w.u16(kNoId); }
// A run of entries ends where write_run_end puts kNoId in the place of the next id, so an item
// must not carry kNoId as its id.
void write_entry(WireWriter& w, const ItemEntry& e) {
    w.id(e.id);
    w.u8(e.subtype);
}
// Empty slots are skipped, so their positions are lost: slots A, empty, B go out as A, B, end
// mark. A tile with no items is just the end mark, which keeps the tiles after it in step.
void write_tile(WireWriter& w, const TileItems& tile) {
    for (const auto& slot : tile.items)
        if (slot) write_entry(w, *slot);
    write_run_end(w);
}
void write_item_list(WireWriter& w, const std::vector<ItemEntry>& items) {
    for (const auto& e : items) write_entry(w, e);
    write_run_end(w);
}

// Bodies needs an overload to call even for a message with no fields.
void write_body(WireWriter&, const Pong&) {}
void write_body(WireWriter&, const LoginError&) {}
void write_body(WireWriter& w, const DescribeMap& m) {
    w.position(m.center);
    w.u8(m.floor);
    // No tile count is written, so the reader must know from elsewhere how many tiles to expect.
    // tiles is dereferenced here and must be set.
    for (const auto& tile : *m.tiles) write_tile(w, tile);
}
void write_body(WireWriter& w, const TileUpdated& m) {
    w.position(m.position);
    write_tile(w, m.items);
}
void write_body(WireWriter& w, const PlayerWalkAck& m) {
    w.position(m.position);
    for (const auto& group : m.tiles) {
        w.u8(group.floor);
        // The count has one byte, so a group may hold at most 255 tiles; 256 would be written as
        // 0.
        w.u8(static_cast<uint8_t>(group.tiles.size()));
        for (const auto& tile : group.tiles) write_tile(w, tile);
    }
    // Stands where the next group's floor would be, so 0xFF cannot be used as a floor.
    w.u8(0xFF);
}
void write_body(WireWriter& w, const PlayerPosition& m) { w.position(m.position); }
void write_body(WireWriter& w, const DescribePlayer& m) {
    w.id(m.agent_id);
    w.position(m.position);
    w.u8(to_wire(m.facing));
    w.string_u16(m.name);
    w.u16(m.level);
    w.u32(m.health.current);
    w.u32(m.health.max);
    w.u32(m.mana.current);
    w.u32(m.mana.max);
    w.outfit(m.outfit);
    w.u16(m.speed);
    w.u32(m.capacity);
    // The slots carry no number: the reader tells them apart by this order alone. An empty slot is
    // therefore still written through opt_id, or those behind it would be taken for the wrong
    // slots.
    for (const auto* slot : {&m.inventory_head, &m.inventory_amulet, &m.inventory_backpack, &m.inventory_chest,
                             &m.inventory_right_hand, &m.inventory_left_hand, &m.inventory_legs, &m.inventory_feet,
                             &m.inventory_ring, &m.inventory_trinket}) {
        w.opt_id(*slot);
    }
}
void write_body(WireWriter& w, const TextMessage& m) {
    w.string_u16(m.text);
    w.u8(to_wire(m.message_type));
}
void write_body(WireWriter& w, const OpenContainer& m) {
    w.id(m.container_id);
    w.u8(m.capacity);
    w.u8(m.has_parent ? 1 : 0);
    // The title has a one-byte length, unlike the string_u16 texts elsewhere, and so must fit in
    // 255 bytes.
    w.u8(static_cast<uint8_t>(m.title.size()));
    w.bytes(m.title);
    write_item_list(w, m.items);
}
void write_body(WireWriter& w, const UpdateContainer& m) {
    w.id(m.container_id);
    write_item_list(w, m.items);
}
void write_body(WireWriter& w, const ContainerClosed& m) { w.id(m.container_id); }
void write_body(WireWriter&, const PlayerWalkDenied&) {}
void write_body(WireWriter& w, const IventorySlotUpdated& m) {
    w.u8(slot_to_wire(m.slot));
    w.opt_id(m.item_id);
}
void write_body(WireWriter& w, const PlayerCapacityUpdated& m) { w.u32(m.capacity); }
void write_body(WireWriter& w, const AgentChangedDirection& m) {
    w.id(m.agent_id);
    w.u8(to_wire(m.facing));
}
void write_body(WireWriter& w, const RemoveAgent& m) { w.id(m.agent_id); }
void write_body(WireWriter& w, const MoveAgent& m) {
    w.id(m.agent_id);
    w.u8(to_wire(m.direction));
    w.position(m.from);
    w.u8(m.stack);
}
void write_body(WireWriter& w, const SpawnAgent& m) {
    w.id(m.agent_id);
    w.position(m.position);
    w.u8(to_wire(m.facing));
    w.string_u16(m.name);
    w.u32(m.health);
    w.outfit(m.outfit);
    w.u16(m.speed);
    w.u8(to_wire(m.kind));
    w.u8(m.stack);
}
void write_body(WireWriter& w, const TeleportAgent& m) {
    w.id(m.agent_id);
    w.position(m.position);
    w.u8(m.stack);
}
void write_body(WireWriter& w, const ChatMessage& m) {
    w.string_u16(m.author);
    w.u8(to_wire(m.message_type));
    w.u16(m.channel);
    // The flag tells the reader whether a position comes before the text; without it the text's
    // length could be taken for coordinates.
    w.u8(m.position ? 1 : 0);
    if (m.position) w.position(*m.position);
    w.string_u16(m.text);
}
void write_body(WireWriter& w, const ChannelList& m) {
    w.u16(static_cast<uint16_t>(m.channels.size()));
    for (const auto& c : m.channels) {
        w.u16(c.id);
        w.string_u16(c.name);
    }
}
void write_body(WireWriter& w, const PrivateChatOpened& m) { w.string_u16(m.name); }
void write_body(WireWriter& w, const FloatingText& m) {
    w.string_u16(m.text);
    w.position(m.position);
    w.u8(to_wire(m.text_type));
    w.u8(m.color ? 1 : 0);
    if (m.color) {
        w.u8(m.color->red);
        w.u8(m.color->green);
        w.u8(m.color->blue);
    }
}
void write_body(WireWriter& w, const TargetLost& m) { w.u32(m.seq); }
void write_body(WireWriter& w, const DamagedBy& m) { w.id(m.agent_id); }
void write_body(WireWriter& w, const ShowEffect& m) {
    w.id(m.effect_id);
    w.position(m.position);
    // The offsets have no count and run to the end of the payload, two bytes each: three offsets
    // take 6 bytes. Nothing may be written after them.
    for (const auto& d : m.delta) {
        w.i8(d.dx);
        w.i8(d.dy);
    }
}
void write_body(WireWriter& w, const AgentLifeUpdated& m) {
    w.id(m.agent_id);
    w.u32(m.current);
    w.u32(m.max);
}
void write_body(WireWriter& w, const AgentManaUpdated& m) {
    w.id(m.agent_id);
    w.u32(m.current);
    w.u32(m.max);
}
void write_body(WireWriter& w, const PlayerSkills& m) {
    w.u64(m.experience);
    w.u8(static_cast<uint8_t>(m.skills.size()));
    for (const auto& s : m.skills) {
        w.u8(to_wire(s.skill));
        w.skill_progress(s.progress);
    }
}
void write_body(WireWriter& w, const SkillUpdated& m) {
    w.u8(to_wire(m.skill));
    w.skill_progress(m.progress);
}
void write_body(WireWriter& w, const ExperienceUpdated& m) { w.u64(m.experience); }
void write_body(WireWriter& w, const LaunchMissile& m) {
    w.position(m.from);
    w.position(m.to);
    w.id(m.missile_id);
}
void write_body(WireWriter& w, const SpellCast& m) {
    w.id(m.spell_id);
    w.u32(m.spell_cooldown_ms);
    w.u32(m.group_cooldown_ms);
}
void write_body(WireWriter& w, const SpellList& m) {
    w.u16(static_cast<uint16_t>(m.spells.size()));
    for (const auto& s : m.spells) {
        w.id(s.id);
        w.string_u16(s.name);
        w.string_u16(s.words);
        w.u16(s.level);
        w.u16(s.icon);
        w.u8(s.aimable ? 1 : 0);
        w.u8(to_wire(s.group));
    }
}
void write_body(WireWriter& w, const AgentSpeedUpdated& m) {
    w.id(m.agent_id);
    w.u16(m.speed);
}
void write_body(WireWriter& w, const PlayerStatus& m) { w.u32(m.status); }
void write_body(WireWriter&, const PlayerDied&) {}
void write_body(WireWriter& w, const Shop& m) {
    w.string_u16(m.npc_name);
    w.u64(m.money);
    w.u16(static_cast<uint16_t>(m.offers.size()));
    for (const auto& o : m.offers) {
        w.id(o.item_id);
        w.u8(o.subtype);
        w.u32(o.weight);
        w.u32(o.buy);
        w.u32(o.sell);
    }
    w.u16(static_cast<uint16_t>(m.goods.size()));
    for (const auto& g : m.goods) {
        w.id(g.item_id);
        w.u8(g.subtype);
        w.u16(g.count);
    }
}
void write_body(WireWriter&, const ShopClosed&) {}

// ---------------------------------------------------------------- server side: reading

std::string read_to_end(WireReader& r) { return decode_utf8_lossy(r.rest()); }

void read_body(WireReader&, Ping&) {}
// The token has no length in front: it is whatever remains of the payload.
void read_body(WireReader& r, Login& m) { m.auth_token = read_to_end(r); }
void read_body(WireReader& r, MovePlayer& m) { m.direction = r.read_walk_direction(); }
void read_body(WireReader&, GetPlayerPosition&) {}
void read_body(WireReader& r, MoveItem& m) {
    // Each read advances the reader, so these stay separate statements; as arguments of one
    // function call their order would be unspecified.
    m.from = r.position();
    m.item_id = r.id<ItemId>();
    m.amount = r.u8();
    m.stack_index = r.u8();
    m.to = r.position();
}
void read_body(WireReader& r, UseItem& m) {
    m.position = r.position();
    m.item_id = r.id<ItemId>();
    m.stack_index = r.u8();
}
void read_body(WireReader& r, CloseContainer& m) { m.container_id = r.id<ContainerId>(); }
void read_body(WireReader& r, OpenParentContainer& m) { m.container_id = r.id<ContainerId>(); }
void read_body(WireReader& r, ChangeDirection& m) { m.direction = r.direction(); }
void read_body(WireReader&, Logout&) {}
void read_body(WireReader& r, UseItemWith& m) {
    m.source = r.position();
    m.source_item_id = r.id<ItemId>();
    m.source_index = r.u8();
    m.target = r.position();
    m.target_item_id = r.id<ItemId>();
    m.target_index = r.u8();
    m.target_agent = r.opt_id<AgentId>();
}
void read_body(WireReader& r, Look& m) { m.position = r.position(); }
void read_body(WireReader& r, Say& m) {
    // The tag decides what precedes the text: nothing for 1, a name for 2, a channel number for 3.
    // Tag 3, channel 7 and "hi" give a message to channel 7. The text takes the rest of the
    // payload, so it must be read last.
    switch (r.u8()) {
        case 1: m.target = ChannelKey::local(); break;
        case 2: m.target = ChannelKey::player(r.string_u16()); break;
        case 3: m.target = ChannelKey::channel(r.u16()); break;
        default: WireReader::fail_wrong_sequence();
    }
    m.message = read_to_end(r);
}
void read_body(WireReader&, RequestChannels&) {}
void read_body(WireReader& r, OpenChannel& m) { m.channel = r.u16(); }
void read_body(WireReader& r, CloseChannel& m) { m.channel = r.u16(); }
void read_body(WireReader& r, OpenPmChat& m) { m.name = read_to_end(r); }
void read_body(WireReader& r, SetTarget& m) {
    m.agent_id = r.opt_id<AgentId>();
    m.seq = r.u32();
}
void read_body(WireReader& r, CastSpell& m) {
    m.spell_id = r.id<SpellId>();
    // The tag is followed by nothing for 0, an agent id for 1 and a position for 2. The parameter
    // comes after in these three cases, so a branch must read exactly its own bytes.
    switch (r.u8()) {
        case 0: m.target = SpellTarget::none(); break;
        case 1: m.target = SpellTarget::at_agent(r.id<AgentId>()); break;
        case 2: m.target = SpellTarget::at_position(r.position()); break;
        default: WireReader::fail_wrong_sequence();
    }
    // Absent and empty are the same on the wire; read back as absent.
    std::string param = r.string_u16();
    if (!param.empty()) m.param = std::move(param);
}
void read_body(WireReader& r, ShopBuy& m) {
    m.item_id = r.id<ItemId>();
    m.subtype = r.u8();
    m.amount = r.u8();
}
void read_body(WireReader& r, ShopSell& m) {
    m.item_id = r.id<ItemId>();
    m.subtype = r.u8();
    m.amount = r.u8();
}
void read_body(WireReader&, CloseShop&) {}

// Server kinds are written, client kinds read.
struct Bodies {
    // The first argument picks the direction and T the message kind; a kind without a matching
    // overload fails to compile instead of being skipped.
    template <class T>
    void operator()(WireWriter& w, const T& message) const {
        write_body(w, message);
    }
    // Fills message in place, so a field that read_body leaves alone, such as an absent param in
    // CastSpell, keeps the value it had.
    template <class T>
    void operator()(WireReader& r, T& message) const {
        read_body(r, message);
    }
};

}  // namespace

bool encode_server(const ServerMessage& message, std::vector<uint8_t>& out) {
    // The size is checked after the message has been built, so on false the contents of out must
    // not be sent; FrameConnection::send() drops them.
    const size_t payload = append_message<Bodies>(out, message);
    return payload <= kMaxPayloadSize;
}

// FrameConnection::read() shows how the result is used: waiting() means more bytes are needed,
// otherwise consumed says how far to move on, for a bad frame as well as for a message.
ClientDecodeResult decode_client(std::span<const uint8_t> buffer) {
    return FrameDecoder<ClientMessage, Bodies>::decode(buffer);
}

std::vector<uint8_t> frame(std::span<const uint8_t> payload) {
    std::vector<uint8_t> out;
    append_frame(out, [payload](WireWriter& w) {
        // The bytes go in as given: neither the message kind nor kMaxPayloadSize is checked here,
        // so the result need not be decodable.
        for (uint8_t b : payload) w.u8(b);
    });
    return out;
}

}  // namespace server_kit
