#include "src/core/assets/catalogue_json.hpp"

#include <fmt/format.h>

#include <fstream>
#include <iterator>

namespace core::assets {

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

nlohmann::json parse_document(std::string_view bytes) {
    // Checked while parsing: nothing that walks a value recursively (writing
    // it out for the log does) may see an arbitrarily deep document.
    // `depth` counts the arrays and objects around the event's value.
    const auto limit_depth = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        using Event = nlohmann::json::parse_event_t;
        if ((event == Event::array_start || event == Event::object_start) && depth >= kMaxDocumentDepth)
            throw CatalogueError(fmt::format("the document nests deeper than {} levels", kMaxDocumentDepth));
        return true;
    };
    try {
        return nlohmann::json::parse(bytes.begin(), bytes.end(), limit_depth);
    } catch (const nlohmann::json::exception& e) {
        throw CatalogueError(e.what());
    }
}

const nlohmann::json& field(const nlohmann::json& value, std::string_view key) {
    static const nlohmann::json null_value;
    if (!value.is_object()) return null_value;
    auto it = value.find(key);
    return it == value.end() ? null_value : *it;
}

}  // namespace core::assets
