/*
 * Registers a sink with the engine's log for the object's lifetime and formats what it collected.
 */
#include "tests/support/protocol/log_capture.hpp"

#include "engine/log/log.hpp"

namespace support::protocol {

LogCapture::LogCapture() : sink_(std::make_shared<engine::test::CapturingSink>()) { engine::log::add_sink(sink_); }

// Passes the same pointer that was added, so other captures keep their own sinks.
LogCapture::~LogCapture() { engine::log::remove_sink(sink_); }

std::vector<LogRecord> LogCapture::records() const { return sink_->records(); }

std::vector<std::string> LogCapture::lines() const {
    std::vector<std::string> lines;
    for (const auto& r : records()) {
        const auto level = spdlog::level::to_string_view(r.level);
        // Built from pointer and length, as the level name is a view.
        lines.push_back(std::string(level.data(), level.size()) + " " + r.target + ": " + r.text);
    }
    return lines;
}

}  // namespace support::protocol
