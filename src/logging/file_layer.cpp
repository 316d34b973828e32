#include "src/logging/file_layer.hpp"

#include "src/config/files.hpp"
#include "src/logging/line_format.hpp"
#include "src/logging/panic.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace logging {

FileLayer::FileLayer(int fd) : fd_(fd) {}

FileLayer::~FileLayer() { ::close(fd_); }

void FileLayer::log(const spdlog::details::log_msg& msg) {
    const std::string line =
        format_line(msg.time, msg.level, std::string_view(msg.logger_name.data(), msg.logger_name.size()),
                    std::string_view(msg.payload.data(), msg.payload.size()));
    std::lock_guard lock(write_mutex_);
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // dropped; the console still has the record
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::shared_ptr<FileLayer> open_file_layer(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return nullptr;

    const std::filesystem::path current = folder / kLogFileName;
    const std::filesystem::path old = folder / kOldLogFileName;
    const bool moved_aside = std::rename(current.c_str(), old.c_str()) == 0;
    // Truncating a client.log that could not be moved would destroy the
    // previous run's log; append to it instead.
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (moved_aside ? O_TRUNC : 0);
    const int fd = ::open(current.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    return std::make_shared<FileLayer>(fd);
}

std::shared_ptr<FileLayer> file_layer() {
    auto layer = open_file_layer(config::data_dir());
    // The crash-signal handler writes to its own descriptor of the file, so
    // that it never depends on the layer object.
    if (layer) install_panic_hook(::fcntl(layer->fd(), F_DUPFD_CLOEXEC, 0));
    return layer;
}

}  // namespace logging
