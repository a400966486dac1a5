/*
 * Links and unlinks nodes around a cursor, keeping both ends, the cursor and the count in step;
 * removeAll relies on that to empty the list from its head.
 */
#include "foundation/LinkList.h"

void ClinkList::add(ClinkNode* node) {
    if (!head_) {
        head_ = tail_ = current_ = node;
        node->next = node->prev = nullptr;
        count_ = 1;
        return;
    }
    // The cursor is null in a filled list once next() or prev() has run off an end.
    if (!current_) current_ = tail_;
    if (!current_->next) {
        node->prev = current_;
        node->next = nullptr;
        current_->next = node;
        tail_ = node;
    } else {
        node->next = current_;
        node->prev = current_->prev;
        if (current_->prev)
            current_->prev->next = node;
        else
            head_ = node;
        current_->prev = node;
    }
    current_ = node;
    ++count_;
}

ClinkNode* ClinkList::removeCurrent() {
    ClinkNode* c = current_;
    if (!c) return nullptr;
    if (c->next)
        c->next->prev = c->prev;
    else
        tail_ = c->prev;
    if (c->prev)
        c->prev->next = c->next;
    else
        head_ = c->next;
    // The successor becomes current, or the predecessor when the tail went.
    current_ = c->next ? c->next : c->prev;
    --count_;
    return c;
}

void ClinkList::removeAll() {
    while (head_) {
        current_ = head_;
        delete removeCurrent();
    }
    current_ = nullptr;
}
