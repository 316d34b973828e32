/*
 * Tests named loggers, the level rules that filter them, and sinks that are added and removed
 * while loggers exist. A record must first pass the level of its target, set by a prefix rule or
 * else by the default, and then goes to the attached sinks, where a capturing sink lets the test
 * read it back. This state is shared by the whole process: the fixture takes its sink away and
 * resets the default level after each test, but prefix rules stay, so a test that sets one needs
 * target names that other tests do not use.
 */
#include "engine/log/log.hpp"

#include "tests/engine/support/capturing_sink.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::test::CapturingSink;
namespace level = spdlog::level;

// Adds a capturing layer for one test and takes it away again.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { engine::log::add_sink(sink); }
    // Runs even when a test stops at a failed assert, so neither the sink nor a changed level
    // reaches the next test.
    void TearDown() override {
        engine::log::remove_sink(sink);
        engine::log::set_level(level::info);
    }
    // GoogleTest builds a new fixture object for each test, so the sink starts out empty.
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
};

TEST_F(LogTest, RecordsCarryTheirTargetAndOneLoggerServesEachTarget) {
    auto config = engine::log::target("velmoran_client::config");
    // Compares the handles themselves, so a second logger made under the same name would fail.
    EXPECT_EQ(config, engine::log::target("velmoran_client::config"));
    config->warn("missing {}", "server_address");
    engine::log::target("velmoran_client::network")->info("connected");

    auto records = sink->records();
    // Stops before the indexing below could run past the end.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].target, "velmoran_client::config");
    EXPECT_EQ(records[0].level, level::warn);
    EXPECT_EQ(records[0].text, "missing server_address");
    EXPECT_EQ(records[1].target, "velmoran_client::network");
}

TEST_F(LogTest, DefaultLevelIsInfoAndAppliesToExistingTargets) {
    auto log = engine::log::target("tests::log::default_level");
    log->debug("dropped");
    log->info("kept");
    // The logger fetched earlier must follow the new level without being fetched again. At info
    // the first debug record was dropped, at debug the next one passes, and at err a warning is
    // dropped, which leaves two.
    engine::log::set_level(level::debug);
    log->debug("kept too");
    engine::log::set_level(level::err);
    log->warn("dropped again");
    auto records = sink->records_of("tests::log::default_level");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "kept");
    EXPECT_EQ(records[1].text, "kept too");
}

// Rules set once for the whole table: a noisy library at error level, with
// one chattier sub-module let through at debug.
struct FilterCase {
    std::string target;
    level::level_enum level;
    bool passes;
};

// Takes the sink and the info default from the base fixture. That default decides for targets
// without a rule: "tests::quiet" passes info and drops debug.
class LogFilter : public LogTest, public ::testing::WithParamInterface<FilterCase> {
protected:
    static void SetUpTestSuite() {
        // Has to come before the rules, so that the table can show a rule reaching a logger that
        // already exists.
        engine::log::target("tests::noisy::made_before_the_rule");
        engine::log::set_target_level("tests::noisy", level::err);
        engine::log::set_target_level("tests::noisy::chatty", level::debug);
    }
};

// Both rules cover "tests::noisy::chatty::deeper", and the longer prefix wins, so debug passes
// there although "tests::noisy" alone stands at err.
TEST_P(LogFilter, LongestCoveringPrefixDecides) {
    const auto& c = GetParam();
    engine::log::target(c.target)->log(c.level, "record");
    EXPECT_EQ(sink->records_of(c.target).size(), c.passes ? 1u : 0u);
    // should_log has to agree with what was captured, or a caller that asks it first would skip
    // records that would have been kept.
    EXPECT_EQ(engine::log::target(c.target)->should_log(c.level), c.passes);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LogFilter,
    ::testing::Values(FilterCase{"tests::noisy", level::warn, false}, FilterCase{"tests::noisy", level::err, true},
                      FilterCase{"tests::noisy::sub", level::warn, false},
                      FilterCase{"tests::noisy::made_before_the_rule", level::warn, false},
                      FilterCase{"tests::noisy::made_before_the_rule", level::err, true},
                      FilterCase{"tests::noisy::chatty", level::debug, true},
                      FilterCase{"tests::noisy::chatty::deeper", level::debug, true},
                      FilterCase{"tests::noisy::chatty", level::trace, false},
                      // a prefix covers whole path segments only
                      FilterCase{"tests::noisyish", level::warn, true}, FilterCase{"tests::quiet", level::info, true},
                      FilterCase{"tests::quiet", level::debug, false}));

TEST_F(LogTest, TargetRulesOutrankTheDefaultLevelAndCanBeReplaced) {
    engine::log::set_target_level("tests::replaced", level::warn);
    // Even the most permissive default must not loosen the warn rule, while a target without a
    // rule follows it at once.
    engine::log::set_level(level::trace);
    EXPECT_EQ(engine::log::level_for("tests::replaced::x"), level::warn);
    EXPECT_EQ(engine::log::level_for("tests::other"), level::trace);
    // Setting the same prefix again replaces its rule; the stricter and the looser one do not
    // combine.
    engine::log::set_target_level("tests::replaced", level::off);
    EXPECT_EQ(engine::log::level_for("tests::replaced::x"), level::off);
}

TEST_F(LogTest, ALateSinkReachesTargetsCreatedBeforeAndAfterIt) {
    auto early = engine::log::target("tests::log::early");
    auto late_sink = std::make_shared<CapturingSink>();
    // One logger exists by now and the other is made later, so the sink has to reach both.
    engine::log::add_sink(late_sink);
    early->info("one");
    engine::log::target("tests::log::late")->info("two");
    engine::log::remove_sink(late_sink);
    // Sent after the removal, so the late sink stays at two records while the fixture's sink has
    // both "one" and "three".
    early->info("three");

    auto records = late_sink->records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].target, "tests::log::early");
    EXPECT_EQ(records[1].target, "tests::log::late");
    EXPECT_EQ(sink->records_of("tests::log::early").size(), 2u);
}

TEST_F(LogTest, LayersCanComeAndGoWhileOtherThreadsLog) {
    // Three threads write 200 records each while this thread adds and removes a sink 200 times.
    // Changing the list of sinks must not cost the sink that stays attached a single record.
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([t] {
            auto log = engine::log::target("tests::log::busy::" + std::to_string(t));
            for (int i = 0; i < 200; ++i) log->info("busy");
        });
    }
    for (int i = 0; i < 200; ++i) {
        auto extra = std::make_shared<CapturingSink>();
        engine::log::add_sink(extra);
        engine::log::remove_sink(extra);
    }
    // The count below is final only once the writers are done, and destroying a thread that was
    // not joined would end the program.
    for (auto& w : writers) w.join();
    EXPECT_EQ(sink->records_of("tests::log::busy::0").size(), 200u);
}

}  // namespace
