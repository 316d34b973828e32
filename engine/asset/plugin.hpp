#pragma once
// Asset collections, the asset server and the per-frame asset upkeep.
//
// First stage: finished loads land in their collections, then assets whose
// last strong handle was dropped are freed (see Assets::process_drops).
#include "engine/app/app.hpp"
#include "engine/asset/asset_server.hpp"

#include <filesystem>

namespace engine::asset {

// First-stage step that finishes loads and frees dropped assets.
struct AssetUpkeepSet {};

struct AssetPlugin {
    std::filesystem::path root = "assets";

    void build(App& app) const;
};

// Adds `Assets<T>` (registered with the server) and its frame upkeep.
template <class T>
void init_asset(App& app) {
    if (app.world().has_resource<Assets<T>>()) return;
    Assets<T>& assets = app.world().insert_resource(Assets<T>{});
    if (auto server = app.world().resource_mut<AssetServer>()) server->edit().register_assets(assets);
    app.add_systems(First, [](ResMut<Assets<T>> assets) { assets.bypass_change_detection().process_drops(); })
        .template in_set<AssetUpkeepSet>()
        .named("engine::asset::process_drops<" + engine::detail::type_name<T>() + ">");
}

}  // namespace engine::asset
