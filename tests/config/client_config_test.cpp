/*
 * Checks the client configuration from YAML text up to the process-wide accessor. Two tables feed
 * texts straight to the parser, which returns either a value or an error text. The loader tests
 * then put files in two temporary folders and compare both the returned configuration and the
 * exact log records, because defaults can come from a missing, a broken or an empty file and the
 * log tells these apart. The first readable candidate decides the outcome, even when it does not
 * parse. The last test starts a new process, since the accessor keeps its result for the life of
 * the process.
 */
#include "src/config/client_config.hpp"

#include "tests/support/protocol/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>

namespace {

using config::ClientConfig;
using support::protocol::LogCapture;
using test_support::TempDir;
using test_support::write_file;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds an expected configuration on top of the built-in defaults: nullopt for server or site
// leaves the default in place, so the tables need not repeat it. extra_ca is itself optional, so
// there nullopt means that no extra CA is set.
ClientConfig with(std::optional<std::string> server, std::optional<std::string> site,
                  std::optional<std::string> extra_ca) {
    ClientConfig c;
    if (server) c.server_address = *server;
    if (site) c.site_url = *site;
    c.extra_ca = std::move(extra_ca);
    return c;
}

struct AcceptedCase {
    // Becomes the last part of the test's name, so it must be unique within the table and made of
    // letters, digits or underscores.
    const char* name;
    const char* yaml;
    ClientConfig expected;
};

class AcceptedConfig : public ::testing::TestWithParam<AcceptedCase> {};

// Compares field by field, so a failure names the field that differs. A field added to
// ClientConfig needs its own line here to be covered.
TEST_P(AcceptedConfig, ParsesToExpectedValues) {
    auto parsed = config::parse_client_config(GetParam().yaml);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const ClientConfig& c = *parsed;
    EXPECT_EQ(c.server_address, GetParam().expected.server_address);
    EXPECT_EQ(c.site_url, GetParam().expected.site_url);
    EXPECT_EQ(c.extra_ca, GetParam().expected.extra_ca);
}

// A key that is absent keeps its default. For extra_ca, `~`, `null` and an empty value are all
// YAML null and mean the same as leaving the key out, while a quoted "~" is ordinary text and
// becomes a path of one character.
INSTANTIATE_TEST_SUITE_P(
    Table, AcceptedConfig,
    ::testing::Values(
        AcceptedCase{"EmptyFile", "", ClientConfig{}},
        AcceptedCase{"OnlyComments", "# nothing set\n  # here either\n", ClientConfig{}},
        AcceptedCase{"ExplicitEmptyDocument", "---\n", ClientConfig{}},
        AcceptedCase{"OnlyServerAddress", "server_address: 10.0.0.2:7171\n",
                     with("10.0.0.2:7171", std::nullopt, std::nullopt)},
        AcceptedCase{"OnlySiteUrl", "site_url: https://example.test/\n",
                     with(std::nullopt, "https://example.test/", std::nullopt)},
        AcceptedCase{"AllThree",
                     "server_address: \"[::1]:5555\"\nsite_url: https://s.test\nextra_ca: certs/dev.pem\n",
                     with("[::1]:5555", "https://s.test", "certs/dev.pem")},
        AcceptedCase{"ExtraCaTilde", "extra_ca: ~\n", ClientConfig{}},
        AcceptedCase{"ExtraCaNullWord", "extra_ca: null\n", ClientConfig{}},
        AcceptedCase{"ExtraCaNothing", "extra_ca:\nsite_url: https://s.test\n",
                     with(std::nullopt, "https://s.test", std::nullopt)},
        AcceptedCase{"QuotedTildeIsText", "extra_ca: \"~\"\n", with(std::nullopt, std::nullopt, "~")},
        AcceptedCase{"FlowMapping", "{server_address: h:1, site_url: https://x.test}",
                     with("h:1", "https://x.test", std::nullopt)},
        AcceptedCase{"Utf8Path", "extra_ca: /home/zoë/ca.pem\n", with(std::nullopt, std::nullopt, "/home/zoë/ca.pem")}),
    [](const auto& info) { return std::string(info.param.name); });

struct RejectedCase {
    const char* name;
    const char* yaml;
    const char* error_part;  // a part of the error text naming the fault
};

class RejectedConfig : public ::testing::TestWithParam<RejectedCase> {};

// Matches part of the message, so a case can leave out wording or a position that it does not care
// about.
TEST_P(RejectedConfig, ReportsWhatIsWrong) {
    auto parsed = config::parse_client_config(GetParam().yaml);
    ASSERT_FALSE(parsed.ok());
    EXPECT_THAT(parsed.error(), HasSubstr(GetParam().error_part));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RejectedConfig,
    ::testing::Values(
        RejectedCase{"MisspeltKey", "server_adress: h:1\n", "unknown key `server_adress` at line 1, column 1"},
        RejectedCase{"UnknownKeyBesideGoodOnes", "site_url: https://x.test\nport: 5\n", "unknown key `port` at line 2"},
        RejectedCase{"DuplicateKey", "site_url: https://a.test\nsite_url: https://b.test\n",
                     "duplicate key `site_url` in struct ClientConfig at line 2, column 1"},
        RejectedCase{"DuplicateKeyInFlow", "{extra_ca: a, extra_ca: ~}", "duplicate key `extra_ca`"},
        RejectedCase{"DuplicateThroughQuoting", "server_address: a:1\n\"server_address\": b:1\n",
                     "duplicate key `server_address`"},
        RejectedCase{"ServerAddressNull", "server_address:\n", "`server_address` at line 1, column 1: expected text, found null"},
        RejectedCase{"SiteUrlSequence", "site_url: [a, b]\n", "`site_url` at line 1, column 1: expected text, found a sequence"},
        RejectedCase{"ServerAddressMapping", "server_address: {host: h}\n", "expected text, found a mapping"},
        RejectedCase{"ExtraCaSequence", "extra_ca:\n  - a.pem\n", "`extra_ca` at line 1, column 1: expected text or null, found a sequence"},
        RejectedCase{"TopLevelSequence", "- server_address\n", "invalid type: a sequence, expected struct ClientConfig"},
        RejectedCase{"TopLevelText", "just text\n", "invalid type: a text value, expected struct ClientConfig"},
        RejectedCase{"TwoDocuments", "site_url: https://a.test\n---\nsite_url: https://b.test\n", "more than one document"},
        // yaml-cpp reads a leading comma as endless empty documents.
        RejectedCase{"StrayComma", ",\n", "unexpected `,` at line 1, column 1, expected struct ClientConfig"},
        RejectedCase{"StrayCommaAfterComment", "# servers\n  ,--\n", "unexpected `,` at line 2, column 3"},
        RejectedCase{"NonTextKey", "? [a, b]\n: 1\n", "keys are text, found a sequence"},
        RejectedCase{"BadYaml", "site_url: [https://a.test\n", "line 2"},
        RejectedCase{"TabIndentation", "site_url:\n\t- x\n", "line"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two places, each with its own file, and the records the loader makes.
class LoadClientConfig : public ::testing::Test {
protected:
    TempDir beside_exe;
    TempDir working;
    // Records are captured from before the test body, so a full match on the lines also shows that
    // nothing else was logged.
    LogCapture log;

    // Passes the working folder explicitly, so these tests need not change the current directory,
    // which the whole process shares.
    std::vector<std::filesystem::path> candidates() const {
        return config::client_config_candidates(beside_exe.path(), working.path());
    }
    std::filesystem::path first() const { return beside_exe / "client_conf.yaml"; }
    std::filesystem::path second() const { return working / "client_conf.yaml"; }

    // Takes the address from a default ClientConfig, so the expected record follows when the
    // built-in address changes.
    static std::string defaults_line() {
        return "info velmoran_client::config: no usable client_conf.yaml, using built-in defaults (" +
               ClientConfig{}.server_address + ")";
    }
};

TEST_F(LoadClientConfig, CandidatesAreBesideTheExecutableThenTheWorkingDirectory) {
    // Without a second argument the working-directory candidate is the bare file name, which is
    // resolved against the current directory when it is opened.
    EXPECT_THAT(config::client_config_candidates(std::filesystem::path("/opt/velmoran")),
                ElementsAre("/opt/velmoran/client_conf.yaml", "client_conf.yaml"));
    // An unknown executable folder drops its candidate altogether and leaves the other one.
    EXPECT_THAT(config::client_config_candidates(std::nullopt), ElementsAre("client_conf.yaml"));
}

TEST_F(LoadClientConfig, ExecutableDirIsTheFolderOfThisProgram) {
    const auto dir = config::executable_dir();
    ASSERT_TRUE(dir.has_value());
    EXPECT_TRUE(std::filesystem::is_directory(*dir));
    const auto program = std::filesystem::read_symlink("/proc/self/exe").filename();
    // equivalent() asks whether both paths lead to the same file, so symbolic links or a different
    // spelling of the folder do not matter. /proc/self/exe ties this test to Linux.
    EXPECT_TRUE(std::filesystem::equivalent(*dir / program, "/proc/self/exe"));
}

TEST_F(LoadClientConfig, NoFileGivesDefaultsAndOneInfoRecord) {
    // A missing file is a normal case: it yields defaults and an info record, not an error.
    EXPECT_EQ(config::load_client_config(candidates()), ClientConfig{});
    EXPECT_THAT(log.lines(), ElementsAre(defaults_line()));
}

TEST_F(LoadClientConfig, FileBesideTheExecutableWinsOverWorkingDirectory) {
    write_file(first(), "server_address: first:1\n");
    write_file(second(), "server_address: second:2\n");
    EXPECT_EQ(config::load_client_config(candidates()).server_address, "first:1");
    // One record in total: the search ends at the first file, and the second is not reported as
    // loaded.
    EXPECT_THAT(log.lines(), ElementsAre("info velmoran_client::config: loaded " + first().string()));
}

TEST_F(LoadClientConfig, UnreadableFirstPlaceIsPassedOverSilently) {
    // Not UTF-8, and a folder in place of the file: both count as unreadable.
    for (const bool as_folder : {false, true}) {
        TempDir exe_dir;
        if (as_folder) {
            std::filesystem::create_directory(exe_dir / "client_conf.yaml");
        } else {
            write_file(exe_dir / "client_conf.yaml", "server_address: \xff\xfe:1\n");
        }
        write_file(second(), "server_address: second:2\n");
        // A capture of its own for each pass keeps the records of the two kinds of unreadable file
        // apart.
        LogCapture records;
        EXPECT_EQ(config::load_client_config(config::client_config_candidates(exe_dir.path(), working.path()))
                      .server_address,
                  "second:2");
        EXPECT_THAT(records.lines(), ElementsAre("info velmoran_client::config: loaded " + second().string()));
    }
}

// Contrast with an unreadable file: this one can be read but has an unknown key, so the search
// stops. The defaults are used rather than second:2, and the error is logged before the defaults
// line.
TEST_F(LoadClientConfig, BrokenFirstFileGivesDefaultsAndHidesTheSecond) {
    write_file(first(), "server_adress: typo:1\n");
    write_file(second(), "server_address: second:2\n");
    EXPECT_EQ(config::load_client_config(candidates()), ClientConfig{});
    const auto seen = log.lines();
    // ASSERT, because both entries are indexed below.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_THAT(seen[0], HasSubstr("error velmoran_client::config: failed to parse " + first().string() +
                                    ": unknown key `server_adress`"));
    EXPECT_EQ(seen[1], defaults_line());
}

// The returned value equals the defaults, just as with no file at all; the "loaded" record is what
// distinguishes the two.
TEST_F(LoadClientConfig, EmptyFileIsLoadedNotUnusable) {
    write_file(second(), "");
    EXPECT_EQ(config::load_client_config(candidates()), ClientConfig{});
    EXPECT_THAT(log.lines(), ElementsAre("info velmoran_client::config: loaded " + second().string()));
}

// Many threads ask for the process-wide configuration at the same moment,
// with a client_conf.yaml in the working directory. Gives what went wrong,
// or nothing when the file was loaded once and every thread got the one
// value it holds.
std::string ask_from_many_threads_at_once() {
    TempDir dir;
    write_file(dir / "client_conf.yaml", "server_address: once.test:7000\n");
    // Changes the directory for the whole process and does not restore it, which is acceptable
    // only in a process that exits right after the check.
    std::filesystem::current_path(dir.path());
    LogCapture log;

    constexpr std::size_t kThreads = 16;
    // Holds the threads until all 16 have arrived, so that their first calls to the accessor
    // overlap as much as possible.
    std::latch start(kThreads);
    // Sized before the threads start and written by index: each thread has its own element and
    // nothing reallocates, so no lock is needed.
    std::vector<const ClientConfig*> seen(kThreads);
    std::vector<std::string> addresses(kThreads);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kThreads; ++i) {
        // i is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[i] = &config::client_config();
            addresses[i] = seen[i]->server_address;
        });
    }
    // The results may be read only after this, as joining makes the threads' writes visible here.
    for (auto& t : threads) t.join();

    // Problems are gathered as text instead of gtest expectations, since a failure recorded in the
    // child process would not reach the parent's results.
    std::string problems;
    const auto lines = log.lines();
    if (lines != std::vector<std::string>{"info velmoran_client::config: loaded client_conf.yaml"}) {
        problems += "expected one load of client_conf.yaml, the log says:\n";
        for (const auto& l : lines) problems += "  " + l + "\n";
    }
    for (std::size_t i = 0; i < kThreads; ++i) {
        // Compares addresses, not contents: two separately loaded but equal configurations would
        // still fail.
        if (seen[i] != seen.front()) problems += "threads were given different objects\n";
        if (addresses[i] != "once.test:7000") problems += "a thread saw " + addresses[i] + "\n";
    }
    return problems;
}

TEST(ClientConfigAccessor, ManyThreadsAskingAtOnceLoadTheFileOnce) {
    // The configuration is loaded once per process, so the check runs in a
    // fresh process of this test program, where nothing has asked for it yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child prints its findings to stderr and reports through its exit code: 0 when the text
    // is empty, otherwise 1. _Exit skips static destructors and exit handlers. The empty pattern
    // matches whatever was printed, so the exit code alone decides.
    EXPECT_EXIT(
        {
            const std::string problems = ask_from_many_threads_at_once();
            std::fputs(problems.c_str(), stderr);
            std::_Exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
