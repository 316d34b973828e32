#pragma once
// The assets of one type (a resource per type). Each asset has a version that
// every write access moves on, so the renderer can tell what to upload again.
//
// Removal happens in `process_drops` (once per frame, in the First stage):
// assets whose last strong handle was dropped are freed there, and their ids
// are listed in `removed()` until the next call so that GPU copies can go too.
#include "engine/asset/handle.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace engine::asset {

template <class T>
class Assets {
public:
    Assets() = default;
    Assets(Assets&&) noexcept = default;
    Assets& operator=(Assets&&) noexcept = default;

    // Stores a value and returns its strong handle.
    Handle<T> add(T value) {
        Handle<T> h = reserve();
        Slot& s = slots_[h.id().index];
        s.value.emplace(std::move(value));
        ++s.version;
        return h;
    }
    // An id with no value yet (an asset still loading).
    Handle<T> reserve() {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& s = slots_[index];
        s.alive = true;
        s.version = 0;
        AssetId id{index, ++s.generation};
        auto ref = std::make_shared<detail::StrongRef>(id, drops_);
        s.strong = ref;
        return Handle<T>(id, std::move(ref));
    }
    // Sets or replaces the whole value. False when the id is gone.
    bool insert(AssetId id, T value) {
        Slot* s = slot(id);
        if (!s) return false;
        s->value.emplace(std::move(value));
        ++s->version;
        return true;
    }
    bool insert(const Handle<T>& h, T value) { return insert(h.id(), std::move(value)); }

    const T* get(AssetId id) const {
        const Slot* s = slot(id);
        return s && s->value ? &*s->value : nullptr;
    }
    const T* get(const Handle<T>& h) const { return get(h.id()); }
    // Write access: the asset counts as modified (uploaded again, rebound).
    T* get_mut(AssetId id) {
        Slot* s = slot(id);
        if (!s || !s->value) return nullptr;
        ++s->version;
        return &*s->value;
    }
    T* get_mut(const Handle<T>& h) { return get_mut(h.id()); }
    // Write access that the renderer does not hear about.
    T* get_untracked(AssetId id) {
        Slot* s = slot(id);
        return s && s->value ? &*s->value : nullptr;
    }
    // Alive: a strong handle may still exist, with or without a value.
    bool contains(AssetId id) const { return slot(id) != nullptr; }
    // Moves on each write; 0 while there is no value.
    std::uint64_t version(AssetId id) const {
        const Slot* s = slot(id);
        return s && s->value ? s->version : 0;
    }
    // A strong handle for a live asset (null handle when it is gone).
    Handle<T> strong_handle(AssetId id) {
        Slot* s = slot(id);
        if (!s) return {};
        auto ref = s->strong.lock();
        if (!ref) {
            ref = std::make_shared<detail::StrongRef>(id, drops_);
            s->strong = ref;
        }
        return Handle<T>(id, std::move(ref));
    }
    std::size_t size() const { return slots_.size() - free_.size(); }

    template <class F>
    void for_each(F&& fn) const {
        for (std::uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].alive && slots_[i].value) fn(AssetId{i, slots_[i].generation}, *slots_[i].value);
    }

    // Frees assets whose last strong handle is gone; see the header comment.
    void process_drops() {
        removed_.clear();
        std::vector<AssetId> dropped;
        {
            std::lock_guard lock(drops_->mutex);
            dropped.swap(drops_->dropped);
        }
        for (AssetId id : dropped) {
            Slot* s = slot(id);
            // Re-acquired through strong_handle since the drop: keep it.
            if (!s || !s->strong.expired()) continue;
            s->alive = false;
            s->value.reset();
            free_.push_back(id.index);
            removed_.push_back(id);
        }
    }
    const std::vector<AssetId>& removed() const { return removed_; }

private:
    struct Slot {
        std::optional<T> value;
        std::uint32_t generation = 0;
        std::uint64_t version = 0;
        bool alive = false;
        std::weak_ptr<detail::StrongRef> strong;
    };
    Slot* slot(AssetId id) {
        if (!id || id.index >= slots_.size()) return nullptr;
        Slot& s = slots_[id.index];
        return s.alive && s.generation == id.generation ? &s : nullptr;
    }
    const Slot* slot(AssetId id) const { return const_cast<Assets*>(this)->slot(id); }

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::vector<AssetId> removed_;
    std::shared_ptr<detail::DropQueue> drops_ = std::make_shared<detail::DropQueue>();
};

}  // namespace engine::asset
