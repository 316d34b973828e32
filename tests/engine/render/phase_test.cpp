/*
 * Pins down how sprites and meshes become one back-to-front list of batches, without a window or
 * GPU. Depth keys and the plane test are checked alone first; the other tests pass hand-made items
 * to TransparentPhase::build() and read the result back. Batches hold the order across both kinds,
 * while each batch's range points into the order list of its own kind, so draw_order() has to walk
 * the batches to recover the full sequence. A lower z is drawn first, and equal depths keep
 * sprites before meshes and then submission order.
 */
#include "engine/render/phase.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

namespace {

using namespace engine::render;

// The comparison is strict for every neighbouring pair, so even -0 must get a smaller key than 0,
// and values one unit apart must not share a key.
TEST(DepthKey, PreservesTheOrderOfFloats) {
    const float values[] = {-std::numeric_limits<float>::infinity(), -4866048.f, -1.5f, -0.f, 0.f, 1e-30f, 1.f,
                            4866046.f, 4866047.f, 9732128.f, std::numeric_limits<float>::infinity()};
    for (std::size_t i = 1; i < std::size(values); ++i) {
        EXPECT_LT(depth_key(values[i - 1]), depth_key(values[i])) << values[i - 1] << " vs " << values[i];
    }
}

CameraView camera_with_planes(float z, float near, float far) {
    CameraView view;
    view.z = z;
    view.projection.near = near;
    view.projection.far = far;
    return view;
}

// An item is kept when camera_z − item_z lies between near and far, both ends included. With the
// camera at 100 and planes ±10, z 95 gives 5 and is kept, while z 85 gives 15 and is dropped. A
// NaN depth is dropped.
struct RangeCase {
    float camera_z, near, far, item_z;
    bool kept;
};

class DepthRange : public testing::TestWithParam<RangeCase> {};

TEST_P(DepthRange, KeepsItemsBetweenThePlanes) {
    const RangeCase& c = GetParam();
    EXPECT_EQ(in_depth_range(camera_with_planes(c.camera_z, c.near, c.far), c.item_z), c.kept);
}

// The world camera's planes ±4866048 and an overlay camera's -9732128 /
// 4866048, as camera z − item z.
INSTANTIATE_TEST_SUITE_P(Cases, DepthRange,
                         testing::Values(RangeCase{0, -4866048, 4866048, 4866047, true},
                                         RangeCase{0, -4866048, 4866048, 4866048, true},
                                         RangeCase{0, -4866048, 4866048, 4866049, false},
                                         RangeCase{0, -4866048, 4866048, -4866048, true},
                                         RangeCase{0, -4866048, 4866048, -4866050, false},
                                         RangeCase{0, -9732128, 4866048, 9732128, true},
                                         RangeCase{0, -9732128, 4866048, 4866064, true},
                                         RangeCase{100, -10, 10, 95, true},
                                         RangeCase{100, -10, 10, 85, false},
                                         RangeCase{0, -10, 10, std::numeric_limits<float>::quiet_NaN(), false}));

// Stands in for the readiness question build() asks with a kind and a key, the key being a
// sprite's image or a mesh's material.
bool always_ready(ItemKind, std::uint32_t) { return true; }

SpriteItem sprite(float z, std::uint32_t image = 0) {
    SpriteItem s;
    s.z = z;
    s.image = ImageId{image};
    return s;
}
MeshItem mesh(float z, std::uint32_t material, std::uint32_t mesh_id = 1) {
    MeshItem m;
    m.z = z;
    m.material = MaterialId{material};
    m.mesh = MeshId{mesh_id};
    return m;
}

// The draw order as "s<index>" / "m<index>", and "r<index>" for a sprite's
// rim.
std::vector<std::string> draw_order(const TransparentPhase& phase) {
    std::vector<std::string> out;
    for (const Batch& b : phase.batches()) {
        const auto& order = b.kind == ItemKind::Sprite ? phase.sprite_order() : phase.mesh_order();
        // first and count index the order list of the batch's own kind, so the same numbers can
        // turn up in a sprite batch and a mesh batch.
        for (std::uint32_t i = b.first; i < b.first + b.count; ++i) {
            const bool rim = b.kind == ItemKind::Sprite && (order[i] & kRimDraw);
            std::string name(1, rim ? 'r' : b.kind == ItemKind::Sprite ? 's' : 'm');
            // A sprite's entry carries the rim flag in the same number as its index; it has to be
            // masked off before the index can be printed.
            name += std::to_string(order[i] & ~kRimDraw);
            out.push_back(name);
        }
    }
    return out;
}

TEST(TransparentPhase, SortsBackToFrontAcrossKindsAndKeepsSubmissionOrderForEqualDepths) {
    CameraView view = camera_with_planes(0, -1e7f, 1e7f);
    std::vector<SpriteItem> sprites{sprite(2582144), sprite(-3), sprite(2480640), sprite(2582144)};
    std::vector<MeshItem> meshes{mesh(2582145, 1), mesh(2582144, 1), mesh(-3, 1)};
    TransparentPhase phase;
    phase.build(view, sprites, meshes, always_ready);
    // At -3 sprite 1 comes before mesh 2, and at 2582144 sprites 0 and 3 come before mesh 1: a tie
    // goes to sprites first, then to the earlier index.
    EXPECT_EQ(draw_order(phase), (std::vector<std::string>{"s1", "m2", "s2", "s0", "s3", "m1", "m0"}));
}

TEST(TransparentPhase, DepthsOneUnitApartNearTheFarPlaneStayOrdered) {
    CameraView view = camera_with_planes(0, -4866048, 4866048);
    std::vector<SpriteItem> sprites{sprite(4866047), sprite(4866046), sprite(4866045)};
    TransparentPhase phase;
    phase.build(view, sprites, {}, always_ready);
    EXPECT_EQ(draw_order(phase), (std::vector<std::string>{"s2", "s1", "s0"}));
}

TEST(TransparentPhase, LargeInputsSortLikeAStableSort) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> depth(0, 50);  // many equal depths
    std::vector<SpriteItem> sprites;
    // The 51 possible depths run from -3000 to 9800, so 5000 sprites tie often and an unstable
    // sort would show.
    for (int i = 0; i < 5000; ++i) sprites.push_back(sprite(static_cast<float>(depth(rng) * 256 - 3000)));
    TransparentPhase phase;
    phase.build(camera_with_planes(0, -1e7f, 1e7f), sprites, {}, always_ready);
    std::vector<std::uint32_t> expected(sprites.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return sprites[a].z < sprites[b].z; });
    // None of these sprites has a rim, so each has one entry and the list can be compared with
    // bare indices.
    EXPECT_EQ(phase.sprite_order(), expected);
}

