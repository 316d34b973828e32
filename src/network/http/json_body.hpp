#pragma once
// Strict decoding of the account site's JSON answers into fixed records: one
// JSON value with nothing but whitespace after it, every member of the record
// present exactly once with the right type and range, other members ignored.
// The strict JSON reader keeps a repeated name, so the record members are
// checked for repeats before anything is read.
//
// Error texts end with ", expected <expectation>" ("struct AuthResponse") and
// never quote string values, which may be secrets.
#include "engine/error/expected.hpp"
#include "engine/json/reader.hpp"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace network::http {

// Parses `text` as one JSON value. A name of `members` may appear only once in
// each object `member_depth` levels down (1: the top-level object, 2: the
// objects inside a top-level array).
engine::Expected<engine::json::Value> parse_json_strict(std::string_view text,
                                                       const std::vector<std::string_view>& members, int member_depth,
                                                       std::string_view expectation);

// Reads the members of one decoded JSON value as the fields of a record; the
// first failure is kept and later reads do nothing.
class RecordReader {
public:
    // `context` prefixes error texts ("at index 2: ") and may be empty.
    RecordReader(const engine::json::Value& value, std::string_view expectation, std::string context = {});

    RecordReader& string(std::string_view name, std::string& out);

    template <std::unsigned_integral T>
    RecordReader& unsigned_integer(std::string_view name, T& out) {
        using Kind = engine::json::Value::Kind;
        const engine::json::Value* v = member(name);
        if (!v) return *this;
        if (v->is(Kind::Unsigned)) {
            if (v->unsigned_number <= std::numeric_limits<T>::max()) {
                out = static_cast<T>(v->unsigned_number);
                return *this;
            }
            fail("member `" + std::string(name) + "` out of range: " + std::to_string(v->unsigned_number));
        } else if (v->is(Kind::Negative)) {
            fail("member `" + std::string(name) + "` out of range: " + std::to_string(v->negative_number));
        } else {
            wrong_type(name, *v, "an unsigned integer");
        }
        return *this;
    }

    bool ok() const { return error_.empty(); }
    engine::Error error() const { return engine::Error{error_}; }

private:
    const engine::json::Value* member(std::string_view name);
    void wrong_type(std::string_view name, const engine::json::Value& v, std::string_view wanted);
    void fail(const std::string& problem);

    const engine::json::Value& value_;
    std::string expectation_;
    std::string context_;
    std::string error_;
};

// Decodes a JSON object into a record whose fields are all strings, given as
// pairs of member name and field.
template <class T>
engine::Expected<T> decode_string_record(std::string_view text, std::string_view expectation,
                                std::initializer_list<std::pair<std::string_view, std::string T::*>> fields) {
    std::vector<std::string_view> names;
    for (const auto& f : fields) names.push_back(f.first);
    auto parsed = parse_json_strict(text, names, 1, expectation);
    if (!parsed) return engine::Error{parsed.error()};
    T out{};
    RecordReader reader(*parsed, expectation);
    for (const auto& [name, field] : fields) reader.string(name, out.*field);
    if (!reader.ok()) return reader.error();
    return out;
}

// The JSON type of a value as these texts name it: "null", "boolean",
// "number", "string", "object" or "array".
const char* type_name(const engine::json::Value& value);

// "invalid type: array, expected struct AuthResponse".
engine::Error invalid_type(const engine::json::Value& value, std::string_view expectation);

}  // namespace network::http
