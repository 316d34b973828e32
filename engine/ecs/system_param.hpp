#pragma once
// The contract between a system's parameter types and the scheduler.
//
// For each parameter type P a specialisation `Param<P>` provides:
//   using State = ...;                                  // kept per system
//   static State init(World&, SystemMeta&);             // first run
//   static bool ready(State&, RunContext&);             // false: skip the run
//   static P fetch(State&, RunContext&);                // the argument
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/events.hpp"

#include <string>
#include <string_view>

namespace engine {

class World;

struct SystemMeta {
    std::string name;
    std::string_view kind = "system";  // "system", "observer", "condition"
    Tick last_run = 0;                  // this_run of the last completed run
    CommandQueue commands;
    bool warned_skip = false;  // a skip was already reported; reset by a run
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

}  // namespace engine
