#pragma once
// The world: entities, their components in archetype tables, resources (one
// per type), observers, and the change ticks that change detection compares.
//
// Game code normally reaches the world through system parameters and the
// command queue; the direct calls here serve the engine, tests and exclusive
// systems (a system taking `World&`).
//
// Structural changes (spawn, insert, remove, despawn) run lifecycle observers
// synchronously; whatever those observers queue is applied once the outermost
// change has finished, so an observer never sees a half-moved entity.
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/events.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/ecs/relation.hpp"
#include "engine/ecs/table.hpp"
#include "engine/ecs/type_info.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class System;
struct ObserverEntry;
template <class... Ts>
class QueryOnce;

template <class... Ts>
struct BundleKey {};

// Where an error returned or thrown by a system, observer or command goes.
struct ErrorContext {
    std::string_view kind;  // "system", "observer", "command", "condition"
    std::string_view name;
    std::string_view message;
};
using ErrorHandler = std::function<void(const ErrorContext&)>;
// Logs "<kind> <name> failed: <message>" on target "engine::ecs" and carries on.
void default_error_handler(const ErrorContext& ctx);

struct EntityLocation {
    std::uint32_t table;
    std::uint32_t row;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- entities ---------------------------------------------------------
    template <class... Ts>
    Entity spawn(Ts&&... components) {
        Entity e = spawn_empty();
        if constexpr (sizeof...(Ts) > 0) insert(e, std::forward<Ts>(components)...);
        return e;
    }
    Entity spawn_empty();
    // An id usable at once; the entity is built by the first insert (or
    // `build_reserved`). The command queue spawns this way.
    Entity reserve_entity();
    void build_reserved(Entity e);
    bool contains(Entity e) const;
    std::size_t entity_count() const { return live_count_; }

    // Inserts (or replaces) components, with their required components. All
    // of a call's components are in place before any lifecycle observer runs.
    // Returns false when the entity does not exist.
    template <class... Ts>
    bool insert(Entity e, Ts&&... values);
    // Removes the listed components that are present. False when the entity
    // does not exist.
    template <class... Ts>
    bool remove(Entity e) {
        const ComponentId ids[] = {register_component<Ts>()...};
        return remove_ids(e, ids, sizeof...(Ts));
    }
    // Despawns the entity and, through its relations (engine/ecs/relation.hpp),
    // all the entities linked below it; the entity it hangs from forgets it.
    bool despawn(Entity e);

    template <class T>
    bool has(Entity e) const {
        auto loc = location(e);
        return loc && tables_[loc->table]->has(detail::type_seq<T>());
    }
    // Read-only access; null when the entity or the component is missing.
    template <class T>
    const T* get(Entity e) const {
        auto loc = location(e);
        if (!loc) return nullptr;
        const Column* c = tables_[loc->table]->column(detail::type_seq<T>());
        return c ? static_cast<const T*>(c->at(loc->row)) : nullptr;
    }
    // Write access that marks the component changed on its first write, as
    // Mut<T> does in a query (`world.get_mut<T>(e)->edit().x = 1`); empty
    // when the entity or the component is missing.
    template <class T>
    std::optional<Mut<T>> get_mut(Entity e) {
        auto loc = location(e);
        if (!loc) return std::nullopt;
        Column* c = tables_[loc->table]->column(detail::type_seq<T>());
        if (!c) return std::nullopt;
        c->note_changed(tick_);
        return Mut<T>(static_cast<T*>(c->at(loc->row)), &c->changed[loc->row], tick_);
    }
    // Marks a component changed now, as a write through Mut would.
    template <class T>
    void mark_changed(Entity e) {
        auto loc = location(e);
        if (!loc) return;
        if (Column* c = tables_[loc->table]->column(detail::type_seq<T>())) {
            c->changed[loc->row] = tick_;
            c->note_changed(tick_);
        }
    }

    // A one-off query for exclusive code (defined in query.hpp).
    template <class... Ts>
    QueryOnce<Ts...> query();

    // ---- components -------------------------------------------------------
    template <class T>
    ComponentId register_component() {
        static_assert(std::is_same_v<T, std::decay_t<T>>, "components are plain object types");
        static_assert(std::is_move_constructible_v<T>, "components must be movable");
        ComponentId id = detail::type_seq<T>();
        if (id >= infos_.size() || !infos_[id])
            add_component_info(make_component_info<T>(id, detail::type_name<T>(), detail::type_seq<OnAdd<T>>(),
                                                      detail::type_seq<OnInsert<T>>(),
                                                      detail::type_seq<OnRemove<T>>()));
        return id;
    }
    // From now on, inserting `A` also inserts `B` (made by `make`) where absent.
    template <class A, class B>
    void register_required(std::function<B()> make = [] { return B{}; }) {
        ComponentId a = register_component<A>();
        ComponentId b = register_component<B>();
        add_required(a, b, [make = std::move(make)](void* dst) { ::new (dst) B(make()); });
    }
    const ComponentInfo* component_info(ComponentId id) const {
        return id < infos_.size() ? infos_[id].get() : nullptr;
    }

