// Uploading a table into its kind's storage buffer: only when dirty, only
// into a buffer that exists, and the bytes every material then binds.
#include "src/core/instances/instance_manager.hpp"
#include "src/core/instances/instanced_material.hpp"
#include "src/items/material/item_instance.hpp"

#include <gtest/gtest.h>

namespace {

using core::instances::InstanceManager;
using engine::asset::Assets;
using engine::asset::StorageBuffer;
using items::material::ItemInstance;

TEST(UploadInstances, CleanTableLeavesTheNewBufferAtItsSingleZeroByte) {
    Assets<StorageBuffer> buffers;
    const auto buffer = core::instances::new_instance_buffer(buffers);
    InstanceManager<ItemInstance> table;
    const auto version = buffers.version(buffer.id());
    EXPECT_FALSE(core::instances::upload_instances(table, buffers, buffer));
    EXPECT_EQ(buffers.get(buffer)->bytes, std::vector<std::byte>(1));
    EXPECT_EQ(buffers.version(buffer.id()), version) << "not even touched";
}

TEST(UploadInstances, DirtyTableReplacesTheBytesAndIsCleanAfterwards) {
    Assets<StorageBuffer> buffers;
    const auto buffer = core::instances::new_instance_buffer(buffers);
    InstanceManager<ItemInstance> table;
    table.get_mut(table.allocate()).sprite = 7;
    table.get_mut(table.allocate()).sprite = 9;
    ASSERT_TRUE(core::instances::upload_instances(table, buffers, buffer));
    EXPECT_FALSE(table.dirty());
    EXPECT_EQ(buffers.get(buffer)->bytes, table.buffer_bytes());
    EXPECT_EQ(buffers.get(buffer)->bytes.size(), 64u);
    EXPECT_FALSE(core::instances::upload_instances(table, buffers, buffer)) << "nothing changed since";
}

// A buffer not there (yet) keeps the table dirty; the first upload into a
// buffer that exists happens then.
TEST(UploadInstances, MissingBufferKeepsTheTableDirty) {
    Assets<StorageBuffer> buffers;
    InstanceManager<ItemInstance> table;
    table.allocate();
    const auto reserved = buffers.reserve();  // known, but without contents
    EXPECT_FALSE(core::instances::upload_instances(table, buffers, reserved));
    EXPECT_FALSE(core::instances::upload_instances(table, buffers, {}));
    EXPECT_TRUE(table.dirty());
    buffers.insert(reserved, StorageBuffer{});
    EXPECT_TRUE(core::instances::upload_instances(table, buffers, reserved));
    EXPECT_EQ(buffers.get(reserved)->bytes.size(), 32u);
}

// Uniform blocks reach the driver in whole 16-byte steps, the value first
// and zeros after it.
TEST(UniformBlock, PaddedToSixteenBytes) {
    const std::array<float, 2> grid{8, 5};
    const auto u = core::instances::uniform_block(2, grid);
    EXPECT_EQ(u.binding, 2u);
    ASSERT_EQ(u.bytes.size(), 16u);
    float back[4];
    std::memcpy(back, u.bytes.data(), sizeof back);
    EXPECT_EQ(back[0], 8.0f);
    EXPECT_EQ(back[1], 5.0f);
    EXPECT_EQ(back[2], 0.0f);
    EXPECT_EQ(back[3], 0.0f);
    EXPECT_EQ(core::instances::uniform_block(2, std::array<float, 6>{}).bytes.size(), 32u);
}

}  // namespace
