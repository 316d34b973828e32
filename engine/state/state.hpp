#pragma once
// States: values the app changes only at the state-transition point, once
// per frame after PreUpdate, running on-exit systems of the old value before
// on-enter systems of the new one.
//
//   app.init_state<GameState>(GameState::LoadingAssets);
//   app.add_sub_state<LoginPhase>(GameState::LoginScreen);          // default: LoginPhase{}
//   app.add_computed_state<TitleScreen>();                          // TitleScreen::compute
//   app.add_systems(OnEnter(GameState::InGame), spawn_world);
//   commands.set_state(GameState::LoginScreen);  or  NextState<GameState> next; next.set(...)
//
// A sub-state exists only while its source state has one value; it starts at
// its default each time it comes into existence. A computed state is
// recomputed from its sources (passed as std::optional, absent states as
// nullopt) at every transition and is entered/exited only when its value
// changes (nullopt: the state does not exist).
//
// Entities with StateScoped<S>{v} are despawned when v is exited, after the
// on-exit systems and their commands, before any on-enter system.
//
// A change requested during a transition (in on-exit or on-enter) waits for
// the next frame's transition. Requesting the current value does nothing.
#include "engine/schedule/condition.hpp"
#include "engine/ecs/system.hpp"

#include <fmt/format.h>

#include <optional>

namespace engine {

// The current value (a resource while the state exists; also a system
// parameter that skips the system while the state does not exist).
template <class S>
struct State {
    S value;
    const S& get() const { return value; }
    bool operator==(const S& other) const { return value == other; }
};

// The requested value for the next transition (a resource).
template <class S>
struct PendingState {
    std::optional<S> value;
};

// System parameter: request a state change.
template <class S>
class NextState {
public:
    explicit NextState(PendingState<S>* pending) : pending_(pending) {}
    void set(S value) { pending_->value = value; }
    void reset() { pending_->value.reset(); }

private:
    PendingState<S>* pending_;
};

template <class S>
struct StateScoped {
    S value;
};

template <class S>
struct OnEnter {
    S value;
    explicit OnEnter(S v) : value(v) {}
};
template <class S>
struct OnExit {
    S value;
    explicit OnExit(S v) : value(v) {}
};

template <class S>
struct Param<State<S>> {
    using State = detail::NoState;
    static State init(World&, SystemMeta&) { return {}; }
    static bool ready(State&, RunContext& ctx) { return ctx.world.has_resource<engine::State<S>>(); }
    static engine::State<S> fetch(State&, RunContext& ctx) { return *ctx.world.resource<engine::State<S>>(); }
};

template <class S>
struct Param<NextState<S>> {
    using State = detail::NoState;
    static State init(World&, SystemMeta&) { return {}; }
    static bool ready(State&, RunContext& ctx) {
        if (ctx.world.has_resource<PendingState<S>>()) return true;
        warn_skipped(ctx.meta, fmt::format("state {} does not exist now", detail::type_name<S>()));
        return false;
    }
    static NextState<S> fetch(State&, RunContext& ctx) { return NextState<S>(&ctx.world.resource_mut<PendingState<S>>()->bypass_change_detection()); }
};

// True while the state exists and has this value.
template <class S>
Condition in_state(S value) {
    return named([value](OptRes<State<S>> s) { return s && s->value == value; },
                 "in_state<" + detail::type_name<S>() + ">");
}

}  // namespace engine
