#pragma once
// Collects the log records of every target while a test runs.
#include <spdlog/common.h>

#include <memory>
#include <string>
#include <vector>

namespace support::protocol {

struct LogRecord {
    std::string target;
    spdlog::level::level_enum level;
    std::string text;
};

class LogCapture {
public:
    // Starts collecting (records before this are not kept).
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> records() const;

    struct Sink;  // the process-wide collecting sink

private:
    std::shared_ptr<Sink> sink_;
};

}  // namespace support::protocol
