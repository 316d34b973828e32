/*
 * Checks what gets logged when the process dies of an uncaught exception or a fatal signal. The
 * dying happens in the child process of a death test: it opens the file layer, adds it to the
 * engine log, writes one ordinary record and then fails. The parent matches the child's stderr and
 * exit, then reads the log from the folder named by APPDATA. Two tests need no child: one for the
 * wording of the description, one for a start without a log file.
 */
#include "src/logging/panic.hpp"

#include "engine/log/log.hpp"
#include "src/logging/file_layer.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <regex>
#include <stdexcept>
#include <thread>

namespace {

using test_support::read_file;
using test_support::ScopedEnv;
using test_support::TempDir;
using ::testing::HasSubstr;

// Not derived from std::exception, so there is no what() to report and only the type can be named.
struct NotAnException {};

// describe_panic takes no argument and works on the exception being handled at that moment, so the
// calls stand inside the catch blocks.
TEST(DescribePanic, NamesTheExceptionAndItsMessage) {
    try {
        throw std::out_of_range("slot 40 of 10");
    } catch (...) {
        EXPECT_EQ(logging::describe_panic(),
                  "panicked at an unknown location:\nuncaught exception std::out_of_range: slot 40 of 10");
    }
    try {
        throw NotAnException{};
    } catch (...) {
        EXPECT_THAT(logging::describe_panic(), HasSubstr("\nuncaught exception of type (anonymous namespace)::NotAnException"));
    }
    // Both exceptions are done with here, which is the state after a bare call of std::terminate.
    EXPECT_EQ(logging::describe_panic(),
              "panicked at an unknown location:\nstd::terminate called without an active exception");
}

// In the dying child: the log file in $APPDATA/Velmoran, then an exception
// that nothing catches, thrown on a thread of its own.
void start_logging_and_panic() {
    auto layer = logging::file_layer();
    // Leaves with a status of its own and without the expected text on stderr, so the death test
    // fails instead of taking this for the panic.
    if (!layer) std::_Exit(3);
    engine::log::add_sink(layer);
    engine::log::target("velmoran_client::logging::test")->info("before");
    // An exception that leaves a thread's function calls std::terminate. The join keeps the child
    // from returning before that.
    std::thread([] { throw std::runtime_error("the map lost a tile"); }).join();
}

TEST(PanicDeathTest, IsLoggedToConsoleAndFileBeforeTheStandardHandler) {
    TempDir dir;
    // Set before the child starts, which inherits it.
    ScopedEnv appdata("APPDATA", dir.path().string());
    // The pattern also fixes the order on stderr: the log record first, the standard handler's
    // message after it.
    EXPECT_DEATH(start_logging_and_panic(),
                 "velmoran_client::logging\\W.*panicked at an unknown location:\n"
                 "uncaught exception std::runtime_error: the map lost a tile\n"
                 "(.|\n)*terminate called after throwing an instance of 'std::runtime_error'");
    const std::string log = read_file(dir / "Velmoran/client.log");
    const std::regex expected(
        R"(\S+  INFO velmoran_client::logging::test: before
\S+ ERROR velmoran_client::logging: panicked at an unknown location:
uncaught exception std::runtime_error: the map lost a tile
)");
    // The whole file must match, so a panic recorded twice would fail.
    EXPECT_TRUE(std::regex_match(log, expected)) << log;
}

TEST(PanicDeathTest, NotLoggedWhenErrorsAreFilteredOut) {
    TempDir dir;
    ScopedEnv appdata("APPDATA", dir.path().string());
    EXPECT_DEATH(
        {
            engine::log::set_level(spdlog::level::off);
            start_logging_and_panic();
        },
        "terminate called after throwing an instance of 'std::runtime_error'");
    // Empty and not missing: the layer did open the file, but with the level off even "before" is
    // filtered.
    EXPECT_EQ(read_file(dir / "Velmoran/client.log"), "");
}

// In the dying child: a handler of the signal that was there first, then the
// log file, then the signal.
void start_logging_and_crash(int signal) {
    // Set before file_layer(), so that this handler is the one already in place when logging
    // starts.
    std::signal(signal, [](int) {
        // Only write() and _Exit() are used because a signal handler may call few functions. The
        // size leaves out the closing zero.
        constexpr char kText[] = "previous handler ran\n";
        ::write(STDERR_FILENO, kText, sizeof kText - 1);
        // Tells this end apart from the 3 of a failed start and from a death by the signal itself.
        std::_Exit(7);
    });
    auto layer = logging::file_layer();
    if (!layer) std::_Exit(3);
    engine::log::add_sink(layer);
    engine::log::target("velmoran_client::logging::test")->info("before");
    std::raise(signal);
}

// The signal's name serves both as the expected text and as the test's name.
class CrashSignalDeathTest : public ::testing::TestWithParam<std::pair<int, std::string>> {};

TEST_P(CrashSignalDeathTest, IsRecordedInFileAndOnStderrBeforeThePreviousHandler) {
    const auto& [signal, name] = GetParam();
    TempDir dir;
    ScopedEnv appdata("APPDATA", dir.path().string());
    // The handler's text must follow the record directly, and status 7 shows that the handler was
    // reached.
    EXPECT_EXIT(start_logging_and_crash(signal), ::testing::ExitedWithCode(7),
                "ERROR velmoran_client::logging: fatal signal " + name + "\nprevious handler ran\n");
    const std::string log = read_file(dir / "Velmoran/client.log");
    const std::regex expected("\\S+  INFO velmoran_client::logging::test: before\n"
                              "\\S+ ERROR velmoran_client::logging: fatal signal " + name + "\n");
    EXPECT_TRUE(std::regex_match(log, expected)) << log;
}

INSTANTIATE_TEST_SUITE_P(Table, CrashSignalDeathTest,
                         ::testing::Values(std::pair(SIGSEGV, std::string("SIGSEGV")),
                                           std::pair(SIGFPE, std::string("SIGFPE")),
                                           std::pair(SIGABRT, std::string("SIGABRT"))),
                         [](const auto& info) { return info.param.second; });

// A plain file stands where the folder should be, so no log can be opened below it. Nothing dies,
// so this runs in the test's own process.
TEST(PanicHook, NotInstalledWithoutALogFile) {
    TempDir dir;
    test_support::write_file(dir / "not-a-folder", "");
    ScopedEnv appdata("APPDATA", (dir / "not-a-folder").string());
    const std::terminate_handler before = std::get_terminate();
    EXPECT_EQ(logging::file_layer(), nullptr);
    EXPECT_EQ(std::get_terminate(), before);
}

}  // namespace
