#include "engine/transform/propagate.hpp"

#include <algorithm>
#include <unordered_set>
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
    std::vector<std::pair<std::size_t, Entity>> by_depth;
    by_depth.reserve(dirty.size());
    for (Entity e : dirty) {
        std::size_t depth = 0;
        for (auto p = parent_of(e); p; p = parent_of(*p)) ++depth;
        by_depth.emplace_back(depth, e);
    }
    std::sort(by_depth.begin(), by_depth.end(),
              [](const auto& l, const auto& r) { return l.first < r.first; });

    // An entity recomputed on the way down from a dirty ancestor is done.
    std::unordered_set<Entity> done;
    std::vector<Entity> stack;
    for (const auto& [depth, start] : by_depth) {
        if (done.contains(start)) continue;
        stack.assign(1, start);
        while (!stack.empty()) {
            const Entity e = stack.back();
            stack.pop_back();
            const std::optional<bool> outcome = update(e, parent_of(e));
            if (!outcome) continue;
            done.insert(e);
            if (!*outcome) continue;
            if (const Children* kids = children.get(e))
                for (Entity child : *kids) stack.push_back(child);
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
