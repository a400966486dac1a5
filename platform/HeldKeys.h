#pragma once

#include <bitset>
#include <cstddef>
#include <initializer_list>

// The keys held at one moment: the window that receives an event or runs a frame takes them from
// the key-state table and hands them on as a value to the code that acts on them.
class CheldKeys {
public:
    static constexpr int kKeyCount = 256;

    CheldKeys() = default;
    CheldKeys(std::initializer_list<int> keys) {
        for (int key : keys) set(key, true);
    }

    bool held(int key) const { return key >= 0 && key < kKeyCount && bits_[size_t(key)]; }
    bool any() const { return bits_.any(); }
    void set(int key, bool held) {
        if (key >= 0 && key < kKeyCount) bits_[size_t(key)] = held;
    }

private:
    std::bitset<kKeyCount> bits_;
};
