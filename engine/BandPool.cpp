#include "engine/BandPool.h"

#include <algorithm>

namespace {

// Pixels that keep one thread busy enough to be worth waking: a frame below about twice this
// is drawn by fewer threads, as waking and handing bands over costs more than it saves.
constexpr int64_t kPixelsPerThread = 40000;
// Within a frame, new commands and bands let go follow each other within microseconds, and a
// worker that sleeps there costs the frame a wake when the next ones come (a frame of 300 us on
// all cores woke workers three times over, and took 3 % longer): it spins until the frame ends,
// or this long. Past it the frame most likely waits for a thread that has lost its core, which
// spinning threads would keep from getting one back (with 2 ms, frames of 2.4 ms came every few
// hundred).
constexpr std::chrono::microseconds kFrameSpin{200};

}  // namespace

CbandPool::CbandPool(CbandWork& work, int threads)
    : work_(work),
      threads_(std::max(threads, 1)),
      bands_(new Band[kMaxBands]),
      active_(threads_),
      frameThreads_(threads_) {
    workers_.reserve(size_t(threads_ - 1));
    for (int k = 1; k < threads_; ++k) workers_.push_back(std::make_unique<Worker>());
    for (int k = 1; k < threads_; ++k)
        workers_[size_t(k - 1)]->thread = std::thread([this, k] { workerLoop(k); });
}

CbandPool::~CbandPool() {
    stop_.store(true, std::memory_order_seq_cst);
    for (auto& worker : workers_) worker->wake.raise();
    for (auto& worker : workers_) worker->thread.join();
}

void CbandPool::setActiveThreads(int n) {
    active_.store(std::clamp(n, 1, threads_), std::memory_order_relaxed);
}

void CbandPool::setBands(int bands, int64_t recorded) {
    bands = std::clamp(bands, 1, kMaxBands);
    // Every band either cut may use is taken as a thread that runs it takes it: a thread still on
    // one (its count can show it done while the thread has yet to let go) leaves it first, and a
    // thread that takes one afterwards finds the new cut whole.
    const int held = std::max(bands, bandCount_.load(std::memory_order_relaxed));
    for (int b = 0; b < held; ++b) hold(bands_[b]);
    const int64_t upto = std::max(recorded, published_.load(std::memory_order_relaxed));
    for (int b = 0; b < kMaxBands; ++b) bands_[b].done.store(upto, std::memory_order_release);
    published_.store(upto, std::memory_order_release);
    bandCount_.store(bands, std::memory_order_release);
    for (int b = 0; b < held; ++b) bands_[b].busy.store(false, std::memory_order_release);
}

void CbandPool::hold(Band& band) {
    while (band.busy.exchange(true, std::memory_order_acquire)) {
        if (steps_) steps_->at(CbandPoolSteps::Step::waitsForBand, int(&band - bands_.get()));
        const uint32_t seen = bandDone_.count();
        bandDone_.wait(seen, [&] { return band.busy.load(std::memory_order_relaxed); });
    }
}

int CbandPool::threadsForFrame(int64_t pixels) {
    if (threads_ == 1) return 1;
    frameThreads_.settle(CthreadsInTime::clockNanos(), [&](int k) -> const CroundArrival& {
        return workers_[size_t(k)]->arrival;
    });
    const int64_t forPixels = std::max<int64_t>(pixels / kPixelsPerThread, 1);
    return int(std::min<int64_t>(frameThreads_.threads(), forPixels));
}

void CbandPool::wakeActiveThreads() {
    frameOpen_.store(true, std::memory_order_relaxed);
    const uint32_t round = wakeRound_.fetch_add(1, std::memory_order_seq_cst) + 1;
    frameThreads_.begin(round, active_.load(std::memory_order_relaxed) - 1,
                        CthreadsInTime::clockNanos());
    wakeFrom(0);
}

void CbandPool::endFrame() {
    frameOpen_.store(false, std::memory_order_relaxed);
    frameThreads_.end(CthreadsInTime::clockNanos());
}

void CbandPool::wakeFrom(int thread) {
    const int active = active_.load(std::memory_order_relaxed);
    for (int k = 2 * thread + 1; k <= 2 * thread + 2 && k < active; ++k)
        workers_[size_t(k - 1)]->wake.wakeIfSleeping();
}

void CbandPool::publish(int64_t count, int bandsWithWork) {
    if (count <= published_.load(std::memory_order_relaxed)) return;
    published_.store(count, std::memory_order_release);
    // One worker for each band with new commands, less the workers spinning with nothing to run:
    // every wake costs the recording thread a system call, and a worker woken for a band another
    // takes first only goes back to sleep. Commands nobody takes are run by the recording thread
    // when it waits for them. The flags are read after the new count is out: a worker seen
    // spinning either sees it too or has yet to look.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    int wanted = bandsWithWork;
    const int active = active_.load(std::memory_order_relaxed);
    for (int k = 1; k < active; ++k) {
        const Worker& worker = *workers_[size_t(k - 1)];
        wanted -= worker.looking.load(std::memory_order_relaxed) && !worker.wake.sleeping();
    }
    for (int k = 1; k < active && wanted > 0; ++k) {
        CwakeSignal& wake = workers_[size_t(k - 1)]->wake;
        if (!wake.sleeping()) continue;
        wake.wakeIfSleeping();
        --wanted;
    }
}

