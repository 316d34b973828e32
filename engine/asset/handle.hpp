#pragma once
// Handles to assets. A strong handle keeps its asset alive: when the last
// strong handle of an asset is dropped (on any thread), the asset is queued
// for removal and freed by its `Assets<T>` on the next frame, together with
// whatever the renderer holds for it. A weak handle only names the asset.
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine::asset {

// Slot index and generation; generation 0 is never handed out, so a
// default-made id names nothing.
struct AssetId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    friend auto operator<=>(const AssetId&, const AssetId&) = default;
};

namespace detail {

// Where dropped strong handles report; shared with the owning Assets<T> so
// that a handle outliving its collection drops into a queue nobody reads.
struct DropQueue {
    std::mutex mutex;
    std::vector<AssetId> dropped;
};

struct StrongRef {
    AssetId id;
    std::shared_ptr<DropQueue> queue;
    StrongRef(AssetId i, std::shared_ptr<DropQueue> q) : id(i), queue(std::move(q)) {}
    ~StrongRef() {
        std::lock_guard lock(queue->mutex);
        queue->dropped.push_back(id);
    }
    StrongRef(const StrongRef&) = delete;
    StrongRef& operator=(const StrongRef&) = delete;
};

}  // namespace detail

template <class T>
class Assets;

template <class T>
class Handle {
public:
    Handle() = default;

    AssetId id() const { return id_; }
    bool is_strong() const { return ref_ != nullptr; }
    // A handle naming the same asset without keeping it alive.
    Handle weak() const {
        Handle h;
        h.id_ = id_;
        return h;
    }
    // False for a default-made handle.
    explicit operator bool() const { return static_cast<bool>(id_); }
    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }

private:
    friend class Assets<T>;
    Handle(AssetId id, std::shared_ptr<detail::StrongRef> ref) : id_(id), ref_(std::move(ref)) {}
    AssetId id_;
    std::shared_ptr<detail::StrongRef> ref_;
};

}  // namespace engine::asset

template <>
struct std::hash<engine::asset::AssetId> {
    std::size_t operator()(engine::asset::AssetId id) const noexcept {
        return (static_cast<std::size_t>(id.generation) << 32) ^ id.index;
    }
};
