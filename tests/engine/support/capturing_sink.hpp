#pragma once
// A log output that keeps every record it is given, for tests that check what
// was logged, under which target and at which level.
#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace engine::test {

struct CapturedRecord {
    std::string target;
    spdlog::level::level_enum level;
    std::string text;
};

class CapturingSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<CapturedRecord> records() {
        std::lock_guard lock(mutex_);
        return records_;
    }
    // Records whose target is `target`.
    std::vector<CapturedRecord> records_of(const std::string& target) {
        auto all = records();
        std::erase_if(all, [&](const CapturedRecord& r) { return r.target != target; });
        return all;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        records_.push_back({std::string(msg.logger_name.begin(), msg.logger_name.end()), msg.level,
                            std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}

private:
    std::vector<CapturedRecord> records_;
};

}  // namespace engine::test
