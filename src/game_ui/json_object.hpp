#pragma once
// The hand-written pretty JSON of the client's own files: one object, two
// spaces of indentation per level, one entry per line, keys in the order they
// are written, and no line feed after the closing brace. The files are
// compared byte for byte to decide whether to rewrite them, so the text must
// not depend on a library's formatting choices.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace game_ui {

class PrettyJsonObject {
public:
    // Starts an object at indentation `level` (0 for a file's top object),
    // appending to `out`.
    explicit PrettyJsonObject(std::string& out, int level = 0);

    void field(std::string_view key, bool value);
    void field(std::string_view key, std::uint64_t value);
    void field(std::string_view key, std::nullptr_t);
    // A string value, escaped as JSON requires.
    void text_field(std::string_view key, std::string_view value);
    // Starts an object as the value of `key`; finish it before writing the
    // next entry of this one.
    PrettyJsonObject object_field(std::string_view key);
    // Closes the object. Nothing may be written after it.
    void finish();

private:
    void begin_entry(std::string_view key);

    std::string* out_;
    int level_;
    bool empty_ = true;
};

// Writes the object's first entry, "version": 1. Every file written this way
// carries version 1; readers refuse other versions.
void serialize_version_field(PrettyJsonObject& object);

}  // namespace game_ui
