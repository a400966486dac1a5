#pragma once

#include <cstdint>

// Base of the records kept in a ClinkList; deleted through its virtual destructor.
class ClinkNode {
public:
    virtual ~ClinkNode() = default;
    ClinkNode* next = nullptr;
    ClinkNode* prev = nullptr;
};

// An intrusive doubly linked list with a cursor. The list owns its nodes.
class ClinkList {
public:
    ClinkList() = default;
    virtual ~ClinkList() { removeAll(); }
    ClinkList(const ClinkList&) = delete;
    ClinkList& operator=(const ClinkList&) = delete;

    // Appends after the cursor's node when it is the tail, else inserts before the cursor; the
    // node becomes current.
    void add(ClinkNode* node);
    // Unlinks the current node and returns it, not deleted; null without a current node.
    ClinkNode* removeCurrent();
    void removeAll();

    ClinkNode* first() { return current_ = head_; }
    ClinkNode* last() { return current_ = tail_; }
    ClinkNode* next() {
        if (current_) current_ = current_->next;
        return current_;
    }
    ClinkNode* prev() {
        if (current_) current_ = current_->prev;
        return current_;
    }
    ClinkNode* head() const { return head_; }
    ClinkNode* tail() const { return tail_; }
    ClinkNode* current() const { return current_; }
    static ClinkNode* nextOf(const ClinkNode* node) { return node ? node->next : nullptr; }
    int32_t count() const { return count_; }

private:
    ClinkNode* head_ = nullptr;
    ClinkNode* tail_ = nullptr;
    ClinkNode* current_ = nullptr;
    int32_t count_ = 0;
};
