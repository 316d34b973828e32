// Fonts are read beside their type; the asset server only reads bytes.
#include "engine/asset/asset_server.hpp"
#include "engine/text/font.hpp"

#include <stdexcept>

namespace engine::asset {

FontAsset AssetLoader<FontAsset>::load(std::vector<std::uint8_t> bytes, const std::string& path,
                                       const LoadSettings&) {
    auto loaded = text::Font::from_bytes(std::move(bytes), path);
    if (!loaded) throw std::runtime_error("font " + path + " could not be loaded: " + loaded.error);
    return FontAsset{std::move(loaded.font)};
}

}  // namespace engine::asset
