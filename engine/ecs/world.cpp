/*
 * Moves entities between archetype tables as their component sets change, and runs observers and
 * queued commands around those moves. Each entity index has a meta entry with its table and row;
 * whoever takes a row out must also correct the entry of the entity that fills the gap. Structural
 * changes open a Scope that raises depth_; while it is above zero, apply parks commands in
 * pending_, and the outermost Scope flushes them as it ends. Observers run synchronously and may
 * change the world, so entity locations are looked up again after fire.
 */
#include "engine/ecs/world.hpp"

#include "engine/ecs/system.hpp"
#include "engine/log/log.hpp"

#include <algorithm>

namespace engine {

// Shared between the observer maps and the snapshots of running triggers: an entry removed in
// mid-run stays in memory, and `alive` tells the snapshot to skip it.
struct ObserverEntry {
    std::uint64_t id;
    std::uint32_t key;
    Entity watched;
    std::unique_ptr<System> system;
    bool alive = true;
};

namespace {
const auto& ecs_log() {
    static auto logger = log::target("engine::ecs");
    return logger;
}
}  // namespace

void default_error_handler(const ErrorContext& ctx) {
    ecs_log()->error("{} {} failed: {}", ctx.kind, ctx.name, ctx.message);
}

World::World() {
    // Table 0 holds entities without components.
    tables_.push_back(std::make_unique<Table>(std::vector<const ComponentInfo*>{}));
    // Registered under the empty set, so removing an entity's last component leads table_for back
    // here. build_reserved relies on the index being 0.
    table_by_ids_[{}] = 0;
}

World::~World() {
    // Observers may hold captured state; drop them before the tables.
    global_observers_.clear();
    entity_observers_.clear();
    // Slots go in order of their type number, not in order of insertion.
    for (auto& slot : resources_)
        if (slot.ptr) slot.destroy(slot.ptr);
}

// ---- entities ---------------------------------------------------------------

Entity World::reserve_entity() {
    std::uint32_t index;
    if (!free_.empty()) {
        // The generation was raised when this index was freed, so old handles no longer match:
        // index 5 freed at generation 0 comes back as {5, 1}.
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(metas_.size());
        metas_.emplace_back();
    }
    // Taken only now, because emplace_back may have moved the entries.
    EntityMeta& m = metas_[index];
    m.state = EntityMeta::Reserved;
    return Entity{index, m.generation};
}

void World::build_reserved(Entity e) {
    if (e.index >= metas_.size()) return;
    EntityMeta& m = metas_[e.index];
    // Stale handles and entities already built are left alone, so a second call pushes no second
    // row.
    if (m.generation != e.generation || m.state != EntityMeta::Reserved) return;
    m.table = 0;
    m.row = static_cast<std::uint32_t>(tables_[0]->push(e, tick_));
    m.state = EntityMeta::Live;
    ++live_count_;
}

Entity World::spawn_empty() {
    Entity e = reserve_entity();
    build_reserved(e);
    return e;
}

// True for a reserved entity too, whereas location answers only for live ones.
bool World::contains(Entity e) const {
    return e.index < metas_.size() && metas_[e.index].generation == e.generation &&
           metas_[e.index].state != EntityMeta::Free;
}

bool World::ready_for_insert(Entity e) {
    if (!contains(e)) return false;
    if (metas_[e.index].state == EntityMeta::Reserved) build_reserved(e);
    return true;
}

std::uint32_t World::table_for(std::vector<ComponentId> ids) {
    // Sorting gives each set one key: {7, 3} and {3, 7} find the same table. The caller must pass
    // registered ids without duplicates, since infos_ is read unchecked.
    std::sort(ids.begin(), ids.end());
    auto it = table_by_ids_.find(ids);
    if (it != table_by_ids_.end()) return it->second;
    std::vector<const ComponentInfo*> infos;
    for (auto id : ids) infos.push_back(infos_[id].get());
    auto index = static_cast<std::uint32_t>(tables_.size());
    // Tables are held by pointer, so a Table reference survives the growth of this vector.
    tables_.push_back(std::make_unique<Table>(std::move(infos)));
    table_by_ids_.emplace(std::move(ids), index);
    return index;
}

std::shared_ptr<const World::InsertPlan> World::insert_plan(std::uint32_t from, std::uint32_t bundle, const ComponentId* ids,
                                            std::size_t n) {
    // Source table in the high half, bundle in the low half: table 2 with bundle 5 gives
    // 0x0000000200000005.
    std::uint64_t key = (std::uint64_t(from) << 32) | bundle;
    auto it = insert_plans_.find(key);
    if (it != insert_plans_.end()) return it->second;

    const Table& src = *tables_[from];
    InsertPlan plan;
    std::vector<ComponentId> target = src.ids();
    auto present = [&](ComponentId id) { return std::find(target.begin(), target.end(), id) != target.end(); };
    for (std::size_t i = 0; i < n; ++i) {
        // Checked against the growing target, so a type listed twice is fresh only once: {A, A} on
        // an entity without A gives {true, false}, and the second value is assigned over the
        // first.
        bool fresh = !present(ids[i]);
        plan.fresh.push_back(fresh);
        if (fresh) target.push_back(ids[i]);
    }
    // Required components, transitively, breadth first: the first default
    // found for a type wins.
    std::vector<ComponentId> frontier(ids, ids + n);
    // The list grows while it is walked, hence the index. If A requires B and B requires C,
    // inserting A into an empty entity finds B at k = 0 and C at k = 1. Bundle members the entity
    // already has are walked too, so inserting one again restores a requirement that was removed.
    for (std::size_t k = 0; k < frontier.size(); ++k) {
        for (const auto& req : infos_[frontier[k]]->required) {
            // This check also ends circular requirements, since a type enters the target once.
            if (present(req.id)) continue;
            target.push_back(req.id);
            plan.defaults.push_back(&req);
            plan.default_ids.push_back(req.id);
            frontier.push_back(req.id);
        }
    }
    plan.to = table_for(std::move(target));
    auto shared = std::make_shared<const InsertPlan>(std::move(plan));
    insert_plans_.emplace(key, shared);
    return shared;
}

std::size_t World::move_to(Entity e, std::uint32_t to) {
    EntityMeta& m = metas_[e.index];
    // Same set, same row: the values stay where they are and the caller overwrites them.
    if (m.table == to) return m.row;
    Table& src = *tables_[m.table];
    Table& dst = *tables_[to];
    // Columns that only the target has stay uninitialised in this row; the caller must construct
    // them before any hook or query reads them.
    std::size_t row = dst.push(e, tick_);
    for (auto& c : src.columns()) {
        if (Column* d = dst.column(c.info().id)) {
            c.info().relocate(d->at(row), c.at(m.row));
            // A value keeps its ticks across the move, as changing tables neither adds nor changes
            // it. The bounds must then cover those ticks, or change filters could skip this table.
            d->added[row] = c.added[m.row];
            d->changed[row] = c.changed[m.row];
            d->note_added(c.added[m.row]);
            d->note_changed(c.changed[m.row]);
        } else {
            c.info().destroy(c.at(m.row));
        }
    }
    // Each source slot is dead by now, as this call requires. Taking row 1 out of four rows puts
    // the entity of row 3 into row 1, so its meta entry must say 1. This needs the old m.row,
    // which is why m is updated last.
    Entity moved = src.swap_remove_dead(m.row);
    if (!moved.is_null()) metas_[moved.index].row = m.row;
    m.table = to;
    m.row = static_cast<std::uint32_t>(row);
    return row;
}

bool World::remove_ids(Entity e, const ComponentId* ids, std::size_t n) {
    if (!contains(e)) return false;
    // A reserved entity exists but has no row yet, so there is nothing to remove.
    if (metas_[e.index].state == EntityMeta::Reserved) return true;
    std::vector<ComponentId> present;
    {
        const Table& t = *tables_[metas_[e.index].table];
        // Repeated ids are dropped so that each component is fired and logged once.
        for (std::size_t i = 0; i < n; ++i)
            if (t.has(ids[i]) && std::find(present.begin(), present.end(), ids[i]) == present.end())
                present.push_back(ids[i]);
    }
    if (present.empty()) return true;
    Scope scope(*this);
    // Fired before the move, while observers can still read the values about to go.
    for (auto id : present) fire(infos_[id]->on_remove, e);
    if (!contains(e)) return true;  // an exclusive observer despawned it
    std::vector<ComponentId> rest;
    // The set is read again here, because an observer may have moved the entity to another table.
    for (auto id : tables_[metas_[e.index].table]->ids())
        if (std::find(present.begin(), present.end(), id) == present.end()) rest.push_back(id);
    for (auto id : present) {
        if (removed_.size() <= id) removed_.resize(id + 1);
        removed_[id].emplace_back(e, tick_);
    }
    move_to(e, table_for(std::move(rest)));
    return true;
}

bool World::despawn(Entity e) {
    if (!contains(e)) return false;
    // Held across the whole subtree: commands queued by its observers wait until all of it has
    // been despawned.
    Scope scope(*this);
    // The entity above forgets it first, so its list never names a dead one.
    Entity up = relation_up_of(e);
    if (auto loc = location(up)) {
        Table& t = *tables_[loc->table];
        for (auto& c : t.columns())
            if (c.info().relation_forget) {
                c.info().relation_forget(c.at(loc->row), e);
                // relation_forget writes to the component directly, not through Mut, so the tick
                // and the bound are set by hand.
                c.changed[loc->row] = tick_;
                c.note_changed(tick_);
            }
    }
    despawn_one(e);
    return true;
}

void World::despawn_one(Entity e) {
    if (!contains(e)) return;
    if (auto loc = location(e)) {
        // Gathered into a separate list before recursing, because each despawn below can move
        // rows, including the one of e.
        std::vector<Entity> below;
        for (auto& c : tables_[loc->table]->columns())
            if (c.info().relation_down) c.info().relation_down(c.at(loc->row), below);
        for (Entity linked : below) despawn_one(linked);
    }
    if (metas_[e.index].state == EntityMeta::Live) {
        std::vector<ComponentId> ids = tables_[metas_[e.index].table]->ids();
        for (auto id : ids) fire(infos_[id]->on_remove, e);
        // An observer may have despawned e already; going on would put its index on the free list
        // twice.
        if (!contains(e)) return;
        // Observers may have reserved entities: look the entry up afresh.
        EntityMeta& m = metas_[e.index];
        for (auto id : ids) {
            if (removed_.size() <= id) removed_.resize(id + 1);
            removed_[id].emplace_back(e, tick_);
        }
        Table& t = *tables_[m.table];
        for (auto& c : t.columns()) c.info().destroy(c.at(m.row));
        Entity moved = t.swap_remove_dead(m.row);
        if (!moved.is_null()) metas_[moved.index].row = m.row;
        --live_count_;
    }
    // A reserved entity comes straight here: it has no row to clear, only an index to give back.
    EntityMeta& m = metas_[e.index];
    m.state = EntityMeta::Free;
    ++m.generation;
    free_.push_back(e.index);
    if (auto it = entity_observers_.find(e); it != entity_observers_.end()) {
        for (auto& obs : it->second) {
            // A running snapshot may still hold these entries, so erasing the list alone would not
            // silence them.
            obs->alive = false;
            --observers_per_key_[obs->key];
        }
        entity_observers_.erase(it);
    }
}

// ---- components ---------------------------------------------------------------

void World::add_component_info(ComponentInfo info) {
    auto id = info.id;
    // Ids come from a counter shared with resources and events, so infos_ can have null gaps.
    // Entries are held by pointer because the columns keep ComponentInfo pointers across a resize.
    if (infos_.size() <= id) infos_.resize(id + 1);
    infos_[id] = std::make_unique<ComponentInfo>(std::move(info));
    // The first registered type with a relation_up is the one followed from then on; later ones do
    // not replace it.
    if (infos_[id]->relation_up && !has_up_) {
        up_id_ = id;
        has_up_ = true;
    }
}

Entity World::relation_up_of(Entity e) const {
    if (!has_up_) return Entity::null();
    auto loc = location(e);
    if (!loc) return Entity::null();
    const Column* c = tables_[loc->table]->column(up_id_);
    return c ? infos_[up_id_]->relation_up(c->at(loc->row)) : Entity::null();
}

void World::add_required(ComponentId a, ComponentId b, std::function<void(void*)> construct) {
    auto& list = infos_[a]->required;
    for (auto& r : list)
        if (r.id == b) {
            // For the same pair the latest default replaces the earlier one.
            r.construct = std::move(construct);
            insert_plans_.clear();
            return;
        }
    list.push_back({b, std::move(construct)});
    // Cached plans know nothing of b: their target tables lack it and their defaults would leave
    // it out.
    insert_plans_.clear();
}

const std::vector<std::pair<Entity, Tick>>& World::removed_log(ComponentId id) const {
    static const std::vector<std::pair<Entity, Tick>> none;
    // The reference holds only until a later removal, which may resize removed_ and move the logs.
    return id < removed_.size() ? removed_[id] : none;
}

void World::trim_removed(Tick tick) {
    // Entries at `tick` itself stay: with 10, removals at 9 go and those at 10 are kept.
    for (auto& log : removed_)
        log.erase(std::remove_if(log.begin(), log.end(), [&](const auto& r) { return r.second < tick; }), log.end());
}

// ---- resources ------------------------------------------------------------------

World::ResourceSlot& World::resource_slot(std::uint32_t id) {
    // Growing moves the slots, so pointers to a slot or its ticks do not outlast it; the resources
    // themselves are on the heap and stay put.
    if (resources_.size() <= id) resources_.resize(id + 1);
    return resources_[id];
}

bool World::remove_resource_id(std::uint32_t id) {
    if (id >= resources_.size() || !resources_[id].ptr) return false;
    // The slot is emptied first, so a destructor that looks the resource up finds it absent.
    ResourceSlot slot = std::exchange(resources_[id], ResourceSlot{});
    slot.destroy(slot.ptr);
    return true;
}

// ---- commands -------------------------------------------------------------------

void World::apply(CommandQueue& queue) {
    if (queue.empty()) return;
    if (depth_ > 0) {
        pending_.append(std::move(queue));
        return;
    }
    for (auto& cmd : queue.take()) {
        // Caught one by one, so the commands after a failed one still run.
        try {
            cmd(*this);
        } catch (const std::exception& ex) {
            report_error("command", cmd.name(), ex.what());
        } catch (...) {
            report_error("command", cmd.name(), "unknown exception");
        }
    }
}

void World::flush_pending() {
    while (!pending_.empty()) {
        CommandQueue batch;
        // Moved out before anything runs. A command in the batch may end a Scope of its own and
        // flush again; that inner flush then handles just what the command caused, before the next
        // one in the batch starts.
        batch.append(std::move(pending_));
        apply(batch);
    }
}

void World::report_error(std::string_view kind, std::string_view name, std::string_view message) const {
    if (error_handler_) error_handler_(ErrorContext{kind, name, message});
}

// ---- observers ------------------------------------------------------------------

std::uint64_t World::add_observer_system(std::unique_ptr<System> system, std::uint32_t event_key, Entity watched) {
    auto entry = std::make_shared<ObserverEntry>(ObserverEntry{next_observer_id_++, event_key, watched, std::move(system)});
    // The counters let fire and trigger_dynamic return early when nobody listens. Removing an
    // observer, by id or with its entity, has to lower them again.
    if (observers_per_key_.size() <= event_key) observers_per_key_.resize(event_key + 1, 0);
    ++observers_per_key_[event_key];
    if (watched.is_null())
        global_observers_[event_key].push_back(entry);
    else
        entity_observers_[watched].push_back(entry);
    return entry->id;
}

void World::remove_observer(std::uint64_t id) {
    auto drop = [&](std::vector<std::shared_ptr<ObserverEntry>>& list) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if ((*it)->id == id) {
                (*it)->alive = false;
                // The key is read before the erase, which may free the entry.
                --observers_per_key_[(*it)->key];
                list.erase(it);
                return true;
            }
        return false;
    };
    // Ids are unique across both maps, so the search ends at the first hit; an unknown id changes
    // nothing.
    for (auto& [key, list] : global_observers_)
        if (drop(list)) return;
    for (auto& [e, list] : entity_observers_)
        if (drop(list)) return;
}

