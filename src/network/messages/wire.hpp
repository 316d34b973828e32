#pragma once
// Bounds-checked little-endian reading and writing of protocol values. Both
// directions of the codec (and the test server) build on these, so every
// value has exactly one reader and one writer.
#include "src/network/messages/codec_error.hpp"
#include "src/network/messages/value_types.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace network::messages {

// Decodes bytes as UTF-8, replacing every maximal invalid subpart with U+FFFD.
std::string decode_utf8_lossy(std::span<const uint8_t> bytes);

// Thrown by WireReader when a value is short or invalid; the codec turns it
// into its CodecError result and never lets it escape.
struct DecodeFailure {
    CodecError error;
};

// A cursor over one payload. Every read checks the remaining length first and
// fails with PayloadEndedMidField carrying the width of the value it needed.
class WireReader {
public:
    explicit WireReader(std::span<const uint8_t> payload) : p_(payload.data()), end_(payload.data() + payload.size()) {}

    size_t remaining() const { return static_cast<size_t>(end_ - p_); }
    bool at_end() const { return p_ == end_; }

    [[noreturn]] static void fail(CodecError error) { throw DecodeFailure{error}; }
    [[noreturn]] static void fail_wrong_sequence() { fail(CodecError::wrong_sequence()); }

    uint8_t u8() {
        need(1);
        return *p_++;
    }
    int8_t i8() { return static_cast<int8_t>(u8()); }
    uint16_t u16() {
        need(2);
        uint16_t v = static_cast<uint16_t>(p_[0] | (p_[1] << 8));
        p_ += 2;
        return v;
    }
    uint32_t u32() {
        need(4);
        uint32_t v = uint32_t{p_[0]} | (uint32_t{p_[1]} << 8) | (uint32_t{p_[2]} << 16) | (uint32_t{p_[3]} << 24);
        p_ += 4;
        return v;
    }
    uint64_t u64() {
        need(8);
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | p_[i];
        p_ += 8;
        return v;
    }

    template <class IdType>
    IdType id() {
        return IdType{u16()};
    }
    // 0xFFFF is none.
    template <class IdType>
    std::optional<IdType> opt_id() {
        uint16_t v = u16();
        if (v == kNoId) return std::nullopt;
        return IdType{v};
    }

    Position position() {
        Position p;
        p.x = u16();
        p.y = u16();
        p.z = u8();
        return p;
    }
    Outfit outfit() {
        Outfit o;
        o.id = id<OutfitId>();
        o.colors.head = u8();
        o.colors.body = u8();
        o.colors.legs = u8();
        o.colors.feet = u8();
        return o;
    }
    SkillProgress skill_progress() {
        SkillProgress p;
        p.level = u16();
        p.percent_bp = u16();
        return p;
    }
    // A flag byte, then the position when the flag is not 0.
    std::optional<Position> read_opt_position() {
        if (u8() == 0) return std::nullopt;
        return position();
    }
    // A flag byte, then red, green, blue when the flag is not 0.
    std::optional<Color> read_color() {
        if (u8() == 0) return std::nullopt;
        Color c;
        c.red = u8();
        c.green = u8();
        c.blue = u8();
        return c;
    }

    // `length` bytes, decoded as lossy UTF-8; the length prefix is already read.
    std::string read_string(size_t length) {
        need(length);
        std::string s = decode_utf8_lossy({p_, length});
        p_ += length;
        return s;
    }
    std::string string_u16() { return read_string(u16()); }
    std::string string_u8() { return read_string(u8()); }
    // Everything left in the payload.
    std::span<const uint8_t> rest() {
        std::span<const uint8_t> r{p_, remaining()};
        p_ = end_;
        return r;
    }

    Direction direction() { return checked(direction_from_wire(u8())); }
    WalkDirection read_walk_direction() { return checked(walk_direction_from_wire(u8())); }
    InventorySlot slot() { return checked(slot_from_wire(u8())); }
    AgentKind agent_kind() { return checked(agent_kind_from_wire(u8())); }
    SpellGroup spell_group() { return checked(spell_group_from_wire(u8())); }
    Skill skill() { return checked(skill_from_wire(u8())); }
    TextMessageType text_message_type() { return checked(text_message_type_from_wire(u8())); }
    ChatMessageType chat_message_type() { return checked(chat_message_type_from_wire(u8())); }
    FloatingTextType floating_text_type() { return checked(floating_text_type_from_wire(u8())); }
    // A strict boolean: 0 or 1, anything else is invalid.
    bool strict_bool() {
        uint8_t b = u8();
        if (b > 1) fail_wrong_sequence();
        return b == 1;
    }

