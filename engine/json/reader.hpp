#pragma once
// A strict JSON reader for texts where every byte counts: exactly one value,
// followed by nothing but spaces, tabs, line feeds and carriage returns.
// The value comes back as a tree that keeps what a generic JSON document
// drops: members in the order they are written, and a name written twice
// kept twice, so that each format decides where a repeated name is an error
// (`repeated_member` finds it). Nesting may be limited. An error is a plain
// description: the JSON library's tag is dropped, and so, on request, is its
// excerpt of the text, for texts that may carry secrets.
//
// Header-only on purpose: the readers of outside input build without any
// engine library (their fuzz build links none), and they all read through
// this.
#include "engine/error/expected.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine::json {

// One JSON value as the text writes it.
struct Value {
    enum class Kind : std::uint8_t { Null, Boolean, Unsigned, Negative, Float, String, Object, Array };
    Kind kind = Kind::Null;
    bool boolean = false;               // Boolean
    std::uint64_t unsigned_number = 0;  // Unsigned: an integer without a minus sign
    std::int64_t negative_number = 0;   // Negative: an integer with one
    std::string text;                   // String: its value; Float: the number as written
    // Array: the elements. Object: the members' values, in text order, with
    // their names at the same places in `names`.
    std::vector<Value> items;
    std::vector<std::string> names;

    Value() = default;
    Value(Value&&) noexcept = default;
    Value& operator=(Value&&) noexcept = default;
    // A copy would recurse as deep as the nesting goes; nothing needs one.
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    // Takes the tree apart with a work list rather than by recursion, so that
    // a text nested a million levels deep (read without a depth limit) cannot
    // exhaust the stack.
    ~Value() {
        if (items.empty()) return;
        std::vector<Value> pending = std::move(items);
        while (!pending.empty()) {
            Value last = std::move(pending.back());
            pending.pop_back();
            for (Value& child : last.items) pending.push_back(std::move(child));
            last.items.clear();
        }
    }

    bool is(Kind k) const { return kind == k; }

    // The first member named `name` of an object; null when there is none or
    // this is not an object.
    const Value* find(std::string_view name) const {
        const auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? nullptr : &items[static_cast<std::size_t>(at - names.begin())];
    }
};

struct Limits {
    // The most arrays and objects open inside each other; 0 for no limit.
    std::size_t max_depth = 0;
    // Whether an error may quote the text around the fault (the library's
    // "; last read: '...'"); off where the text may hold a secret.
    bool quote_text = true;
};

namespace detail {

// The library's description of a syntax error, without its
// "[json.exception.parse_error.101] " tag and, unless quoting is allowed,
// without the excerpt of the text and what follows it.
inline std::string library_error_text(const nlohmann::detail::exception& ex, bool quote_text) {
    std::string_view what = ex.what();
    if (what.starts_with("[json.exception.")) {
        if (const auto end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    if (!quote_text) {
        if (const auto excerpt = what.find("; last read:"); excerpt != std::string_view::npos)
            what = what.substr(0, excerpt);
    }
    return std::string(what);
}

class TreeBuilder final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit TreeBuilder(const Limits& limits) : limits_(limits) {}

    Value root;
    std::string error;

    bool null() override { return add(Value{}); }
    bool boolean(bool value) override {
        Value v = leaf(Value::Kind::Boolean);
        v.boolean = value;
        return add(std::move(v));
    }
    bool number_integer(number_integer_t value) override {
        Value v = leaf(Value::Kind::Negative);
        v.negative_number = value;
        return add(std::move(v));
    }
    bool number_unsigned(number_unsigned_t value) override {
        Value v = leaf(Value::Kind::Unsigned);
        v.unsigned_number = value;
        return add(std::move(v));
    }
    bool number_float(number_float_t, const string_t& spelling) override {
        Value v = leaf(Value::Kind::Float);
        v.text = spelling;
        return add(std::move(v));
    }
    bool string(string_t& value) override {
        Value v = leaf(Value::Kind::String);
        v.text = std::move(value);
        return add(std::move(v));
    }
    bool binary(binary_t&) override { return fail("binary data is not JSON"); }
    bool start_object(std::size_t) override { return open(Value::Kind::Object); }
    bool start_array(std::size_t) override { return open(Value::Kind::Array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override {
        key_ = std::move(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        return fail(library_error_text(ex, limits_.quote_text));
    }

private:
    static Value leaf(Value::Kind kind) {
        Value v;
        v.kind = kind;
        return v;
    }
    // Places `value` in the innermost open container (or as the root) and
    // returns where it went.
    Value* place(Value value) {
        if (open_.empty()) {
            root = std::move(value);
            return &root;
        }
        Value& parent = *open_.back();
        if (parent.kind == Value::Kind::Object) parent.names.push_back(std::move(key_));
        parent.items.push_back(std::move(value));
        return &parent.items.back();
    }
    bool add(Value value) {
        place(std::move(value));
        return true;
    }
    // Only the innermost open container grows, so the pointers to the ones
    // around it stay valid.
    bool open(Value::Kind kind) {
        if (limits_.max_depth != 0 && open_.size() >= limits_.max_depth)
            return fail("nesting deeper than " + std::to_string(limits_.max_depth) + " levels");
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

    Limits limits_;
    std::vector<Value*> open_;
    std::string key_;
};

}  // namespace detail

// Reads `text` as one JSON value, or says why it is not one.
inline Expected<Value> read(std::string_view text, const Limits& limits = {}) {
    detail::TreeBuilder builder(limits);
    const bool ok = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, /*strict=*/true,
                                              /*ignore_comments=*/false);
    if (!ok || !builder.error.empty()) return Error{builder.error.empty() ? "not valid JSON" : builder.error};
    return std::move(builder.root);
}

// The index of the first member of `object` whose name an earlier member
// already has, looking only at the names in `names`; none when each of them
// is written at most once, or `object` is not an object.
inline std::optional<std::size_t> repeated_member(const Value& object, std::span<const std::string_view> names) {
    std::vector<bool> seen(names.size(), false);
    for (std::size_t m = 0; m < object.names.size(); ++m) {
        const auto at = std::find(names.begin(), names.end(), object.names[m]);
        if (at == names.end()) continue;
        const auto i = static_cast<std::size_t>(at - names.begin());
        if (seen[i]) return m;
        seen[i] = true;
    }
    return std::nullopt;
}

// The same over every name of `object`.
inline std::optional<std::size_t> repeated_member(const Value& object) {
    std::unordered_set<std::string_view> seen;
    seen.reserve(object.names.size());
    for (std::size_t m = 0; m < object.names.size(); ++m)
        if (!seen.insert(object.names[m]).second) return m;
    return std::nullopt;
}

// `text` as a JSON string literal, so a description never carries raw
// control bytes; bytes that are not UTF-8 are replaced.
inline std::string quoted(std::string_view text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine::json
