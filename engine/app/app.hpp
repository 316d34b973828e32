#pragma once
// The application: a world, the stages of a frame, plugins and states.
//
// Frame order (App::update runs exactly one frame):
//   [first frame only: PreStartup, Startup, PostStartup]
//   clocks and message buffers advance
//   First, PreUpdate, StateTransition (state changes, then its own systems),
//   FixedUpdate (zero or more times: 64 steps per second of game time),
//   Update, PostUpdate (engine sets: interface layout, text layout,
//   transform and visibility propagation), Last, Extract (render extraction).
//
// App::run() repeats frames until an AppExit message is written and returns
// its status; a window layer can replace the loop with set_runner().
//
// Plugins are built at once when added, in order; a plugin is any type with
// `void build(App&)`, or a callable taking App&. The app keeps the type name
// of every plugin it has built, so the assembled order can be inspected.
#include "engine/schedule/condition.hpp"
#include "engine/schedule/schedule.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/state/state_machine.hpp"
#include "engine/time/time.hpp"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

enum class StageId {
    PreStartup,
    Startup,
    PostStartup,
    First,
    PreUpdate,
    StateTransition,
    FixedUpdate,
    Update,
    PostUpdate,
    Last,
    Extract,
    Count
};
struct Stage {
    StageId id;
};
inline constexpr Stage PreStartup{StageId::PreStartup};
inline constexpr Stage Startup{StageId::Startup};
inline constexpr Stage PostStartup{StageId::PostStartup};
inline constexpr Stage First{StageId::First};
inline constexpr Stage PreUpdate{StageId::PreUpdate};
inline constexpr Stage StateTransition{StageId::StateTransition};
inline constexpr Stage FixedUpdate{StageId::FixedUpdate};
inline constexpr Stage Update{StageId::Update};
inline constexpr Stage PostUpdate{StageId::PostUpdate};
inline constexpr Stage Last{StageId::Last};
inline constexpr Stage Extract{StageId::Extract};

// The engine's own post-update steps, in this order: interface layout, then
// interface text layout; world-text layout (before the interface's content
// is measured, where interface text is in use); all before transform
// propagation, which comes before visibility propagation.
struct UiLayoutSet {};
struct UiTextLayoutSet {};
struct WorldTextLayoutSet {};
struct TransformPropagateSet {};
struct VisibilityPropagateSet {};
// Render extraction steps, in the Extract stage.
struct RenderExtractSet {};

// Write this message to end App::run with a status.
struct AppExit {
    int status = 0;
};

class App {
public:
    App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App();

    World& world() { return world_; }

    // The type names of the plugins built so far, in the order their builds
    // began: a plugin that adds others comes just before them.
    const std::vector<std::string>& plugin_names() const { return plugin_names_; }

    template <class P>
    App& add_plugin(P&& plugin) {
        plugin_names_.push_back(engine::detail::type_name<std::decay_t<P>>());
        if constexpr (requires { plugin.build(*this); })
            plugin.build(*this);
        else
            plugin(*this);
        return *this;
    }

    template <class F>
    SystemConfig add_systems(Stage stage, F&& fn) {
        return schedule(stage).add(into_system(std::forward<F>(fn)));
    }
    template <class S, class F>
    SystemConfig add_systems(OnEnter<S> at, F&& fn) {
        return schedule(at).add(into_system(std::forward<F>(fn)));
    }
    template <class S, class F>
    SystemConfig add_systems(OnExit<S> at, F&& fn) {
        return schedule(at).add(into_system(std::forward<F>(fn)));
    }
    template <class... Cs>
    App& configure_sets(Stage stage, Cs&&... configs) {
        (schedule(stage).configure(std::forward<Cs>(configs)), ...);
        return *this;
    }
    template <class S, class... Cs>
    App& configure_sets(OnEnter<S> at, Cs&&... configs) {
        (schedule(at).configure(std::forward<Cs>(configs)), ...);
        return *this;
    }
    template <class S, class... Cs>
    App& configure_sets(OnExit<S> at, Cs&&... configs) {
        (schedule(at).configure(std::forward<Cs>(configs)), ...);
        return *this;
    }

