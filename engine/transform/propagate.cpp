#include "engine/transform/propagate.hpp"

#include <algorithm>
#include <ranges>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Recomputes each dirty entity from its parent, shallowest first, and walks
// down from every entity whose value changed. `update(e, parent)` recomputes
// one entity (parent: null for a root) and returns whether its value changed,
// or nothing when the entity does not take part. Dirty are the entities
// `changed` yields, those that lost their parent (a despawned one is
// skipped by `update`) and the children of those that lost their own
// component (`stripped`): such a parent no longer places or hides them, yet
// nothing of the children themselves changed.
template <class ChangedQuery, class Own>
void propagate(ChangedQuery& changed, const RemovedComponents<Parent>& orphaned,
               const RemovedComponents<Own>& stripped, Query<const Parent&>& parents,
               Query<const Children&>& children, auto&& update) {
    std::vector<Entity> dirty;
    for (Entity e : changed) dirty.push_back(e);
    for (Entity e : orphaned) dirty.push_back(e);
    for (Entity e : stripped)
        if (const Children* kids = children.get(e)) dirty.insert(dirty.end(), kids->begin(), kids->end());
    if (dirty.empty()) return;
    auto parent_of = [&](Entity e) -> std::optional<Entity> {
        if (const Parent* p = parents.get(e)) return p->get();
        return std::nullopt;
    };
    // The dirty entities by depth (hierarchies are shallow, so a bucket per
    // depth), each with its parent.
    struct Start {
        Entity entity;
        std::optional<Entity> parent;
    };
    std::vector<std::vector<Start>> by_depth;
    for (Entity e : dirty) {
        const std::optional<Entity> parent = parent_of(e);
        std::size_t depth = 0;
        for (auto p = parent; p; p = parent_of(*p)) ++depth;
        if (depth >= by_depth.size()) by_depth.resize(depth + 1);
        by_depth[depth].push_back({e, parent});
    }

    // An entity recomputed on the way down from a dirty ancestor is done;
    // marked by entity index (a stale id of a reused index is never dirty
    // here, as only live entities are walked).
    std::vector<bool> done;
    const auto is_done = [&](Entity e) { return e.index < done.size() && done[e.index]; };
    const auto mark_done = [&](Entity e) {
        if (e.index >= done.size()) done.resize(std::max<std::size_t>(e.index + 1, done.size() * 2));
        done[e.index] = true;
    };
    std::vector<std::pair<Entity, std::optional<Entity>>> stack;
    for (const Start& start : std::views::join(by_depth)) {
        if (is_done(start.entity)) continue;
        stack.assign(1, {start.entity, start.parent});
        while (!stack.empty()) {
            const auto [e, parent] = stack.back();
            stack.pop_back();
            const std::optional<bool> outcome = update(e, parent);
            if (!outcome) continue;
            mark_done(e);
            if (!*outcome) continue;
            if (const Children* kids = children.get(e))
                for (Entity child : *kids) stack.emplace_back(child, e);
        }
    }
}

}  // namespace

void propagate_transforms(
    Query<Entity, With<Transform>, With<GlobalTransform>,
          Or<Changed<Transform>, Changed<Parent>, Added<GlobalTransform>>> changed,
    RemovedComponents<Parent> orphaned, RemovedComponents<Transform> stripped,
    Query<const Transform&, Mut<GlobalTransform>> nodes, Query<const Parent&> parents,
    Query<const Children&> children) {
    propagate(changed, orphaned, stripped, parents, children, [&](Entity e, std::optional<Entity> parent) -> std::optional<bool> {
        auto node = nodes.get(e);
        if (!node) return std::nullopt;
        auto& [local, global] = *node;
        GlobalTransform value = GlobalTransform::from(local);
        if (parent)
            if (auto p = nodes.get(*parent)) value = std::get<1>(*p).get().mul(local);
        return global.set_if_neq(value);
    });
}

void propagate_visibility(
    Query<Entity, With<Visibility>, With<InheritedVisibility>,
          Or<Changed<Visibility>, Changed<Parent>, Added<InheritedVisibility>>> changed,
    RemovedComponents<Parent> orphaned, RemovedComponents<Visibility> stripped,
    Query<const Visibility&, Mut<InheritedVisibility>> nodes, Query<const Parent&> parents,
    Query<const Children&> children) {
    propagate(changed, orphaned, stripped, parents, children, [&](Entity e, std::optional<Entity> parent) -> std::optional<bool> {
        auto node = nodes.get(e);
        if (!node) return std::nullopt;
        auto& [own, inherited] = *node;
        bool visible = true;
        switch (own) {
            case Visibility::Visible: visible = true; break;
            case Visibility::Hidden: visible = false; break;
            case Visibility::Inherited:
                // A root, or a child of an entity without visibility, is shown.
                if (parent)
                    if (auto p = nodes.get(*parent)) visible = std::get<1>(*p).get().visible;
                break;
        }
        return inherited.set_if_neq(InheritedVisibility{visible});
    });
}

}  // namespace engine
