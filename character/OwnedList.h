#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <string_view>

// A list of heap records that it owns, in list order. Records never move, so pages and the posed
// character may keep pointers to them while they are listed. Records join at either end in
// constant time: the list files create theirs one by one at the head.
template <class T>
class CownedList {
    using Slots = std::deque<std::unique_ptr<T>>;

public:
    template <class Base, class Value>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        explicit Iterator(Base at) : at_(at) {}
        Value& operator*() const { return **at_; }
        Value* operator->() const { return at_->get(); }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++at_;
            return before;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        Base at_{};
    };
    using iterator = Iterator<typename Slots::iterator, T>;
    using const_iterator = Iterator<typename Slots::const_iterator, const T>;

    iterator begin() { return iterator(slots_.begin()); }
    iterator end() { return iterator(slots_.end()); }
    const_iterator begin() const { return const_iterator(slots_.begin()); }
    const_iterator end() const { return const_iterator(slots_.end()); }

    int32_t count() const { return static_cast<int32_t>(slots_.size()); }
    bool empty() const { return slots_.empty(); }
    T* head() const { return slots_.empty() ? nullptr : slots_.front().get(); }
    T* tail() const { return slots_.empty() ? nullptr : slots_.back().get(); }
    T& at(int32_t i) const { return *slots_[static_cast<size_t>(i)]; }

    T& pushFront(std::unique_ptr<T> record) {
        slots_.push_front(std::move(record));
        return *slots_.front();
    }
    T& pushBack(std::unique_ptr<T> record) {
        slots_.push_back(std::move(record));
        return *slots_.back();
    }
    // Unlinks and frees the record; false when it is not listed.
    bool remove(const T* record) {
        auto found =
            std::find_if(slots_.begin(), slots_.end(),
                         [&](const std::unique_ptr<T>& slot) { return slot.get() == record; });
        if (found == slots_.end()) return false;
        slots_.erase(found);
        return true;
    }
    bool contains(const T* record) const {
        return std::any_of(slots_.begin(), slots_.end(),
                           [&](const std::unique_ptr<T>& slot) { return slot.get() == record; });
    }
    // The first record the predicate accepts, or none.
    template <class Predicate>
    T* findFirst(Predicate accepts) const {
        for (const std::unique_ptr<T>& slot : slots_)
            if (accepts(*slot)) return slot.get();
        return nullptr;
    }
    // The first record of that name (records with a fixed name field), or none.
    T* findNamed(std::string_view name) const {
        return findFirst([&](const T& record) { return record.name.equals(name); });
    }
    void clear() { Slots().swap(slots_); }

private:
    Slots slots_;
};
