/*
 * Turns a log record into one line of text: UTC timestamp, level, target, message and newline.
 * format_line assembles it, with format_timestamp filling a fixed-width prefix in place.
 */
#include "src/logging/line_format.hpp"

namespace logging {
namespace {

// Fills from the right, so 7 in width 2 becomes "07". The value must not be negative, and digits
// beyond the width are lost from the left.
void put_digits(char* out, std::int64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// Floor division, so that times before 1970 land on the right day.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

// Writes exactly 27 characters and no terminator. Flooring keeps the time of day positive: -1
// gives day -1 and 1969-12-31T23:59:59.999999Z.
void format_timestamp(std::int64_t micros, char* out) {
    constexpr std::int64_t kMicrosPerDay = 86'400'000'000;
    const std::int64_t days = floor_div(micros, kMicrosPerDay);
    std::int64_t in_day = micros - days * kMicrosPerDay;

    // Civil date from a day count (proleptic Gregorian), by 400-year eras.
    const std::int64_t z = days + 719468;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, which puts the leap day at the year's end; January and February
    // therefore belong to the next calendar year. Day 0 has doy 306 and mp 10, giving 1 January
    // 1970.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);

    const std::int64_t micro = in_day % 1'000'000;
    in_day /= 1'000'000;
    put_digits(out, year, 4);
    out[4] = '-';
    put_digits(out + 5, month, 2);
    out[7] = '-';
    put_digits(out + 8, day, 2);
    out[10] = 'T';
    put_digits(out + 11, in_day / 3600, 2);
    out[13] = ':';
    put_digits(out + 14, in_day / 60 % 60, 2);
    out[16] = ':';
    put_digits(out + 17, in_day % 60, 2);
    out[19] = '.';
    put_digits(out + 20, micro, 6);
    out[26] = 'Z';
}

// Each text is five characters wide, so targets line up. Critical is written as ERROR.
std::string_view level_text(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace: return "TRACE";
        case spdlog::level::debug: return "DEBUG";
        case spdlog::level::info: return " INFO";
        case spdlog::level::warn: return " WARN";
        case spdlog::level::err:
        case spdlog::level::critical:
        case spdlog::level::off:
        case spdlog::level::n_levels: break;
    }
    return "ERROR";
}

std::string format_line(std::chrono::system_clock::time_point time, spdlog::level::level_enum level,
                        std::string_view target, std::string_view message) {
    // Floor, not a truncating cast, so times before 1970 round the same way as later ones.
    const auto micros =
        std::chrono::floor<std::chrono::microseconds>(time).time_since_epoch().count();
    std::string line;
    line.reserve(kTimestampLength + 8 + target.size() + message.size());
    // The characters must exist before format_timestamp writes through the raw pointer; reserve
    // alone would not create them.
    line.resize(kTimestampLength);
    format_timestamp(micros, line.data());
    line += ' ';
    line += level_text(level);
    line += ' ';
    line += target;
    line += ": ";
    line += message;
    line += '\n';
    return line;
}

}  // namespace logging
