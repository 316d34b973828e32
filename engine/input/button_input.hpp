#pragma once
// Held / just pressed / just released state of a set of buttons. `press` and
// `release` are fed from the event pump; `clear` starts a new frame, dropping
// the "just" sets while keeping what is held.
#include <algorithm>
#include <vector>

namespace engine::input {

template <typename K>
class ButtonInput {
public:
    // A press of a button that is already held (key repeat) is not a new press.
    void press(K key) {
        if (contains(held_, key)) return;
        held_.push_back(key);
        just_pressed_.push_back(key);
    }

    // A release of a button that is not held (pressed before the window had
    // focus) is ignored.
    void release(K key) {
        if (!erase(held_, key)) return;
        just_released_.push_back(key);
    }

    void release_all() {
        for (K key : held_) just_released_.push_back(key);
        held_.clear();
    }

    void clear() {
        just_pressed_.clear();
        just_released_.clear();
    }

    bool pressed(K key) const { return contains(held_, key); }
    bool just_pressed(K key) const { return contains(just_pressed_, key); }
    bool just_released(K key) const { return contains(just_released_, key); }
    bool any_pressed(std::initializer_list<K> keys) const {
        return std::any_of(keys.begin(), keys.end(), [&](K k) { return pressed(k); });
    }
    bool any_just_pressed(std::initializer_list<K> keys) const {
        return std::any_of(keys.begin(), keys.end(), [&](K k) { return just_pressed(k); });
    }

    const std::vector<K>& get_pressed() const { return held_; }
    const std::vector<K>& get_just_pressed() const { return just_pressed_; }
    const std::vector<K>& get_just_released() const { return just_released_; }

    friend bool operator==(const ButtonInput&, const ButtonInput&) = default;

private:
    // A handful of buttons are down at once: a flat vector beats a hash set.
    static bool contains(const std::vector<K>& v, K key) {
        return std::find(v.begin(), v.end(), key) != v.end();
    }
    static bool erase(std::vector<K>& v, K key) {
        auto it = std::find(v.begin(), v.end(), key);
        if (it == v.end()) return false;
        v.erase(it);
        return true;
    }

    std::vector<K> held_;
    std::vector<K> just_pressed_;
    std::vector<K> just_released_;
};

}  // namespace engine::input
