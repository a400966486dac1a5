#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/Speech.h"

namespace testing_support {

// What a speech engine posts to its window, from any thread, waited for on the test's thread as
// the window's message queue would be.
class PostBox {
public:
    struct Post {
        uintptr_t window;
        int32_t command;
        SmHandle handle;
    };
    void post(uintptr_t window, int32_t command, SmHandle handle) {
        std::lock_guard lock(mutex_);
        posts_.push_back({window, command, handle});
        ready_.notify_all();
    }
    // The next post; false when none comes within a long minute.
    bool next(Post& post) {
        std::unique_lock lock(mutex_);
        if (!ready_.wait_for(lock, std::chrono::seconds(60), [this] { return !posts_.empty(); }))
            return false;
        post = posts_.front();
        posts_.pop_front();
        return true;
    }
    bool empty() {
        std::lock_guard lock(mutex_);
        return posts_.empty();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Post> posts_;
};

}  // namespace testing_support
