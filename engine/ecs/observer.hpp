#pragma once
// Observers: systems that run when an event is triggered, with a Trigger<E>
// parameter naming the event type.
//
//   app.add_observer([](Trigger<DescribeMap> t, ResMut<Map> map) { ... });   // global
//   commands.entity(button).observe([id](Trigger<Click> t, Commands c) { ... });
//
// Filters after the event type limit an observer to targets that have (With)
// or lack (Without) components; for any other target it does not run:
//   app.add_observer([](Trigger<Pointer<Click>, With<CloseButton>> t, Commands c) { ... });
//
// Delivery: for an event triggered at an entity, that entity's observers run
// (in registration order), then the global observers; a propagating event
// then moves on to the Parent and runs that entity's observers, and so on up,
// until an observer calls `propagate(false)` or the root is passed. Every
// observer's commands are applied as soon as it returns, so events it
// triggers run before the next observer of the current event.
#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"

#include <type_traits>

namespace engine {

namespace detail {
template <class F>
struct TargetFilter {
    static_assert(sizeof(F) == 0, "an observer's target filters are With<T> and Without<T>");
};
template <class T>
struct TargetFilter<With<T>> {
    static bool passes(const World& w, Entity e) { return w.has<T>(e); }
};
template <class T>
struct TargetFilter<Without<T>> {
    static bool passes(const World& w, Entity e) { return !w.has<T>(e); }
};
}  // namespace detail

template <class E, class... Filters>
class Trigger {
public:
    explicit Trigger(TriggerData* data) : data_(data) {}
    const E& event() const {
        if constexpr (std::is_empty_v<E>) {
            static const E empty{};
            return empty;
        } else {
            return *static_cast<const E*>(data_->event);
        }
    }
    const E* operator->() const { return &event(); }
    const E& operator*() const { return event(); }
    // The entity being notified now (moves up while the event bubbles).
    Entity target() const { return data_->target; }
    // The entity the event was triggered at.
    Entity original_target() const { return data_->original; }
    // propagate(false) stops the bubbling after the current entity.
    void propagate(bool on) { data_->propagate = on; }

private:
    TriggerData* data_;
};

template <class E, class... Filters>
struct Param<Trigger<E, Filters...>> {
    using State = detail::NoState;
    static State init(World&, SystemMeta&) { return {}; }
    static bool ready(State&, RunContext& ctx) {
        if (!ctx.trigger) return false;
        if constexpr (sizeof...(Filters) > 0) {
            const Entity target = ctx.trigger->target;
            return !target.is_null() && (detail::TargetFilter<Filters>::passes(ctx.world, target) && ...);
        }
        return true;
    }
    static Trigger<E, Filters...> fetch(State&, RunContext& ctx) { return Trigger<E, Filters...>(ctx.trigger); }
};

namespace detail {
template <class List>
struct TriggerEvent;
template <>
struct TriggerEvent<TypeList<>> {
    using type = void;
};
template <class A, class... Rest>
struct TriggerEvent<TypeList<A, Rest...>> {
    using type = typename TriggerEvent<TypeList<Rest...>>::type;
};
template <class E, class... Filters, class... Rest>
struct TriggerEvent<TypeList<Trigger<E, Filters...>, Rest...>> {
    using type = E;
};
template <class F>
using observer_event_t = typename TriggerEvent<typename FnTraits<unnamed_t<F>>::Args>::type;
}  // namespace detail

template <class F>
std::uint64_t World::add_observer(F&& fn, std::string name) {
    using E = detail::observer_event_t<F>;
    static_assert(!std::is_void_v<E>, "an observer's first parameter is Trigger<Event>");
    return add_observer_system(make_system(std::forward<F>(fn), std::move(name), "observer"), detail::type_seq<E>(),
                               Entity::null());
}

template <class F>
std::uint64_t World::observe_entity(Entity watched, F&& fn, std::string name) {
    using E = detail::observer_event_t<F>;
    static_assert(!std::is_void_v<E>, "an observer's first parameter is Trigger<Event>");
    return add_observer_system(make_system(std::forward<F>(fn), std::move(name), "observer"), detail::type_seq<E>(),
                               watched);
}

template <class F>
EntityCommands& EntityCommands::observe(F&& fn) {
    commands_.push("observe", [e = entity_, f = std::forward<F>(fn)](World& w) mutable {
        if (!w.contains(e)) return detail::warn_missing_entity("observe", e);
        w.observe_entity(e, std::move(f));
    });
    return *this;
}

}  // namespace engine
