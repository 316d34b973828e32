/*
 * Turns JSON text into a checked value and reads record members from it. Parsing comes first, then
 * the search for repeated members at the records' depth, and only then does a RecordReader copy
 * fields out. Problems are reported as text that ends with what was expected.
 */
#include "src/network/http/json_body.hpp"

#include <optional>

namespace network::http {

namespace {

using engine::json::Value;
using Kind = Value::Kind;

std::string with_expectation(std::string_view problem, std::string_view expectation) {
    return std::string(problem) + ", expected " + std::string(expectation);
}

// The first record member of `members` written twice in one of the objects
// `depth` levels down from `value` (1: `value` itself), in text order.
// Records inside a list are named by their position.
std::optional<std::string> repeated_record_member(const Value& value, std::span<const std::string_view> members,
                                                  int depth, const std::string& where) {
    // A value that is not an object is passed over here, as it has no members to repeat;
    // RecordReader reports the wrong type.
    if (depth == 1) {
        if (!value.is(Kind::Object)) return std::nullopt;
        const auto repeated = engine::json::repeated_member(value, members);
        if (!repeated) return std::nullopt;
        return where + "duplicate member `" + value.names[*repeated] + "`";
    }
    for (std::size_t i = 0; i < value.items.size(); ++i) {
        // With depth 2, a repeat of `a` in the second object of a list gives "at index 1:
        // duplicate member `a`". Each level replaces the prefix, so only the position nearest the
        // record is named.
        const std::string here = value.is(Kind::Array) ? "at index " + std::to_string(i) + ": " : std::string();
        if (auto problem = repeated_record_member(value.items[i], members, depth - 1, here)) return problem;
    }
    return std::nullopt;
}

}  // namespace

engine::Expected<Value> parse_json_strict(std::string_view text, const std::vector<std::string_view>& members,
                                          int member_depth, std::string_view expectation) {
    // The text around a syntax error could hold part of a token.
    engine::Expected<Value> parsed = engine::json::read(text, {.quote_text = false});
    // Syntax errors get the same ending as every other problem, so callers can pass the text on
    // unchanged.
    if (!parsed) return engine::Error{with_expectation(parsed.error(), expectation)};
    if (auto problem = repeated_record_member(*parsed, members, member_depth, {}))
        return engine::Error{with_expectation(*problem, expectation)};
    return parsed;
}

const char* type_name(const Value& value) {
    switch (value.kind) {
        case Kind::Null: return "null";
        case Kind::Boolean: return "boolean";
        // The reader's three number kinds are all plain "number" in JSON terms.
        case Kind::Unsigned:
        case Kind::Negative:
        case Kind::Float: return "number";
        case Kind::String: return "string";
        case Kind::Object: return "object";
        case Kind::Array: return "array";
    }
    return "value";
}

engine::Error invalid_type(const Value& value, std::string_view expectation) {
    return engine::Error{with_expectation(std::string("invalid type: ") + type_name(value), expectation)};
}

// Keeps a reference to the value, which must outlive the reader. A value that is not an object
// fails at once, which turns all later reads into no-ops.
RecordReader::RecordReader(const Value& value, std::string_view expectation, std::string context)
    : value_(value), expectation_(expectation), context_(std::move(context)) {
    if (!value_.is(Kind::Object)) fail(std::string("invalid type: ") + type_name(value_));
}

// Null means either that an earlier read failed or that the member is missing; the error is
// already set in both cases, so callers just return.
const Value* RecordReader::member(std::string_view name) {
    if (!ok()) return nullptr;
    const Value* found = value_.find(name);
    if (!found) fail("missing member `" + std::string(name) + "`");
    return found;
}

// `out` is written only when the member is a string, and keeps its old content otherwise.
// Returning the reader lets reads be chained, with ok() checked once at the end.
RecordReader& RecordReader::string(std::string_view name, std::string& out) {
    const Value* v = member(name);
    if (!v) return *this;
    if (v->is(Kind::String)) out = v->text;
    else wrong_type(name, *v, "a string");
    return *this;
}

void RecordReader::wrong_type(std::string_view name, const Value& v, std::string_view wanted) {
    fail("invalid type for member `" + std::string(name) + "`: " + type_name(v) + ", " + std::string(wanted) +
         " is needed");
}

// Only the first problem is kept. The stored text is never empty, since it contains ", expected ",
// so ok() can rely on emptiness alone. Context "at index 2: " gives "at index 2: missing member
// ...".
void RecordReader::fail(const std::string& problem) {
    if (ok()) error_ = context_ + with_expectation(problem, expectation_);
}

}  // namespace network::http
