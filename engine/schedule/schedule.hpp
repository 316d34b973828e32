#pragma once
// A schedule: the systems of one stage, ordered once from their sets and
// constraints, then run in that order with their run conditions.
//
// Ordering comes from named sets (an empty struct type, or an enum value):
// a system or set may be `in_set` others and `before`/`after` a set; a chain
// orders its members; everything else keeps registration order. A cycle, or
// an ordering against a set that nothing in the schedule belongs to or
// configures, throws std::logic_error naming the culprits when the schedule
// is first built.
//
// Commands are applied after each system. A deferred schedule (the on-enter
// and on-exit stages of states) applies them together after its last system
// instead, between chain members, and before each member of a set configured
// `after_applied` another, so every other system of such a stage sees the
// world as the stage found it. `after_applied` orders steps that several
// plugins contribute to, where a later step builds on what an earlier one
// spawned (a chain can only hold the systems of one registration).
//
// The conflict report (`conflicts()`) lists pairs of systems that both write
// the same component or resource (a Mut<T> query term, ResMut<T>,
// OptResMut<T>) with no order between them: their relative order is then
// only that of registration, which a plugin added elsewhere can change.
// Component writes through queries that cannot match one entity (one
// demands a component, With<A> or an item, that the other excludes,
// Without<A>) are not reported. Systems taking World& are left out (their
// access is not known).
#include "engine/schedule/condition.hpp"
#include "engine/ecs/system.hpp"
#include "engine/ecs/type_info.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

struct SetKey {
    std::uint32_t type = 0;
    std::int64_t value = 0;
    std::string name;
    bool operator==(const SetKey& o) const { return type == o.type && value == o.value; }
};

template <class S>
SetKey set_key() {
    static_assert(std::is_empty_v<S>, "a set is named by an empty struct (or an enum value)");
    return SetKey{detail::type_seq<S>(), 0, detail::type_name<S>()};
}
template <class E>
    requires std::is_enum_v<E>
SetKey set_key(E value) {
    auto v = static_cast<std::int64_t>(value);
    return SetKey{detail::type_seq<E>(), v, detail::type_name<E>() + "(" + std::to_string(v) + ")"};
}

class Schedule;

// The configuration handle add_systems returns; applies to every system it
// added (for a chain or group: to the group as a whole).
class SystemConfig {
public:
    SystemConfig(Schedule& schedule, std::vector<std::size_t> nodes, std::int64_t group)
        : schedule_(&schedule), nodes_(std::move(nodes)), group_(group) {}

    template <class S>
    SystemConfig& in_set() {
        return in_set(set_key<S>());
    }
    template <class S>
    SystemConfig& before() {
        return before(set_key<S>());
    }
    template <class S>
    SystemConfig& after() {
        return after(set_key<S>());
    }
    template <class E>
        requires std::is_enum_v<E>
    SystemConfig& in_set(E value) {
        return in_set(set_key(value));
    }
    template <class E>
        requires std::is_enum_v<E>
    SystemConfig& before(E value) {
        return before(set_key(value));
    }
    template <class E>
        requires std::is_enum_v<E>
    SystemConfig& after(E value) {
        return after(set_key(value));
    }
    SystemConfig& in_set(SetKey set);
    SystemConfig& before(SetKey set);
    SystemConfig& after(SetKey set);
    // All conditions must hold; for a group they are checked once per run.
    SystemConfig& run_if(Condition condition);
    // Renames a single system (for logs and errors).
    SystemConfig& named(std::string name);

private:
    enum class Link { InSet, Before, After };
    SystemConfig& link(SetKey set, Link kind);
    Schedule* schedule_;
    std::vector<std::size_t> nodes_;
    std::int64_t group_;  // -1: no group
};