    Schedule& schedule(Stage stage) { return *stages_[static_cast<std::size_t>(stage.id)]; }
    template <class S>
    Schedule& schedule(OnEnter<S> at) {
        return StateSchedules<S>::get(states_.schedules<S>().enter, at.value, "OnEnter");
    }
    template <class S>
    Schedule& schedule(OnExit<S> at) {
        return StateSchedules<S>::get(states_.schedules<S>().exit, at.value, "OnExit");
    }

    template <class F>
    App& add_observer(F&& fn) {
        world_.add_observer(std::forward<F>(fn));
        return *this;
    }
    template <class T>
    App& insert_resource(T value) {
        world_.insert_resource(std::move(value));
        return *this;
    }
    template <class T, class... Args>
    App& init_resource(Args&&... args) {
        world_.init_resource<T>(std::forward<Args>(args)...);
        return *this;
    }
    // Registers a buffered message type (its buffer swaps every frame).
    template <class T>
    App& add_message() {
        if (!world_.has_resource<Messages<T>>()) {
            world_.insert_resource(Messages<T>{});
            message_updates_.push_back([](World& w) {
                if (auto m = w.resource_mut<Messages<T>>()) m->bypass_change_detection().update();
            });
        }
        return *this;
    }
    // Inserting A also inserts B (made by `make`) where B is absent.
    template <class A, class B>
    App& register_required(std::function<B()> make = [] { return B{}; }) {
        world_.register_required<A, B>(std::move(make));
        return *this;
    }

    template <class S>
    App& init_state(S initial) {
        states_.add<S>(world_, initial, top_level_decider<S>());
        return *this;
    }
    // A state that exists while `Source` is `source_value`, starting at `initial`.
    template <class S, class Source>
    App& add_sub_state(Source source_value, S initial = S{}) {
        states_.add<S>(world_, std::nullopt, sub_state_decider<S, Source>(source_value, initial));
        return *this;
    }
    // A state computed by `S::compute(std::optional<Sources>...)`.
    template <class S>
    App& add_computed_state() {
        return add_computed_state<S>(&S::compute);
    }
    template <class S, class... Sources>
    App& add_computed_state(std::optional<S> (*compute)(std::optional<Sources>...)) {
        states_.add<S>(world_, std::nullopt, computed_state_decider<S, Sources...>(compute));
        return *this;
    }

    // The schedule conflict report of every stage, one line per pair:
    // "<stage>: <system> / <system>: <data>, ...". Builds the schedules.
    std::vector<std::string> schedule_conflicts();

    // Runs exactly one frame.
    void update();
    // Frames until an exit is requested; returns its status.
    int run();
    void set_runner(std::function<int(App&)> runner) { runner_ = std::move(runner); }
    // The status of the first AppExit written so far, if any.
    std::optional<int> exit_status() const { return exit_status_; }

private:
    template <class F>
    static auto into_system(F&& fn) {
        if constexpr (std::is_same_v<std::decay_t<F>, Chain> || std::is_same_v<std::decay_t<F>, Group>)
            return std::forward<F>(fn);
        else
            return make_system(std::forward<F>(fn));
    }
    void advance_clocks();
    void run_fixed_steps();

    World world_;
    std::array<std::unique_ptr<Schedule>, static_cast<std::size_t>(StageId::Count)> stages_;
    StateMachine states_;
    std::vector<std::function<void(World&)>> message_updates_;
    std::vector<std::string> plugin_names_;
    std::function<int(App&)> runner_;
    bool started_ = false;
    std::optional<int> exit_status_;
    std::uint64_t exit_cursor_ = 0;
    Tick previous_frame_tick_ = 0;
    std::optional<std::chrono::steady_clock::time_point> last_instant_;
};

}  // namespace engine
