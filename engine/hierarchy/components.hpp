#pragma once
// The parent/child relation: a child has `Parent`, a parent has `Children`
// in order. Change them only through the hierarchy operations
// (engine/hierarchy/hierarchy.hpp or the command queue) so both sides agree.
// Despawning follows the relation: see World::despawn.
#include "engine/ecs/entity.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

struct Parent {
    Entity entity;
    Entity get() const { return entity; }
    // The relation as the world follows it (engine/ecs/relation.hpp).
    Entity relation_up() const { return entity; }
};

class Children {
public:
    std::size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }
    Entity operator[](std::size_t i) const { return list_[i]; }
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }
    bool contains(Entity e) const { return std::find(list_.begin(), list_.end(), e) != list_.end(); }

    // Hierarchy internals.
    void insert(std::size_t index, Entity e) {
        list_.insert(list_.begin() + static_cast<std::ptrdiff_t>(std::min(index, list_.size())), e);
    }
    void remove(Entity e) { list_.erase(std::remove(list_.begin(), list_.end(), e), list_.end()); }

    // The relation as the world follows it (engine/ecs/relation.hpp):
    // children are despawned with their parent, and a despawned child leaves
    // the list.
    void relation_down(std::vector<Entity>& out) const { out.insert(out.end(), list_.begin(), list_.end()); }
    void relation_forget(Entity e) { remove(e); }

private:
    std::vector<Entity> list_;
};

}  // namespace engine
