#include "tests/support/protocol/log_capture.hpp"

#include "engine/log/log.hpp"

#include <spdlog/sinks/base_sink.h>

#include <mutex>

namespace support::protocol {

// One sink is added to the shared sinks for the whole process; each capture
// switches it on for its lifetime.
struct LogCapture::Sink : spdlog::sinks::base_sink<std::mutex> {
    void set_active(bool on) {
        std::lock_guard lock(mutex_);
        active = on;
        records.clear();
    }
    std::vector<LogRecord> snapshot() {
        std::lock_guard lock(mutex_);
        return records;
    }

protected:
    bool active = false;
    std::vector<LogRecord> records;

    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (!active) return;
        records.push_back({std::string(msg.logger_name.begin(), msg.logger_name.end()), msg.level,
                           std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}
};

namespace {
std::shared_ptr<LogCapture::Sink>& shared_sink() {
    static std::shared_ptr<LogCapture::Sink> sink;
    return sink;
}
}  // namespace

LogCapture::LogCapture() {
    auto& sink = shared_sink();
    if (!sink) {
        sink = std::make_shared<Sink>();
        engine::log::add_sink(sink);
    }
    sink_ = sink;
    sink_->set_active(true);
}

LogCapture::~LogCapture() { sink_->set_active(false); }

std::vector<LogRecord> LogCapture::records() const { return sink_->snapshot(); }

}  // namespace support::protocol