    // One item run into ten fixed slots: the first ten entries are kept, the
    // rest are read and dropped.
    void read_tile_items(TileItems& tile) {
        size_t filled = 0;
        for (;;) {
            uint16_t id = u16();
            if (id == kNoId) break;
            uint8_t subtype = u8();
            if (filled < TileItems::kSlots) tile.items[filled++] = ItemEntry{ItemId{id}, subtype};
        }
        for (; filled < TileItems::kSlots; ++filled) tile.items[filled].reset();
    }
    // One item run with every entry kept.
    std::vector<ItemEntry> read_item_list() {
        std::vector<ItemEntry> items;
        for (;;) {
            uint16_t id = u16();
            if (id == kNoId) break;
            uint8_t subtype = u8();
            items.push_back(ItemEntry{ItemId{id}, subtype});
        }
        return items;
    }
    // The rest of the payload as (dx, dy) pairs; an odd byte count is an error.
    std::vector<TileOffset> read_byte_pairs() {
        if (remaining() % 2 != 0) fail(CodecError::trailing_bytes(1));
        std::vector<TileOffset> pairs(remaining() / 2);
        for (auto& pair : pairs) {
            pair.dx = static_cast<int8_t>(p_[0]);
            pair.dy = static_cast<int8_t>(p_[1]);
            p_ += 2;
        }
        return pairs;
    }

    // `count` elements, each read by `read_one(element)`. The reservation is
    // capped by what the payload could hold at `min_size` bytes per element.
    template <class T, class ReadOne>
    void read_list(std::vector<T>& out, size_t count, size_t min_size, ReadOne&& read_one) {
        out.reserve(plausible_count(count, min_size));
        for (size_t i = 0; i < count; ++i) read_one(out.emplace_back());
    }

    // A reservation for `count` announced elements of at least `min_size`
    // bytes each, capped by what the payload could still hold, so that a
    // hostile count cannot make the decoder allocate more than the frame.
    size_t plausible_count(size_t count, size_t min_size) const { return std::min(count, remaining() / min_size); }

private:
    void need(size_t width) const {
        if (remaining() < width) fail(CodecError::payload_ended_mid_field(width));
    }
    template <class T>
    static T checked(std::optional<T> v) {
        if (!v) fail_wrong_sequence();
        return *v;
    }

    const uint8_t* p_;
    const uint8_t* end_;
};

// Appends little-endian values to a byte buffer.
class WireWriter {
public:
    explicit WireWriter(std::vector<uint8_t>& out) : out_(out) {}

    void u8(uint8_t v) { out_.push_back(v); }
    void i8(int8_t v) { out_.push_back(static_cast<uint8_t>(v)); }
    void u16(uint16_t v) {
        out_.push_back(static_cast<uint8_t>(v));
        out_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    template <class Tag>
    void id(Id<Tag> v) {
        u16(v.value);
    }
    template <class Tag>
    void opt_id(std::optional<Id<Tag>> v) {
        u16(v ? v->value : kNoId);
    }
    void position(const Position& p) {
        u16(p.x);
        u16(p.y);
        u8(p.z);
    }
    void outfit(const Outfit& o) {
        id(o.id);
        u8(o.colors.head);
        u8(o.colors.body);
        u8(o.colors.legs);
        u8(o.colors.feet);
    }
    void skill_progress(const SkillProgress& p) {
        u16(p.level);
        u16(p.percent_bp);
    }
    void bytes(std::string_view s) { out_.insert(out_.end(), s.begin(), s.end()); }
    // A u16 length and the bytes. A longer string makes the frame oversized,
    // which the framing refuses as a whole, so the length written here may be
    // truncated only in a frame that is never sent.
    void string_u16(std::string_view s) {
        u16(static_cast<uint16_t>(s.size()));
        bytes(s);
    }

    size_t size() const { return out_.size(); }

private:
    std::vector<uint8_t>& out_;
};

// ---------------------------------------------------------------- framing

inline constexpr size_t kFrameHeaderSize = 2;
inline constexpr size_t kMaxPayloadSize = 0xFFFF;

// The buffer does not yet hold a whole frame.
struct NeedMoreBytes {
    // User-provided on purpose: with an implicit constructor the standard
    // library value-initialises the result's whole variant storage (a memset
    // of the largest message) on every decode call.
    NeedMoreBytes() noexcept {}
    friend bool operator==(NeedMoreBytes, NeedMoreBytes) = default;
};

// The outcome of one decode call and how many bytes of the buffer it consumed:
// 0 while waiting; the whole frame for a message and for an error alike.
template <class Message>
struct BasicDecodeResult {
    size_t consumed = 0;
    std::variant<NeedMoreBytes, Message, CodecError> outcome;

