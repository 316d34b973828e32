#pragma once
// The transparent phase of one camera: every item it keeps, sorted back to
// front by z across sprites and meshes, then cut into batches of consecutive
// items that share what they draw with (an image, or a material and mesh).
// A piece of sprites with a rim (SpriteOutline) is drawn as its rims, then
// its images, in one stretch of the draw order, so its rims share its images'
// batches and two pieces on one image take one draw between them.
//
// Depths reach millions of units, so ordering is done here on the CPU with
// the exact float z; the GPU never sees a depth.
#include "engine/render/draw_items.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace engine::render {

enum class ItemKind : std::uint8_t { Sprite, Mesh };

// A kept item: its sort key and which item it is.
struct PhaseEntry {
    std::uint32_t key;  // order-preserving image of z
    std::uint32_t ref;  // item index; the top bit marks a mesh item
};

inline constexpr std::uint32_t kMeshRef = 0x8000'0000u;
// In the sprite draw order: the sprite's rim is drawn, not its image.
inline constexpr std::uint32_t kRimDraw = 0x8000'0000u;

// Maps floats to unsigned integers with the same order (−0 just below +0).
std::uint32_t depth_key(float z);

// Whether the camera keeps an item at depth z: near ≤ camera z − z ≤ far,
// in double precision. NaN is never kept.
bool in_depth_range(const CameraView& view, float z);

// Stable sort by key (a radix sort: equal depths keep submission order,
// sprites before meshes as listed).
void sort_entries(std::vector<PhaseEntry>& entries, std::vector<PhaseEntry>& scratch);

struct Batch {
    ItemKind kind;
    std::uint32_t key;   // sprite: image id (0 plain colour); mesh: material id
    std::uint32_t mesh;  // mesh id (meshes only)
    std::uint32_t first;  // index into the kind's draw list
    std::uint32_t count;
};

// Asked once per run of draws with the same kind and key whether that image
// or material can be drawn this frame.
using ReadyFn = std::function<bool(ItemKind, std::uint32_t key)>;

class TransparentPhase {
public:
    // Keeps, sorts and batches the items. Items whose image or material is
    // not ready are left out.
    void build(const CameraView& view, std::span<const SpriteItem> sprites, std::span<const MeshItem> meshes,
               const ReadyFn& ready);

    const std::vector<PhaseEntry>& entries() const { return entries_; }
    const std::vector<Batch>& batches() const { return batches_; }
    // Item indices in draw order, per kind; batches point into these. A
    // sprite with a rim is listed twice: once with kRimDraw for its rim.
    const std::vector<std::uint32_t>& sprite_order() const { return sprite_order_; }
    const std::vector<std::uint32_t>& mesh_order() const { return mesh_order_; }

private:
    std::vector<PhaseEntry> entries_;
    std::vector<PhaseEntry> scratch_;
    std::vector<Batch> batches_;
    std::vector<std::uint32_t> sprite_order_;
    std::vector<std::uint32_t> mesh_order_;
};

}  // namespace engine::render