TEST(TransparentPhase, BatchesOnlyConsecutiveItemsOfOneMaterialAndMesh) {
    std::vector<SpriteItem> sprites{sprite(3, 9)};
    std::vector<MeshItem> meshes{mesh(1, 5), mesh(2, 5), mesh(4, 5), mesh(5, 6), mesh(6, 6, 2), mesh(7, 6, 2)};
    TransparentPhase phase;
    phase.build(camera_with_planes(0, -100, 100), sprites, meshes, always_ready);
    std::vector<std::tuple<ItemKind, std::uint32_t, std::uint32_t>> batches;
    for (const Batch& b : phase.batches()) batches.emplace_back(b.kind, b.key, b.count);
    using T = std::tuple<ItemKind, std::uint32_t, std::uint32_t>;
    // The sprite at z 3 parts the meshes of material 5 into batches of 2 and 1. The two batches
    // with key 6 differ only in their mesh, which the key does not show.
    EXPECT_EQ(batches, (std::vector<T>{T{ItemKind::Mesh, 5, 2}, T{ItemKind::Sprite, 9, 1}, T{ItemKind::Mesh, 5, 1},
                                       T{ItemKind::Mesh, 6, 1}, T{ItemKind::Mesh, 6, 2}}));
}

SpriteItem rimmed(float z, std::uint32_t image, std::uint32_t rim) {
    SpriteItem s = sprite(z, image);
    s.outline = rim;
    return s;
}

