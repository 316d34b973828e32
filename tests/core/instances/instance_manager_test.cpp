// Instance tables: slot reuse, dirty tracking, bad frees and the bytes of the
// storage buffer for each record kind.
#include "src/agent/material/agent_instance.hpp"
#include "src/core/effects/effect_instance.hpp"
#include "src/core/instances/instance_manager.hpp"
#include "src/items/material/item_instance.hpp"
#include "tests/support/log_capture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using agent::material::AgentInstance;
using core::effects::EffectInstance;
using core::instances::InstanceManager;
using items::material::ItemInstance;

// Copies the bytes rather than casting the pointer, which avoids alignment and aliasing trouble. T
// must be trivially copyable, and the caller must keep offset + sizeof(T) within the buffer, as
// nothing checks it.
template <class T>
T read_at(const std::vector<std::byte>& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// With no records the upload still holds one zeroed record: 64 bytes for a creature, 32 for an
// item or an effect. The table nevertheless counts as unchanged.
TEST(InstanceManager, EmptyTableUploadsOneZeroElement) {
    InstanceManager<AgentInstance> agents;
    InstanceManager<ItemInstance> items;
    InstanceManager<EffectInstance> effects;
    EXPECT_EQ(agents.buffer_bytes(), std::vector<std::byte>(64));
    EXPECT_EQ(items.buffer_bytes(), std::vector<std::byte>(32));
    EXPECT_EQ(effects.buffer_bytes(), std::vector<std::byte>(32));
    EXPECT_FALSE(agents.dirty());
}

TEST(InstanceManager, FreedSlotsAreReusedLastInFirstOutWithZeroedRecords) {
    InstanceManager<ItemInstance> table;
    for (std::uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(table.allocate(), i);
        // Leaves a distinct value in each record, 103 in slot 3 and 107 in slot 7, so stale data
        // would show when the slots are reused.
        table.get_mut(i).sprite = 100 + i;
    }
    // Freed in the order 3, 7, so they have to come back as 7, 3.
    table.free(3);
    table.free(7);
    // Cleared so that the flag seen below can come only from the allocation, which zeroes a record
    // and so changes the bytes to upload.
    table.clear_dirty();
    EXPECT_EQ(table.allocate(), 7u);
    EXPECT_TRUE(table.dirty());
    EXPECT_EQ(table.records()[7], ItemInstance{});
    EXPECT_EQ(table.allocate(), 3u);
    EXPECT_EQ(table.records()[3], ItemInstance{});
    EXPECT_EQ(table.allocate(), 8u) << "with no free slot the table grows";
    EXPECT_EQ(table.records().size(), 9u);
}

// The old record stays in place until allocate() zeroes it on reuse. Freeing therefore changes no
// bytes and calls for no upload.
TEST(InstanceManager, FreeKeepsTheRecordAndDoesNotDirty) {
    InstanceManager<EffectInstance> table;
    const auto slot = table.allocate();
    table.get_mut(slot).sprite = 9;
    table.clear_dirty();
    table.free(slot);
    EXPECT_FALSE(table.dirty());
    EXPECT_EQ(table.records()[slot].sprite, 9u);
}

// update() marks the table only if the record differs after the callback, compared by field value
// and not by bytes.
TEST(InstanceManager, UpdateDirtiesOnlyOnARealChange) {
    InstanceManager<AgentInstance> table;
    const auto slot = table.allocate();
    table.update(slot, [](AgentInstance& r) { r.sprites[0] = 5; });
    table.clear_dirty();

    table.update(slot, [](AgentInstance& r) { r.sprites[0] = 5; });
    EXPECT_FALSE(table.dirty()) << "writing the same sprite id again";
    // The bits of -0.0 and 0.0 differ, so a bytewise comparison would mark the table here.
    table.update(slot, [](AgentInstance& r) { r.box[2] = -0.0f; });
    EXPECT_FALSE(table.dirty()) << "-0 equals 0 as a number";

    table.update(slot, [](AgentInstance& r) { r.hovered = 1; });
    EXPECT_TRUE(table.dirty());

    table.update(slot, [](AgentInstance& r) { r.shift[0] = std::numeric_limits<float>::quiet_NaN(); });
    table.clear_dirty();
    // The callback changes nothing, yet the table is marked. A record holding a NaN thus causes an
    // upload at each update.
    table.update(slot, [](AgentInstance&) {});
    EXPECT_TRUE(table.dirty()) << "a NaN field never equals itself";
}

TEST(InstanceManager, GetMutDirtiesAndRejectsUnknownSlots) {
    InstanceManager<ItemInstance> table;
    const auto slot = table.allocate();
    table.clear_dirty();
    // The returned reference is left unused: the call alone marks the table, since it can't know
    // whether the caller will write. Use update() where the value often stays the same.
    table.get_mut(slot);
    EXPECT_TRUE(table.dirty());
    // Only slot 0 exists, so slot 5 is out of range for both ways of changing a record.
    EXPECT_THROW(table.get_mut(5), std::out_of_range);
    EXPECT_THROW(table.update(5, [](ItemInstance&) {}), std::out_of_range);
}

TEST(InstanceManager, DoubleOrUnknownFreeIsIgnoredWithAnErrorLine) {
    // Has to exist before the bad frees below, or their log lines would be missed.
    test_support::LogCapture log;
    InstanceManager<ItemInstance> table;
    const auto a = table.allocate();
    const auto b = table.allocate();
    table.free(a);
    table.free(a);
    table.free(40);
    // Slot 0 is listed once despite two frees, and slot 40 not at all.
    EXPECT_EQ(table.free_slots(), (std::vector<std::uint32_t>{a}));
    EXPECT_THAT(log.lines(), testing::Contains("error velmoran_client::core::instances: instance slot 0 freed twice"));
    EXPECT_THAT(log.lines(), testing::Contains(testing::StartsWith(
                                 "error velmoran_client::core::instances: instance slot 40 freed but never allocated")));
    // Two entities never end up sharing a slot.
    EXPECT_EQ(table.allocate(), a);
    // Had the second free been listed too, this would return slot 0 again; instead the table grows
    // past slots 0 and 1.
    EXPECT_EQ(table.allocate(), 2u);
    EXPECT_NE(b, a);
}

// Pins the byte offset of each field: sprites at 0, layer count at 24, colours at 28, box at 32,
// shift at 48, hovered at 56 and padding at 60. Whatever reads the buffer depends on them, so a
// field that moves or changes size has to change there too.
TEST(InstanceRecords, AgentBufferLayout) {
    InstanceManager<AgentInstance> table;
    table.allocate();
    // The second slot is used so that the 64-byte distance between records is checked as well.
    const auto slot = table.allocate();
    auto& r = table.get_mut(slot);
    r.sprites = {11, 12, 13, 0, 0, 0};
    r.layer_count = 3;
    // On a little-endian machine this lies in memory as the bytes 1, 2, 3, 4; the two byte checks
    // below depend on that.
    r.colors = 0x04030201;
    r.box = {1.5f, 2.0f, 32.0f, 64.0f};
    r.shift = {8.0f, -4.0f};
    r.hovered = 1;

    auto bytes = table.buffer_bytes();
    ASSERT_EQ(bytes.size(), 128u);
    const std::size_t base = 64;
    EXPECT_EQ(read_at<std::uint32_t>(bytes, base + 0), 11u);
    EXPECT_EQ(read_at<std::uint32_t>(bytes, base + 8), 13u);
    EXPECT_EQ(read_at<std::uint32_t>(bytes, base + 12), 0u);
    EXPECT_EQ(read_at<std::uint32_t>(bytes, base + 24), 3u);
    EXPECT_EQ(bytes[base + 28], std::byte{1}) << "head colour in the lowest byte";
    EXPECT_EQ(bytes[base + 31], std::byte{4}) << "feet colour in the highest byte";
    EXPECT_EQ(read_at<float>(bytes, base + 32), 1.5f);
    // The fourth box value: 32 + 3 × 4 = 44. Likewise the second shift value lies at 48 + 4 = 52.
    EXPECT_EQ(read_at<float>(bytes, base + 44), 64.0f);
    EXPECT_EQ(read_at<float>(bytes, base + 52), -4.0f);
    EXPECT_EQ(read_at<std::uint32_t>(bytes, base + 56), 1u);
    EXPECT_EQ(read_at<std::uint32_t>(bytes, base + 60), 0u) << "padding";
    // The first record was allocated but never written, so its 64 bytes are still zero.
    EXPECT_EQ(std::vector<std::byte>(bytes.begin(), bytes.begin() + 64), std::vector<std::byte>(64));
}

TEST(InstanceRecords, ItemAndEffectBufferLayout) {
    InstanceManager<ItemInstance> table;
    const auto slot = table.allocate();
    auto& r = table.get_mut(slot);
    r.sprite = 77;
    r.box = {0, 0, 32, 32};
    r.shift = {3, 4};
    auto bytes = table.buffer_bytes();
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(read_at<std::uint32_t>(bytes, 0), 77u);
    EXPECT_EQ(read_at<std::uint32_t>(bytes, 4), 0u);
    // The third box value; the box starts at 8, after the sprite id and four bytes of padding, so
    // 8 + 2 × 4 = 16.
    EXPECT_EQ(read_at<float>(bytes, 16), 32.0f);
    EXPECT_EQ(read_at<float>(bytes, 24), 3.0f);
    EXPECT_EQ(read_at<float>(bytes, 28), 4.0f);
    // Checked at compile time, and for size only: the effect record's field order is not tested
    // here.
    static_assert(sizeof(EffectInstance) == sizeof(ItemInstance));
}

}  // namespace
