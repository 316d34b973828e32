/*
 * Drives the sink that writes log records to client.log and compares the file's text with exact
 * lines. Records reach it either by a direct log() call with a hand-made time, which makes the
 * whole line predictable, or through the engine log, where the time is the real one and a pattern
 * has to match it. The file is read while the layer is still alive, so a record has to be in the
 * file by the time log() returns. A table of start-ups covers what becomes of an earlier
 * client.log, and the last two tests the folders for which no layer comes back.
 */
#include "src/logging/file_layer.hpp"

#include "engine/log/log.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono;
using test_support::LogCapture;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
using ::testing::ElementsAre;

// The log_msg holds views only, so the target and the message must outlive the call that uses it;
// passing the result straight to log() does. The cast is there because system_clock may tick in
// another unit than microseconds.
spdlog::details::log_msg record(sys_time<microseconds> time, spdlog::level::level_enum level,
                                std::string_view target, std::string_view message) {
    return spdlog::details::log_msg(time_point_cast<system_clock::duration>(time), spdlog::source_loc{},
                                    spdlog::string_view_t(target.data(), target.size()), level,
                                    spdlog::string_view_t(message.data(), message.size()));
}

// A closing newline adds no empty line: "a\n" gives one line, "" gives none. A last line without a
// newline is counted too.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Midnight UTC, so an offset added to it can be read straight off the expected line as the time of
// day.
constexpr sys_days kDay = sys_days{year{2026} / December / 16};

TEST(FileLayer, WritesEachRecordAsOneLineInOrder) {
    TempDir dir;
    auto layer = logging::open_file_layer(dir.path());
    ASSERT_TRUE(layer);
    layer->log(record(kDay + 1s, spdlog::level::info, "velmoran_client::config", "loaded a"));
    // The 5us must come out as .000005, with its leading zeros. ERROR fills the five-letter level
    // column that INFO has to be padded for.
    layer->log(record(kDay + 2s + 5us, spdlog::level::err, "velmoran_client::network::connection", "lost: eof"));
    EXPECT_EQ(read_file(dir / "client.log"),
              "2026-12-16T00:00:01.000000Z  INFO velmoran_client::config: loaded a\n"
              "2026-12-16T00:00:02.000005Z ERROR velmoran_client::network::connection: lost: eof\n");
}

TEST(FileLayer, ReceivesRecordsOfEveryTargetThroughTheEngineLog) {
    TempDir dir;
    auto layer = logging::open_file_layer(dir.path());
    ASSERT_TRUE(layer);
    engine::log::add_sink(layer);
    engine::log::target("velmoran_client::logging::test")->info("hello {}", 42);
    // Has to be held back by the log's level; if it came through, the size check below would find
    // two lines.
    engine::log::target("velmoran_client::logging::test")->debug("below the filter");
    // The engine log is shared by the whole process, so a sink left in it would also get the
    // records of later tests.
    engine::log::remove_sink(layer);
    const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z  INFO velmoran_client::logging::test: hello 42)");
    const auto lines = lines_of(read_file(dir / "client.log"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], line)) << lines[0];
}

TEST(FileLayer, RecordsFromManyThreadsNeverInterleave) {
    TempDir dir;
    auto layer = logging::open_file_layer(dir.path());
    ASSERT_TRUE(layer);
    // With eight threads the number stays one digit and the letters end at 'h', as the pattern
    // below expects. A ninth thread would need a wider letter range there.
    constexpr int kThreads = 8, kRecords = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&layer, t] {
            // Built once per thread and kept alive for the whole loop, because the records only
            // view it.
            const std::string message = "thread " + std::to_string(t) + " " + std::string(200, 'a' + t);
            for (int i = 0; i < kRecords; ++i) {
                layer->log(record(kDay, spdlog::level::warn, "velmoran_client::logging", message));
            }
        });
    }
    for (auto& t : threads) t.join();
    const auto lines = lines_of(read_file(dir / "client.log"));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kRecords));
    // One letter is captured and must then repeat 199 times, 200 in all, so a line with another
    // thread's text spliced into it does not match.
    const std::regex whole(R"(2026-12-16T00:00:00\.000000Z  WARN velmoran_client::logging: thread (\d) ([a-h])\2{199})");
    for (const auto& l : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, whole)) << l;
        // Number and letter must come from the same thread: "thread 2" goes with 'c'.
        EXPECT_EQ(m[2].str()[0], 'a' + std::stoi(m[1].str()));
    }
}

