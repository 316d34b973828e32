#pragma once
// Ids of the GPU-side resources the renderer keeps. 0 is never handed out.
#include <compare>
#include <cstdint>
#include <functional>

namespace engine::render {

template <typename Tag>
struct Id {
    std::uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend auto operator<=>(const Id&, const Id&) = default;
};

using ImageId = Id<struct ImageTag>;
using MeshId = Id<struct MeshTag>;
using MaterialId = Id<struct MaterialTag>;
using ShaderId = Id<struct ShaderTag>;
using StorageBufferId = Id<struct StorageBufferTag>;

}  // namespace engine::render

template <typename Tag>
struct std::hash<engine::render::Id<Tag>> {
    std::size_t operator()(engine::render::Id<Tag> id) const noexcept { return id.value; }
};
