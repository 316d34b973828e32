#pragma once
// A data folder of the benchmark's own (APPDATA points at it while it
// lives), so the log, settings and minimap of a real installation are left
// alone.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench_support {

struct DataFolder {
    DataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmoran-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
        ::setenv("APPDATA", path.c_str(), 1);
    }
    ~DataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    std::filesystem::path path;
};

}  // namespace bench_support