bool CbandPool::runOne(int index) {
    Band& band = bands_[index];
    const int64_t upto = published_.load(std::memory_order_acquire);
    if (band.done.load(std::memory_order_acquire) >= upto) return false;
    if (steps_) steps_->at(CbandPoolSteps::Step::sawWork, index);
    if (band.busy.exchange(true, std::memory_order_acquire)) return false;
    bool ran = false;
    // Read only now that the band is held: the bands may have been cut anew since the look above,
    // and the cut, the band's count and the commands must all be of one cut. A band that is no
    // longer one is left alone.
    const int bands = bandCount_.load(std::memory_order_relaxed);
    if (steps_) steps_->at(CbandPoolSteps::Step::readCut, index);
    const int64_t from = band.done.load(std::memory_order_relaxed);
    const int64_t to = published_.load(std::memory_order_acquire);
    if (index < bands && from < to) {
        work_.runBand(index, bands, from, to);
        band.done.store(to, std::memory_order_release);
        ran = true;
    }
    band.busy.store(false, std::memory_order_release);
    // Every release counts, whether or not the recording thread sleeps yet: a thread may let go
    // of a band with commands still waiting (it read the list's end before the last publish), and
    // the recording thread, which looked at the count before it tried the bands, must then try
    // again rather than sleep on work that nobody holds.
    bandDone_.raise();
    return ran;
}

bool CbandPool::runSome(int thread) {
    const int bands = bandCount_.load(std::memory_order_acquire);
    const int threads = std::max(active_.load(std::memory_order_relaxed), thread + 1);
    bool ran = false;
    // A thread's own bands first (every threads-th from its number): drawn by the same core
    // frame after frame, their pixels and coverage stay in its cache instead of moving over
    // from another core's. Then any band with work waiting, from a place of the thread's own,
    // so that threads do not all queue on the same one.
    for (int index = thread; index < bands; index += threads) ran |= runOne(index);
    const int first = thread * 7;
    for (int k = 0; k < bands; ++k) ran |= runOne((first + k) % bands);
    return ran;
}

int64_t CbandPool::doneByAll() const {
    const int bands = bandCount_.load(std::memory_order_acquire);
    int64_t least = published_.load(std::memory_order_acquire);
    for (int b = 0; b < bands; ++b)
        least = std::min(least, bands_[b].done.load(std::memory_order_acquire));
    return least;
}

template <class Idle>
void CbandPool::spinInFrame(Idle&& idle) const {
    const auto until = std::chrono::steady_clock::now() + kFrameSpin;
    while (idle() && frameOpen_.load(std::memory_order_relaxed) &&
           std::chrono::steady_clock::now() < until)
        for (int k = 0; k < 32; ++k) CwakeSignal::pause();
}

void CbandPool::waitUntilDone(int64_t upto) {
    // The recording thread helps, then, past the frame, sleeps while other threads hold the last
    // bands: on a busy machine a spinning thread keeps a core from the very thread it waits for.
    // Within a frame its threads have their cores (the frame takes no more than are free).
    while (doneByAll() < upto) {
        // The count is read before the bands are tried: a band let go after this look wakes the
        // wait below, and one let go before it is free when the bands are tried.
        const uint32_t seen = bandDone_.count();
        if (runSome(0)) continue;
        auto waiting = [&] { return doneByAll() < upto; };
        spinInFrame([&] { return bandDone_.count() == seen && waiting(); });
        bandDone_.wait(seen, waiting);
    }
}

void CbandPool::drain() {
    waitUntilDone(published_.load(std::memory_order_relaxed));
}

void CbandPool::workerLoop(int index) {
    Worker& self = *workers_[size_t(index - 1)];
    // A worker beyond the frame's threads takes no band: on a busy machine it would hold one
    // while it waits for a core.
    auto resting = [&] { return index >= active_.load(std::memory_order_relaxed); };
    // A worker spinning when a round of wakes comes passes it on as well: the ones after it may
    // sleep.
    auto newRound = [&] { return wakeRound_.load(std::memory_order_relaxed) != self.wakeRound; };
    while (!stop_.load(std::memory_order_acquire)) {
        if (newRound()) {
            self.wakeRound = wakeRound_.load(std::memory_order_acquire);
            self.arrival.mark(self.wakeRound, CthreadsInTime::clockNanos());
            wakeFrom(index);
        }
        const int64_t looked = published_.load(std::memory_order_acquire);
        if (!resting() && runSome(index)) continue;
        self.looking.store(true, std::memory_order_relaxed);
        auto idle = [&] {
            return (resting() || published_.load(std::memory_order_relaxed) == looked) &&
                   !newRound() && !stop_.load(std::memory_order_relaxed);
        };
        if (!resting()) spinInFrame(idle);
        self.wake.wait(self.wake.count(), idle);
        self.looking.store(false, std::memory_order_relaxed);
    }
}
