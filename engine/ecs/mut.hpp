#pragma once
// Write access with change detection. Reading never marks a change; only the
// writing calls do, so a system that looks and decides not to write leaves the
// value "unchanged" for everyone downstream.
#include "engine/ecs/entity.hpp"

#include <utility>

namespace engine {

template <class T>
class Mut {
public:
    Mut(T* value, Tick* changed, Tick now) : value_(value), changed_(changed), now_(now) {}

    const T& get() const { return *value_; }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_; }

    // Marks the value changed and hands out a reference for writing.
    T& edit() {
        *changed_ = now_;
        return *value_;
    }
    void set(T v) { edit() = std::move(v); }
    // Writes and marks only when the new value differs; returns whether it did.
    bool set_if_neq(T v) {
        if (*value_ == v) return false;
        set(std::move(v));
        return true;
    }
    // Writes without telling change detection.
    T& bypass_change_detection() { return *value_; }
    void set_changed() { *changed_ = now_; }

private:
    T* value_;
    Tick* changed_;
    Tick now_;
};

}  // namespace engine
