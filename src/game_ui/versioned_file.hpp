#pragma once
// What the client's own versioned JSON files (settings.json and the
// action-bar files) share on the reading side: the one version they are
// read in (serialize_version_field writes it), why a reader ignores a file,
// and how their readers name a value they did not expect.
#include "engine/error/expected.hpp"
#include "engine/json/reader.hpp"

#include <cstdint>
#include <string>
#include <utility>

namespace game_ui {

// The only version of these files this client reads, and the one it writes.
inline constexpr std::uint32_t kFileVersion = 1;

// Why a versioned file is ignored, and the text its warning gives for it.
class VersionedFileError {
public:
    enum class Kind : std::uint8_t {
        Malformed,  // it is not a file of its format
        Version,    // it is one, of a version this client does not read
    };

    // A value only for engine::Expected's sake: use one of the two below.
    VersionedFileError() = default;
    // `description` is the reader's own account of what is wrong.
    static VersionedFileError malformed(std::string description);
    static VersionedFileError version(std::uint32_t read);

    Kind kind() const { return kind_; }
    const std::string& description() const { return description_; }  // Malformed
    std::uint32_t version_read() const { return version_; }           // Version

    // "malformed: <description>" or "version <read>, and this client reads
    // version 1".
    std::string message() const;

    friend bool operator==(const VersionedFileError&, const VersionedFileError&) = default;

private:
    Kind kind_ = Kind::Malformed;
    std::string description_;
    std::uint32_t version_ = 0;
};

// A file as its reader read it (or the reader's description of why it could
// not), accepted only in the version this client reads. `File` has a
// `version` member.
template <class File>
engine::Expected<File, VersionedFileError> accept_version(engine::Expected<File> read) {
    if (!read) return engine::Unexpected{VersionedFileError::malformed(read.error())};
    if (read->version != kFileVersion) return engine::Unexpected{VersionedFileError::version(read->version)};
    return std::move(read).value();
}

// How these files' readers name a JSON value in their error texts: "null",
// "boolean `true`", "integer `-5`", "number `1.0`", "an object", "an array",
// and a string as `string "text"` when `quote_strings`, else "a string".
std::string describe_value(const engine::json::Value& value, bool quote_strings);

}  // namespace game_ui
