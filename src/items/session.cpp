/*
 * Tears down the item entities and item resources of a session. The tile roots are queued for
 * despawn first and remembered in a set, so the sprite pass can leave out what goes with them;
 * fresh resources are queued last.
 */
#include "src/items/session.hpp"

#include "src/items/container.hpp"

#include <unordered_set>

namespace items::session {

void cleanup_session(engine::Query<engine::Entity, engine::With<items::instancing::SpawnedItem>> sprites,
                     engine::Query<const engine::Parent&> parents, engine::Res<items::instancing::ItemState> state,
                     engine::Commands commands) {
    std::unordered_set<engine::Entity> roots;
    for (const auto& [position, root] : state->roots) {
        roots.insert(root);
        commands.despawn(root);
    }
    // A sprite hangs under its root, or under a cell group under its root;
    // despawning it again would only warn.
    const auto under_root = [&](engine::Entity e) {
        // Two steps up cover both shapes: the root directly above the sprite, or a cell group
        // between them. A sprite without a parent, or with neither ancestor in the set, gets its
        // own despawn.
        for (int level = 0; level < 2; ++level) {
            const engine::Parent* parent = parents.get(e);
            if (!parent) return false;
            if (roots.contains(parent->entity)) return true;
            e = parent->entity;
        }
        return false;
    };
    sprites.for_each([&](engine::Entity sprite) {
        if (!under_root(sprite)) commands.despawn(sprite);
    });
    commands.insert_resource(items::instancing::ItemInstances{});
    commands.insert_resource(items::instancing::ItemState{});
    commands.insert_resource(items::instancing::ChangedTileQueue{});
    commands.remove_resource<items::container::PreventContainerCloseEvent>();
}

}  // namespace items::session