void World::fire(std::uint32_t key, Entity e) {
    if (key >= observers_per_key_.size() || observers_per_key_[key] == 0) return;
    // Lifecycle events carry no payload and do not climb the relation.
    trigger_dynamic(key, nullptr, e, false);
}

void World::run_observer_list(const std::vector<std::shared_ptr<ObserverEntry>>& list, std::uint32_t key,
                              TriggerData& data) {
    // A snapshot: observers added or removed while these run take effect for
    // the next event.
    std::vector<std::shared_ptr<ObserverEntry>> snapshot;
    for (const auto& obs : list)
        if (obs->key == key) snapshot.push_back(obs);
    for (auto& obs : snapshot) {
        // An observer that an earlier one removed, or whose watched entity it despawned, is
        // skipped even within this event.
        if (!obs->alive) continue;
        obs->system->run_observer(*this, data);
        // Outside a structural change these commands run at once, so the next observer sees their
        // effect; inside one they are parked.
        apply(obs->system->meta().commands);
    }
}

void World::trigger_dynamic(std::uint32_t key, const void* event, Entity target, bool propagates) {
    if (key >= observers_per_key_.size() || observers_per_key_[key] == 0) return;
    TriggerData data{event, target, target, true};
    if (target.is_null()) {
        if (auto it = global_observers_.find(key); it != global_observers_.end()) run_observer_list(it->second, key, data);
        return;
    }
    // Entity observers at each hop; global observers once, after those of the
    // original target.
    Entity current = target;
    bool first = true;
    // For a propagating event at C, which hangs from P, the order is observers of C, global
    // observers, observers of P.
    for (;;) {
        data.target = current;
        if (auto it = entity_observers_.find(current); it != entity_observers_.end())
            run_observer_list(it->second, key, data);
        if (first) {
            first = false;
            if (auto it = global_observers_.find(key); it != global_observers_.end())
                run_observer_list(it->second, key, data);
        }
        // Clearing data.propagate stops the climb but not the current hop: the global observers
        // have still run if this was the first.
        if (!propagates || !data.propagate) break;
        // Looked up after the observers ran, so a link they changed is followed, and the climb
        // ends if they despawned this entity.
        current = relation_up_of(current);
        if (current.is_null()) break;
    }
}

}  // namespace engine
