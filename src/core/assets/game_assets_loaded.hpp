#pragma once
// Which asset catalogues have finished loading; both set move LoadingAssets
// to LoginScreen.
namespace core::assets {

struct GameAssetsLoaded {
    bool items_loaded = false;
    bool sprites_loaded = false;  // sprites together with their sheets
};

}  // namespace core::assets
