/*
 * Formats a tile coordinate as short text, its floor as a number.
 */
#include "src/map/position.hpp"

namespace map::position {

std::string tile_form(const Position& p) { return fmt::format("Tile({}, {}, {})", p.x, p.y, p.z); }

}  // namespace map::position
