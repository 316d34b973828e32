#pragma once
// Small catalogue entries written as JSON text, for the tests of the
// catalogue readers, checks and loading, and the failure a reader gives.
#include "src/core/assets/catalogue_json.hpp"

#include <string>

namespace catalogue_text {

// A sprite group with one frame, drawn from the sheet group `sheet`.
inline std::string group(int id, const char* sheet) {
    return R"({"id": )" + std::to_string(id) + R"(, "group": ")" + sheet +
           R"(", "pattern_x": 1, "pattern_y": 1, "pattern_z": 1, "layers": 1, "sprite_ids": [0], "boxes": []})";
}

// An items.json entry with every boolean key present and false.
inline std::string item(int id) {
    std::string e = R"({"id": )" + std::to_string(id);
    for (const char* key : {"is_ground", "is_border", "can_walk", "fullbank", "top", "is_container", "can_move",
                            "cumulative", "can_take", "bottom", "usable", "avoid", "lying_object", "block_sight",
                            "dont_hide", "multiuse", "forceuse", "liquid_pool", "liquid_container", "rune"})
        e += std::string(R"(, ")") + key + R"(": false)";
    return e + "}";
}

// One 4 by 4 sheet of 32-pixel cells in the sheet group "a".
inline const char* const kSheets =
    R"([{"grid_size": [4, 4], "sprite_size": [32, 32], "sheet_name": "a.png", "group": "a"}])";

// The message of the CatalogueError that `parse` throws, or "<no failure>".
inline std::string failure_of(auto&& parse) {
    try {
        parse();
    } catch (const core::assets::CatalogueError& e) {
        return e.what();
    }
    return "<no failure>";
}

}  // namespace catalogue_text
