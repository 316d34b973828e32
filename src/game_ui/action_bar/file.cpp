/*
 * Converts action-bar JSON to slots and slots back to JSON. Reading checks the encoding, parses
 * the JSON, then descends from the outer record through the slots to actions, aims and hotkeys.
 * Each step of that descent returns a value or throws Malformed, which read_file catches, so no
 * partly read bar gets out. The version number is only carried along until parse_action_bar passes
 * the result to accept_version. Writing nests JSON objects over a single string and uses the same
 * member names that the reading side looks up.
 */
#include "src/game_ui/action_bar/file.hpp"

#include "src/config/utf8.hpp"
#include "src/game_ui/json_object.hpp"

#include "engine/json/reader.hpp"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <utility>
#include <vector>

namespace game_ui::action_bar::file {

namespace {

using engine::json::Value;
using Kind = Value::Kind;

// Nesting deeper than this is refused before anything is built from it.
constexpr std::size_t kMaxDepth = 128;

std::string found(const Value& value) { return describe_value(value, /*quote_strings=*/true); }

// Thrown inside the reader only; parse_action_bar turns it into the error.
struct Malformed {
    // Copied unchanged into read_file's engine::Error, so each throw has to word the complete
    // reason.
    std::string what;
};

[[noreturn]] void invalid_type(const Value& value, std::string_view expected) {
    throw Malformed{fmt::format("invalid type: {}, expected {}", found(value), expected)};
}

// Separates two failures: an integer of the wrong size or sign is an "invalid value", anything
// else an "invalid type". With a max of 65535, 65536 and -1 give the first and the string "12"
// gives the second. Callers narrow the result with a cast, which loses nothing because of this
// bound.
std::uint64_t unsigned_at_most(const Value& value, std::uint64_t max, std::string_view expected) {
    if (value.is(Kind::Unsigned) && value.unsigned_number <= max) return value.unsigned_number;
    if (value.is(Kind::Unsigned) || value.is(Kind::Negative))
        throw Malformed{fmt::format("invalid value: {}, expected {}", found(value), expected)};
    invalid_type(value, expected);
}

// The members of a record, by name, each at most once; other names skipped.
template <std::size_t N>
std::array<const Value*, N> members_of(const Value& object, const std::array<std::string_view, N>& names) {
    // Looked for before the lookups below, which yield a single pointer per name and so could not
    // reveal a second member.
    if (const auto repeated = engine::json::repeated_member(object, names))
        throw Malformed{fmt::format("duplicate field `{}`", object.names[*repeated])};
    std::array<const Value*, N> out{};
    // An absent name leaves a null pointer, and the caller decides whether that is an error. The
    // pointers refer into `object`, so they must not outlive it.
    for (std::size_t i = 0; i < N; ++i) out[i] = object.find(names[i]);
    return out;
}

// The elements of a record written as an array: exactly `min`..`max` of them.
void check_length(const Value& array, std::size_t min, std::size_t max, std::string_view shape) {
    // The message names only the upper bound: three elements for a slot, whose range is 0 to 2,
    // read "invalid length 3, expected struct ActionSlot with 2 elements".
    const std::size_t n = array.items.size();
    if (n < min || n > max)
        throw Malformed{fmt::format("invalid length {}, expected {} with {} elements", n, shape, max)};
}

std::optional<Aim> read_aim(const Value* node) {
    // A missing member and an explicit null both mean no aim.
    if (!node || node->is(Kind::Null)) return std::nullopt;
    if (!node->is(Kind::String)) invalid_type(*node, "an aim");
    if (node->text == "yourself") return Aim::Yourself;
    if (node->text == "target") return Aim::Target;
    if (node->text == "crosshair") return Aim::Crosshair;
    throw Malformed{fmt::format("unknown variant {}, expected one of `yourself`, `target`, `crosshair`",
                                engine::json::quoted(node->text))};
}

// A record of two members: an object with both names (the second may be
// missing unless `second_required`; null then) or an array of exactly two.
std::pair<const Value*, const Value*> two_member_record(const Value& node, const std::array<std::string_view, 2>& names,
                                                        bool second_required, std::string_view shape) {
    if (node.is(Kind::Object)) {
        const auto m = members_of<2>(node, names);
        if (!m[0]) throw Malformed{fmt::format("missing field `{}`", names[0])};
        if (!m[1] && second_required) throw Malformed{fmt::format("missing field `{}`", names[1])};
        return {m[0], m[1]};
    }
    if (!node.is(Kind::Array)) invalid_type(node, shape);
    // Unlike the object form, the array form cannot leave out its second element: [12] is refused,
    // while [12, null] gives id 12 without an aim.
    check_length(node, 2, 2, shape);
    return {&node.items[0], &node.items[1]};
}

// The inner record of an action: {id-member, aim} or [id, aim].
std::pair<std::uint16_t, std::optional<Aim>> read_variant(const Value& node, std::string_view id_name,
                                                          std::string_view shape) {
    const auto [id, aim] = two_member_record(node, {id_name, "aim"}, false, shape);
    // A larger id is refused, not cut to 16 bits; otherwise 65537 would turn into id 1.
    const auto value = static_cast<std::uint16_t>(unsigned_at_most(*id, 0xFFFF, "an id from 0 to 65535"));
    return {value, read_aim(aim)};
}

std::optional<SlotAction> read_action(const Value* node) {
    if (!node || node->is(Kind::Null)) return std::nullopt;
    // An object's member values are in `items` and their names at the same index in `names`.
    // Requiring exactly one member refuses {} as well as an object holding both "spell" and
    // "item", and gives the two front() calls below an element to return.
    if (!node->is(Kind::Object) || node->items.size() != 1)
        invalid_type(*node, "an object with one member `spell` or `item`");
    const std::string& name = node->names.front();
    const Value& value = node->items.front();
    if (name == "spell") {
        auto [id, aim] = read_variant(value, "id", "struct variant SlotAction::Spell");
        return SpellAction{id, aim};
    }
    if (name == "item") {
        auto [id, aim] = read_variant(value, "item_id", "struct variant SlotAction::Item");
        return ItemAction{id, aim};
    }
    throw Malformed{fmt::format("unknown variant {}, expected `spell` or `item`", engine::json::quoted(name))};
}

std::optional<Hotkey> read_hotkey(const Value* node) {
    if (!node || node->is(Kind::Null)) return std::nullopt;
    if (!node->is(Kind::String)) invalid_type(*node, "a hotkey label");
    if (auto hotkey = player::keyboard::parse_hotkey(node->text)) return hotkey;
    throw Malformed{fmt::format("not a hotkey: {}", engine::json::quoted(node->text))};
}

ActionSlot read_slot(const Value& node) {
    constexpr std::string_view kShape = "struct ActionSlot";
    if (node.is(Kind::Object)) {
        // Neither member is required, so {} reads as a slot without action or hotkey.
        const auto m = members_of<2>(node, {"action", "hotkey"});
        return {read_action(m[0]), read_hotkey(m[1])};
    }
    if (!node.is(Kind::Array)) invalid_type(node, kShape);
    check_length(node, 0, 2, kShape);
    // Positions past the end become null pointers, which the two readers treat like an absent
    // member. [] is thus an empty slot, and a single element is an action without a hotkey.
    const auto at = [&](std::size_t i) { return i < node.items.size() ? &node.items[i] : nullptr; };
    return {read_action(at(0)), read_hotkey(at(1))};
}

// A slot's member name: a decimal integer from 0 to 65535, as JSON writes
// one (no sign, no leading zero, nothing around it).
std::uint16_t read_slot_number(std::string_view name) {
    // Five characters are enough for 65535 and keep the sum below at 99999 or less, well within 32
    // bits. "007" fails on its leading zero; "65536" passes here and fails the range check. With
    // one spelling per number, "7" and "07" cannot both name slot 7.
    const bool digits = !name.empty() && name.size() <= 5 &&
                        name.find_first_not_of("0123456789") == std::string_view::npos &&
                        (name == "0" || name.front() != '0');
    std::uint32_t value = 0;
    // Builds the number from the left: "42" gives 4, then 4 * 10 + 2 = 42.
    if (digits)
        for (char c : name) value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (!digits || value > 0xFFFF)
        throw Malformed{fmt::format("invalid slot number {}, expected 0 to 65535", engine::json::quoted(name))};
    return static_cast<std::uint16_t>(value);
}

FileSlots read_slots(const Value& node) {
    if (!node.is(Kind::Object)) invalid_type(node, "a map of slot numbers");
    FileSlots slots;
    // A repeated slot number is not refused at this point, unlike a repeated field of a record:
    // the later entry replaces the earlier one.
    for (std::size_t m = 0; m < node.items.size(); ++m)
        slots.insert_or_assign(read_slot_number(node.names[m]), read_slot(node.items[m]));
    return slots;
}

// The file as written, whatever its version, or what is wrong with it.
engine::Expected<ActionBarFile> read_file(std::string_view text) {
    // Checked first so that no description of an error quotes broken bytes.
    if (!config::is_valid_utf8(text)) return engine::Error{"the file is not valid UTF-8"};
    engine::Expected<Value> document = engine::json::read(text, {.max_depth = kMaxDepth});
    if (!document) return engine::Error{document.error()};

    try {
        const auto [version, slots] = two_member_record(*document, {"version", "slots"}, true, "struct ActionBarFile");
        const auto number = static_cast<std::uint32_t>(
            unsigned_at_most(*version, std::numeric_limits<std::uint32_t>::max(), "an unsigned 32-bit integer"));
        // The slots are read whatever the number is, so a version 2 file with a broken slot fails
        // for the slot, not for its version.
        return ActionBarFile{number, read_slots(*slots)};
    } catch (const Malformed& error) {
        return engine::Error{error.what};
    }
}

// The inverse of read_aim: a name changed here must change there too, or written files no longer
// read back.
std::string_view aim_name(Aim aim) {
    switch (aim) {
        case Aim::Yourself: return "yourself";
        case Aim::Target: return "target";
        case Aim::Crosshair: return "crosshair";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new Aim lacks a case.
    return "target";
}

// Wraps the action in an object whose single member name tells the kind, as read_action expects.
// The id's name depends on the kind: "id" for a spell, "item_id" for an item.
void write_action(PrettyJsonObject& slot, const SlotAction& action) {
    PrettyJsonObject outer = slot.object_field("action");
    const auto write_inner = [&](std::string_view variant, std::string_view id_name, std::uint16_t id,
                                 std::optional<Aim> aim) {
        PrettyJsonObject inner = outer.object_field(variant);
        inner.field(id_name, std::uint64_t{id});
        if (aim)
            inner.text_field("aim", aim_name(*aim));
        else
            inner.field("aim", nullptr);
        // The inner object is finished before the outer one, since both nest in the same text.
        inner.finish();
    };
    if (const auto* spell = std::get_if<SpellAction>(&action))
        write_inner("spell", "id", spell->id, spell->aim);
    else if (const auto* item = std::get_if<ItemAction>(&action))
        write_inner("item", "item_id", item->item_id, item->aim);
    outer.finish();
}

}  // namespace

// The map is walked in ascending order, so equal slots give equal text. The persistence code
// relies on this when it compares texts to decide whether a save is needed.
std::string action_bar_to_json(const FileSlots& slots) {
    std::string text;
    PrettyJsonObject file(text);
    serialize_version_field(file);
    PrettyJsonObject members = file.object_field("slots");
    for (const auto& [number, slot] : slots) {
        PrettyJsonObject record = members.object_field(std::to_string(number));
        if (slot.action) write_action(record, *slot.action);
        if (slot.hotkey) record.text_field("hotkey", player::keyboard::format_hotkey(*slot.hotkey));
        record.finish();
    }
    members.finish();
    file.finish();
    return text;
}

engine::Expected<ActionBarFile, VersionedFileError> parse_action_bar(std::string_view text) {
    return accept_version(read_file(text));
}

}  // namespace game_ui::action_bar::file
