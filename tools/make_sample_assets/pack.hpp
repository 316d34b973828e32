#pragma once
// Assembling the sample pack: sprite sheets built cell by cell, the sprite
// groups that point into them, and the three catalogues.
#include "tools/make_sample_assets/canvas.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sample_assets {

using Json = nlohmann::ordered_json;

// A sheet grown one cell at a time; the sprite id of a cell is its index.
class Sheet {
public:
    Sheet(std::string group, std::string file, int cell_width, int cell_height, int columns);

    std::uint32_t add(const Canvas& cell);
    const std::string& group() const { return group_; }
    int cell_width() const { return cell_width_; }
    int cell_height() const { return cell_height_; }

    Json catalogue_entry() const;
    void write(const std::filesystem::path& sheets_dir) const;

private:
    std::string group_;
    std::string file_;
    int cell_width_;
    int cell_height_;
    int columns_;
    std::vector<Canvas> cells_;
};

// One sprite group of sprite.json.
struct Group {
    std::uint16_t id = 0;
    std::string sheet;
    std::uint32_t pattern_x = 1, pattern_y = 1, pattern_z = 1, layers = 1;
    std::vector<std::uint32_t> sprite_ids;
    Json animation;  // null: not animated
    std::vector<std::array<int, 4>> boxes;
    std::array<int, 2> shift{0, 0};
    // Written as "name" when set, so that servers can find effects and
    // missiles by what they are rather than by number.
    std::string name;

    Json to_json() const;
};

// Animation objects in the catalogue's two forms.
Json uniform_animation(const char* loop_type, std::uint32_t phases, std::uint32_t duration_ms,
                       std::uint32_t loop_count = 0);
Json phases_animation(const char* loop_type, const std::vector<std::array<std::uint32_t, 2>>& phases,
                      std::uint32_t loop_count = 0);

// The art, drawn into the sheets. Each returns the groups it made.
struct World {
    std::vector<Group> items;
    Json item_configs = Json::array();
};
void draw_terrain(Sheet& terrain, World& world);
void draw_objects(Sheet& objects, World& world);
void draw_items(Sheet& items, World& world);

struct OutfitGroups {
    std::uint16_t id;
    std::string name;
    Group still;
    Group moving;
};
std::vector<OutfitGroups> draw_outfits(Sheet& outfits);
std::vector<Group> draw_effects(Sheet& effects);
std::vector<Group> draw_missiles(Sheet& missiles);

// Every interface image, written under `ui_dir`.
void write_ui_images(const std::filesystem::path& ui_dir);

// The whole pack into `root` (configs/, sheets/, ui/).
void write_pack(const std::filesystem::path& root);

// An items.json entry with every boolean false but can_walk and can_move.
Json item_entry(std::uint16_t id, const char* name);

}  // namespace sample_assets
