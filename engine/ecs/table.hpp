#pragma once
// Archetype storage: every distinct set of component types has one table, and
// each component type is one contiguous column in it, so a query walks plain
// arrays. An entity lives in exactly one row; adding or removing a component
// moves it to the table of its new set.
#include "engine/ecs/entity.hpp"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace engine {

using ComponentId = std::uint32_t;

// How to handle a component type without knowing it.
struct ComponentInfo {
    ComponentId id = 0;
    std::string name;
    std::size_t size = 0;
    std::size_t align = 0;
    void (*relocate)(void* dst, void* src) = nullptr;  // move-construct dst, destroy src
    void (*destroy)(void* p) = nullptr;
    // Event keys of the lifecycle events of this component.
    std::uint32_t on_add = 0, on_insert = 0, on_remove = 0;
    // Components this one brings along, each with its default maker.
    struct Required {
        ComponentId id;
        std::function<void(void*)> construct;
    };
    std::vector<Required> required;
    // The roles the type plays in a relation between entities (see
    // engine/ecs/relation.hpp); null when it plays none.
    Entity (*relation_up)(const void* self) = nullptr;
    void (*relation_down)(const void* self, std::vector<Entity>& out) = nullptr;
    void (*relation_forget)(void* self, Entity e) = nullptr;
};

template <class T>
ComponentInfo make_component_info(ComponentId id, std::string name, std::uint32_t on_add, std::uint32_t on_insert,
                                  std::uint32_t on_remove) {
    ComponentInfo info;
    info.id = id;
    info.name = std::move(name);
    info.size = sizeof(T);
    info.align = alignof(T);
    info.relocate = [](void* dst, void* src) {
        T* s = static_cast<T*>(src);
        ::new (dst) T(std::move(*s));
        s->~T();
    };
    info.destroy = [](void* p) { static_cast<T*>(p)->~T(); };
    info.on_add = on_add;
    info.on_insert = on_insert;
    info.on_remove = on_remove;
    if constexpr (requires(const T& t) { { t.relation_up() } -> std::same_as<Entity>; })
        info.relation_up = [](const void* self) { return static_cast<const T*>(self)->relation_up(); };
    if constexpr (requires(const T& t, std::vector<Entity>& out) { t.relation_down(out); })
        info.relation_down = [](const void* self, std::vector<Entity>& out) {
            static_cast<const T*>(self)->relation_down(out);
        };
    if constexpr (requires(T& t, Entity e) { t.relation_forget(e); })
        info.relation_forget = [](void* self, Entity e) { static_cast<T*>(self)->relation_forget(e); };
    return info;
}

class Column {
public:
    explicit Column(const ComponentInfo* info) : info_(info) {}
    Column(Column&& o) noexcept;
    Column& operator=(Column&&) = delete;
    Column(const Column&) = delete;
    ~Column();

    void* at(std::size_t row) { return data_ + row * info_->size; }
    const void* at(std::size_t row) const { return data_ + row * info_->size; }
    template <class T>
    T* typed() {
        return reinterpret_cast<T*>(data_);
    }
    const ComponentInfo& info() const { return *info_; }

    std::vector<Tick> added;
    std::vector<Tick> changed;
    // Never older than any tick above: a column whose bound is not newer than
    // a system's last run holds nothing added (changed) since, so change
    // filters skip its table whole. Whoever writes a tick above, or hands
    // out write access to a row, raises the bound with `note_*`.
    Tick added_bound = 0;
    Tick changed_bound = 0;
    void note_added(Tick t) { added_bound = t > added_bound ? t : added_bound; }
    void note_changed(Tick t) { changed_bound = t > changed_bound ? t : changed_bound; }

private:
    friend class Table;
    void reserve(std::size_t count, std::size_t live);

    const ComponentInfo* info_;
    std::byte* data_ = nullptr;
    std::size_t capacity_ = 0;
};

class Table {
public:
    explicit Table(std::vector<const ComponentInfo*> infos);
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    ~Table();

    const std::vector<ComponentId>& ids() const { return ids_; }
    std::size_t size() const { return entities_.size(); }
    const std::vector<Entity>& entities() const { return entities_; }

    bool has(ComponentId id) const { return id < index_of_.size() && index_of_[id] >= 0; }
    // The column of a component, or nullptr.
    Column* column(ComponentId id) { return has(id) ? &columns_[index_of_[id]] : nullptr; }
    const Column* column(ComponentId id) const { return has(id) ? &columns_[index_of_[id]] : nullptr; }
    std::vector<Column>& columns() { return columns_; }

    // Appends a row whose component slots are uninitialised; ticks start at `tick`.
    std::size_t push(Entity e, Tick tick);
    // Removes a row whose component slots were already destroyed or moved out,
    // filling it with the last row. Returns the entity moved into `row`, or
    // null when the removed row was the last one.
    Entity swap_remove_dead(std::size_t row);

private:
    std::vector<ComponentId> ids_;
    std::vector<Column> columns_;
    std::vector<std::int32_t> index_of_;
    std::vector<Entity> entities_;
};

}  // namespace engine
