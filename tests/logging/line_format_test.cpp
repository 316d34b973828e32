/*
 * Checks the text of a log line in two ways. A table compares whole lines for chosen times and
 * levels, and a sweep over many dates compares the timestamp alone with one printed from the
 * calendar of std::chrono. The table pins the level column and the edge times, the sweep the
 * arithmetic from a day count to a date.
 */
#include "src/logging/line_format.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

// The time is in nanoseconds so that a row can hold a part finer than the six printed digits.
// Target and message are the same for every row.
struct LineCase {
    const char* name;
    sys_time<nanoseconds> time;
    spdlog::level::level_enum level;
    const char* line;
};

constexpr sys_days kDay = sys_days{year{2026} / March / 4};

class LineFormat : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineFormat, IsTimeLevelTargetMessage) {
    const auto time = time_point_cast<system_clock::duration>(GetParam().time);
    EXPECT_EQ(logging::format_line(time, GetParam().level, "velmoran_client::config", "loaded x"),
              GetParam().line);
}

// Level names are padded on the left to five letters. TraceDropsNanoseconds cuts and does not
// round: 1us + 999ns prints .000001. BeforeEpoch is half a second before zero and must give second
// 59 with .500000, so a negative count has to be rounded down to the second, not towards zero.
// CenturyNotLeap holds the day after 28 February 2100.
INSTANTIATE_TEST_SUITE_P(
    Table, LineFormat,
    ::testing::Values(
        LineCase{"Info", kDay + 5h + 6min + 7s + 123456us, spdlog::level::info,
                 "2026-03-04T05:06:07.123456Z  INFO velmoran_client::config: loaded x\n"},
        LineCase{"Warn", kDay, spdlog::level::warn,
                 "2026-03-04T00:00:00.000000Z  WARN velmoran_client::config: loaded x\n"},
        LineCase{"Error", kDay + 23h + 59min + 59s + 999999us, spdlog::level::err,
                 "2026-03-04T23:59:59.999999Z ERROR velmoran_client::config: loaded x\n"},
        LineCase{"CriticalIsError", kDay, spdlog::level::critical,
                 "2026-03-04T00:00:00.000000Z ERROR velmoran_client::config: loaded x\n"},
        LineCase{"Debug", kDay + 89us, spdlog::level::debug,
                 "2026-03-04T00:00:00.000089Z DEBUG velmoran_client::config: loaded x\n"},
        LineCase{"TraceDropsNanoseconds", kDay + 1us + 999ns, spdlog::level::trace,
                 "2026-03-04T00:00:00.000001Z TRACE velmoran_client::config: loaded x\n"},
        LineCase{"LeapDay", sys_days{year{2024} / February / 29} + 12h, spdlog::level::info,
                 "2024-02-29T12:00:00.000000Z  INFO velmoran_client::config: loaded x\n"},
        LineCase{"Epoch", sys_days{year{1970} / January / 1}, spdlog::level::info,
                 "1970-01-01T00:00:00.000000Z  INFO velmoran_client::config: loaded x\n"},
        LineCase{"BeforeEpoch", sys_days{year{1969} / December / 31} + 23h + 59min + 59s + 500ms,
                 spdlog::level::info, "1969-12-31T23:59:59.500000Z  INFO velmoran_client::config: loaded x\n"},
        LineCase{"CenturyNotLeap", sys_days{year{2100} / March / 1}, spdlog::level::info,
                 "2100-03-01T00:00:00.000000Z  INFO velmoran_client::config: loaded x\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimestampFormat, AgreesWithTheCalendarOverManyDays) {
    // Every 7th day over four centuries plus an odd time of day.
    for (int n = -40000; n < 110000; n += 7) {
        const sys_days day{days{n}};
        const auto time = day + 13h + 14min + 15s + 16us;
        const year_month_day ymd{day};
        char expected[64];
        std::snprintf(expected, sizeof expected, "%04d-%02u-%02uT13:14:15.000016Z", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
        // Exactly the length of the text, without a terminating zero, which is why the string
        // below is built from the buffer's size.
        char out[logging::kTimestampLength];
        logging::format_timestamp(duration_cast<microseconds>(time.time_since_epoch()).count(), out);
        ASSERT_EQ(std::string(out, sizeof out), expected) << "day " << n;
    }
}

}  // namespace
