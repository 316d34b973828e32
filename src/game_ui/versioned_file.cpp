/*
 * Builds the errors for versioned files that are not accepted, and words both those errors and
 * unexpected JSON values for messages.
 */
#include "src/game_ui/versioned_file.hpp"

#include <fmt/format.h>

namespace game_ui {

// Only the field belonging to the kind is set; the other keeps its default, so the defaulted
// comparison sees just the kind and its own detail.
VersionedFileError VersionedFileError::malformed(std::string description) {
    VersionedFileError error;
    error.kind_ = Kind::Malformed;
    error.description_ = std::move(description);
    return error;
}

VersionedFileError VersionedFileError::version(std::uint32_t read) {
    VersionedFileError error;
    error.kind_ = Kind::Version;
    error.version_ = read;
    return error;
}

std::string VersionedFileError::message() const {
    switch (kind_) {
        case Kind::Malformed: return fmt::format("malformed: {}", description_);
        case Kind::Version: return fmt::format("version {}, and this client reads version {}", version_, kFileVersion);
    }
    // Reached only if kind_ holds none of the enumerators, as both cases return.
    return {};
}

std::string describe_value(const engine::json::Value& value, bool quote_strings) {
    using Kind = engine::json::Value::Kind;
    switch (value.kind) {
        case Kind::Null: return "null";
        case Kind::Boolean: return fmt::format("boolean `{}`", value.boolean);
        case Kind::Unsigned: return fmt::format("integer `{}`", value.unsigned_number);
        case Kind::Negative: return fmt::format("integer `{}`", value.negative_number);
        // Printed from the value's text and not from a converted number, so that `1.0` keeps its
        // form.
        case Kind::Float: return fmt::format("number `{}`", value.text);
        case Kind::String: return quote_strings ? "string " + engine::json::quoted(value.text) : "a string";
        case Kind::Object: return "an object";
        case Kind::Array: return "an array";
    }
    return "a value";
}

}  // namespace game_ui
