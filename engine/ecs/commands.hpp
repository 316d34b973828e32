#pragma once
// The command queue as a system parameter. Commands are applied in the order
// they were queued: after each system and each observer returns, and between
// the members of a chain. A command aimed at an entity that no longer exists
// logs a warning (target "engine::ecs") and does nothing.
//
//   Entity e = commands.spawn(Position{}, Speed{2}).id();   // id usable at once
//   commands.entity(e).insert(Moving{}).add_child(child);
//   commands.trigger_at(Clicked{}, e);
//   commands.spawn(Panel{}).with_children([&](ChildSpawner& p) {   // in order
//       p.spawn(Title{});
//       p.spawn(Body{}).with_children([](ChildSpawner& q) { q.spawn(Line{}); });
//   });
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"

#include <string_view>
#include <tuple>
#include <utility>

namespace engine {

template <class S>
struct PendingState;  // engine/state/state.hpp

namespace detail {
void warn_missing_entity(std::string_view command, Entity e);
void warn_inactive_state(std::string_view state);
}

class EntityCommands;
class ChildSpawner;

class Commands {
public:
    Commands(World& world, CommandQueue& queue) : world_(&world), queue_(&queue) {}

    template <class... Ts>
    EntityCommands spawn(Ts&&... components);
    EntityCommands entity(Entity e);

    // Despawns the entity and what is linked below it (its descendants).
    void despawn(Entity e) {
        push("despawn", [e](World& w) {
            if (!w.despawn(e)) detail::warn_missing_entity("despawn", e);
        });
    }
    template <class T>
    void insert_resource(T value) {
        push("insert_resource", [v = std::move(value)](World& w) mutable { w.insert_resource(std::move(v)); });
    }
    template <class T>
    void init_resource() {
        push("init_resource", [](World& w) { w.init_resource<T>(); });
    }
    template <class T>
    void remove_resource() {
        push("remove_resource", [](World& w) { w.remove_resource<T>(); });
    }
    // Runs the event's global observers when applied.
    template <class E>
    void trigger(E event) {
        push("trigger", [ev = std::move(event)](World& w) { w.trigger(ev); });
    }
    // Runs the observers of `target` (bubbling up for propagating events),
    // then the global ones.
    template <class E>
    void trigger_at(E event, Entity target) {
        push("trigger", [ev = std::move(event), target](World& w) {
            if (!w.contains(target)) return detail::warn_missing_entity("trigger", target);
            w.trigger_at(ev, target);
        });
    }
    // Requests a state change for the next transition (engine/state/state.hpp).
    template <class S>
    void set_state(S value) {
        push("set_state", [value](World& w) {
            if (auto pending = w.resource_mut<PendingState<S>>())
                pending->bypass_change_detection().value = value;
            else
                detail::warn_inactive_state(detail::type_name<S>());
        });
    }
    template <class F>
    void push(std::string_view name, F&& fn) {
        queue_->push(name, std::forward<F>(fn));
    }
    World& world() const { return *world_; }

private:
    World* world_;
    CommandQueue* queue_;
};

class EntityCommands {
public:
    EntityCommands(Commands commands, Entity e) : commands_(commands), entity_(e) {}
    Entity id() const { return entity_; }

    template <class... Ts>
    EntityCommands& insert(Ts&&... components) {
        commands_.push("insert", [e = entity_, vals = std::make_tuple(std::forward<Ts>(components)...)](World& w) mutable {
            bool ok = std::apply([&](auto&... v) { return w.insert(e, std::move(v)...); }, vals);
            if (!ok) detail::warn_missing_entity("insert", e);
        });
        return *this;
    }
    template <class... Ts>
    EntityCommands& remove() {
        commands_.push("remove", [e = entity_](World& w) {
            if (!w.remove<Ts...>(e)) detail::warn_missing_entity("remove", e);
        });
        return *this;
    }
    void despawn() { commands_.despawn(entity_); }
    // Parent/child commands. The relation is the hierarchy's: these are
    // defined in engine/hierarchy/commands.cpp, so a program that uses them
    // links velmoran_engine_hierarchy (include engine/hierarchy/hierarchy.hpp
    // for the relation's components and direct operations).
    EntityCommands& add_child(Entity child);
    EntityCommands& insert_child(std::size_t index, Entity child);
    EntityCommands& set_parent(Entity parent);
    // Detaches `child` from this entity (it stays alive).
    EntityCommands& remove_child(Entity child);
    // Detaches this entity from its parent.
    EntityCommands& remove_parent();
    // Attaches an observer to this entity (see observer.hpp); it goes when the
    // entity is despawned.
    template <class F>
    EntityCommands& observe(F&& fn);
    template <class E>
    EntityCommands& trigger(E event) {
        commands_.trigger_at(std::move(event), entity_);
        return *this;
    }
    // Spawns children of this entity, in the order `build(ChildSpawner&)`
    // spawns them.
    template <class F>
    EntityCommands& with_children(F&& build);
    Commands& commands() { return commands_; }

private:
    Commands commands_;
    Entity entity_;
};

// Hands out children of one parent inside EntityCommands::with_children.
class ChildSpawner {
public:
    ChildSpawner(Commands commands, Entity parent) : commands_(commands), parent_(parent) {}
    template <class... Ts>
    EntityCommands spawn(Ts&&... components);
    Entity parent() const { return parent_; }

private:
    Commands commands_;
    Entity parent_;
};

template <class F>
EntityCommands& EntityCommands::with_children(F&& build) {
    ChildSpawner spawner(commands_, entity_);
    std::forward<F>(build)(spawner);
    return *this;
}

template <class... Ts>
EntityCommands Commands::spawn(Ts&&... components) {
    Entity e = world_->reserve_entity();
    if constexpr (sizeof...(Ts) == 0) {
        push("spawn", [e](World& w) { w.build_reserved(e); });
    } else {
        push("spawn", [e, vals = std::make_tuple(std::forward<Ts>(components)...)](World& w) mutable {
            std::apply([&](auto&... v) { w.insert(e, std::move(v)...); }, vals);
        });
    }
    return EntityCommands(*this, e);
}

inline EntityCommands Commands::entity(Entity e) { return EntityCommands(*this, e); }

template <class... Ts>
EntityCommands ChildSpawner::spawn(Ts&&... components) {
    EntityCommands child = commands_.spawn(std::forward<Ts>(components)...);
    commands_.entity(parent_).add_child(child.id());
    return child;
}

template <>
struct Param<Commands> {
    using State = detail::NoState;
    static State init(World&, SystemMeta&) { return {}; }
    static bool ready(State&, RunContext&) { return true; }
    static Commands fetch(State&, RunContext& ctx) { return Commands(ctx.world, ctx.meta.commands); }
};

}  // namespace engine
