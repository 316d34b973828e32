// Images are decoded beside their type; the asset server only reads bytes.
#include "engine/asset/asset_server.hpp"
#include "engine/render/image.hpp"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <stdexcept>

namespace engine::asset {

// Asks stb_image for four channels whatever the file holds, so an RGB file gains an opaque alpha;
// `channels` reports the file's own count and plays no part in the size. Bytes that cannot be
// decoded end in an exception naming the path.
render::Image AssetLoader<render::Image>::load(std::vector<std::uint8_t> bytes, const std::string& path,
                                                const LoadSettings& settings) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) throw std::runtime_error("image " + path + " could not be decoded: " + stbi_failure_reason());
    // Copied so that stb's buffer can go back through its own free function.
    std::vector<std::uint8_t> pixels(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    render::Image image(w, h, std::move(pixels));
    image.keep_pixels = !settings.gpu_only;
    return image;
}

}  // namespace engine::asset
