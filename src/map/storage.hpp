#pragma once
// The map store: every tile the client knows around the player, with the
// items lying on it (bottom first) and the creatures standing on it (bottom
// first), the tables from a creature's id to its entity and to its tile, and
// the tiles whose creature list changed since the tile-stack systems last
// looked. It is the only place where tile contents live.
//
// Who writes what:
// - the map observers replace a tile's item list as a whole (record_tile);
// - the creature code registers entities (set_agent_entity, erasing its own
//   entries from `agent_entities`) and removes creatures (remove_agent);
// - the tile-stack sync places creatures whose Position changed
//   (place_agent) and takes `changed_stacks` to rewrite their StackSlot;
// - the viewport eviction drops tiles out of view.
// Readers (item drawing, creature movement, hover, walking) use the queries.
//
// Invariants kept by the operations:
// - a creature id is a key of `agent_positions` exactly when it stands, once,
//   in the `agents` of the tile at that position;
// - `agent_entities` is kept apart from the stacks: remove_agent leaves it;
// - a tile may exist with no items and no creatures.
#include "src/shared/core/item_config.hpp"
#include "src/map/position.hpp"
#include "src/network/messages/value_types.hpp"

#include "engine/ecs/entity.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace map::storage {

using map::position::Position;
using network::messages::AgentId;
using TileItem = core::items::TileItem;
using SharedTileItem = core::items::SharedTileItem;

struct AgentIdHash {
    std::size_t operator()(AgentId id) const noexcept { return std::hash<std::uint16_t>{}(id.value); }
};

// The creature ids of one tile, bottom first. Most tiles hold no creature or
// one, so one id lives inline and only a second one makes the list allocate.
class AgentStack {
public:
    std::size_t size() const { return spilled_.empty() ? (has_inline_ ? 1 : 0) : spilled_.size(); }
    bool empty() const { return size() == 0; }
    AgentId operator[](std::size_t i) const { return spilled_.empty() ? inline_ : spilled_[i]; }
    const AgentId* begin() const { return spilled_.empty() ? &inline_ : spilled_.data(); }
    const AgentId* end() const { return begin() + size(); }

    // The place of `id`, if it stands here.
    std::optional<std::size_t> find(AgentId id) const;
    // Inserts `id` at `index` (at most size()).
    void insert(std::size_t index, AgentId id);
    // Removes `id` where it stands, keeping the others in order; whether it did.
    bool erase(AgentId id);

    std::vector<AgentId> to_vector() const { return {begin(), end()}; }

private:
    AgentId inline_{};
    bool has_inline_ = false;
    // Holds every id (the inline one included) once there are two or more.
    std::vector<AgentId> spilled_;
};

struct Tile {
    // Shared records, bottom first; replaced only as a whole.
    std::vector<SharedTileItem> items;
    // Creature ids in stack order; an id's index is its StackSlot.
    AgentStack agents;
};

// The top item of a tile and its index in the stack (number of items − 1).
struct TopItem {
    SharedTileItem item;
    std::size_t index = 0;
};

// What the queries and the minimap read of a tile's items, in one pass.
struct TileFacts {
    // The sum of the elevations of the first three items (bottom first) that
    // have one, saturating at 255.
    std::uint8_t elevation = 0;
    // Some item is ground and no item blocks walking.
    bool walkable = false;
    // The ground speed of the first item (bottom first) that has one, on a
    // walkable tile.
    std::optional<std::uint16_t> ground_speed;
    // Some item is one that walkers avoid.
    bool avoid = false;
    // The minimap colour of the top-most item that has one.
    std::optional<std::uint8_t> colour;
};
TileFacts tile_facts(const std::vector<SharedTileItem>& items);
// Only the elevation of tile_facts, for the callers that need no more.
std::uint8_t elevation_of(const std::vector<SharedTileItem>& items);

class Map {
public:
    std::unordered_map<Position, Tile> tiles;
    std::unordered_map<AgentId, engine::Entity, AgentIdHash> agent_entities;
    std::unordered_map<AgentId, Position, AgentIdHash> agent_positions;
    std::unordered_set<Position> changed_stacks;
    // The item records made so far, by item id and data byte. Records never
    // change once made, so every tile showing the same item shares one.
    std::unordered_map<std::uint32_t, SharedTileItem> records;

    // Puts creature `id` on the tile at `position` (created when missing):
    // out of the list of the tile it was recorded on (others keep their
    // order), into the new list at min(index, length), or on top without an
    // index; both tiles go into `changed_stacks`. An id already recorded on
    // that tile stays put, marking nothing, when no index is given or it
    // already stands at min(index, length − 1).
    void place_agent(AgentId id, Position position, std::optional<std::uint8_t> index = std::nullopt);
    // Takes creature `id` out of its tile's list and out of
    // `agent_positions`, marking the tile; the tile stays even when empty.
    // An unknown id changes nothing. `agent_entities` is left as it is.
    void remove_agent(AgentId id);
    // Adds or replaces the entity that shows creature `id`.
    void set_agent_entity(AgentId id, engine::Entity entity) { agent_entities.insert_or_assign(id, entity); }

    // The tile, or null when the map does not hold it.
    const Tile* tile(Position position) const;
    // The tile, created empty when missing.
    Tile& tile_mut(Position position) { return tiles[position]; }

    // The creature ids on a tile, bottom first; empty without a tile.
    std::vector<AgentId> agents_at(Position position) const;
    std::optional<TopItem> top_item(Position position) const;
    // The sum of the elevations of the first three items (bottom first) that
    // have one, saturating at 255; 0 without a tile.
    std::uint8_t elevation(Position position) const;
    // Some item is ground and no item blocks walking; false without a tile.
    bool is_walkable(Position position) const;
    // The ground speed of the first item (bottom first) that has one, on a
    // walkable tile; nothing otherwise.
    std::optional<std::uint16_t> ground_speed(Position position) const;

    // Takes the whole set of tiles whose creature list changed, leaving it
    // empty (its allocation is kept).
    std::vector<Position> take_changed_stacks();

    // The shared record of item `id` with `data`, made from the catalogue on
    // first use; null when the catalogue lacks the id.
    SharedTileItem item_record(const core::items::ItemConfigs& configs, std::uint16_t id, std::uint8_t data);
};

}  // namespace map::storage
