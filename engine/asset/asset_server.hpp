#pragma once
// Loading assets from the asset folder by path, on background threads.
//
// Paths are relative to the asset root (`assets/` unless set otherwise) and
// may not leave it: an absolute path or one whose `..` parts climb above the
// root fails at once with a message saying so, without touching the disk, so
// a path taken from outside input cannot read other files.
//
// A load returns its handle at once; the file is read and decoded on the
// server's I/O threads and the value lands in `Assets<T>` when the
// AssetPlugin's polling system sees the task done (First stage). Loading the
// same path again while its asset lives returns the same handle. Each new
// request is logged at debug level ("loading <path>"), in request order.
#include "engine/asset/assets.hpp"
#include "engine/asset/loader.hpp"
#include "engine/asset/types.hpp"
#include "engine/ecs/type_info.hpp"
#include "engine/task/task_pool.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::asset {

struct LoadState {
    enum class Kind : std::uint8_t { NotLoaded, Loading, Loaded, Failed };
    Kind kind = Kind::NotLoaded;
    std::string error;  // set when Failed
    friend bool operator==(const LoadState&, const LoadState&) = default;
};

// The file an asset path names, or why it is refused.
struct ResolvedPath {
    std::filesystem::path file;
    std::string error;  // empty when resolved
    explicit operator bool() const { return error.empty(); }
};

// The loaders of the asset area's own types (engine/asset/loader.hpp).
template <>
struct AssetLoader<Shader> {
    static Shader load(std::vector<std::uint8_t> bytes, const std::string& path, const LoadSettings& settings);
};
template <>
struct AssetLoader<FontAsset> {
    static FontAsset load(std::vector<std::uint8_t> bytes, const std::string& path, const LoadSettings& settings);
};

class AssetServer {
public:
    explicit AssetServer(std::filesystem::path root = "assets", std::size_t io_threads = 2);
    ~AssetServer();
    AssetServer(AssetServer&&) noexcept;
    AssetServer& operator=(AssetServer&&) noexcept;

    const std::filesystem::path& root() const { return root_; }

    // The file a relative asset path names, or why it is refused.
    ResolvedPath resolve(std::string_view path) const;

    // Collections loads land in (the AssetPlugin registers its own).
    template <class T>
    void register_assets(Assets<T>& assets) {
        collections_[engine::detail::type_seq<T>()] = &assets;
        removed_lists_.push_back({engine::detail::type_seq<T>(), [&assets]() -> const std::vector<AssetId>& {
                                      return assets.removed();
                                  }});
    }

    template <class T>
    Handle<T> load(std::string_view path, LoadSettings settings = {}) {
        Assets<T>& assets = collection<T>();
        std::string key = std::string(path);
        auto known = by_path_.find({engine::detail::type_seq<T>(), key});
        if (known != by_path_.end()) {
            if (Handle<T> h = assets.strong_handle(known->second)) return h;
        }
        Handle<T> h = assets.reserve();
        log_request(key);
        by_path_[{engine::detail::type_seq<T>(), key}] = h.id();
        path_of_[{engine::detail::type_seq<T>(), h.id()}] = key;
        auto file = resolve(path);
        if (!file) {
            fail(engine::detail::type_seq<T>(), h.id(), file.error);
            return h;
        }
        states_[{engine::detail::type_seq<T>(), h.id()}] = LoadState{LoadState::Kind::Loading, {}};
        auto task = pool_->spawn([full = file.file, key, settings]() {
            return AssetLoader<T>::load(read_file(full, key), key, settings);
        });
        pending_.push_back(std::make_unique<Pending<T>>(h.id(), std::move(task)));
        return h;
    }

    template <class T>
    LoadState load_state(const Handle<T>& h) const {
        return load_state(engine::detail::type_seq<T>(), h.id());
    }
    LoadState load_state(std::uint32_t type, AssetId id) const;
    // Loads still running.
    std::size_t pending() const { return pending_.size(); }

    // Moves finished loads into their collections and forgets the load state
    // and path of assets freed since the last call. Called once per frame,
    // before the collections process their drops.
    void poll();

private:
    struct PendingBase {
        virtual ~PendingBase() = default;
        // True when finished (successfully or not).
        virtual bool poll(AssetServer& server) = 0;
    };
    template <class T>
    struct Pending final : PendingBase {
        Pending(AssetId i, Task<T> t) : id(i), task(std::move(t)) {}
        bool poll(AssetServer& server) override {
            if (!task.is_ready()) return false;
            auto result = task.take();
            const auto type = engine::detail::type_seq<T>();
            if (!result) {
                server.fail(type, id, result.error().message);
            } else if (server.collection<T>().insert(id, std::move(result).value())) {
                server.states_[{type, id}] = LoadState{LoadState::Kind::Loaded, {}};
            } else {
                server.states_.erase({type, id});  // every handle dropped meanwhile
            }
            return true;
        }
        AssetId id;
        Task<T> task;
    };

    template <class T>
    Assets<T>& collection() {
        auto it = collections_.find(engine::detail::type_seq<T>());
        if (it == collections_.end())
            throw std::logic_error("no Assets<" + engine::detail::type_name<T>() + "> registered with the asset server");
        return *static_cast<Assets<T>*>(it->second);
    }
    static std::vector<std::uint8_t> read_file(const std::filesystem::path& full, const std::string& path);
    void fail(std::uint32_t type, AssetId id, std::string message);
    static void log_request(const std::string& path);

    std::filesystem::path root_;
    std::unique_ptr<TaskPool> pool_;
    std::unordered_map<std::uint32_t, void*> collections_;
    std::map<std::pair<std::uint32_t, std::string>, AssetId> by_path_;
    std::map<std::pair<std::uint32_t, AssetId>, LoadState> states_;
    std::map<std::pair<std::uint32_t, AssetId>, std::string> path_of_;
    std::vector<std::pair<std::uint32_t, std::function<const std::vector<AssetId>&()>>> removed_lists_;
    std::vector<std::unique_ptr<PendingBase>> pending_;
};

}  // namespace engine::asset
