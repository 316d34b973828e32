#include "src/player/interaction/intent.hpp"

namespace player::interaction::intent {

namespace {
constexpr std::uint16_t kContainerMark = 0xFFFF;
constexpr std::uint16_t kCarriedMark = 0xFFFE;
}  // namespace

Position wire_position(const ThingLocation& location) {
    struct Visit {
        Position operator()(const OnTile& t) const { return t.position; }
        Position operator()(const InContainer& c) const {
            return {kContainerMark, c.container_id.value, static_cast<std::uint8_t>(c.slot)};
        }
        Position operator()(const InInventory& i) const { return {kCarriedMark, msg::slot_to_wire(i.slot), 0}; }
        Position operator()(const ById&) const { return {kCarriedMark, 0xFFFF, 0}; }
    };
    return std::visit(Visit{}, location);
}

std::uint8_t wire_stack_index(const ThingLocation& location) {
    if (const auto* t = std::get_if<OnTile>(&location)) return static_cast<std::uint8_t>(t->stack_index);
    return 0;
}

}  // namespace player::interaction::intent