    // ---- resources --------------------------------------------------------
    template <class T>
    T& insert_resource(T value) {
        auto id = detail::type_seq<T>();
        ResourceSlot& slot = resource_slot(id);
        if (slot.ptr) {
            *static_cast<T*>(slot.ptr) = std::move(value);
        } else {
            slot.ptr = new T(std::move(value));
            slot.destroy = [](void* p) { delete static_cast<T*>(p); };
            slot.name = &detail::type_name<T>();
            slot.added = tick_;
        }
        slot.changed = tick_;
        return *static_cast<T*>(slot.ptr);
    }
    // Inserts only when absent; returns the resource either way.
    template <class T, class... Args>
    T& init_resource(Args&&... args) {
        auto id = detail::type_seq<T>();
        if (id < resources_.size() && resources_[id].ptr) return *static_cast<T*>(resources_[id].ptr);
        return insert_resource<T>(T(std::forward<Args>(args)...));
    }
    // Removing a missing resource is not an error; returns whether one was there.
    template <class T>
    bool remove_resource() {
        return remove_resource_id(detail::type_seq<T>());
    }
    template <class T>
    bool has_resource() const {
        return resource<T>() != nullptr;
    }
    // Read-only access; null while absent.
    template <class T>
    const T* resource() const {
        auto id = detail::type_seq<T>();
        return id < resources_.size() ? static_cast<const T*>(resources_[id].ptr) : nullptr;
    }
    // Write access marked like ResMut<T>: `resource_changed<T>` readers see
    // the first write; empty while absent.
    template <class T>
    std::optional<Mut<T>> resource_mut() {
        auto id = detail::type_seq<T>();
        if (id >= resources_.size() || !resources_[id].ptr) return std::nullopt;
        return Mut<T>(static_cast<T*>(resources_[id].ptr), &resources_[id].changed, tick_);
    }
    // Write access that no change reader hears of: for caches and engine
    // bookkeeping (GPU state, extracted frames, message buffers) that no
    // system watches for changes. Null while absent.
    template <class T>
    T* resource_unmarked() {
        auto id = detail::type_seq<T>();
        return id < resources_.size() ? static_cast<T*>(resources_[id].ptr) : nullptr;
    }

    struct ResourceSlot {
        void* ptr = nullptr;
        void (*destroy)(void*) = nullptr;
        const std::string* name = nullptr;
        Tick added = 0;
        Tick changed = 0;
    };
    ResourceSlot* find_resource_slot(std::uint32_t id) {
        return id < resources_.size() && resources_[id].ptr ? &resources_[id] : nullptr;
    }

    // ---- change ticks -----------------------------------------------------
    // The tick that writes made now carry; always newer than any system's run.
    Tick change_tick() const { return tick_; }
    // Hands out the tick of a system run and moves the world's tick on.
    Tick increment_change_tick() { return tick_++; }

    // ---- events and observers ---------------------------------------------
    template <class E>
    void trigger(const E& event) {
        trigger_dynamic(detail::type_seq<E>(), &event, Entity::null(), false);
    }
    template <class E>
    void trigger_at(const E& event, Entity target) {
        trigger_dynamic(detail::type_seq<E>(), &event, target, PropagatingEvent<E>);
    }
    // Defined in engine/ecs/observer.hpp.
    template <class F>
    std::uint64_t add_observer(F&& fn, std::string name = {});
    template <class F>
    std::uint64_t observe_entity(Entity watched, F&& fn, std::string name = {});

    std::uint64_t add_observer_system(std::unique_ptr<System> system, std::uint32_t event_key, Entity watched);
    void remove_observer(std::uint64_t id);
    void trigger_dynamic(std::uint32_t event_key, const void* event, Entity target, bool propagates);

    // ---- buffered messages (see message.hpp) -------------------------------
    template <class T>
    void write_message(T message);

    // ---- commands and errors ----------------------------------------------
    // Applies queued commands in order (deferred while a structural change is
    // running, see above).
    void apply(CommandQueue& queue);
    // From now on, errors go to `handler`, each with its kind and name: the
    // failed result of a system or observer, and whatever a system,
    // observer, run condition or command throws. The default logs them and
    // carries on; an empty handler drops them.
    void set_error_handler(ErrorHandler handler) { error_handler_ = std::move(handler); }
    void report_error(std::string_view kind, std::string_view name, std::string_view message) const;

    // ---- removal log --------------------------------------------------------
    // Entities that lost a component (also by despawn), with the tick.
    const std::vector<std::pair<Entity, Tick>>& removed_log(ComponentId id) const;
    // Forgets removals older than `tick` (the app keeps two frames).
    void trim_removed(Tick tick);

