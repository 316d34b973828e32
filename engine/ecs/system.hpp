#pragma once
// Systems: plain functions or lambdas whose parameter types say what they
// read and write. The scheduler supplies each argument (see Param<P>), tracks
// change ticks per system, and applies the system's commands after it runs.
//
// A system returns void, bool (run conditions) or engine::Result; an error
// result or an exception goes to the world's error handler with the system's
// kind and name, and the frame carries on. A system whose parameters are not
// available (a missing Res<T>, a Single<...> without exactly one match) is
// skipped for that run.
//
// Names: `engine::named<&module::fn>()` names a function once, by its fully
// qualified name ("module::fn"); `engine::named(callable, "name")` names a
// lambda; otherwise the callable's type name.
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/error/expected.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace engine {

enum class RunStatus { Ran, Skipped, Failed };

class System {
public:
    virtual ~System() = default;
    // Runs once. Observers get the event being delivered.
    virtual RunStatus run(World& world, TriggerData* trigger = nullptr) = 0;
    RunStatus run_observer(World& world, TriggerData& trigger) { return run(world, &trigger); }
    // The answer of the last run of a bool-returning system (a run condition).
    bool value() const { return value_; }
    SystemMeta& meta() { return meta_; }
    const std::string& name() const { return meta_.name; }

protected:
    SystemMeta meta_;
    bool value_ = false;
};

template <class F>
struct Named {
    F fn;
    std::string name;
};
template <class F>
Named<std::decay_t<F>> named(F&& fn, std::string name) {
    return {std::forward<F>(fn), std::move(name)};
}

namespace detail {
// The qualified name of the function F points to, from the compiler's own
// spelling of this instantiation ("... [with auto F = ns::fn; ...]" from g++,
// "... [F = &ns::fn]" from clang).
template <auto F>
std::string function_name() {
    std::string_view s = __PRETTY_FUNCTION__;
    const auto at = s.find("F = ");
    if (at == std::string_view::npos) return std::string(s);
    s.remove_prefix(at + 4);
    s = s.substr(0, s.find_first_of(";]"));
    if (!s.empty() && s.front() == '&') s.remove_prefix(1);
    // A file-local function keeps its module's name.
    std::string name(s);
    for (std::string_view anon : {"{anonymous}::", "(anonymous namespace)::"})
        for (auto k = name.find(anon); k != std::string::npos; k = name.find(anon)) name.erase(k, anon.size());
    return name;
}
}  // namespace detail

// A plain function as a system or observer, named once by its qualified name:
//   app.add_systems(Update, engine::named<&systems::receive_messages>());
template <auto F>
    requires std::is_pointer_v<decltype(F)> && std::is_function_v<std::remove_pointer_t<decltype(F)>>
Named<decltype(F)> named() {
    return {F, detail::function_name<F>()};
}

namespace detail {

template <class... Ts>
struct TypeList {};

template <class F>
struct FnTraits : FnTraits<decltype(&std::remove_cvref_t<F>::operator())> {};
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
    using Ret = R;
    using Args = TypeList<A...>;
};
template <class R, class... A>
struct FnTraits<R(A...)> : FnTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...)> : FnTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (*)(A...)> {};

template <class F>
struct Unnamed {
    using type = F;
};
template <class F>
struct Unnamed<Named<F>> {
    using type = F;
};
template <class F>
using unnamed_t = typename Unnamed<std::decay_t<F>>::type;

template <class P>
using param_of = Param<std::remove_cvref_t<P>>;

void report_exception(World& w, SystemMeta& meta, std::exception_ptr ex);

template <class P>
void param_access(SystemMeta& m) {
    if constexpr (requires { param_of<P>::access(m); }) param_of<P>::access(m);
}

}  // namespace detail

template <class F, class R, class Args>
class FunctionSystem;

template <class F, class R, class... Args>
class FunctionSystem<F, R, detail::TypeList<Args...>> final : public System {
public:
    FunctionSystem(F fn, std::string name, std::string_view kind) : fn_(std::move(fn)) {
        meta_.name = std::move(name);
        meta_.kind = kind;
        (detail::param_access<Args>(meta_), ...);
    }

    RunStatus run(World& world, TriggerData* trigger) override {
        if (!states_) states_.emplace(detail::param_of<Args>::init(world, meta_)...);
        RunContext ctx{world, meta_, meta_.last_run, world.increment_change_tick(), trigger};
        return run_with(ctx, std::index_sequence_for<Args...>{});
    }

private:
    template <std::size_t... I>
    RunStatus run_with(RunContext& ctx, std::index_sequence<I...>) {
        auto& states = *states_;
        if (!(detail::param_of<Args>::ready(std::get<I>(states), ctx) && ...)) return RunStatus::Skipped;
        meta_.warned_skip = false;
        RunStatus status = RunStatus::Ran;
        try {
            if constexpr (std::is_void_v<R>) {
                fn_(detail::param_of<Args>::fetch(std::get<I>(states), ctx)...);
            } else if constexpr (std::is_same_v<R, bool>) {
                value_ = fn_(detail::param_of<Args>::fetch(std::get<I>(states), ctx)...);
            } else {
                static_assert(std::is_same_v<R, Result>, "systems return void, bool or engine::Result");
                Result r = fn_(detail::param_of<Args>::fetch(std::get<I>(states), ctx)...);
                if (!r.ok()) {
                    ctx.world.report_error(meta_.kind, meta_.name, r.error());
                    status = RunStatus::Failed;
                }
            }
        } catch (...) {
            detail::report_exception(ctx.world, meta_, std::current_exception());
            value_ = false;
            status = RunStatus::Failed;
        }
        meta_.last_run = ctx.this_run;
        return status;
    }

    F fn_;
    std::optional<std::tuple<typename detail::param_of<Args>::State...>> states_;
};

// Wraps a callable (or Named callable) as a System.
template <class F>
std::unique_ptr<System> make_system(F&& fn, std::string name = {}, std::string_view kind = "system") {
    using Fn = detail::unnamed_t<F>;
    using Traits = detail::FnTraits<Fn>;
    using Sys = FunctionSystem<Fn, typename Traits::Ret, typename Traits::Args>;
    if constexpr (std::is_same_v<std::decay_t<F>, Named<Fn>>) {
        std::string given = name.empty() ? std::string(fn.name) : std::move(name);
        return std::make_unique<Sys>(Fn(std::forward<F>(fn).fn), std::move(given), kind);
    } else {
        if (name.empty()) name = detail::type_name<Fn>();
        return std::make_unique<Sys>(Fn(std::forward<F>(fn)), std::move(name), kind);
    }
}

}  // namespace engine