// The sprites of one rim in a row are a piece: its rims, then its images.
// Pieces follow one another whole, and rims and images share the batches of
// their image.
TEST(TransparentPhase, DrawsEachPieceAsItsRimsThenItsImages) {
    std::vector<SpriteItem> sprites{rimmed(3, 7, 2), rimmed(3, 8, 2), rimmed(1, 7, 1), rimmed(1, 7, 1),
                                    sprite(2, 7),    rimmed(4, 7, 3), rimmed(5, 7, 3)};
    std::vector<MeshItem> meshes{mesh(4.5f, 5)};
    TransparentPhase phase;
    phase.build(camera_with_planes(0, -100, 100), sprites, meshes, always_ready);
    // From the back: sprites 2 and 3 share rim 1, sprite 4 has none, and 0 and 1 share rim 2.
    // Sprites 5 and 6 share rim 3, but the mesh at 4.5 lies between their depths 4 and 5.
    EXPECT_EQ(draw_order(phase), (std::vector<std::string>{"r2", "r3", "s2", "s3", "s4", "r0", "r1", "s0", "s1",
                                                           "r5", "s5", "m0", "r6", "s6"}))
        << "a mesh between two sprites of one rim parts them into two pieces";
    std::vector<std::pair<std::uint32_t, std::uint32_t>> batches;
    for (const Batch& b : phase.batches()) batches.emplace_back(b.key, b.count);
    using P = std::pair<std::uint32_t, std::uint32_t>;
    // The first batch runs across three pieces, since r2, r3, s2, s3, s4 and r0 all use image 7.
    // After that, sprites 0 and 1 alternate between images 7 and 8, so their rims and images
    // cannot be joined.
    EXPECT_EQ(batches, (std::vector<P>{P{7, 6}, P{8, 1}, P{7, 1}, P{8, 1}, P{7, 2}, P{5, 1}, P{7, 2}}));
}

TEST(TransparentPhase, LeavesOutItemsThatAreNotReadyAskingOncePerRun) {
    std::vector<SpriteItem> sprites{sprite(1, 4), sprite(2, 4), sprite(3, 0)};
    std::vector<MeshItem> meshes{mesh(4, 8), mesh(5, 8), mesh(6, 7)};
    std::map<std::pair<ItemKind, std::uint32_t>, int> asked;
    TransparentPhase phase;
    phase.build(camera_with_planes(0, -100, 100), sprites, meshes, [&](ItemKind kind, std::uint32_t key) {
        // Each key fills a single run here, so a count of 2 would mean that build() asked again
        // for the next item of the same run.
        ++asked[{kind, key}];
        return !(kind == ItemKind::Sprite && key == 4) && !(kind == ItemKind::Mesh && key == 8);
    });
    EXPECT_EQ(draw_order(phase), (std::vector<std::string>{"s2", "m2"}));
    for (const auto& [what, count] : asked) EXPECT_EQ(count, 1);
}

TEST(TransparentPhase, DropsItemsOutsideThePlanes) {
    std::vector<SpriteItem> sprites{sprite(-20), sprite(0), sprite(20)};
    TransparentPhase phase;
    phase.build(camera_with_planes(0, -10, 10), sprites, {}, always_ready);
    // The distances are 20, 0 and -20, so only the middle sprite fits within ±10.
    EXPECT_EQ(draw_order(phase), (std::vector<std::string>{"s1"}));
}

}  // namespace