    // ---- storage access for queries ---------------------------------------
    // Where a live entity's row is; nothing for one that is not live. Inline:
    // every query lookup of one entity goes through it.
    std::optional<EntityLocation> location(Entity e) const {
        if (e.index >= metas_.size()) return std::nullopt;
        const EntityMeta& m = metas_[e.index];
        if (m.generation != e.generation || m.state != EntityMeta::Live) return std::nullopt;
        return EntityLocation{m.table, m.row};
    }
    std::size_t table_count() const { return tables_.size(); }
    Table& table(std::size_t i) { return *tables_[i]; }

private:
    friend struct StructuralScope;
    struct EntityMeta {
        std::uint32_t generation = 0;
        std::uint32_t table = 0;
        std::uint32_t row = 0;
        enum : std::uint8_t { Free, Reserved, Live } state = Free;
    };
    // Cached per (source table, bundle). Registering a required component
    // drops the cache, possibly while an insert that uses a plan runs its
    // hooks: the insert holds its plan by a shared pointer, and after hooks
    // have run it reads only the ids (the `defaults` pointers lead into the
    // required lists, which that registration may reallocate).
    struct InsertPlan {
        std::uint32_t to = 0;
        std::vector<bool> fresh;  // per bundle member: new to the entity
        std::vector<const ComponentInfo::Required*> defaults;
        std::vector<ComponentId> default_ids;
    };
    struct Scope {
        explicit Scope(World& w) : world(w) { ++world.depth_; }
        ~Scope() {
            if (--world.depth_ == 0) world.flush_pending();
        }
        World& world;
    };

    void add_component_info(ComponentInfo info);
    void add_required(ComponentId a, ComponentId b, std::function<void(void*)> construct);
    ResourceSlot& resource_slot(std::uint32_t id);
    bool remove_resource_id(std::uint32_t id);
    bool remove_ids(Entity e, const ComponentId* ids, std::size_t n);
    // Builds a reserved entity; false when `e` is not alive.
    bool ready_for_insert(Entity e);
    std::shared_ptr<const InsertPlan> insert_plan(std::uint32_t from, std::uint32_t bundle, const ComponentId* ids, std::size_t n);
    std::uint32_t table_for(std::vector<ComponentId> ids);
    std::size_t move_to(Entity e, std::uint32_t to);
    void fire(std::uint32_t key, Entity e);
    void despawn_one(Entity e);
    // The entity `e` hangs from by its relation, or null.
    Entity relation_up_of(Entity e) const;
    void flush_pending();
    void run_observer_list(const std::vector<std::shared_ptr<ObserverEntry>>& list, std::uint32_t key,
                           TriggerData& data);

    template <class T>
    void write_component(Table& t, std::size_t row, bool fresh, T&& value) {
        using V = std::decay_t<T>;
        Column* c = t.column(detail::type_seq<V>());
        if (fresh) {
            ::new (c->at(row)) V(std::forward<T>(value));
        } else {
            *static_cast<V*>(c->at(row)) = std::forward<T>(value);
            c->changed[row] = tick_;
            c->note_changed(tick_);
        }
    }

    Tick tick_ = 1;
    std::vector<EntityMeta> metas_;
    std::vector<std::uint32_t> free_;
    std::size_t live_count_ = 0;
    std::vector<std::unique_ptr<ComponentInfo>> infos_;
    ComponentId up_id_ = 0;  // the component bubbling follows; valid when has_up_
    bool has_up_ = false;
    std::vector<std::unique_ptr<Table>> tables_;
    std::map<std::vector<ComponentId>, std::uint32_t> table_by_ids_;
    std::unordered_map<std::uint64_t, std::shared_ptr<const InsertPlan>> insert_plans_;
    std::vector<ResourceSlot> resources_;
    std::vector<std::vector<std::pair<Entity, Tick>>> removed_;

    std::uint64_t next_observer_id_ = 1;
    std::unordered_map<std::uint32_t, std::vector<std::shared_ptr<ObserverEntry>>> global_observers_;
    std::unordered_map<Entity, std::vector<std::shared_ptr<ObserverEntry>>> entity_observers_;
    std::vector<std::uint32_t> observers_per_key_;

    int depth_ = 0;
    CommandQueue pending_;
    ErrorHandler error_handler_ = default_error_handler;
};

template <class... Ts>
bool World::insert(Entity e, Ts&&... values) {
    static_assert(sizeof...(Ts) > 0);
    if (!ready_for_insert(e)) return false;
    const ComponentId ids[] = {register_component<std::decay_t<Ts>>()...};
    const EntityMeta& m = metas_[e.index];
    const std::shared_ptr<const InsertPlan> plan =
        insert_plan(m.table, detail::type_seq<BundleKey<std::decay_t<Ts>...>>(), ids, sizeof...(Ts));
    Scope scope(*this);
    std::size_t row = move_to(e, plan->to);
    Table& t = *tables_[plan->to];
    std::size_t i = 0;
    (write_component(t, row, plan->fresh[i++], std::forward<Ts>(values)), ...);
    for (auto* d : plan->defaults) d->construct(t.column(d->id)->at(row));
    // From here on hooks run: they may register components and requirements.
    for (std::size_t k = 0; k < sizeof...(Ts); ++k)
        if (plan->fresh[k]) fire(infos_[ids[k]]->on_add, e);
    for (ComponentId d : plan->default_ids) fire(infos_[d]->on_add, e);
    for (std::size_t k = 0; k < sizeof...(Ts); ++k) fire(infos_[ids[k]]->on_insert, e);
    for (ComponentId d : plan->default_ids) fire(infos_[d]->on_insert, e);
    return true;
}

}  // namespace engine
