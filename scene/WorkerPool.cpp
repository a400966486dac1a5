#include "scene/WorkerPool.h"

#include <algorithm>
#include <climits>

#include "foundation/UsableCores.h"

namespace {

// Chunks a thread: small chunks keep the threads even when the work per index varies a lot.
constexpr int32_t kChunksPerThread = 16;
// Chunks a thread in a pass: each claim and commit of a chunk is a handful of atomics on lines
// that every thread writes, which in a pass of 100 us or so cost more than bigger chunks lose
// at the end; an idle thread works ahead for the next pass meanwhile.
constexpr int32_t kChunksPerThreadOfPasses = 4;
// A chunk is copied once it has run this many times as long as chunks take, plus a margin for
// a clock tick and a cache miss: before that its thread most likely still has its core, and a
// copy would only take the core from work that counts.
constexpr int64_t kStalledChunks = 4;
constexpr int64_t kStallMarginNanos = 20'000;

int64_t nowNanos() {
    return CthreadsInTime::clockNanos();
}

}  // namespace

int CworkerPool::defaultThreadCount() {
    return std::min(usableCores(), 256);
}

CworkerPool::CworkerPool(int threads)
    : adaptive_(threads <= 0),
      passThreads_(threads > 0 ? std::min(threads, 256) : defaultThreadCount()) {
    const int total = passThreads_.threads();
    workers_.reserve(size_t(total - 1));
    for (int i = 1; i < total; ++i) {
        workers_.push_back(std::make_unique<Worker>());
        Worker& worker = *workers_.back();
        worker.thread = std::thread([this, &worker, i] { workerLoop(worker, i); });
    }
}

CworkerPool::~CworkerPool() {
    stopping_.store(true, std::memory_order_seq_cst);
    for (auto& worker : workers_) worker->go.raise();
    for (auto& worker : workers_) worker->thread.join();
}

void CworkerPool::takeChunks() {
    for (;;) {
        const int32_t begin = next_.fetch_add(chunk_, std::memory_order_relaxed);
        if (begin >= count_) return;
        (*body_)(begin, std::min(count_, begin + chunk_));
    }
}

void CworkerPool::workerLoop(Worker& self, int thread) {
    uint32_t seen = 0;
    for (;;) {
        self.go.wait(seen);
        seen = self.go.count();
        if (stopping_.load(std::memory_order_acquire)) return;
        if (passesOpen_.load(std::memory_order_acquire)) {
            workOnPass(thread);
            self.answered.store(seen, std::memory_order_release);
            continue;
        }
        if (enterLoop()) {
            takeChunks();
            // The last one out of a closed loop tells the calling thread.
            if (loopGate_.fetch_sub(1, std::memory_order_acq_rel) == 1) done_.raise();
        }
        self.answered.store(seen, std::memory_order_release);
    }
}

bool CworkerPool::enterLoop() {
    uint32_t gate = loopGate_.load(std::memory_order_acquire);
    while (gate & kLoopOpen)
        if (loopGate_.compare_exchange_weak(gate, gate + 1, std::memory_order_acquire,
                                            std::memory_order_acquire))
            return true;
    return false;
}

void CworkerPool::run(int32_t count, const std::function<void(int32_t, int32_t)>& body) {
    if (count <= 0) return;
    chunk_ = chunkSize(count, kChunksPerThread);
    const int helpers =
        int(std::min<int32_t>(int32_t(workers_.size()), (count + chunk_ - 1) / chunk_ - 1));
    if (helpers == 0) {
        body(0, count);
        return;
    }
    body_ = &body;
    count_ = count;
    next_.store(0, std::memory_order_relaxed);
    loopGate_.store(kLoopOpen, std::memory_order_release);
    for (int k = 0; k < helpers; ++k) workers_[size_t(k)]->go.raise();
    takeChunks();
    // Every chunk is taken: a worker that has yet to come in stays out, one inside finishes its
    // chunk. The count is read before the gate: a last worker that leaves after the look raises
    // it anew.
    loopGate_.fetch_and(~kLoopOpen, std::memory_order_acq_rel);
    for (;;) {
        const uint32_t seen = done_.count();
        if (loopGate_.load(std::memory_order_acquire) == 0) break;
        done_.wait(seen, [&] { return loopGate_.load(std::memory_order_acquire) != 0; });
    }
    body_ = nullptr;
}