    bool waiting() const { return std::holds_alternative<NeedMoreBytes>(outcome); }
    Message* message() { return std::get_if<Message>(&outcome); }
    const Message* message() const { return std::get_if<Message>(&outcome); }
    const CodecError* error() const { return std::get_if<CodecError>(&outcome); }
};

// Decodes the first frame of `buffer` into one of the kinds of `Message` (a
// variant whose alternatives carry their `opcode`), reading each kind's body
// with `Bodies{}(reader, kind)`. The message is built in place inside the
// result, so it is never moved or copied on its way out.
template <class Message, class Bodies>
class FrameDecoder {
public:
    static BasicDecodeResult<Message> decode(std::span<const uint8_t> buffer) {
        BasicDecodeResult<Message> result;
        if (buffer.size() < kFrameHeaderSize) return result;
        const size_t length = size_t{buffer[0]} | (size_t{buffer[1]} << 8);
        if (buffer.size() < kFrameHeaderSize + length) return result;

        // From here on the frame is consumed whatever the outcome.
        result.consumed = kFrameHeaderSize + length;
        WireReader r(buffer.subspan(kFrameHeaderSize, length));
        try {
            const uint8_t op = r.u8();
            if (op >= kTable.size()) WireReader::fail_wrong_sequence();
            kTable[op](r, result);
            if (!r.at_end()) WireReader::fail(CodecError::trailing_bytes(r.remaining()));
        } catch (const DecodeFailure& failure) {
            // Whatever the message had read so far is dropped with it.
            result.outcome = failure.error;
        }
        return result;
    }

private:
    using Read = void (*)(WireReader&, BasicDecodeResult<Message>&);
    static constexpr size_t kKinds = std::variant_size_v<Message>;

    template <class T>
    static void read_into(WireReader& r, BasicDecodeResult<Message>& result) {
        auto& message = result.outcome.template emplace<Message>(std::in_place_type<T>);
        Bodies{}(r, std::get<T>(message));
    }

    template <size_t... I>
    static constexpr std::array<Read, kKinds> make_table(std::index_sequence<I...>) {
        std::array<Read, kKinds> table{};
        ((table[std::variant_alternative_t<I, Message>::opcode] = &read_into<std::variant_alternative_t<I, Message>>),
         ...);
        return table;
    }
    template <size_t... I>
    static constexpr bool opcodes_are_a_permutation(std::index_sequence<I...>) {
        std::array<int, kKinds> seen{};
        ((std::variant_alternative_t<I, Message>::opcode < kKinds
              ? ++seen[std::variant_alternative_t<I, Message>::opcode]
              : 0),
         ...);
        for (int n : seen)
            if (n != 1) return false;
        return true;
    }
    static_assert(opcodes_are_a_permutation(std::make_index_sequence<kKinds>{}),
                  "every opcode below the number of kinds names exactly one kind");

    static constexpr std::array<Read, kKinds> kTable = make_table(std::make_index_sequence<kKinds>{});
};

// Appends one frame whose payload `write_payload(writer)` writes. Returns the
// payload size; a payload over kMaxPayloadSize is removed again (the buffer is
// left as it was) and the size is still returned, so the caller can report it.
template <class WritePayload>
size_t append_frame(std::vector<uint8_t>& out, WritePayload&& write_payload) {
    const size_t start = out.size();
    WireWriter w(out);
    w.u16(0);  // placeholder of the length
    write_payload(w);
    const size_t payload = out.size() - start - kFrameHeaderSize;
    if (payload > kMaxPayloadSize) {
        out.resize(start);
        return payload;
    }
    out[start] = static_cast<uint8_t>(payload);
    out[start + 1] = static_cast<uint8_t>(payload >> 8);
    return payload;
}

// Appends one frame holding `message`, whose kind's payload after the opcode
// `Bodies{}(writer, kind)` writes. Returns the payload size, as append_frame.
template <class Bodies, class Message>
size_t append_message(std::vector<uint8_t>& out, const Message& message) {
    return append_frame(out, [&message](WireWriter& w) {
        std::visit(
            [&w](const auto& kind) {
                w.u8(kind.opcode);
                Bodies{}(w, kind);
            },
            message);
    });
}

}  // namespace network::messages
