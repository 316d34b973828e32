#pragma once
// What every instanced material kind shares: its shader, kept loaded for the
// whole run by the kind's plugin; the kind's storage buffer of instance
// records and its upload; and the uniform blocks the materials hand the
// shaders.
#include "engine/app/app.hpp"
#include "engine/asset/asset_server.hpp"
#include "engine/render/components.hpp"
#include "src/core/instances/instance_manager.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace core::instances {

// A std140 uniform block holding `value`, padded with zeros to a whole
// number of 16 bytes: drivers size every block in 16-byte steps and expect a
// buffer at least that large behind it.
template <class T>
engine::render::UniformBinding uniform_block(std::uint32_t binding, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    engine::render::UniformBinding u{binding, std::vector<std::byte>((sizeof(T) + 15) / 16 * 16)};
    std::memcpy(u.bytes.data(), &value, sizeof(T));
    return u;
}

// The shader of material kind M (M::kShaderPath), loaded when the kind's
// plugin is built and kept for the whole run, so that the materials of
// sheets loaded and evicted over time never rebuild it.
template <class M>
struct MaterialShader {
    engine::asset::Handle<engine::asset::Shader> shader;
};

// Loads the kind's shader into MaterialShader<M>. Without an asset server
// (a headless app without assets) there is nothing to draw with, and the
// resource is not inserted.
template <class M>
struct InstancedMaterialPlugin {
    void build(engine::App& app) const {
        auto server = app.world().resource_mut<engine::asset::AssetServer>();
        if (!server) return;
        app.insert_resource(MaterialShader<M>{server->edit().load<engine::asset::Shader>(M::kShaderPath)});
    }
};

// A new storage buffer for one kind's records: a single zero byte until the
// first upload, as a storage buffer may not be empty.
inline engine::asset::Handle<engine::asset::StorageBuffer> new_instance_buffer(
    engine::asset::Assets<engine::asset::StorageBuffer>& buffers) {
    return buffers.add(engine::asset::StorageBuffer{std::vector<std::byte>(1)});
}

// When the table is dirty, replaces the buffer's bytes with the records and
// clears the flag; true when it did. A buffer that is not there (yet) leaves
// the table dirty so that the next frame tries again. The caller then marks
// the kind's materials modified (`touch`), so each binds the new contents.
template <InstanceRecord T>
bool upload_instances(InstanceManager<T>& manager, engine::asset::Assets<engine::asset::StorageBuffer>& buffers,
                      const engine::asset::Handle<engine::asset::StorageBuffer>& buffer) {
    if (!manager.dirty()) return false;
    engine::asset::StorageBuffer* target = buffers.get_mut(buffer);
    if (!target) return false;
    target->bytes = manager.buffer_bytes();
    manager.clear_dirty();
    return true;
}

// Marks a material modified, so that the renderer binds it anew.
inline void touch(engine::asset::Assets<engine::render::Material2d>& materials,
                  const engine::asset::Handle<engine::render::Material2d>& material) {
    (void)materials.get_mut(material);
}

}  // namespace core::instances
