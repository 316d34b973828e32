/*
 * Appends JSON text directly to a string owned by the caller, which must outlive the writer. Each
 * entry starts in begin_entry, which places the separator, indentation and key before the value
 * follows. A nested object is another writer on the same string, one level deeper, so text lands
 * in call order.
 */
#include "src/game_ui/json_object.hpp"

#include "src/game_ui/versioned_file.hpp"

#include <nlohmann/json.hpp>

namespace game_ui {

PrettyJsonObject::PrettyJsonObject(std::string& out, int level) : out_(&out), level_(level) { out_->push_back('{'); }

void PrettyJsonObject::begin_entry(std::string_view key) {
    if (!empty_) out_->push_back(',');
    empty_ = false;
    out_->push_back('\n');
    out_->append(static_cast<std::size_t>(level_ + 1) * 2, ' ');
    // dump() adds the quotes and escapes, and throws if the key is not valid UTF-8.
    out_->append(nlohmann::json(key).dump());
    out_->append(": ");
}

void PrettyJsonObject::field(std::string_view key, bool value) {
    begin_entry(key);
    out_->append(value ? "true" : "false");
}

void PrettyJsonObject::field(std::string_view key, std::uint64_t value) {
    begin_entry(key);
    out_->append(std::to_string(value));
}

void PrettyJsonObject::field(std::string_view key, std::nullptr_t) {
    begin_entry(key);
    out_->append("null");
}

void PrettyJsonObject::text_field(std::string_view key, std::string_view value) {
    begin_entry(key);
    out_->append(nlohmann::json(value).dump());
}

PrettyJsonObject PrettyJsonObject::object_field(std::string_view key) {
    begin_entry(key);
    return PrettyJsonObject(*out_, level_ + 1);
}

void PrettyJsonObject::finish() {
    // An object without entries closes as "{}" on one line.
    if (!empty_) {
        out_->push_back('\n');
        out_->append(static_cast<std::size_t>(level_) * 2, ' ');
    }
    out_->push_back('}');
}

void serialize_version_field(PrettyJsonObject& object) { object.field("version", std::uint64_t{kFileVersion}); }

}  // namespace game_ui
