#pragma once
// The per-user data folder and the one way the client replaces a file in it.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace config {

// The folder the client keeps its files in: "Velmoran" under $APPDATA, or
// under the working directory when APPDATA is unset or not valid UTF-8.
// Read afresh on every call; the folder is not created here.
std::filesystem::path data_dir();

// The temporary sibling a replacement of `target` is written to first: the
// target with its extension replaced by "tmp" (settings.json -> settings.tmp,
// 12 -> 12.tmp, .hidden -> .hidden.tmp). A target that already ends in
// ".tmp" gets a further ".tmp", so the temporary file is never the target.
std::filesystem::path temporary_path_for(const std::filesystem::path& target);

// Replaces the content of `target` with `bytes` so that a reader, or a crash
// at any moment, sees either the old content or the new one, never a part:
// the bytes go to the temporary sibling, are flushed to disk and the sibling
// is renamed over the target. Missing parent folders are created. Returns the
// system error of the first step that failed (and then removes the temporary
// file), or an empty error_code. Never logs: callers say what failed.
std::error_code write_atomically(const std::filesystem::path& target, std::string_view bytes);

// A whole file read into memory, or why not.
struct FileRead {
    enum class Status { Read, NotFound, TooLarge, Failed };
    Status status = Status::Failed;
    std::string bytes;  // the content when Read
    std::string error;  // the system's description when Failed
};

// Reads the file at `path` whole. A file longer than `max_bytes` is TooLarge
// and is not read past one byte over the limit.
FileRead read_whole_file(const std::filesystem::path& path,
                         std::uintmax_t max_bytes = std::numeric_limits<std::uintmax_t>::max());

}  // namespace config
