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
    const auto ready_now = [&](ItemKind kind, std::uint32_t key) {
        if (!have_last || kind != last_kind || key != last_key) {
            last_ready = ready(kind, key);
            have_last = true;
            last_kind = kind;
            last_key = key;
        }
        return last_ready;
    };
    // Appends a draw of `ref` (an index into the kind's items, with kRimDraw
    // for a rim), to the last batch when it draws with the same.
    const auto draw = [&](ItemKind kind, std::uint32_t key, std::uint32_t mesh, std::uint32_t ref) {
        if (!ready_now(kind, key)) return;
        std::vector<std::uint32_t>& order = kind == ItemKind::Mesh ? mesh_order_ : sprite_order_;
        if (!batches_.empty()) {
            Batch& b = batches_.back();
            if (b.kind == kind && b.key == key && b.mesh == mesh) {
                ++b.count;
                order.push_back(ref);
                return;
            }
        }
        batches_.push_back({kind, key, mesh, static_cast<std::uint32_t>(order.size()), 1});
        order.push_back(ref);
    };
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n;) {
        const std::uint32_t ref = entries_[i].ref;
        if (ref & kMeshRef) {
            const MeshItem& m = meshes[ref & ~kMeshRef];
            draw(ItemKind::Mesh, m.material.value, m.mesh.value, ref & ~kMeshRef);
            ++i;
            continue;
        }
        const std::uint32_t rim = sprites[ref].outline;
        if (rim == 0) {
            draw(ItemKind::Sprite, sprites[ref].image.value, 0, ref);
            ++i;
            continue;
        }
        // A piece: the sprites of this rim that follow in a row. Its rims,
        // then its images.
        std::size_t end = i + 1;
        while (end < n && !(entries_[end].ref & kMeshRef) && sprites[entries_[end].ref].outline == rim) ++end;
        for (std::size_t k = i; k < end; ++k) {
            const std::uint32_t s = entries_[k].ref;
            draw(ItemKind::Sprite, sprites[s].image.value, 0, s | kRimDraw);
        }
        for (std::size_t k = i; k < end; ++k) {
            const std::uint32_t s = entries_[k].ref;
            draw(ItemKind::Sprite, sprites[s].image.value, 0, s);
        }
        i = end;
    }
}

}  // namespace engine::render
