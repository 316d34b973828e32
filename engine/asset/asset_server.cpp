/*
 * Turns asset paths into files under the root, reads their bytes and keeps each asset's load
 * state. A load reserves an id, records its path and state, and leaves the reading to a pool task;
 * poll, called once per frame, then collects the finished tasks and forgets freed assets. The maps
 * are keyed by type and id or path, so two asset types can share a path.
 */
#include "engine/asset/asset_server.hpp"

#include "engine/log/log.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace engine::asset {

namespace {
auto logger() { return log::target("engine::asset"); }
}  // namespace

Shader AssetLoader<Shader>::load(std::vector<std::uint8_t> bytes, const std::string& path, const LoadSettings&) {
    return Shader{path, std::string(bytes.begin(), bytes.end())};
}

AssetServer::AssetServer(std::filesystem::path root, std::size_t io_threads)
    : root_(std::move(root)), pool_(std::make_unique<TaskPool>(io_threads)) {}

AssetServer::~AssetServer() = default;
AssetServer::AssetServer(AssetServer&&) noexcept = default;
AssetServer& AssetServer::operator=(AssetServer&&) noexcept = default;

ResolvedPath AssetServer::resolve(std::string_view path) const {
    struct R {
        static ResolvedPath fail(std::string message) { return {{}, std::move(message)}; }
    };
    if (path.empty()) return R::fail("empty asset path");
    // C file calls end a name at the first NUL, so the file opened would differ from the path
    // checked here.
    if (path.find('\0') != std::string_view::npos) return R::fail("asset path contains a NUL byte");
    const std::filesystem::path p(path);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
        return R::fail("asset path " + std::string(path) + " is absolute; asset paths are relative to " +
                       root_.string());
    // Folds the dots by text alone: "a/../b" becomes "b" and passes, while "a/../../b" becomes
    // "../b" and is refused.
    const std::filesystem::path normal = p.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..")
        return R::fail("asset path " + std::string(path) + " leaves the asset folder " + root_.string());
    return {root_ / normal, {}};
}

// Called on a pool thread; being static, it touches none of the server's maps.
std::vector<std::uint8_t> AssetServer::read_file(const std::filesystem::path& full, const std::string& path) {
    std::ifstream in(full, std::ios::binary);
    if (!in) throw std::runtime_error("asset " + path + " could not be opened (" + full.string() + ")");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("asset " + path + " could not be read");
    return bytes;
}

void AssetServer::log_request(const std::string& path) { logger()->debug("loading {}", path); }

void AssetServer::fail(std::uint32_t type, AssetId id, std::string message) {
    // Logged first, because the next line moves the message away.
    logger()->error("{}", message);
    states_[{type, id}] = LoadState{LoadState::Kind::Failed, std::move(message)};
}

LoadState AssetServer::load_state(std::uint32_t type, AssetId id) const {
    auto it = states_.find({type, id});
    // An id with no entry, such as one whose asset was freed, reads as NotLoaded.
    return it == states_.end() ? LoadState{} : it->second;
}

void AssetServer::poll() {
    // Each list holds only what the latest process_drops freed, so poll must run between two such
    // calls or ids are missed.
    for (const auto& [type, removed] : removed_lists_) {
        for (AssetId id : removed()) {
            states_.erase({type, id});
            auto path = path_of_.find({type, id});
            if (path == path_of_.end()) continue;
            // The path may already name a newer asset, loaded after this one
            // was freed and before this call heard of it.
            if (auto named = by_path_.find({type, path->second}); named != by_path_.end() && named->second == id)
                by_path_.erase(named);
            path_of_.erase(path);
        }
    }
    for (std::size_t i = 0; i < pending_.size();) {
        if (pending_[i]->poll(*this)) {
            // Fills the gap with the last entry and keeps i, so the moved load is polled too: when
            // A of [A, B, C] finishes, [C, B] remains and C is next.
            pending_[i] = std::move(pending_.back());
            pending_.pop_back();
        } else {
            ++i;
        }
    }
}

}  // namespace engine::asset