// A record whose write fails is dropped: it still reaches the other outputs,
// it is neither kept nor written again later, and the records after it are
// written as usual once the file takes writes again.
TEST(FileLayer, FailedWriteIsDropped) {
    TempDir dir;
    const auto path = dir / "client.log";
    // The file has to exist first, since the open below has no O_CREAT.
    write_file(path, "");
    // The layer starts on a read-only descriptor, so its writes fail.
    const int read_only = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(read_only, 0);
    // Built straight on the descriptor, because open_file_layer takes a folder and leaves no way
    // to pass in one that refuses writes.
    auto layer = std::make_shared<logging::FileLayer>(read_only);
    engine::log::add_sink(layer);
    {
        LogCapture capture;  // an output added after the failing layer
        engine::log::target("velmoran_client::logging::test")->info("lost");
        EXPECT_THAT(capture.lines(), ElementsAre("info velmoran_client::logging::test: lost"));
    }
    engine::log::remove_sink(layer);

    // The same descriptor number now writes to the file.
    const int writable = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(writable, 0);
    // dup3 closes the read-only file and puts the writable one under the same number in one step,
    // so the layer goes on with its descriptor and is told nothing of the change.
    ASSERT_EQ(::dup3(writable, layer->fd(), O_CLOEXEC), layer->fd());
    ::close(writable);
    layer->log(record(kDay + 1s, spdlog::level::info, "velmoran_client::logging", "written"));
    // The whole file is compared, so a "lost" line written late would show up here.
    EXPECT_EQ(read_file(path), "2026-12-16T00:00:01.000000Z  INFO velmoran_client::logging: written\n");
}

// The start-up move of the previous run's log, from the folder's state
// before start-up to what it holds afterwards.
struct RotationCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // No value means the file does not exist, which is a different start from an empty file.
    std::optional<std::string> current_before;  // client.log
    std::optional<std::string> old_before;      // client.old.log
    bool old_is_folder;                         // client.old.log is a folder: the move fails
    std::string current_after;                  // client.log, before this run's record
    // No value means that no such file may exist. Not looked at when old_is_folder is set.
    std::optional<std::string> old_after;
};

class Rotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(Rotation, KeepsThePreviousRunAndStartsTheNewOne) {
    const RotationCase& c = GetParam();
    TempDir dir;
    const auto folder = dir / "AppData/Velmoran";  // not there yet unless a file is put in it
    // With neither file given, nothing makes the folder and open_file_layer has to create it.
    if (c.current_before) write_file(folder / "client.log", *c.current_before);
    if (c.old_before) write_file(folder / "client.old.log", *c.old_before);
    // The file inside lets the check at the end show that the failed move left the folder as it
    // was.
    if (c.old_is_folder) write_file(folder / "client.old.log/keep", "kept");

    auto layer = logging::open_file_layer(folder);
    ASSERT_TRUE(layer);
    layer->log(record(kDay, spdlog::level::info, "velmoran_client::logging", "new run"));

    // current_after is what stays in front of the new record: "" when the old log was moved away,
    // "run 2\n" when it was not.
    EXPECT_EQ(read_file(folder / "client.log"),
              c.current_after + "2026-12-16T00:00:00.000000Z  INFO velmoran_client::logging: new run\n");
    if (c.old_is_folder) {
        EXPECT_EQ(read_file(folder / "client.old.log/keep"), "kept");
    } else {
        // The fallback has to be the text read_file gives for a file that is not there.
        EXPECT_EQ(read_file(folder / "client.old.log"), c.old_after.value_or("<missing>"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Rotation,
    ::testing::Values(RotationCase{"FirstStartWithoutFolder", std::nullopt, std::nullopt, false, "", std::nullopt},
                      RotationCase{"SecondStart", "run 1\n", std::nullopt, false, "", "run 1\n"},
                      RotationCase{"ThirdStartReplacesTheOlderLog", "run 2\n", "run 1\n", false, "", "run 2\n"},
                      RotationCase{"OnlyAnOldLog", std::nullopt, "run 1\n", false, "", "run 1\n"},
                      RotationCase{"MoveFailsSoTheLogIsAppendedTo", "run 2\n", std::nullopt, true, "run 2\n",
                                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// AppData is a plain file here, so no folder can be made below it.
TEST(FileLayer, NoLayerWhenTheFolderCannotBeCreated) {
    TempDir dir;
    write_file(dir / "AppData", "a file where the folder should be");
    EXPECT_EQ(logging::open_file_layer(dir / "AppData/Velmoran"), nullptr);
}

TEST(FileLayer, NoLayerWhenTheLogCannotBeOpened) {
    TempDir dir;
    // A folder named client.log that cannot be moved aside either.
    std::filesystem::create_directories(dir / "client.log/inside");
    // The inner folder matters: POSIX rename() may put a folder in the place of an empty one, and
    // client.log would then be free to be created.
    std::filesystem::create_directories(dir / "client.old.log/inside");
    EXPECT_EQ(logging::open_file_layer(dir.path()), nullptr);
}

}  // namespace