CworkerPool::Passes::Passes(CworkerPool& pool, int32_t count, CpassWork& work) : pool_(pool) {
    pool_.openPasses(count, work);
}

CworkerPool::Passes::~Passes() {
    pool_.closePasses();
}

uint32_t CworkerPool::Passes::next() const {
    return pool_.pass_.load(std::memory_order_relaxed) + 1;
}

int32_t CworkerPool::chunkSize(int32_t count, int32_t chunksPerThread) const {
    return std::max<int32_t>(1, count / (threadCount() * chunksPerThread));
}

int32_t CworkerPool::passChunkSize(int32_t count) const {
    return chunkSize(count, kChunksPerThreadOfPasses);
}

void CworkerPool::Passes::run() {
    pool_.runPass();
}

void CworkerPool::openPasses(int32_t count, CpassWork& work) {
    passCount_ = std::max(count, 0);
    passChunk_ = passChunkSize(passCount_);
    passChunks_ = (passCount_ + passChunk_ - 1) / passChunk_;
    chunks_.reset(new PassChunk[size_t(passChunks_)]);
    const uint32_t pass = pass_.load(std::memory_order_relaxed);
    for (int32_t c = 0; c < passChunks_; ++c) {
        chunks_[size_t(c)].committed.store(pass);
        chunks_[size_t(c)].published.store(pass);
    }
    work_ = &work;
    passNext_.store(passChunks_, std::memory_order_relaxed);
    committed_.store(passChunks_, std::memory_order_relaxed);
    passesOpen_.store(true, std::memory_order_release);
    passThreads_.forget();
}

void CworkerPool::closePasses() {
    // A pass with nothing to claim: a thread still in the last one leaves at its next look.
    passNext_.store(passChunks_, std::memory_order_relaxed);
    pass_.fetch_add(1, std::memory_order_acq_rel);
    for (const auto& worker : workers_)
        while (worker->answered.load(std::memory_order_acquire) != worker->go.count())
            std::this_thread::yield();
    passesOpen_.store(false, std::memory_order_release);
    work_ = nullptr;
    chunks_.reset();
    passChunks_ = 0;
}

void CworkerPool::runPass() {
    if (passChunks_ == 0) return;
    // The last pass's late workers are counted before the number changes, so that one still on
    // its way marks the pass it was woken for.
    const int64_t began = nowNanos();
    int helpers = int(workers_.size());
    if (adaptive_) {
        passThreads_.settle(
            began, [&](int k) -> const CroundArrival& { return workers_[size_t(k)]->arrival; });
        helpers = passThreads_.threads() - 1;
    }
    helpers = std::min(helpers, passChunks_ - 1);
    committed_.store(0, std::memory_order_relaxed);
    passNext_.store(0, std::memory_order_relaxed);
    folded_ = 0;
    const uint32_t pass = pass_.fetch_add(1, std::memory_order_acq_rel) + 1;
    passThreads_.begin(pass, helpers, began);
    for (int k = 0; k < helpers; ++k) workers_[size_t(k)]->go.raise();
    workOnPass(0);
    for (;;) {
        const uint32_t seen = done_.count();
        if (committed_.load(std::memory_order_acquire) == passChunks_) break;
        done_.wait(seen, [&] { return committed_.load(std::memory_order_acquire) != passChunks_; });
    }
    foldCommitted(pass);
    passThreads_.end(nowNanos());
}

void CworkerPool::foldCommitted(uint32_t pass) {
    for (; folded_ < passChunks_; ++folded_) {
        if (chunks_[size_t(folded_)].published.load(std::memory_order_acquire) != pass) return;
        const int32_t begin = folded_ * passChunk_;
        work_->fold(begin, std::min(passCount_, begin + passChunk_));
    }
}

