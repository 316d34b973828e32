#pragma once
// What every instanced material kind shares: its shader, kept loaded for the
// whole run by the kind's plugin; the kind's storage buffer of instance
// records and its upload; and the uniform blocks the materials hand the
// shaders.
#include "engine/app/app.hpp"
#include "engine/asset/asset_server.hpp"
#include "engine/render/components.hpp"
#include "engine/render/mesh.hpp"
#include "src/core/instances/instance_manager.hpp"
#include "src/core/sprite/catalogue.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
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

// The kinds with an instance table. Each creates its buffer at start-up and
// uploads its records after Update into the stores all kinds share (storage
// buffers, materials); the kinds take their turns in this order, so that the
// stores change in the same order in every frame.
enum class InstanceTable { Effects, Agents, Items };

// Loads the kind's shader into MaterialShader<M>. Without an asset server
// (a headless app without assets) there is nothing to draw with, and the
// resource is not inserted. Also orders the kinds' turns (InstanceTable).
template <class M>
struct InstancedMaterialPlugin {
    void build(engine::App& app) const {
        for (auto stage : {engine::Startup, engine::PostUpdate})
            app.configure_sets(stage, engine::set(InstanceTable::Effects).before(engine::set_key(InstanceTable::Agents)),
                               engine::set(InstanceTable::Agents).before(engine::set_key(InstanceTable::Items)),
                               engine::set(InstanceTable::Items));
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

// The material and rectangle mesh of one sprite sheet, shared by every
// entity of a kind drawn from it; a kind keeps them by sheet group name,
// made on first use and dropped when the sheet is evicted.
struct SheetMaterial {
    engine::asset::Handle<engine::render::Material2d> material;
    engine::asset::Handle<engine::render::Mesh> mesh;
};
using SheetMaterials =
    std::unordered_map<std::string, SheetMaterial, core::sprite::SheetGroupHash, std::equal_to<>>;

// The sheet's entry of `by_sheet`, made on first use: material kind M of
// the sheet binding the kind's `buffer`, drawn with `shader`, and a
// rectangle mesh of one cell centred on the origin.
template <class M>
const SheetMaterial& sheet_material(SheetMaterials& by_sheet, const std::string& group,
                                    const core::sprite::SheetInfo& sheet,
                                    const engine::asset::Handle<engine::asset::StorageBuffer>& buffer,
                                    engine::asset::Assets<engine::render::Material2d>& materials,
                                    engine::asset::Assets<engine::render::Mesh>& meshes,
                                    const engine::asset::Handle<engine::asset::Shader>& shader) {
    auto it = by_sheet.find(group);
    if (it != by_sheet.end()) return it->second;
    SheetMaterial made{materials.add(M::for_sheet(sheet, buffer).to_material2d(shader)),
                       meshes.add(engine::render::Mesh::rectangle(sheet.sprite_size[0], sheet.sprite_size[1]))};
    return by_sheet.emplace(group, std::move(made)).first->second;
}

// upload_instances, then every material of the kind touched when it did.
template <InstanceRecord T>
void upload_and_rebind(InstanceManager<T>& manager, engine::asset::Assets<engine::asset::StorageBuffer>& buffers,
                       const engine::asset::Handle<engine::asset::StorageBuffer>& buffer, const SheetMaterials& by_sheet,
                       engine::asset::Assets<engine::render::Material2d>& materials) {
    if (!upload_instances(manager, buffers, buffer)) return;
    for (const auto& [group, sheet] : by_sheet) touch(materials, sheet.material);
}

}  // namespace core::instances