// Configuration of a named set within one schedule.
class SetConfig {
public:
    explicit SetConfig(SetKey key) : key_(std::move(key)) {}
    template <class S>
    SetConfig&& in_set() && {
        parents_.push_back(set_key<S>());
        return std::move(*this);
    }
    template <class S>
    SetConfig&& before() && {
        before_.push_back(set_key<S>());
        return std::move(*this);
    }
    template <class S>
    SetConfig&& after() && {
        after_.push_back(set_key<S>());
        return std::move(*this);
    }
    SetConfig&& in_set(SetKey k) && {
        parents_.push_back(std::move(k));
        return std::move(*this);
    }
    SetConfig&& before(SetKey k) && {
        before_.push_back(std::move(k));
        return std::move(*this);
    }
    SetConfig&& after(SetKey k) && {
        after_.push_back(std::move(k));
        return std::move(*this);
    }
    // After set `k`, and, in a deferred schedule, with the commands queued
    // by every system run so far applied before each member of this set runs.
    template <class S>
    SetConfig&& after_applied() && {
        return std::move(*this).after_applied(set_key<S>());
    }
    template <class E>
        requires std::is_enum_v<E>
    SetConfig&& after_applied(E value) && {
        return std::move(*this).after_applied(set_key(value));
    }
    SetConfig&& after_applied(SetKey k) && {
        after_.push_back(std::move(k));
        synced_ = true;
        return std::move(*this);
    }
    SetConfig&& run_if(Condition c) && {
        conditions_.push_back(std::move(c));
        return std::move(*this);
    }

private:
    friend class Schedule;
    SetKey key_;
    std::vector<SetKey> parents_, before_, after_;
    std::vector<Condition> conditions_;
    bool synced_ = false;
};

template <class S>
SetConfig set() {
    return SetConfig(set_key<S>());
}
template <class E>
    requires std::is_enum_v<E>
SetConfig set(E value) {
    return SetConfig(set_key(value));
}

// Systems that run one after another, with commands applied in between.
// Members are callables or engine::named(...) callables.
struct Chain {
    std::vector<std::unique_ptr<System>> systems;
};
// Systems configured as one, with no order among them.
struct Group {
    std::vector<std::unique_ptr<System>> systems;
};
template <class... Fs>
Chain chain(Fs&&... fns) {
    Chain c;
    (c.systems.push_back(make_system(std::forward<Fs>(fns))), ...);
    return c;
}
template <class... Fs>
Group group(Fs&&... fns) {
    Group g;
    (g.systems.push_back(make_system(std::forward<Fs>(fns))), ...);
    return g;
}

class Schedule {
public:
    explicit Schedule(std::string name, bool deferred = false) : name_(std::move(name)), deferred_(deferred) {}
    Schedule(const Schedule&) = delete;
    Schedule& operator=(const Schedule&) = delete;
    ~Schedule();

    SystemConfig add(std::unique_ptr<System> system);
    SystemConfig add(Chain chain);
    SystemConfig add(Group group);
    void configure(SetConfig config);

    void run(World& world);
    // Orders the systems now (run does it when needed); throws on cycles and
    // unknown sets.
    void build();
    const std::string& name() const { return name_; }
    std::size_t size() const { return nodes_.size(); }
    // System names in run order (after build).
    std::vector<std::string> order() const;

    struct Conflict {
        std::string first, second;      // in run order
        std::vector<std::string> data;  // what both write
    };
    // Unordered pairs that write the same data (builds when needed).
    std::vector<Conflict> conflicts();

private:
    friend class SystemConfig;
    struct Node {
        std::unique_ptr<System> system;
        std::vector<std::size_t> sets;        // direct membership (indices into sets_)
        std::vector<std::size_t> before, after;
        std::vector<std::size_t> after_nodes;  // chain predecessors
        std::vector<std::unique_ptr<ConditionNode>> conditions;
        bool sync_before = false;  // chain member after the first
        bool synced = false;       // sync_before, or member of a synced set (built)
        std::vector<std::size_t> guarded_by;  // sets with conditions, outermost first (built)
    };
    struct SetInfo {
        SetKey key;
        std::vector<std::size_t> parents, before, after;
        std::vector<std::unique_ptr<ConditionNode>> conditions;
        bool configured = false;
        bool referenced_only = true;  // never configured nor given a member
        bool synced = false;          // configured after_applied another set
    };
    std::size_t set_index(const SetKey& key, bool reference);
    std::int64_t new_group();
    std::vector<std::size_t> closure(std::size_t set) const;

    std::string name_;
    bool deferred_;
    std::vector<Node> nodes_;
    std::vector<SetInfo> sets_;
    std::vector<std::size_t> order_;
    std::vector<std::vector<bool>> edge_;  // edge_[u][v]: u runs before v (built)
    bool dirty_ = true;
    std::int64_t next_group_ = 0;
};

}  // namespace engine
