/*
 * Collects drawn cells into sheets and writes them out with the JSON catalogues that describe
 * them. The drawing functions add canvases to a Sheet and keep the returned indices in Groups,
 * which to_json() turns into catalogue entries. A sheet's row count follows from how many cells it
 * holds, so its image and its catalogue entry are produced only once all drawing is done.
 * write_pack() fixes that order, and errors leave it as exceptions.
 */
#include "tools/make_sample_assets/pack.hpp"

#include <fstream>
#include <stdexcept>

namespace sample_assets {

Sheet::Sheet(std::string group, std::string file, int cell_width, int cell_height, int columns)
    : group_(std::move(group)), file_(std::move(file)), cell_width_(cell_width), cell_height_(cell_height),
      columns_(columns) {}

// The returned index serves as the sprite id and stays valid because cells are only ever appended.
// A cell of the wrong size throws before anything is stored.
std::uint32_t Sheet::add(const Canvas& cell) {
    if (cell.width() != cell_width_ || cell.height() != cell_height_)
        throw std::logic_error("cell of the wrong size for sheet " + group_);
    cells_.push_back(cell);
    return static_cast<std::uint32_t>(cells_.size() - 1);
}

namespace {
// Rounds up, with a minimum of one row so that an empty sheet still has an image with some height.
// With 8 columns, 9 cells give (9 + 7) / 8 = 2 rows.
int rows_for(std::size_t cells, int columns) { return std::max<int>(1, int((cells + columns - 1) / columns)); }
}  // namespace

Json Sheet::catalogue_entry() const {
    Json e;
    // Uses the same row calculation as write(), so the grid listed here matches the image as long
    // as no cell is added in between.
    e["grid_size"] = {columns_, rows_for(cells_.size(), columns_)};
    e["sprite_size"] = {cell_width_, cell_height_};
    e["sheet_name"] = file_;
    e["group"] = group_;
    return e;
}

void Sheet::write(const std::filesystem::path& sheets_dir) const {
    Canvas image(columns_ * cell_width_, rows_for(cells_.size(), columns_) * cell_height_);
    // Cells fill the image row by row: with 8 columns of 32-pixel cells, cell 10 goes to column 2,
    // row 1, at (64, 32).
    for (std::size_t i = 0; i < cells_.size(); ++i)
        image.draw(cells_[i], int(i % columns_) * cell_width_, int(i / columns_) * cell_height_);
    write_png(image, sheets_dir / file_);
}

Json Group::to_json() const {
    Json g;
    g["id"] = id;
    g["group"] = sheet;
    g["pattern_x"] = pattern_x;
    g["pattern_y"] = pattern_y;
    g["pattern_z"] = pattern_z;
    g["layers"] = layers;
    g["sprite_ids"] = sprite_ids;
    // An unset animation or name is left out entirely, while boxes is always written, as an empty
    // array if there are none.
    if (!animation.is_null()) g["animation"] = animation;
    g["boxes"] = Json::array();
    for (const auto& b : boxes) g["boxes"].push_back(b);
    g["shift"] = shift;
    if (!name.empty()) g["name"] = name;
    return g;
}

Json uniform_animation(const char* loop_type, std::uint32_t phases, std::uint32_t duration_ms,
                       std::uint32_t loop_count) {
    Json a;
    a["loop_type"] = loop_type;
    // A count of 0 means the key is omitted.
    if (loop_count) a["loop_count"] = loop_count;
    a["phases"] = nullptr;
    a["phase_count"] = phases;
    a["phase_duration"] = duration_ms;
    return a;
}

Json phases_animation(const char* loop_type, const std::vector<std::array<std::uint32_t, 2>>& phases,
                      std::uint32_t loop_count) {
    Json a;
    a["loop_type"] = loop_type;
    if (loop_count) a["loop_count"] = loop_count;
    a["phases"] = Json::array();
    for (const auto& p : phases) a["phases"].push_back(p);
    return a;
}

Json item_entry(std::uint16_t id, const char* name) {
    Json e;
    e["id"] = id;
    e["minimap_color"] = nullptr;
    e["is_ground"] = false;
    e["ground_speed"] = nullptr;
    e["slot"] = nullptr;
    e["elevation"] = nullptr;
    for (const char* key : {"is_border", "can_walk", "fullbank", "top", "is_container", "can_move", "cumulative",
                            "can_take", "bottom", "usable", "avoid", "lying_object", "block_sight", "dont_hide",
                            "multiuse", "forceuse", "liquid_pool", "liquid_container", "rune"})
        e[key] = false;
    // Overrides the false set by the loop; the ordered JSON type keeps the key in its original
    // position.
    e["can_walk"] = true;
    e["can_move"] = true;
    e["name"] = name;
    return e;
}

namespace {
void write_json(const Json& doc, const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode stops line endings being translated, so the bytes are the same on every
    // platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << doc.dump(2) << '\n';
    // A stream that failed to open stays failed through the output above, so this check catches
    // that case too.
    if (!out) throw std::runtime_error("could not write " + path.string());
}
}  // namespace

void write_pack(const std::filesystem::path& root) {
    Sheet terrain("terrain", "terrain.png", 32, 32, 8);
    Sheet objects("objects", "objects.png", 64, 64, 1);
    Sheet items("items", "items.png", 32, 32, 8);
    Sheet outfits("outfits", "outfits.png", 32, 32, 8);
    Sheet effects("effects", "effects.png", 32, 32, 8);
    Sheet missiles("missiles", "missiles.png", 32, 32, 8);

    World world;
    // These three share `world`, so their call order sets the order of the item entries.
    draw_terrain(terrain, world);
    draw_objects(objects, world);
    draw_items(items, world);

    Json sprites;
    sprites["items"] = Json::array();
    for (const auto& g : world.items) sprites["items"].push_back(g.to_json());
    sprites["outfits"] = Json::array();
    for (const auto& o : draw_outfits(outfits)) {
        Json entry;
        entry["id"] = o.id;
        entry["name"] = o.name;
        entry["still_sprite"] = o.still.to_json();
        entry["moving_sprite"] = o.moving.to_json();
        sprites["outfits"].push_back(entry);
    }
    sprites["effects"] = Json::array();
    for (const auto& g : draw_effects(effects)) sprites["effects"].push_back(g.to_json());
    sprites["missiles"] = Json::array();
    for (const auto& g : draw_missiles(missiles)) sprites["missiles"].push_back(g.to_json());

    Json sheets = Json::array();
    // Safe to run only after every draw call above, since later cells would be missing from both
    // image and entry. The list order is also the order in sheets.json.
    for (const Sheet* s : {&terrain, &objects, &items, &outfits, &effects, &missiles}) {
        sheets.push_back(s->catalogue_entry());
        s->write(root / "sheets");
    }
    write_json(sprites, root / "configs" / "sprite.json");
    write_json(sheets, root / "configs" / "sheets.json");
    write_json(world.item_configs, root / "configs" / "items.json");
    write_ui_images(root / "ui");
}

}  // namespace sample_assets
