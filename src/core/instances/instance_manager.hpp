#pragma once
// One table of GPU instance records per kind of instanced entity. A record's
// slot is the mesh tag of the entity drawn with it; the shader fetches the
// record from the kind's storage buffer by that tag. Slots are reused last-in
// first-out and the table never shrinks, so the buffer stays as small as the
// peak number of live entities.
#include "src/logging/target.hpp"

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace core::instances {

// A record that can be copied byte for byte into a storage-buffer element of
// kElementSize bytes (the rest of the element stays zero).
template <class T>
concept InstanceRecord = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T> &&
                         std::equality_comparable<T> && requires {
                             { T::kElementSize } -> std::convertible_to<std::size_t>;
                         } && (sizeof(T) <= T::kElementSize);

static_assert(std::endian::native == std::endian::little, "records are uploaded in host byte order");

template <InstanceRecord T>
class InstanceManager {
public:
    // A slot for a new entity, with an all-zero record: the last freed slot
    // when there is one, else a new slot at the end. Always marks the table
    // dirty, so a reused slot never shows its previous holder's sprite.
    std::uint32_t allocate() {
        dirty_ = true;
        if (!free_slots_.empty()) {
            const std::uint32_t slot = free_slots_.back();
            free_slots_.pop_back();
            is_free_[slot] = false;
            records_[slot] = T{};
            return slot;
        }
        records_.push_back(T{});
        is_free_.push_back(false);
        return static_cast<std::uint32_t>(records_.size() - 1);
    }

    // Write access to a live slot's record; marks the table dirty. An unknown
    // slot is a programming error and throws std::out_of_range.
    T& get_mut(std::uint32_t slot) {
        T& record = records_.at(slot);
        dirty_ = true;
        return record;
    }

    // Applies `change` to a slot's record and marks the table dirty only when
    // the record now differs (fields compared as values, so a NaN always counts
    // as a change). Lets per-frame writers rewrite records without causing an
    // upload when nothing moved.
    template <class Change>
    void update(std::uint32_t slot, Change&& change) {
        T& record = records_.at(slot);
        const T before = record;
        change(record);
        if (!(record == before)) dirty_ = true;
    }

    // Gives a slot back. The record stays as it was (nothing draws it) and the
    // table is not marked dirty. Freeing a slot that is already free or was
    // never handed out would let two entities share a record later, so such a
    // call is ignored with an error line.
    void free(std::uint32_t slot) {
        if (slot >= records_.size()) {
            logger()->error("instance slot {} freed but never allocated (table holds {})", slot, records_.size());
            return;
        }
        if (is_free_[slot]) {
            logger()->error("instance slot {} freed twice", slot);
            return;
        }
        is_free_[slot] = true;
        free_slots_.push_back(slot);
    }

    bool dirty() const { return dirty_; }
    void clear_dirty() { dirty_ = false; }
    const std::vector<T>& records() const { return records_; }
    const std::vector<std::uint32_t>& free_slots() const { return free_slots_; }

    // The storage buffer's bytes: one element per slot, each record copied to
    // the start of its element and the padding zero. A table without records
    // is one element of zeros, as a storage buffer may not be empty.
    std::vector<std::byte> buffer_bytes() const {
        const std::size_t count = records_.empty() ? 1 : records_.size();
        std::vector<std::byte> bytes(count * T::kElementSize);
        for (std::size_t i = 0; i < records_.size(); ++i)
            std::memcpy(bytes.data() + i * T::kElementSize, &records_[i], sizeof(T));
        return bytes;
    }

private:
    static auto logger() { return logging::target<"core::instances">(); }

    std::vector<std::uint32_t> free_slots_;
    std::vector<T> records_;
    std::vector<bool> is_free_;
    bool dirty_ = false;
};

}  // namespace core::instances
