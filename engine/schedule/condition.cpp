#include "engine/schedule/condition.hpp"

namespace engine {

bool Condition::Leaf::evaluate(World& world) {
    // A condition whose parameters are missing counts as false.
    bool ok = system->run(world) == RunStatus::Ran && system->value();
    // Conditions are not meant to queue commands; apply anything they did.
    world.apply(system->meta().commands);
    return ok;
}

Condition operator&&(Condition a, Condition b) {
    struct And final : ConditionNode {
        std::unique_ptr<ConditionNode> left, right;
        bool evaluate(World& world) override { return left->evaluate(world) && right->evaluate(world); }
    };
    return Condition(
        [a = std::move(a), b = std::move(b)]() -> std::unique_ptr<ConditionNode> {
            auto node = std::make_unique<And>();
            node->left = a.instantiate();
            node->right = b.instantiate();
            return node;
        },
        0);
}

namespace {
// Completes with a repeating timer fed by the delta of the clock resource.
template <class Clock>
Condition timer_on(Seconds period, const char* name) {
    return named(
        [timer = Timer(period, TimerMode::Repeating)](Res<Clock> clock) mutable {
            timer.tick(clock->delta);
            return timer.just_finished();
        },
        name);
}
}  // namespace

Condition on_timer(Seconds period) { return timer_on<Time>(period, "on_timer"); }

Condition on_real_timer(Seconds period) { return timer_on<RealTime>(period, "on_real_timer"); }

}  // namespace engine
