#include "engine/asset/plugin.hpp"


namespace engine::asset {

void AssetPlugin::build(App& app) const {
    app.insert_resource(AssetServer(root));
    // Loads finish before drops are processed, so a load whose handles were
    // all dropped while it ran is freed in the same frame.
    app.add_systems(First, [](ResMut<AssetServer> server) { server.bypass_change_detection().poll(); })
        .in_set<AssetUpkeepSet>()
        .named("poll_asset_loads");
    init_asset<Shader>(app);
    init_asset<FontAsset>(app);
    init_asset<StorageBuffer>(app);
    init_asset<TextureAtlasLayout>(app);
}

}  // namespace engine::asset
