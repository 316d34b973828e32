#pragma once
// The plain-text line of one log record in the log file:
//   2026-03-04T05:06:07.123456Z  INFO velmoran_client::config: loaded client_conf.yaml
// UTC time with microseconds, the level right-aligned in five characters,
// the target, the message; no colours, no thread or source location.
#include <spdlog/common.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace logging {

// Length of a formatted time stamp, "YYYY-MM-DDTHH:MM:SS.ffffffZ".
inline constexpr std::size_t kTimestampLength = 27;

// Writes the time stamp of `micros` microseconds since the Unix epoch into
// `out` (exactly kTimestampLength characters, no terminator). Plain
// arithmetic with no allocation or locking, so a signal handler may use it.
void format_timestamp(std::int64_t micros, char* out);

// "ERROR", " WARN", " INFO", "DEBUG", "TRACE"; spdlog's critical level has no
// counterpart in the file and is written as "ERROR".
std::string_view level_text(spdlog::level::level_enum level);

// The complete line of one record, ending in a line feed.
std::string format_line(std::chrono::system_clock::time_point time, spdlog::level::level_enum level,
                        std::string_view target, std::string_view message);

}  // namespace logging
