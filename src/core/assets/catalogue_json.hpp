#pragma once
// What the three catalogue readers share: the error that stops start-up, the
// whole-file read, and the JSON value tests their strictness rules are made of.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace core::assets {

// A catalogue that cannot be used. Thrown on the loading task and re-raised on
// the frame thread, where it ends the program with its message.
struct CatalogueError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

// How deep a catalogue's arrays and objects may nest; the catalogues need a
// handful of levels.
inline constexpr int kMaxDocumentDepth = 64;

// Parses one JSON document. Invalid JSON throws CatalogueError carrying the
// JSON reader's own message; a document nesting deeper than
// kMaxDocumentDepth throws CatalogueError saying so.
nlohmann::json parse_document(std::string_view bytes);

// The value under `key`, or null when `value` is not an object or lacks the
// key: an absent key reads exactly like an explicit null.
const nlohmann::json& field(const nlohmann::json& value, std::string_view key);

// An unsigned integer in the catalogues' sense: a JSON number written without
// sign, fraction or exponent (so 1.0 and -1 are not).
inline bool is_unsigned(const nlohmann::json& v) { return v.is_number_unsigned(); }

// The unsigned value, or nothing for any other kind of value.
inline std::optional<std::uint64_t> as_unsigned(const nlohmann::json& v) {
    if (!is_unsigned(v)) return std::nullopt;
    return v.get<std::uint64_t>();
}

}  // namespace core::assets
