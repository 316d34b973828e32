/*
 * Stores entities as rows and their components as one column per type, with values in raw aligned
 * memory. The same row index addresses the entity list, the values and both tick lists, so each
 * change to the rows must touch them all.
 */
#include "engine/ecs/table.hpp"

#include <algorithm>
#include <cstring>

namespace engine {

Column::Column(Column&& o) noexcept
    : added(std::move(o.added)), changed(std::move(o.changed)), added_bound(o.added_bound),
      changed_bound(o.changed_bound), info_(o.info_), data_(o.data_), capacity_(o.capacity_) {
    // Emptied so that the source's destructor does not free the block now owned here.
    o.data_ = nullptr;
    o.capacity_ = 0;
}

Column::~Column() {
    // The table destroys live values before dropping columns.
    if (data_) ::operator delete(data_, std::align_val_t(info_->align));
}

// Capacity goes 0, 8, 16 when rows come singly. Only the first `live` rows hold values to
// relocate; the old block is then freed without destroying anything in it.
void Column::reserve(std::size_t count, std::size_t live) {
    if (count <= capacity_) return;
    std::size_t cap = std::max<std::size_t>(count, std::max<std::size_t>(capacity_ * 2, 8));
    auto* fresh = static_cast<std::byte*>(::operator new(cap * info_->size, std::align_val_t(info_->align)));
    for (std::size_t i = 0; i < live; ++i) info_->relocate(fresh + i * info_->size, data_ + i * info_->size);
    if (data_) ::operator delete(data_, std::align_val_t(info_->align));
    data_ = fresh;
    capacity_ = cap;
}

Table::Table(std::vector<const ComponentInfo*> infos) {
    std::sort(infos.begin(), infos.end(), [](auto* a, auto* b) { return a->id < b->id; });
    columns_.reserve(infos.size());
    for (auto* info : infos) {
        ids_.push_back(info->id);
        // Ids 2 and 5 give a lookup of six entries: 0 at 2, 1 at 5, and -1 elsewhere for absent
        // components.
        if (index_of_.size() <= info->id) index_of_.resize(info->id + 1, -1);
        index_of_[info->id] = static_cast<std::int32_t>(columns_.size());
        columns_.emplace_back(info);
    }
}

Table::~Table() {
    for (auto& c : columns_)
        for (std::size_t row = 0; row < entities_.size(); ++row) c.info_->destroy(c.at(row));
}

// Makes room and sets ticks only; the caller must construct each component value in the returned
// row.
std::size_t Table::push(Entity e, Tick tick) {
    std::size_t row = entities_.size();
    for (auto& c : columns_) {
        c.reserve(row + 1, row);
        c.added.push_back(tick);
        c.changed.push_back(tick);
        c.note_added(tick);
        c.note_changed(tick);
    }
    entities_.push_back(e);
    return row;
}

// Needs at least one row, and the values in `row` already destroyed or moved out, since they are
// overwritten as raw memory. Removing row 1 of 4 moves row 3 into it and returns that entity,
// whose row is now 1; removing the last row returns null.
Entity Table::swap_remove_dead(std::size_t row) {
    std::size_t last = entities_.size() - 1;
    Entity moved = Entity::null();
    if (row != last) {
        for (auto& c : columns_) {
            c.info_->relocate(c.at(row), c.at(last));
            c.added[row] = c.added[last];
            c.changed[row] = c.changed[last];
        }
        entities_[row] = entities_[last];
        moved = entities_[row];
    }
    for (auto& c : columns_) {
        c.added.pop_back();
        c.changed.pop_back();
    }
    entities_.pop_back();
    return moved;
}

}  // namespace engine
