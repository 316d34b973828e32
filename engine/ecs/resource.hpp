/*
 * Lets a system name a resource, a per-system value or the whole world as a parameter type and
 * receive a light handle to it. Each handle has a matching Param specialisation: the system builds
 * the states once, asks ready of its parameters in turn, and calls fetch only when all of them
 * agreed. Resource handles look up their slot by type again on each run, so a resource inserted or
 * removed between runs is noticed. Handles hold pointers into the world or the system, not copies
 * of the data.
 */
#pragma once
// Resource and local-state parameters.
//
//   Res<T>        read a resource; the system is skipped (with a warning) while absent
//   ResMut<T>     write a resource; writes marked like Mut<T>
//   OptRes<T>     pointer-like, null while absent; never skips
//   OptResMut<T>  the same for writing
//   Local<T>      per-system state, default-constructed on the first run
#include "engine/ecs/mut.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"

#include <fmt/format.h>

namespace engine {

// The changed tick is copied from the slot at fetch and compared with the system's last completed
// run. With changed 7 and last_run 5 there is a change; after a run at tick 9, the next compares 7
// with 9 and finds none.
template <class T>
class Res {
public:
    Res(const T* value, Tick changed, Tick last_run) : value_(value), changed_(changed), last_run_(last_run) {}
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_; }
    const T& get() const { return *value_; }
    // Changed (or inserted) since this system last ran.
    bool is_changed() const { return changed_ > last_run_; }

private:
    const T* value_;
    Tick changed_;
    Tick last_run_;
};

template <class T>
class ResMut : public Mut<T> {
public:
    using Mut<T>::Mut;
};

// Test it before dereferencing, as the operators pass the pointer through unchecked. is_changed
// makes that test itself, so an absent resource reads as unchanged.
template <class T>
class OptRes {
public:
    explicit OptRes(const T* value, Tick changed = 0, Tick last_run = 0)
        : value_(value), changed_(changed), last_run_(last_run) {}
    explicit operator bool() const { return value_ != nullptr; }
    const T* get() const { return value_; }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_; }
    // Present and changed (or inserted) since this system last ran.
    bool is_changed() const { return value_ && changed_ > last_run_; }

private:
    const T* value_;
    Tick changed_;
    Tick last_run_;
};

template <class T>
class OptResMut {
public:
    explicit OptResMut(std::optional<Mut<T>> m) : mut_(m) {}
    explicit operator bool() const { return mut_.has_value(); }
    Mut<T>& operator*() { return *mut_; }
    Mut<T>* operator->() { return &*mut_; }

private:
    std::optional<Mut<T>> mut_;
};

template <class T>
class Local {
public:
    explicit Local(T* value) : value_(value) {}
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }
    T& get() const { return *value_; }

private:
    T* value_;
};

namespace detail {
// Null while the world has no T; ready and the optional fetches turn on that.
template <class T>
World::ResourceSlot* resource_slot_of(World& w) {
    return w.find_resource_slot(type_seq<T>());
}
}  // namespace detail

template <class T>
struct Param<Res<T>> {
    using State = detail::NoState;
    static State init(World&, SystemMeta&) { return {}; }
    static bool ready(State&, RunContext& ctx) {
        if (detail::resource_slot_of<T>(ctx.world)) return true;
        report_missing(ctx.meta, fmt::format("resource {} does not exist", detail::type_name<T>()));
        return false;
    }
    // The slot needs no null check, because fetch runs only after ready has found it in the same
    // run.
    static Res<T> fetch(State&, RunContext& ctx) {
        auto* slot = detail::resource_slot_of<T>(ctx.world);
        return Res<T>(static_cast<const T*>(slot->ptr), slot->changed, ctx.last_run);
    }
};

template <class T>
struct Param<ResMut<T>> {
    using State = detail::NoState;
    static State init(World&, SystemMeta&) { return {}; }
    static bool ready(State& s, RunContext& ctx) { return Param<Res<T>>::ready(s, ctx); }
    // Recorded when the system is constructed, before a world is at hand. The leading true keeps
    // it apart from a component with the same number. The filters stay empty, so two writes of one
    // resource count as overlapping.
    static void access(SystemMeta& m) { m.writes.push_back({true, detail::type_seq<T>(), &detail::type_name<T>()}); }
    static ResMut<T> fetch(State&, RunContext& ctx) {
        auto* slot = detail::resource_slot_of<T>(ctx.world);
        // Passes the address of the slot's tick, so that a write can be stamped on the slot itself
        // and not on a copy.
        return ResMut<T>(static_cast<T*>(slot->ptr), &slot->changed, ctx.this_run);
    }
};

template <class T>
struct Param<OptRes<T>> {
    using State = detail::NoState;
    static State init(World&, SystemMeta&) { return {}; }
    static bool ready(State&, RunContext&) { return true; }
    static OptRes<T> fetch(State&, RunContext& ctx) {
        auto* slot = detail::resource_slot_of<T>(ctx.world);
        if (!slot) return OptRes<T>(nullptr);
        return OptRes<T>(static_cast<const T*>(slot->ptr), slot->changed, ctx.last_run);
    }
};

template <class T>
struct Param<OptResMut<T>> {
    using State = detail::NoState;
    static State init(World&, SystemMeta&) { return {}; }
    static bool ready(State&, RunContext&) { return true; }
    static void access(SystemMeta& m) { m.writes.push_back({true, detail::type_seq<T>(), &detail::type_name<T>()}); }
    static OptResMut<T> fetch(State&, RunContext& ctx) {
        auto* slot = detail::resource_slot_of<T>(ctx.world);
        if (!slot) return OptResMut<T>(std::nullopt);
        return OptResMut<T>(Mut<T>(static_cast<T*>(slot->ptr), &slot->changed, ctx.this_run));
    }
};

template <class T>
struct Param<Local<T>> {
    using State = T;
    // Called once per system; T{} value-initialises, so a Local<int> starts at 0.
    static State init(World&, SystemMeta&) { return T{}; }
    static bool ready(State&, RunContext&) { return true; }
    // Points into the state the system keeps, so the next run finds what this one left.
    static Local<T> fetch(State& s, RunContext&) { return Local<T>(&s); }
};

// An exclusive system: direct access to the whole world.
template <>
struct Param<World> {
    using State = detail::NoState;
    static State init(World&, SystemMeta&) { return {}; }
    static bool ready(State&, RunContext&) { return true; }
    // World access cannot be listed as single writes, so a flag stands in for the list.
    static void access(SystemMeta& m) { m.exclusive = true; }
    static World& fetch(State&, RunContext& ctx) { return ctx.world; }
};

}  // namespace engine
