/*
 * Keeps tiles, their items and their creatures consistent. Placing or removing a creature updates
 * the position table, the tile's stack and the set of changed stacks together; that set is drained
 * later to renumber creatures. A stack switches between one inline id and a vector as it grows and
 * shrinks. Queries look the tile up and derive walkability, speed or elevation from its items on
 * each call.
 */
#include "src/map/storage.hpp"

#include <algorithm>

namespace map::storage {

using core::items::ItemFlag;

std::optional<std::size_t> AgentStack::find(AgentId id) const {
    const auto* it = std::find(begin(), end(), id);
    if (it == end()) return std::nullopt;
    return static_cast<std::size_t>(it - begin());
}

// A first id goes inline whatever the index. A second moves the inline one into the vector first,
// so inserting B at 0 over A gives B, A. Too large an index means the top.
void AgentStack::insert(std::size_t index, AgentId id) {
    if (spilled_.empty()) {
        if (!has_inline_) {
            inline_ = id;
            has_inline_ = true;
            return;
        }
        spilled_.push_back(inline_);
    }
    spilled_.insert(spilled_.begin() + static_cast<std::ptrdiff_t>(std::min(index, spilled_.size())), id);
}

bool AgentStack::erase(AgentId id) {
    if (spilled_.empty()) {
        if (!has_inline_ || inline_ != id) return false;
        has_inline_ = false;
        return true;
    }
    auto it = std::find(spilled_.begin(), spilled_.end(), id);
    if (it == spilled_.end()) return false;
    spilled_.erase(it);
    // Back to the inline form, as readers take a non-empty vector to hold the full list. Clearing
    // keeps the allocation for the next second creature.
    if (spilled_.size() == 1) {
        inline_ = spilled_.front();
        has_inline_ = true;
        spilled_.clear();
    }
    return true;
}

void Map::place_agent(AgentId id, Position position, std::optional<std::uint8_t> index) {
    auto recorded = agent_positions.find(id);
    if (recorded != agent_positions.end()) {
        if (recorded->second == position) {
            if (!index) return;
            if (const Tile* t = tile(position)) {
                const auto place = t->agents.find(id);
                // In a stack of three, index 9 means place 2, so a creature already there stays. A
                // found place means the size is at least 1, so the subtraction cannot wrap.
                if (place && *place == std::min<std::size_t>(*index, t->agents.size() - 1)) return;
            }
        }
        // Copied, since erasing the entry ends the life of the reference.
        const Position old = recorded->second;
        agent_positions.erase(recorded);
        auto old_tile = tiles.find(old);
        if (old_tile != tiles.end()) {
            old_tile->second.agents.erase(id);
            changed_stacks.insert(old);
        }
    }
    AgentStack& agents = tiles[position].agents;
    // The length is taken after the id has left its old stack, so moving within a tile of three to
    // index 2 puts it on top of the two others.
    agents.insert(index ? std::min<std::size_t>(*index, agents.size()) : agents.size(), id);
    changed_stacks.insert(position);
    agent_positions.insert_or_assign(id, position);
}

void Map::remove_agent(AgentId id) {
    auto recorded = agent_positions.find(id);
    if (recorded == agent_positions.end()) return;
    const Position at = recorded->second;
    agent_positions.erase(recorded);
    auto t = tiles.find(at);
    if (t == tiles.end()) return;
    t->second.agents.erase(id);
    changed_stacks.insert(at);
}

const Tile* Map::tile(Position position) const {
    auto it = tiles.find(position);
    return it == tiles.end() ? nullptr : &it->second;
}

std::vector<AgentId> Map::agents_at(Position position) const {
    const Tile* t = tile(position);
    return t ? t->agents.to_vector() : std::vector<AgentId>{};
}

std::optional<TopItem> Map::top_item(Position position) const {
    const Tile* t = tile(position);
    if (!t || t->items.empty()) return std::nullopt;
    return TopItem{t->items.back(), t->items.size() - 1};
}

std::uint8_t Map::elevation(Position position) const {
    const Tile* t = tile(position);
    return t ? elevation_of(t->items) : 0;
}

bool Map::is_walkable(Position position) const {
    const Tile* t = tile(position);
    return t && tile_facts(t->items).walkable;
}

std::optional<std::uint16_t> Map::ground_speed(Position position) const {
    const Tile* t = tile(position);
    return t ? tile_facts(t->items).ground_speed : std::nullopt;
}

std::vector<Position> Map::take_changed_stacks() {
    std::vector<Position> taken(changed_stacks.begin(), changed_stacks.end());
    changed_stacks.clear();
    return taken;
}

SharedTileItem Map::item_record(const core::items::ItemConfigs& configs, std::uint16_t id, std::uint8_t data) {
    // Packs both values into one key: id 3 with data 5 gives 773.
    const std::uint32_t key = (std::uint32_t{id} << 8) | data;
    auto it = records.find(key);
    if (it != records.end()) return it->second;
    auto config = configs.get(id);
    // A missing id is not remembered, so the next call looks it up again.
    if (!config) return nullptr;
    return records.emplace(key, std::make_shared<const TileItem>(TileItem{std::move(config), data})).first->second;
}

// Elevations 8, none, 8, 8, 8 give 24: the fourth one no longer counts. An elevation of 0 still
// uses up one of the three places.
std::uint8_t elevation_of(const std::vector<SharedTileItem>& items) {
    unsigned elevation = 0;
    int elevated = 0;
    for (const auto& item : items) {
        if (elevated == 3) break;
        if (!item->config->elevation) continue;
        elevation += *item->config->elevation;
        ++elevated;
    }
    return static_cast<std::uint8_t>(std::min(elevation, 255u));
}

TileFacts tile_facts(const std::vector<SharedTileItem>& items) {
    TileFacts facts;
    unsigned elevation = 0;
    int elevated = 0;
    bool ground = false, blocked = false;
    std::optional<std::uint16_t> speed;
    for (const auto& item : items) {
        const core::items::ItemConfig& c = *item->config;
        for (ItemFlag f : c.flags) {
            ground = ground || f == ItemFlag::IsGround;
            blocked = blocked || f == ItemFlag::NotWalkable;
            facts.avoid = facts.avoid || f == ItemFlag::Avoid;
        }
        if (c.elevation && elevated < 3) {
            elevation += *c.elevation;
            ++elevated;
        }
        // The lowest item with a speed wins, while the colour is overwritten by each higher item
        // that has one.
        if (!speed) speed = c.ground_speed;
        if (c.minimap_color) facts.colour = c.minimap_color;
    }
    facts.elevation = static_cast<std::uint8_t>(std::min(elevation, 255u));
    facts.walkable = ground && !blocked;
    if (facts.walkable) facts.ground_speed = speed;
    return facts;
}

}  // namespace map::storage
