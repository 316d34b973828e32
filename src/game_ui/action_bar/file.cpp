#include "src/game_ui/action_bar/file.hpp"

#include "src/config/utf8.hpp"
#include "src/game_ui/json_object.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <limits>
#include <utility>
#include <vector>

namespace game_ui::action_bar::file {

namespace {

// Nesting deeper than this is refused before anything is built from it.
constexpr std::size_t kMaxDepth = 128;

// The file's JSON with every member kept, repeated names included, so the
// reader can refuse a repeated member where the format allows one.
struct Node {
    enum class Kind : std::uint8_t { Null, Boolean, Unsigned, Negative, Float, String, Object, Array };
    Kind kind = Kind::Null;
    std::uint64_t number = 0;
    std::string text;  // a string's value, or a number's spelling for the messages
    // An array's elements, or an object's member values with their names
    // alongside in `names`.
    std::vector<Node> items;
    std::vector<std::string> names;
};

Node leaf(Node::Kind kind, std::string text = {}, std::uint64_t number = 0) {
    Node node;
    node.kind = kind;
    node.number = number;
    node.text = std::move(text);
    return node;
}

class TreeBuilder final : public nlohmann::json_sax<nlohmann::json> {
public:
    Node root;
    std::string error;

    bool null() override { return add(leaf(Node::Kind::Null)); }
    bool boolean(bool value) override { return add(leaf(Node::Kind::Boolean, value ? "true" : "false")); }
    bool number_integer(number_integer_t value) override {
        return add(leaf(Node::Kind::Negative, std::to_string(value)));
    }
    bool number_unsigned(number_unsigned_t value) override {
        return add(leaf(Node::Kind::Unsigned, std::to_string(value), value));
    }
    bool number_float(number_float_t, const string_t& spelling) override {
        return add(leaf(Node::Kind::Float, spelling));
    }
    bool string(string_t& value) override { return add(leaf(Node::Kind::String, std::move(value))); }
    bool binary(binary_t&) override { return fail("binary data is not JSON"); }
    bool start_object(std::size_t) override { return open(Node::Kind::Object); }
    bool start_array(std::size_t) override { return open(Node::Kind::Array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override {
        key_ = std::move(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        // Drop the library's "[json.exception...] " tag; keep the description.
        std::string_view what = ex.what();
        if (auto end = what.find("] "); what.starts_with("[") && end != std::string_view::npos)
            what.remove_prefix(end + 2);
        return fail(std::string(what));
    }

private:
    // Places `node` in the open container (or as the root) and returns where it went.
    Node* place(Node node) {
        if (open_.empty()) {
            root = std::move(node);
            return &root;
        }
        Node& parent = *open_.back();
        if (parent.kind == Node::Kind::Object) parent.names.push_back(std::move(key_));
        parent.items.push_back(std::move(node));
        return &parent.items.back();
    }
    bool add(Node node) {
        place(std::move(node));
        return true;
    }
    // Only the innermost open container grows, so pointers to the ones
    // around it stay valid.
    bool open(Node::Kind kind) {
        if (open_.size() >= kMaxDepth) return fail(fmt::format("nesting deeper than {} levels", kMaxDepth));
        open_.push_back(place(leaf(kind)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }
    bool fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }

    std::vector<Node*> open_;
    std::string key_;
};

// A string as JSON writes it, so a message never carries raw control bytes.
std::string json_quoted(std::string_view text) { return nlohmann::json(text).dump(); }

std::string found(const Node& node) {
    switch (node.kind) {
        case Node::Kind::Null: return "null";
        case Node::Kind::Boolean: return fmt::format("boolean `{}`", node.text);
        case Node::Kind::Unsigned:
        case Node::Kind::Negative: return fmt::format("integer `{}`", node.text);
        case Node::Kind::Float: return fmt::format("number `{}`", node.text);
        case Node::Kind::String: return fmt::format("string {}", json_quoted(node.text));
        case Node::Kind::Object: return "an object";
        case Node::Kind::Array: return "an array";
    }
    return "a value";
}

// Thrown inside the reader only; parse_action_bar turns it into the reason.
struct Malformed {
    std::string what;
};

[[noreturn]] void invalid_type(const Node& node, std::string_view expected) {
    throw Malformed{fmt::format("invalid type: {}, expected {}", found(node), expected)};
}

std::uint64_t unsigned_at_most(const Node& node, std::uint64_t max, std::string_view expected) {
    if (node.kind == Node::Kind::Unsigned && node.number <= max) return node.number;
    if (node.kind == Node::Kind::Unsigned || node.kind == Node::Kind::Negative)
        throw Malformed{fmt::format("invalid value: {}, expected {}", found(node), expected)};
    invalid_type(node, expected);
}

// The members of a record, by name, each at most once; other names skipped.
template <std::size_t N>
std::array<const Node*, N> members_of(const Node& object, const std::array<std::string_view, N>& names) {
    std::array<const Node*, N> out{};
    for (std::size_t m = 0; m < object.items.size(); ++m) {
        for (std::size_t i = 0; i < N; ++i) {
            if (object.names[m] != names[i]) continue;
            if (out[i]) throw Malformed{fmt::format("duplicate field `{}`", names[i])};
            out[i] = &object.items[m];
        }
    }
    return out;
}

// The elements of a record written as an array: exactly `min`..`max` of them.
void check_length(const Node& array, std::size_t min, std::size_t max, std::string_view shape) {
    const std::size_t n = array.items.size();
    if (n < min || n > max)
        throw Malformed{fmt::format("invalid length {}, expected {} with {} elements", n, shape, max)};
}

std::optional<Aim> read_aim(const Node* node) {
    if (!node || node->kind == Node::Kind::Null) return std::nullopt;
    if (node->kind != Node::Kind::String) invalid_type(*node, "an aim");
    if (node->text == "yourself") return Aim::Yourself;
    if (node->text == "target") return Aim::Target;
    if (node->text == "crosshair") return Aim::Crosshair;
    throw Malformed{fmt::format("unknown variant {}, expected one of `yourself`, `target`, `crosshair`",
                                json_quoted(node->text))};
}

// The inner record of an action: {id-member, aim} or [id, aim].
std::pair<std::uint16_t, std::optional<Aim>> read_variant(const Node& node, std::string_view id_name,
                                                          std::string_view shape) {
    const Node* id = nullptr;
    const Node* aim = nullptr;
    if (node.kind == Node::Kind::Object) {
        const auto m = members_of<2>(node, {id_name, "aim"});
        if (!m[0]) throw Malformed{fmt::format("missing field `{}`", id_name)};
        id = m[0];
        aim = m[1];
    } else if (node.kind == Node::Kind::Array) {
        check_length(node, 2, 2, shape);
        id = &node.items[0];
        aim = &node.items[1];
    } else {
        invalid_type(node, shape);
    }
    const auto value = static_cast<std::uint16_t>(unsigned_at_most(*id, 0xFFFF, "an id from 0 to 65535"));
    return {value, read_aim(aim)};
}

std::optional<SlotAction> read_action(const Node* node) {
    if (!node || node->kind == Node::Kind::Null) return std::nullopt;
    if (node->kind != Node::Kind::Object || node->items.size() != 1)
        invalid_type(*node, "an object with one member `spell` or `item`");
    const std::string& name = node->names.front();
    const Node& value = node->items.front();
    if (name == "spell") {
        auto [id, aim] = read_variant(value, "id", "struct variant SlotAction::Spell");
        return SpellAction{id, aim};
    }
    if (name == "item") {
        auto [id, aim] = read_variant(value, "item_id", "struct variant SlotAction::Item");
        return ItemAction{id, aim};
    }
    throw Malformed{fmt::format("unknown variant {}, expected `spell` or `item`", json_quoted(name))};
}

std::optional<Hotkey> read_hotkey(const Node* node) {
    if (!node || node->kind == Node::Kind::Null) return std::nullopt;
    if (node->kind != Node::Kind::String) invalid_type(*node, "a hotkey label");
    if (auto hotkey = player::keyboard::parse_hotkey(node->text)) return hotkey;
    throw Malformed{fmt::format("not a hotkey: {}", json_quoted(node->text))};
}

ActionSlot read_slot(const Node& node) {
    constexpr std::string_view kShape = "struct ActionSlot";
    if (node.kind == Node::Kind::Object) {
        const auto m = members_of<2>(node, {"action", "hotkey"});
        return {read_action(m[0]), read_hotkey(m[1])};
    }
    if (node.kind != Node::Kind::Array) invalid_type(node, kShape);
    check_length(node, 0, 2, kShape);
    const auto at = [&](std::size_t i) { return i < node.items.size() ? &node.items[i] : nullptr; };
    return {read_action(at(0)), read_hotkey(at(1))};
}

// A slot's member name: a decimal integer from 0 to 65535, as JSON writes
// one (no sign, no leading zero, nothing around it).
std::uint16_t read_slot_number(std::string_view name) {
    const bool digits = !name.empty() && name.size() <= 5 &&
                        name.find_first_not_of("0123456789") == std::string_view::npos &&
                        (name == "0" || name.front() != '0');
    std::uint32_t value = 0;
    if (digits)
        for (char c : name) value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (!digits || value > 0xFFFF)
        throw Malformed{fmt::format("invalid slot number {}, expected 0 to 65535", json_quoted(name))};
    return static_cast<std::uint16_t>(value);
}

FileSlots read_slots(const Node& node) {
    if (node.kind != Node::Kind::Object) invalid_type(node, "a map of slot numbers");
    FileSlots slots;
    for (std::size_t m = 0; m < node.items.size(); ++m)
        slots.insert_or_assign(read_slot_number(node.names[m]), read_slot(node.items[m]));
    return slots;
}

std::string_view aim_name(Aim aim) {
    switch (aim) {
        case Aim::Yourself: return "yourself";
        case Aim::Target: return "target";
        case Aim::Crosshair: return "crosshair";
    }
    return "target";
}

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
        inner.finish();
    };
    if (const auto* spell = std::get_if<SpellAction>(&action))
        write_inner("spell", "id", spell->id, spell->aim);
    else if (const auto* item = std::get_if<ItemAction>(&action))
        write_inner("item", "item_id", item->item_id, item->aim);
    outer.finish();
}

}  // namespace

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

ParsedActionBar parse_action_bar(std::string_view text) {
    const auto malformed = [](std::string_view what) {
        return ParsedActionBar{std::nullopt, IgnoredBecause::Malformed, 0, fmt::format("malformed: {}", what)};
    };
    // Checked first so that no description of an error quotes broken bytes.
    if (!config::is_valid_utf8(text)) return malformed("the file is not valid UTF-8");
    TreeBuilder builder;
    const bool ok = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true, false);
    if (!ok || !builder.error.empty()) return malformed(builder.error.empty() ? "invalid JSON" : builder.error);

    try {
        constexpr std::string_view kShape = "struct ActionBarFile";
        const Node& root = builder.root;
        const Node* version = nullptr;
        const Node* slots = nullptr;
        if (root.kind == Node::Kind::Object) {
            const auto m = members_of<2>(root, {"version", "slots"});
            if (!m[0]) throw Malformed{"missing field `version`"};
            if (!m[1]) throw Malformed{"missing field `slots`"};
            version = m[0];
            slots = m[1];
        } else if (root.kind == Node::Kind::Array) {
            check_length(root, 2, 2, kShape);
            version = &root.items[0];
            slots = &root.items[1];
        } else {
            invalid_type(root, kShape);
        }
        const auto number = static_cast<std::uint32_t>(
            unsigned_at_most(*version, std::numeric_limits<std::uint32_t>::max(), "an unsigned 32-bit integer"));
        FileSlots read = read_slots(*slots);
        if (number != kFileVersion)
            return {std::nullopt, IgnoredBecause::Version, number,
                    fmt::format("version {}, and this client reads version {}", number, kFileVersion)};
        return {std::move(read), std::nullopt, 0, {}};
    } catch (const Malformed& error) {
        return malformed(error.what);
    }
}

}  // namespace game_ui::action_bar::file
