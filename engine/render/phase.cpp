#include "engine/render/phase.hpp"

#include <array>
#include <bit>

namespace engine::render {

std::uint32_t depth_key(float z) {
    auto bits = std::bit_cast<std::uint32_t>(z);
    // Negative floats order backwards by their bits: flip them all; positive
    // ones just need to land above every negative one.
    return (bits & 0x8000'0000u) ? ~bits : bits | 0x8000'0000u;
}

bool in_depth_range(const CameraView& view, float z) {
    double relative = static_cast<double>(view.z) - static_cast<double>(z);
    return relative >= view.projection.near && relative <= view.projection.far;
}

void sort_entries(std::vector<PhaseEntry>& entries, std::vector<PhaseEntry>& scratch) {
    const std::size_t n = entries.size();
    if (n < 2) return;
    scratch.resize(n);
    // Four passes of 8 bits, least significant first; each pass is stable.
    // Passes whose byte is the same for every entry are skipped.
    std::array<std::array<std::uint32_t, 256>, 4> counts{};
    for (const PhaseEntry& e : entries) {
        for (int pass = 0; pass < 4; ++pass) ++counts[pass][(e.key >> (pass * 8)) & 0xFF];
    }
    PhaseEntry* from = entries.data();
    PhaseEntry* to = scratch.data();
    bool in_scratch = false;
    for (int pass = 0; pass < 4; ++pass) {
        auto& count = counts[pass];
        if (count[(from[0].key >> (pass * 8)) & 0xFF] == n) continue;
        std::uint32_t offset = 0;
        for (std::uint32_t& c : count) {
            std::uint32_t next = offset + c;
            c = offset;
            offset = next;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const PhaseEntry& e = from[i];
            to[count[(e.key >> (pass * 8)) & 0xFF]++] = e;
        }
        std::swap(from, to);
        in_scratch = !in_scratch;
    }
    if (in_scratch) entries.swap(scratch);
}

void TransparentPhase::build(const CameraView& view, std::span<const SpriteItem> sprites,
                             std::span<const MeshItem> meshes, const ReadyFn& ready) {
    entries_.clear();
    batches_.clear();
    sprite_order_.clear();
    mesh_order_.clear();
    entries_.reserve(sprites.size() + meshes.size());
    for (std::uint32_t i = 0; i < sprites.size(); ++i) {
        if (in_depth_range(view, sprites[i].z)) entries_.push_back({depth_key(sprites[i].z), i});
    }
    for (std::uint32_t i = 0; i < meshes.size(); ++i) {
        if (in_depth_range(view, meshes[i].z)) entries_.push_back({depth_key(meshes[i].z), i | kMeshRef});
    }
    sort_entries(entries_, scratch_);

    // Readiness is asked once per run of the same kind and key.
    bool have_last = false;
    ItemKind last_kind = ItemKind::Sprite;
    std::uint32_t last_key = 0;
    bool last_ready = false;
    for (const PhaseEntry& e : entries_) {
        const bool is_mesh = (e.ref & kMeshRef) != 0;
        const std::uint32_t index = e.ref & ~kMeshRef;
        const ItemKind kind = is_mesh ? ItemKind::Mesh : ItemKind::Sprite;
        const std::uint32_t key = is_mesh ? meshes[index].material.value : sprites[index].image.value;
        const std::uint32_t mesh = is_mesh ? meshes[index].mesh.value : 0;
        if (!have_last || kind != last_kind || key != last_key) {
            last_ready = ready(kind, key);
            have_last = true;
            last_kind = kind;
            last_key = key;
        }
        if (!last_ready) continue;
        std::vector<std::uint32_t>& order = is_mesh ? mesh_order_ : sprite_order_;
        const bool outlined = !is_mesh && sprites[index].outline != 0;
        if (!batches_.empty()) {
            Batch& b = batches_.back();
            if (b.kind == kind && b.key == key && b.mesh == mesh) {
                ++b.count;
                b.outlined = b.outlined || outlined;
                order.push_back(index);
                continue;
            }
        }
        batches_.push_back({kind, key, mesh, static_cast<std::uint32_t>(order.size()), 1, outlined});
        order.push_back(index);
    }
}

}  // namespace engine::render
