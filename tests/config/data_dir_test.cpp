/*
 * Sets APPDATA to various values and checks the data folder derived from it, including the
 * fallback to the current directory.
 */
#include "src/config/files.hpp"

#include "tests/support/scoped_env.hpp"

#include <gtest/gtest.h>

namespace {

struct DataDirCase {
    const char* name;
    std::optional<std::string> appdata;  // nullopt: unset
    std::filesystem::path expected;
};

class DataDir : public ::testing::TestWithParam<DataDirCase> {};

TEST_P(DataDir, FollowsAppdata) {
    test_support::ScopedEnv env("APPDATA", GetParam().appdata);
    EXPECT_EQ(config::data_dir(), GetParam().expected);
}

// An empty value still counts as set, and joining gives plain "Velmoran"; unset or invalid UTF-8
// gives "./Velmoran". The two differ as paths, since they compare element by element. The bytes ed
// a0 80 encode a surrogate, which UTF-8 forbids.
INSTANTIATE_TEST_SUITE_P(
    Table, DataDir,
    ::testing::Values(DataDirCase{"Set", "/home/ana/.local/share", "/home/ana/.local/share/Velmoran"},
                      DataDirCase{"SetWithTrailingSlash", "/data/", "/data/Velmoran"},
                      DataDirCase{"SetToUnicode", "/home/zoë", "/home/zoë/Velmoran"},
                      DataDirCase{"Empty", "", "Velmoran"},
                      DataDirCase{"Unset", std::nullopt, "./Velmoran"},
                      DataDirCase{"NotUtf8", "/home/\xff\xfe", "./Velmoran"},
                      DataDirCase{"Utf8Surrogate", "/home/\xed\xa0\x80", "./Velmoran"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataDirNotCached, ReadsAppdataOnEveryCall) {
    test_support::ScopedEnv first("APPDATA", "/first");
    EXPECT_EQ(config::data_dir(), "/first/Velmoran");
    // Changed while the first value's scope is still open: a cached result would repeat
    // /first/Velmoran.
    test_support::ScopedEnv second("APPDATA", "/second");
    EXPECT_EQ(config::data_dir(), "/second/Velmoran");
}

}  // namespace
