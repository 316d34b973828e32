/*
 * Logs why a deferred command did nothing when applied: its entity does not exist, or the state it
 * would change is absent.
 */
#include "engine/ecs/commands.hpp"

#include "engine/log/log.hpp"

namespace engine::detail {

void warn_missing_entity(std::string_view command, Entity e) {
    log::target("engine::ecs")->warn("command {} skipped: entity {} does not exist", command, e);
}

void warn_inactive_state(std::string_view state) {
    log::target("engine::ecs")->warn("state change ignored: state {} does not exist now", state);
}

}  // namespace engine::detail
