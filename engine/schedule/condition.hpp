#pragma once
// Run conditions: systems that return bool, with the same parameters as any
// system (read-only by convention). A Condition is a recipe, so one value can
// guard several systems, each with its own state (timers tick per use).
//
//   .run_if(in_state(GameState::InGame))
//   .run_if(resource_exists<Appearances>() && on_real_timer(1s))   // short-circuit
#include "engine/ecs/system.hpp"
#include "engine/time/time.hpp"
#include "engine/time/timer.hpp"

#include <functional>
#include <memory>
#include <type_traits>

namespace engine {

// One instance of a condition, evaluated by the schedule.
class ConditionNode {
public:
    virtual ~ConditionNode() = default;
    virtual bool evaluate(World& world) = 0;
};

class Condition {
public:
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Condition>)
    Condition(F&& fn) : make_(leaf(std::forward<F>(fn))) {}

    std::unique_ptr<ConditionNode> instantiate() const { return make_(); }

    // Both must hold; `b` is not evaluated when `a` is false.
    friend Condition operator&&(Condition a, Condition b);

private:
    using Maker = std::function<std::unique_ptr<ConditionNode>()>;
    explicit Condition(Maker make, int) : make_(std::move(make)) {}

    struct Leaf final : ConditionNode {
        explicit Leaf(std::unique_ptr<System> s) : system(std::move(s)) {}
        bool evaluate(World& world) override;
        std::unique_ptr<System> system;
    };
    template <class F>
    static Maker leaf(F&& fn) {
        return [fn = std::decay_t<F>(std::forward<F>(fn))]() -> std::unique_ptr<ConditionNode> {
            return std::make_unique<Leaf>(make_system(fn, {}, "condition"));
        };
    }

    Maker make_;
};

template <class T>
Condition resource_exists() {
    return named([](OptRes<T> r) { return static_cast<bool>(r); }, "resource_exists<" + detail::type_name<T>() + ">");
}
template <class T>
Condition resource_absent() {
    return named([](OptRes<T> r) { return !r; }, "resource_absent<" + detail::type_name<T>() + ">");
}
// True when the resource was inserted or written since the condition last ran.
template <class T>
Condition resource_changed() {
    return named([](OptRes<T> r) { return r && r.is_changed(); }, "resource_changed<" + detail::type_name<T>() + ">");
}
template <class T>
Condition any_with_component() {
    return named([](Query<Entity, With<T>> q) { return !q.is_empty(); },
                 "any_with_component<" + detail::type_name<T>() + ">");
}
// True on the runs where a repeating timer over game time (Time) completes.
Condition on_timer(Seconds period);
// The same over real (wall-clock) time (RealTime).
Condition on_real_timer(Seconds period);

}  // namespace engine
