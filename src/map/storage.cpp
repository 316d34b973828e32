#include "src/map/storage.hpp"

#include <algorithm>

namespace map::storage {

using core::items::ItemFlag;

std::optional<std::size_t> AgentStack::find(AgentId id) const {
    const auto* it = std::find(begin(), end(), id);
    if (it == end()) return std::nullopt;
    return static_cast<std::size_t>(it - begin());
}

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
                if (place && *place == std::min<std::size_t>(*index, t->agents.size() - 1)) return;
            }
        }
        const Position old = recorded->second;
        agent_positions.erase(recorded);
        auto old_tile = tiles.find(old);
        if (old_tile != tiles.end()) {
            old_tile->second.agents.erase(id);
            changed_stacks.insert(old);
        }
    }
    AgentStack& agents = tiles[position].agents;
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
    return t && storage::is_walkable(t->items);
}

std::optional<std::uint16_t> Map::ground_speed(Position position) const {
    const Tile* t = tile(position);
    return t ? ground_speed_of(t->items) : std::nullopt;
}

std::vector<Position> Map::take_changed_stacks() {
    std::vector<Position> taken(changed_stacks.begin(), changed_stacks.end());
    changed_stacks.clear();
    return taken;
}

std::uint8_t elevation_of(const std::vector<SharedTileItem>& items) {
    unsigned sum = 0;
    int counted = 0;
    for (const auto& item : items) {
        if (counted == 3) break;
        if (!item->config->elevation) continue;
        sum += *item->config->elevation;
        ++counted;
    }
    return static_cast<std::uint8_t>(std::min(sum, 255u));
}

bool is_walkable(const std::vector<SharedTileItem>& items) {
    bool ground = false;
    for (const auto& item : items) {
        if (item->config->has(ItemFlag::NotWalkable)) return false;
        ground = ground || item->config->has(ItemFlag::IsGround);
    }
    return ground;
}

std::optional<std::uint16_t> ground_speed_of(const std::vector<SharedTileItem>& items) {
    if (!is_walkable(items)) return std::nullopt;
    for (const auto& item : items)
        if (item->config->ground_speed) return item->config->ground_speed;
    return std::nullopt;
}

}  // namespace map::storage
