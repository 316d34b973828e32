#pragma once
// The contract between a system's parameter types and the scheduler.
//
// For each parameter type P a specialisation `Param<P>` provides:
//   using State = ...;                                  // kept per system
//   static State init(World&, SystemMeta&);             // first run
//   static bool ready(State&, RunContext&);             // false: skip the run
//   static P fetch(State&, RunContext&);                // the argument
// and optionally
//   static void access(SystemMeta&);                    // what it writes
// which the schedule's conflict report reads.
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/events.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

// Data a system writes: a component type or a resource type. A component
// written through a query carries what the query demands of an entity: the
// components it must have (`with`: its items and With, Added, Changed
// filters) and those it must lack (`without`). Two writes of one component
// reach the same entity only if neither demands a component the other
// excludes.
struct DataWrite {
    bool resource = false;
    std::uint32_t id = 0;
    const std::string* name = nullptr;
    std::vector<std::uint32_t> with = {};
    std::vector<std::uint32_t> without = {};
};
// Whether two writes can touch the same data.
bool may_overlap(const DataWrite& a, const DataWrite& b);

struct SystemMeta {
    std::string name;
    std::string_view kind = "system";  // "system", "observer", "condition"
    Tick last_run = 0;                  // this_run of the last completed run
    CommandQueue commands;
    bool warned_skip = false;  // a skip was already reported; reset by a run
    std::vector<DataWrite> writes;  // from the parameter types
    bool exclusive = false;         // takes World&: its access is not known
};

struct RunContext {
    World& world;
    SystemMeta& meta;
    Tick last_run;
    Tick this_run;
    TriggerData* trigger;  // set for observers
};

template <class P>
struct Param;

namespace detail {
struct NoState {};
}

// Logs, once until the system runs again, why a system was skipped.
void warn_skipped(SystemMeta& meta, std::string_view why);

// What a run does when a parameter the system requires (Res<T>, ResMut<T>,
// a message buffer) is missing. Warn: skip the run and warn once (release).
// Fail: skip the run and call the failure handler each time (debug builds
// and tests), so an app that lacks a plugin does not run on silently. A
// system that may run before its resource exists says so with a run
// condition (`resource_exists<T>()`) or an optional parameter (OptRes<T>).
enum class MissingParam { Warn, Fail };
void set_missing_param_policy(MissingParam policy);
MissingParam missing_param_policy();
// Called under Fail with the system's kind, name and what is missing. The
// default logs an error and aborts; test harnesses make it fail the test.
using MissingParamHandler = void (*)(std::string_view kind, std::string_view name, std::string_view why);
void set_missing_param_handler(MissingParamHandler handler);
// Reports a missing required parameter under the policy in force.
void report_missing(SystemMeta& meta, std::string_view why);

}  // namespace engine
