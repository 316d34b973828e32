#pragma once
// A custom material for 2-D meshes: a shader plus what it reads. Bindings use
// GL's own numbering per kind (texture units, uniform-block and
// storage-block binding points). Uniform-block binding 0 is the renderer's
// view block and cannot be used by a material.
//
// A material is drawn only once its shader is built and every image and
// storage buffer it names has content on the GPU; until then its items are
// skipped and the check is repeated next frame.
#include "engine/render/gl/sampler.hpp"
#include "engine/render/ids.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace engine::render {

// Uniform-block binding point of the view block in every shader.
inline constexpr std::uint32_t kViewBinding = 0;

struct TextureBinding {
    std::uint32_t unit = 0;
    ImageId image;
    // None: the image's own sampler, else the renderer's default.
    std::optional<gl::SamplerDesc> sampler;
};

struct UniformBinding {
    std::uint32_t binding = 1;
    std::vector<std::byte> bytes;  // laid out as the shader's std140 block

    template <typename T>
    static UniformBinding of(std::uint32_t binding, const T& value) {
        UniformBinding u{binding, std::vector<std::byte>(sizeof(T))};
        std::memcpy(u.bytes.data(), &value, sizeof(T));
        return u;
    }
};

struct StorageBinding {
    std::uint32_t binding = 0;
    StorageBufferId buffer;
};

struct MaterialDesc {
    ShaderId shader;
    std::vector<TextureBinding> textures;
    std::vector<UniformBinding> uniforms;
    std::vector<StorageBinding> storage;  // read-only in the shader
};

}  // namespace engine::render
