#pragma once
// Collects the records logged through engine::log, by every target, while it
// lives. Captures are independent: one made inside another's lifetime sees
// only what is logged during its own.
#include "tests/engine/support/capturing_sink.hpp"

#include <memory>
#include <string>
#include <vector>

namespace support::protocol {

using LogRecord = engine::test::CapturedRecord;

class LogCapture {
public:
    // Starts collecting (records before this are not kept).
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> records() const;
    // The records as "<level> <target>: <text>" lines, level as spdlog names it.
    std::vector<std::string> lines() const;

private:
    std::shared_ptr<engine::test::CapturingSink> sink_;
};

}  // namespace support::protocol
