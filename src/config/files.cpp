/*
 * Finds the data folder, replaces files through a temporary sibling and reads files whole. A
 * replacement creates the parent folders, then writes, fsyncs, closes, renames and syncs the
 * folder; an error before the rename skips it, so the target keeps its old content. System calls
 * report through errno, which must be picked up straight after the failing call, before another
 * one can overwrite it.
 */
#include "src/config/files.hpp"

#include "src/config/utf8.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace config {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

// Writes everything, resuming after interruptions and short writes.
std::error_code write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        // A short write keeps the unwritten tail: of 10 bytes with 4 accepted, 6 remain for the
        // next round.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// Makes the rename itself durable. Best effort: the replacement has already
// happened, and some file systems cannot sync a folder.
void sync_folder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which open would reject, so the current folder is
    // named instead.
    const std::filesystem::path name = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::filesystem::path data_dir() {
    const char* appdata = std::getenv("APPDATA");
    if (appdata != nullptr && is_valid_utf8(appdata)) {
        return std::filesystem::path(appdata) / "Velmoran";
    }
    return std::filesystem::path(".") / "Velmoran";
}

std::filesystem::path temporary_path_for(const std::filesystem::path& target) {
    std::filesystem::path temporary = target;
    temporary.replace_extension("tmp");
    if (temporary == target) temporary += ".tmp";
    return temporary;
}

std::error_code write_atomically(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path folder = target.parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) return error;
    }

    const std::filesystem::path temporary = temporary_path_for(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return last_error();  // nothing was created

    std::error_code error = write_all(fd, bytes);
    // The bytes must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (!error && ::fsync(fd) != 0) error = last_error();
    // The descriptor is closed after a failure too, but the earlier error is the one kept.
    if (::close(fd) != 0 && !error) error = last_error();
    if (!error && std::rename(temporary.c_str(), target.c_str()) != 0) error = last_error();
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    sync_folder(folder);
    return {};
}

FileRead read_whole_file(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    FileRead out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Saved first, since later calls may change errno.
        const int err = errno;
        out.status = err == ENOENT ? FileRead::Status::NotFound : FileRead::Status::Failed;
        if (err != ENOENT) out.error = std::system_category().message(err);
        return out;
    }
    char buffer[4096];
    out.status = FileRead::Status::Read;
    // The size is checked between reads, so with a limit of 10 a 5000-byte file can end the loop
    // after one chunk of 4096.
    while (out.bytes.size() <= max_bytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            out.status = FileRead::Status::Failed;
            out.error = std::system_category().message(errno);
            break;
        }
    }
    ::close(fd);
    if (out.status == FileRead::Status::Read && out.bytes.size() > max_bytes) out.status = FileRead::Status::TooLarge;
    // Partial content is dropped, so bytes is filled only with status Read.
    if (out.status != FileRead::Status::Read) out.bytes.clear();
    return out;
}

}  // namespace config
