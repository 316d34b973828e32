#pragma once
// The log file: every record that passes the logging filter is also written,
// as one plain line, to client.log in the data folder. The previous run's
// file is kept as client.old.log.
#include <spdlog/sinks/sink.h>

#include <filesystem>
#include <memory>
#include <mutex>

namespace logging {

// An output layer writing each record to an open file descriptor, which it
// owns. A record is formatted completely on the logging thread and then
// written with a single write under a lock that only this layer takes, so
// records from different threads never interleave. A failed write is
// dropped: the record still reaches the other outputs.
class FileLayer final : public spdlog::sinks::sink {
public:
    explicit FileLayer(int fd);
    ~FileLayer() override;
    FileLayer(const FileLayer&) = delete;
    FileLayer& operator=(const FileLayer&) = delete;

    void log(const spdlog::details::log_msg& msg) override;
    void flush() override {}
    // The line format is fixed; patterns and formatters are not used.
    void set_pattern(const std::string&) override {}
    void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

    int fd() const { return fd_; }

private:
    int fd_;
    std::mutex write_mutex_;
};

inline constexpr const char* kLogFileName = "client.log";
inline constexpr const char* kOldLogFileName = "client.old.log";

// Creates `folder` if needed, moves its client.log to client.old.log and
// opens a fresh client.log. When the move fails the existing client.log is
// appended to, so no run's log is lost. Returns null when the folder cannot
// be created or the file cannot be opened.
std::shared_ptr<FileLayer> open_file_layer(const std::filesystem::path& folder);

// The log file in the data folder, plus the panic hook (installed only when
// the file could be opened). Called once by the logging set-up, which adds
// the returned layer to every target; null means console-only logging.
std::shared_ptr<FileLayer> file_layer();

}  // namespace logging
