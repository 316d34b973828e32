#include <gtest/gtest.h>

#include <filesystem>

// The suites run from the repository root, where the client finds assets/.
TEST(Build, TestsRunFromTheRepositoryRoot) {
    EXPECT_TRUE(std::filesystem::exists("assets"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(VELMORAN_SOURCE_DIR) / "CMakeLists.txt"));
}