void CworkerPool::workOnPass(int thread) {
    const uint32_t pass = pass_.load(std::memory_order_acquire);
    if (thread > 0) workers_[size_t(thread - 1)]->arrival.mark(pass, nowNanos());
    for (;;) {
        const int32_t chunk = passNext_.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= passChunks_) break;
        // A claim made after the pass ended belongs to the next one: left to the copies there.
        if (pass_.load(std::memory_order_acquire) != pass) return;
        runCopy(pass, chunk, thread);
        if (thread == 0) foldCommitted(pass);
    }
    // Every chunk is taken: stay for the pass's end, copy a chunk whose thread lost its core and
    // meanwhile work ahead for the passes to come.
    int64_t nextLook = 0;
    while (pass_.load(std::memory_order_acquire) == pass &&
           committed_.load(std::memory_order_acquire) < passChunks_) {
        if (thread == 0) foldCommitted(pass);
        const int64_t now = nowNanos();
        if (now < nextLook) {
            if (thread == 0 || !work_->speculate(pass, thread))
                for (int k = 0; k < 16; ++k) CwakeSignal::pause();
            continue;
        }
        const int32_t chunk = chunkToCopy(pass, thread, now);
        if (chunk == kNoChunkOpen) return;
        if (chunk == kNoneStalled) {
            // Looking reads every chunk's line: a few looks a chunk's time are enough.
            nextLook = now + stallAfterNanos() / 4;
            continue;
        }
        runCopy(pass, chunk, thread);
    }
}

int64_t CworkerPool::stallAfterNanos() const {
    return kStalledChunks * chunkNanos_.load(std::memory_order_relaxed) + kStallMarginNanos;
}

int32_t CworkerPool::chunkToCopy(uint32_t pass, int thread, int64_t now) const {
    // Threads start their search at different chunks, so that they spread over the open ones.
    const int32_t start = int32_t(int64_t(passChunks_) * thread / threadCount());
    const int64_t stalledBefore = now - stallAfterNanos();
    int32_t best = kNoChunkOpen;
    int32_t fewest = INT32_MAX;
    for (int32_t k = 0; k < passChunks_ && fewest > 0; ++k) {
        const int32_t c = (start + k) % passChunks_;
        const PassChunk& chunk = chunks_[size_t(c)];
        if (chunk.committed.load(std::memory_order_relaxed) == pass) continue;
        const int32_t copies = chunk.copies.load(std::memory_order_relaxed);
        if (copies > 0 && chunk.startedAt.load(std::memory_order_relaxed) > stalledBefore) {
            if (best == kNoChunkOpen) best = kNoneStalled;
            continue;
        }
        if (copies < fewest) {
            best = c;
            fewest = copies;
        }
    }
    return best;
}

void CworkerPool::runCopy(uint32_t pass, int32_t index, int thread) {
    PassChunk& chunk = chunks_[size_t(index)];
    if (chunk.committed.load(std::memory_order_acquire) == pass) return;
    const int32_t begin = index * passChunk_;
    const int32_t end = std::min(passCount_, begin + passChunk_);
    const int64_t start = nowNanos();
    if (chunk.copies.fetch_add(1, std::memory_order_relaxed) == 0)
        chunk.startedAt.store(start, std::memory_order_relaxed);
    const bool current = work_->compute(pass, begin, end, thread);
    chunk.copies.fetch_sub(1, std::memory_order_relaxed);
    // The chunk stands committed for the pass before it until one copy of this pass wins.
    uint32_t before = pass - 1;
    if (!current || !chunk.committed.compare_exchange_strong(
                        before, pass, std::memory_order_acq_rel, std::memory_order_relaxed))
        return;
    work_->commit(begin, end, thread);
    chunk.published.store(pass, std::memory_order_release);
    // Only a guide to when a copy is worth making: updates that race lose one sample.
    const int64_t took = nowNanos() - start;
    const int64_t mean = chunkNanos_.load(std::memory_order_relaxed);
    chunkNanos_.store(mean == 0 ? took : (7 * mean + took) / 8, std::memory_order_relaxed);
    if (committed_.fetch_add(1, std::memory_order_acq_rel) + 1 == passChunks_)
        done_.wakeIfSleeping();
}
