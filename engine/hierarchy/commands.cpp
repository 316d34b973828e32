// The command queue's parent/child commands (declared in
// engine/ecs/commands.hpp): each applies the hierarchy operation of the same
// name when the queue is applied.
#include "engine/ecs/commands.hpp"
#include "engine/hierarchy/hierarchy.hpp"

namespace engine {

EntityCommands& EntityCommands::add_child(Entity child) {
    commands_.push("add_child", [e = entity_, child](World& w) { engine::add_child(w, e, child); });
    return *this;
}

EntityCommands& EntityCommands::insert_child(std::size_t index, Entity child) {
    commands_.push("insert_child", [e = entity_, index, child](World& w) { engine::insert_child(w, e, index, child); });
    return *this;
}

EntityCommands& EntityCommands::set_parent(Entity parent) {
    commands_.push("set_parent", [e = entity_, parent](World& w) { engine::add_child(w, parent, e); });
    return *this;
}

EntityCommands& EntityCommands::remove_child(Entity child) {
    commands_.push("remove_child", [e = entity_, child](World& w) { engine::remove_child(w, e, child); });
    return *this;
}

EntityCommands& EntityCommands::remove_parent() {
    commands_.push("remove_parent", [e = entity_](World& w) { engine::remove_parent(w, e); });
    return *this;
}

}  // namespace engine
