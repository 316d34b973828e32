#pragma once
// The app's state machinery: every registered state, top-level states first
// and then sub and computed states, each kind in registration order, and the
// on-enter / on-exit schedules of their values. A sub or computed state must
// be registered after the sub or computed states it depends on; a top-level
// source may come at any time.
#include "engine/schedule/schedule.hpp"
#include "engine/state/state.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class StateMachine;

class StateNodeBase {
public:
    virtual ~StateNodeBase() = default;
    virtual void decide(World& world, StateMachine& machine) = 0;
    virtual void exit(World& world, StateMachine& machine) = 0;
    virtual void commit(World& world) = 0;
    virtual void enter(World& world, StateMachine& machine) = 0;
    bool changed = false;
};

// On-enter and on-exit schedules of one state type, by value.
template <class S>
struct StateSchedules {
    std::vector<std::pair<S, std::unique_ptr<Schedule>>> enter, exit;

    static Schedule* find(std::vector<std::pair<S, std::unique_ptr<Schedule>>>& list, const S& v) {
        for (auto& [value, schedule] : list)
            if (value == v) return schedule.get();
        return nullptr;
    }
    static Schedule& get(std::vector<std::pair<S, std::unique_ptr<Schedule>>>& list, const S& v, const char* what) {
        if (Schedule* s = find(list, v)) return *s;
        list.emplace_back(v, std::make_unique<Schedule>(fmt::format("{}<{}>", what, detail::type_name<S>()), true));
        return *list.back().second;
    }
};

template <class S>
class StateNode final : public StateNodeBase {
public:
    // Works out the value after this transition from the upcoming values of
    // the sources (nodes earlier in the list).
    using Decider = std::function<std::optional<S>(World&, StateMachine&, const StateNode&)>;
    explicit StateNode(Decider decide) : decide_(std::move(decide)) {}

    void decide(World& world, StateMachine& machine) override {
        next = decide_(world, machine, *this);
        changed = !initialised_ ? next.has_value() : next != current;
        initialised_ = true;
    }
    void exit(World& world, StateMachine& machine) override;
    void commit(World& world) override {
        if (next) {
            world.insert_resource(State<S>{*next});
            world.init_resource<PendingState<S>>();
        } else {
            world.remove_resource<State<S>>();
            world.remove_resource<PendingState<S>>();
        }
        current = next;
    }
    void enter(World& world, StateMachine& machine) override;

    // The request waiting in PendingState<S>, taken out.
    std::optional<S> take_request(World& world) const {
        auto pending = world.resource_mut<PendingState<S>>();
        if (!pending) return std::nullopt;
        return std::exchange(pending->bypass_change_detection().value, std::nullopt);
    }

    std::optional<S> current;
    std::optional<S> next;

private:
    Decider decide_;
    bool initialised_ = false;
};

class StateMachine {
public:
    template <class S>
    StateSchedules<S>& schedules() {
        auto& slot = schedules_[detail::type_seq<S>()];
        if (!slot) slot = std::shared_ptr<void>(new StateSchedules<S>(), [](void* p) { delete static_cast<StateSchedules<S>*>(p); });
        return *static_cast<StateSchedules<S>*>(slot.get());
    }
    template <class S>
    StateNode<S>* node() {
        auto it = index_.find(detail::type_seq<S>());
        return it == index_.end() ? nullptr : static_cast<StateNode<S>*>(nodes_[it->second].get());
    }
    template <class S>
    bool has() {
        return node<S>() != nullptr;
    }

    template <class S>
    void add(World& world, std::optional<S> initial, typename StateNode<S>::Decider decide) {
        if (has<S>()) return;
        auto n = std::make_unique<StateNode<S>>(std::move(decide));
        if (!initial) {
            index_[detail::type_seq<S>()] = nodes_.size();
            nodes_.push_back(std::move(n));
            return;
        }
        // A top-level state exists from the start, so conditions on it
        // hold in the first frame; its on-enter runs at the first transition.
        world.insert_resource(State<S>{*initial});
        world.insert_resource(PendingState<S>{});
        // It depends on nothing, so it goes after the other top-level states
        // and before every sub or computed state: a plugin may register a
        // state derived from it before the top-level state itself is added,
        // and the derived one must still see this transition's value.
        nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(top_level_count_), std::move(n));
        ++top_level_count_;
        for (auto& [seq, at] : index_)
            if (at >= top_level_count_ - 1) ++at;
        index_[detail::type_seq<S>()] = top_level_count_ - 1;
    }

    // One transition: decide all, exit changed ones (dependents first),
    // commit, enter changed ones (sources first).
    void transition(World& world) {
        for (auto& n : nodes_) n->decide(world, *this);
        for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it)
            if ((*it)->changed) (*it)->exit(world, *this);
        for (auto& n : nodes_)
            if (n->changed) n->commit(world);
        for (auto& n : nodes_)
            if (n->changed) n->enter(world, *this);
    }

private:
    std::vector<std::unique_ptr<StateNodeBase>> nodes_;
    std::unordered_map<std::uint32_t, std::size_t> index_;
    std::size_t top_level_count_ = 0;
    std::unordered_map<std::uint32_t, std::shared_ptr<void>> schedules_;
};

template <class S>
void StateNode<S>::exit(World& world, StateMachine& machine) {
    if (!current) return;
    if (Schedule* s = StateSchedules<S>::find(machine.schedules<S>().exit, *current)) s->run(world);
    std::vector<Entity> scoped;
    QueryState qs;
    for (auto [e, scope] : Query<Entity, const StateScoped<S>&>(world, qs, 0, world.change_tick()))
        if (scope.value == *current) scoped.push_back(e);
    for (Entity e : scoped) world.despawn(e);
}

template <class S>
void StateNode<S>::enter(World& world, StateMachine& machine) {
    if (!current) return;
    if (Schedule* s = StateSchedules<S>::find(machine.schedules<S>().enter, *current)) s->run(world);
}

// Deciders for the three kinds.
template <class S>
typename StateNode<S>::Decider top_level_decider() {
    return [](World& world, StateMachine&, const StateNode<S>& self) -> std::optional<S> {
        auto request = self.take_request(world);
        std::optional<S> now = self.current;
        if (!now && world.resource<State<S>>()) now = world.resource<State<S>>()->value;  // first transition
        return request ? request : now;
    };
}

template <class S, class Source>
typename StateNode<S>::Decider sub_state_decider(Source source_value, S default_value) {
    return [source_value, default_value](World& world, StateMachine& machine, const StateNode<S>& self) -> std::optional<S> {
        auto* source = machine.node<Source>();
        auto request = self.take_request(world);
        if (!source || source->next != source_value) return std::nullopt;
        if (!self.current) return default_value;  // comes into existence
        return request ? request : self.current;
    };
}

template <class S, class... Sources>
typename StateNode<S>::Decider computed_state_decider(std::optional<S> (*compute)(std::optional<Sources>...)) {
    return [compute](World&, StateMachine& machine, const StateNode<S>&) -> std::optional<S> {
        return compute((machine.node<Sources>() ? machine.node<Sources>()->next : std::nullopt)...);
    };
}

}  // namespace engine
