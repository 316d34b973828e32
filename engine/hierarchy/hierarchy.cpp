/*
 * Keeps a child's Parent and its parent's Children list in step as entities are attached, moved or
 * detached. Attaching ends in insert_child, which checks both entities and rejects cycles before
 * it changes anything; add_child only works out the end index for it. Attaching and detaching both
 * take the child out of its old list through detach, then update Parent.
 */
#include "engine/hierarchy/hierarchy.hpp"

#include "engine/log/log.hpp"

namespace engine {

namespace {

const auto& hierarchy_log() {
    static auto logger = log::target("engine::hierarchy");
    return logger;
}

// Edits only the old parent's list; the child's Parent stays, so the caller must replace or remove
// it afterwards.
void detach(World& world, Entity child) {
    if (const Parent* p = world.get<Parent>(child)) {
        Entity old = p->entity;
        if (auto siblings = world.get_mut<Children>(old)) siblings->edit().remove(child);
    }
}

}  // namespace

// Climbs the Parent links from `of`, relying on them having no cycle, which insert_child refuses
// to create.
bool is_ancestor_or_self(World& world, Entity ancestor, Entity of) {
    for (Entity e = of; !e.is_null();) {
        if (e == ancestor) return true;
        const Parent* p = world.get<Parent>(e);
        e = p ? p->entity : Entity::null();
    }
    return false;
}


bool insert_child(World& world, Entity parent, std::size_t index, Entity child) {
    if (!world.contains(parent) || !world.contains(child)) {
        hierarchy_log()->warn("cannot attach {} to {}: entity does not exist", child, parent);
        return false;
    }
    if (is_ancestor_or_self(world, child, parent)) {
        hierarchy_log()->warn("cannot attach {} to {}: it would become its own ancestor", child, parent);
        return false;
    }
    // `index` counts without the child: moving A to 1 in [A, B, C] gives [B, A, C].
    detach(world, child);
    if (auto children = world.get_mut<Children>(parent)) {
        children->edit().insert(index, child);
    } else {
        Children fresh;
        fresh.insert(0, child);
        world.insert(parent, std::move(fresh));
    }
    world.insert(child, Parent{parent});
    return true;
}

bool add_child(World& world, Entity parent, Entity child) {
    const Children* existing = world.contains(parent) ? world.get<Children>(parent) : nullptr;
    std::size_t end = existing ? existing->size() : 0;
    // Moving within the same parent: the child's own slot disappears first.
    if (existing && existing->contains(child)) --end;
    return insert_child(world, parent, end, child);
}

// A living child that has no parent also returns true.
bool remove_parent(World& world, Entity child) {
    if (!world.contains(child)) {
        hierarchy_log()->warn("cannot detach {}: entity does not exist", child);
        return false;
    }
    detach(world, child);
    world.remove<Parent>(child);
    return true;
}

bool remove_child(World& world, Entity parent, Entity child) {
    const Parent* p = world.get<Parent>(child);
    if (!p || p->entity != parent) {
        hierarchy_log()->warn("cannot detach {} from {}: not its child", child, parent);
        return false;
    }
    return remove_parent(world, child);
}

}  // namespace engine
