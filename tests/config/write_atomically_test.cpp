/*
 * Checks that a file is replaced either wholly or not at all. The name of the temporary file is
 * tested first, then successful writes, then failures provoked by files and folders in the way and
 * by a size limit. An error code that converts to false means success. Most tests also list the
 * folder afterwards, so a temporary file left behind fails them.
 */
#include "src/config/files.hpp"

#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace {

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

struct TemporaryNameCase {
    const char* target;
    const char* temporary;
};

class TemporaryName : public ::testing::TestWithParam<TemporaryNameCase> {};

TEST_P(TemporaryName, IsASiblingWithTmpExtension) {
    EXPECT_EQ(config::temporary_path_for(GetParam().target), GetParam().temporary);
}

// The last extension is replaced, so a.b.c gives a.b.tmp. A leading dot does not start an
// extension, so .hidden gets .tmp appended, as does notes.tmp, which would otherwise map to
// itself.
INSTANTIATE_TEST_SUITE_P(Table, TemporaryName,
                         ::testing::Values(TemporaryNameCase{"data/settings.json", "data/settings.tmp"},
                                           TemporaryNameCase{"data/actionbars/12", "data/actionbars/12.tmp"},
                                           TemporaryNameCase{"data/.hidden", "data/.hidden.tmp"},
                                           TemporaryNameCase{"data/a.b.c", "data/a.b.tmp"},
                                           TemporaryNameCase{"12.json", "12.tmp"},
                                           TemporaryNameCase{"12.yaml", "12.tmp"},
                                           // never the target itself
                                           TemporaryNameCase{"data/notes.tmp", "data/notes.tmp.tmp"}));

// Only the listed names exist in the folder.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteAtomically, CreatesMissingFoldersAndLeavesOnlyTheTarget) {
    TempDir dir;
    const auto target = dir / "Velmoran/settings.json";
    ASSERT_FALSE(config::write_atomically(target, "{\"version\":1}"));
    EXPECT_EQ(read_file(target), "{\"version\":1}");
    EXPECT_EQ(names_in(dir / "Velmoran"), std::vector<std::string>{"settings.json"});
}

TEST(WriteAtomically, ReplacesOldContentWholly) {
    TempDir dir;
    const auto target = dir / "actionbars/12";
    write_file(target, std::string(1000, 'x'));
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end: three bytes, a space and "new" make 7. Replacing 1000 bytes with 7 would also reveal a
    // tail left from the old content.
    const std::string binary("\0\x01\xff new", 7);
    ASSERT_FALSE(config::write_atomically(target, binary));
    EXPECT_EQ(read_file(target), binary);
    EXPECT_EQ(names_in(dir / "actionbars"), std::vector<std::string>{"12"});
}

TEST(WriteAtomically, TargetNamedLikeATemporaryFileIsReplacedSafely) {
    TempDir dir;
    write_file(dir / "notes.tmp", "old");
    ASSERT_FALSE(config::write_atomically(dir / "notes.tmp", "new"));
    EXPECT_EQ(read_file(dir / "notes.tmp"), "new");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"notes.tmp"});
}

TEST(WriteAtomically, ParentThatIsAFileFailsBeforeWritingAnything) {
    TempDir dir;
    write_file(dir / "blocker", "a file");
    const std::error_code error = config::write_atomically(dir / "blocker/settings.json", "{}");
    EXPECT_TRUE(error);
    EXPECT_EQ(read_file(dir / "blocker"), "a file");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"blocker"});
}

TEST(WriteAtomically, TargetThatIsAFolderFailsAndRemovesTheTemporaryFile) {
    TempDir dir;
    // The temporary file can be written here, but it cannot take the place of a folder, so the
    // failure comes at the last step.
    std::filesystem::create_directories(dir / "settings.json/inside");
    const std::error_code error = config::write_atomically(dir / "settings.json", "{}");
    EXPECT_TRUE(error);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "settings.json/inside"));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"settings.json"});
}

TEST(WriteAtomically, TemporaryPathTakenByAFolderFailsAndTouchesNothing) {
    TempDir dir;
    write_file(dir / "settings.json", "old");
    // The folder has something in it so that the check below can tell whether a clean-up removed
    // what the call did not create.
    std::filesystem::create_directories(dir / "settings.tmp/keep");
    EXPECT_TRUE(config::write_atomically(dir / "settings.json", "new"));
    EXPECT_EQ(read_file(dir / "settings.json"), "old");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "settings.tmp/keep"));
}

// Limits the size of any file this process writes, so that a write fails
// part-way like on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // Must come before the limit is lowered: by default SIGXFSZ ends the process, whereas with
        // the signal ignored the write fails with EFBIG.
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        // Lowers the soft limit only. The hard limit stays, so the destructor may raise the soft
        // one again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the steps in reverse, so the signal stays ignored for as long as the low limit
    // applies.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit previous_{};
    void (*previous_handler_)(int) = nullptr;
};

TEST(WriteAtomically, WriteFailingPartWayKeepsTheOldTargetAndNoTemporaryFile) {
    TempDir dir;
    write_file(dir / "settings.json", "old");
    std::error_code error;
    {
        // 4096 bytes cannot fit in 16, so the write breaks off part-way. The limit covers the
        // whole process, hence the narrow scope that ends before the checks.
        FileSizeLimit limit(16);
        error = config::write_atomically(dir / "settings.json", std::string(4096, 'n'));
    }
    EXPECT_EQ(error, std::error_code(EFBIG, std::system_category()));
    EXPECT_EQ(read_file(dir / "settings.json"), "old");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"settings.json"});
}

}  // namespace
