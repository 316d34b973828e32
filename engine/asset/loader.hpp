#pragma once
// How an asset type is read from its file's bytes. The area that defines a
// type declares its loader beside it (a specialisation of AssetLoader), so
// the asset server loads types it does not know.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::asset {

struct LoadSettings {
    // Images only: drop the CPU pixels once the GPU has them.
    bool gpu_only = false;
};

// `static T load(std::vector<std::uint8_t> bytes, const std::string& path,
// const LoadSettings&)` throws std::runtime_error with a message on bad
// content. Runs on an I/O thread.
template <class T>
struct AssetLoader;

}  // namespace engine::asset
