#include "scene/RadiositySolver.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// A sample's form factor: not finite (a sample at distance 0) or above 1 counts as 1.
float capped(float f) {
    return (!std::isfinite(f) || f > 1) ? 1.0f : f;
}

Cvector3 unit(const Cvector3& v) {
    Cvector3 u = v;
    u.normalize();
    return u;
}

bool finite(const Cvector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// What a radiosity pass's threads read while another may write it: relaxed atomics, which are
// plain moves on the machine. Only a copy that is dropped can read a value half written.
float loadShared(const float& v) {
    return std::atomic_ref<float>(const_cast<float&>(v)).load(std::memory_order_relaxed);
}
void storeShared(float& v, float value) {
    std::atomic_ref<float>(v).store(value, std::memory_order_relaxed);
}
Cvector3 loadShared(const Cvector3& v) {
    return {loadShared(v.x), loadShared(v.y), loadShared(v.z)};
}
void storeShared(Cvector3& v, const Cvector3& value) {
    storeShared(v.x, value.x);
    storeShared(v.y, value.y);
    storeShared(v.z, value.z);
}

}  // namespace

float pointFormFactor(const Cvector3& p, const Cvector3& q, const Cvector3& normalAtP,
                      const Cvector3& normalAtQ) {
    const Cvector3 r = q - p;
    const Cvector3 direction = unit(r);
    const float f = std::fabs(vecDot(normalAtP, direction)) *
                    std::fabs(vecDot(normalAtQ, direction)) / (vecDot(r, r) * kTwoPi);
    return capped(f);
}

CradiositySolver::CradiositySolver(int threads, int64_t formFactorBudget)
    : pool_(threads), formFactors_(formFactorBudget) {}

void CradiositySolver::allocPatches(int32_t n) {
    std::vector<CradiosityPatch>().swap(patches);
    patches.resize(size_t(std::max(n, 0)));
    patchCount = int32_t(patches.size());
    formFactors_.reset(patchCount);
}

void CradiositySolver::setup(const Cface* faces, int32_t faceCount, const Cvertex* vertices,
                             int32_t vertexCount, const ClightRecord* lights, int32_t lightCount,
                             const Cvector3& ambient, float lightScale) {
    allocPatches(faceCount);
    scale = lightScale;
    pool_.run(patchCount, [&](int32_t begin, int32_t end) {
        for (int32_t j = begin; j < end; ++j) {
            const Cface& face = faces[j];
            CradiosityPatch& patch = patches[size_t(j)];
            // Three corners, or four when the face has a fourth; a face of fewer corners, or
            // one that names a vertex that is not there, stays inert.
            const int n = face.cornerCount >= 4 && face.index[3] != kNoCorner ? 4 : 3;
            bool valid = face.cornerCount >= 3;
            for (int k = 0; valid && k < n; ++k) {
                valid = face.index[k] < vertexCount;
                if (valid) {
                    const Cvertex& v = vertices[face.index[k]];
                    patch.corners[k].set(v.x, v.y, v.z);
                }
            }
            patch.cornerCount = valid ? n : 0;
            patch.initFromFace(face, scale);
        }
    });

    // The grid also spans every lamp, so that every segment tested starts and ends inside it.
    Cvector3 low(HUGE_VALF, HUGE_VALF, HUGE_VALF), high(-HUGE_VALF, -HUGE_VALF, -HUGE_VALF);
    for (int32_t i = 0; i < lightCount; ++i) {
        const Cvector3& p = lights[i].position;
        if (!finite(p)) continue;
        low.set(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high.set(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    grid.build(patches.data(), patchCount, low, high, &pool_);

    totalLight = Cvector3();
    for (CradiosityPatch& patch : patches) {
        if (patch.inert()) continue;
        const Cvector3 light = channelProduct(ambient, patch.reflectance);
        patch.radiosity = patch.radiosity + light;
        if (!patch.seeThrough) patch.unshot = patch.unshot + light;
        totalLight = totalLight + patch.unshot * patch.area;
    }
    directLight(lights, lightCount);
    unshotLight = totalLight;
}

void CradiositySolver::directLight(const ClightRecord* lights, int32_t lightCount) {
    const float scale2 = scale * scale;
    std::vector<ClightRecord> lamps;
    for (int32_t i = 0; i < lightCount; ++i) {
        const ClightRecord& light = lights[i];
        if (!finite(light.position) || !finite(light.colour)) continue;  // lights nothing
        const Cvector3& c = light.colour;
        lamps.push_back({light.position, {c.x / scale2, c.y / scale2, c.z / scale2}});
    }
    // What each patch receives, its lamps taken in order; summed below in patch order.
    std::vector<Cvector3> delivered(patches.size());
    pool_.run(patchCount, [&](int32_t begin, int32_t end) {
        for (int32_t j = begin; j < end; ++j) {
            CradiosityPatch& patch = patches[size_t(j)];
            if (patch.inert()) continue;
            Cvector3 sum;
            for (const ClightRecord& lamp : lamps) {
                const Cvector3 d = patch.centre - lamp.position;
                if (vecDot(d, patch.normal) > 0) continue;  // facing away
                const float own = luminance(patch.unshot);
                if (own > 0 && luminance(lamp.colour) / (vecDot(d, d) * own * kFourPi) < threshold)
                    continue;  // too little to matter beside what the patch already has
                const float q = lightFormFactor(lamp.position, j);
                const Cvector3 s = channelProduct(patch.reflectance, lamp.colour) * q;
                if (!patch.seeThrough) patch.unshot = patch.unshot + s;
                patch.radiosity = patch.radiosity + s;
                sum = sum + s * patch.area;
            }
            delivered[size_t(j)] = sum;
        }
    });
    for (const Cvector3& light : delivered) totalLight = totalLight + light;
}

float CradiositySolver::lightFormFactor(const Cvector3& lightPosition, int32_t receiver) const {
    const CradiosityPatch& patch = patches[size_t(receiver)];
    auto sample = [&](const Cvector3& s) {
        if (grid.isBlocked(lightPosition, s, receiver, -1)) return 0.0f;
        const Cvector3 r = s - lightPosition;
        return capped(std::fabs(vecDot(patch.normal, unit(r))) / (vecDot(r, r) * kFourPi));
    };
    float a = 0;
    for (int k = 0; k < patch.cornerCount; ++k) a += sample(patch.cornerSample(k));
    a /= float(patch.cornerCount);
    const float c = sample(patch.centre);
    return (2 * c + 3 * a) / 5;
}

float CradiositySolver::patchFormFactor(const Cvector3& point, const Cvector3& normal,
                                        int32_t shooter, int32_t receiver) const {
    const CradiosityPatch& from = patches[size_t(shooter)];
    float a = 0;
    for (int k = 0; k < from.cornerCount; ++k) {
        const Cvector3 s = from.cornerSample(k);
        if (grid.isBlocked(point, s, shooter, receiver)) continue;
        const Cvector3 r = s - point;
        const Cvector3 direction = unit(r);
        a += capped(std::fabs(vecDot(normal, direction)) *
                    std::fabs(vecDot(from.normal, direction)) / (vecDot(r, r) * kTwoPi));
    }
    a /= float(from.cornerCount);
    const float c = grid.isBlocked(point, from.centre, shooter, receiver)
                        ? 0.0f
                        : pointFormFactor(point, from.centre, normal, from.normal);
    const float f = (2 * c + 3 * a) / 5 * from.area;
    return f > 1 ? 1.0f : f;
}

void CradiositySolver::shootToPatch(int32_t shooter, int32_t receiver, float* formFactors) {
    CradiosityPatch& to = patches[size_t(receiver)];
    receive(shooter, patches[size_t(shooter)].unshot, receiver, to.unshot, to.radiosity,
            formFactors);
}

bool CradiositySolver::worthSending(int32_t shooter, const Cvector3& shot, int32_t receiver,
                                    const Cvector3& unshot) const {
    const CradiosityPatch& from = patches[size_t(shooter)];
    const CradiosityPatch& to = patches[size_t(receiver)];
    if (from.inert() || to.inert()) return false;
    const Cvector3 d = to.centre - from.centre;
    if (vecDot(d, from.normal) < 0) return false;  // behind the shooter
    const float own = luminance(unshot);
    // Too little to matter beside what the receiver has yet to shoot.
    return !(own > 0 && luminance(shot) * to.area / (own * vecDot(d, d) * kTwoPi) < threshold);
}

void CradiositySolver::receive(int32_t shooter, const Cvector3& shot, int32_t receiver,
                               Cvector3& unshot, Cvector3& radiosity, float* formFactors) const {
    if (!worthSending(shooter, shot, receiver, unshot)) return;
    const CradiosityPatch& to = patches[size_t(receiver)];
    // Every copy that works out a form factor gets the same value from the geometry alone.
    const float entry = formFactors ? loadShared(formFactors[receiver]) : 0.0f;
    float f;
    if (CformFactorCache::isKnown(entry)) {
        f = CformFactorCache::formFactorOf(entry);
    } else {
        f = patchFormFactor(to.centre, to.normal, shooter, receiver);
        if (formFactors) storeShared(formFactors[receiver], CformFactorCache::entryOf(f));
    }
    const Cvector3 s = channelProduct(shot, to.reflectance) * f;
    if (!to.seeThrough) unshot = unshot + s;
    radiosity = radiosity + s;
}

// The unshot light summed over the patches and the next shooter, taken in patch order: the
// first brightest on a tie.
// The runner-up most often shoots next: a guess that only speeds the passes up.
struct ShooterChoice {
    Cvector3 unshot;
    int32_t shooter = -1;
    float brightest = 0;
    int32_t runnerUp = -1;
    float runnerUpLight = 0;

    void add(int32_t patch, const Cvector3& light) {
        unshot = unshot + light;
        const float l = luminance(light);
        if (shooter < 0 || l > brightest) {
            runnerUp = shooter;
            runnerUpLight = brightest;
            shooter = patch;
            brightest = l;
        } else if (runnerUp < 0 || l > runnerUpLight) {
            runnerUp = patch;
            runnerUpLight = l;
        }
    }
};

// One pass shoots the light of one patch to every other. A receiver's new light depends only on
// the shooter, fixed for the pass, and on itself, so a chunk of receivers may be worked out by
// more than one thread; the copy that is committed writes the receivers and their lights.
class CradiositySolver::Shooting final : public CpassWork {
public:
    Shooting(CradiositySolver& solver, std::vector<Cvector3>& lights, int threads, int32_t chunk)
        : solver_(solver),
          lights_(lights),
          chunk_(chunk),
          scratch_(size_t(threads) * size_t(chunk)) {}

    // The pass that shoots from `shooter` next, and the patch guessed to shoot after it (-1:
    // none), whose form factors the threads idle in the pass may work out ahead.
    void announce(uint32_t pass, int32_t shooter, int32_t guess) {
        next_ = ShooterChoice();
        guessed_.store(0, std::memory_order_relaxed);
        guess_.store(uint64_t(pass) << 32 | uint32_t(guess), std::memory_order_relaxed);
        shooter_.store(uint64_t(pass) << 32 | uint32_t(shooter), std::memory_order_release);
    }
    // After a pass: the choice of the pass after it.
    const ShooterChoice& next() const { return next_; }

    bool compute(uint32_t pass, int32_t begin, int32_t end, int thread) override {
        const uint64_t word = shooter_.load(std::memory_order_acquire);
        if (uint32_t(word >> 32) != pass) return false;
        const int32_t shooter = int32_t(uint32_t(word));
        const std::vector<CradiosityPatch>& patches = solver_.patches;
        float* formFactors = solver_.formFactors_.madeRow(shooter);
        const Cvector3 shot = loadShared(patches[size_t(shooter)].unshot);
        Received* out = scratch_.data() + size_t(thread) * size_t(chunk_);
        for (int32_t j = begin; j < end; ++j) {
            const CradiosityPatch& to = patches[size_t(j)];
            Received& r = out[j - begin];
            r.unshot = loadShared(to.unshot);
            r.radiosity = loadShared(to.radiosity);
            if (j != shooter) solver_.receive(shooter, shot, j, r.unshot, r.radiosity, formFactors);
            // The shooter's light counts as shot already: it is taken off once the pass is over.
            r.light = (j == shooter ? Cvector3() : r.unshot) * to.area;
        }
        return true;
    }

    void commit(int32_t begin, int32_t end, int thread) override {
        const Received* in = scratch_.data() + size_t(thread) * size_t(chunk_);
        for (int32_t j = begin; j < end; ++j) {
            CradiosityPatch& to = solver_.patches[size_t(j)];
            const Received& r = in[j - begin];
            storeShared(to.unshot, r.unshot);
            storeShared(to.radiosity, r.radiosity);
            lights_[size_t(j)] = r.light;
        }
    }

    // A few receivers of the guessed shooter: the form factors that its pass would work out with
    // the light as it stands. A guess that is wrong, or a light that changes, costs only time:
    // the pass works out every form factor it finds missing, to the same value.
    // First of all a row for the next new shooter, cleared ahead.
    bool speculate(uint32_t pass, int) override {
        const uint64_t word = guess_.load(std::memory_order_acquire);
        const int32_t guess = int32_t(uint32_t(word));
        if (uint32_t(word >> 32) != pass) return false;
        if (solver_.formFactors_.prepareRow()) return true;
        float* formFactors = solver_.formFactors_.madeRow(guess);
        if (!formFactors) return false;
        const int32_t begin = guessed_.fetch_add(kGuessBlock, std::memory_order_relaxed);
        const int32_t end = std::min(begin + kGuessBlock, solver_.patchCount);
        if (begin >= end) return false;
        const std::vector<CradiosityPatch>& patches = solver_.patches;
        const Cvector3 shot = loadShared(patches[size_t(guess)].unshot);
        for (int32_t j = begin; j < end; ++j) {
            if (j == guess || CformFactorCache::isKnown(loadShared(formFactors[j]))) continue;
            if (!solver_.worthSending(guess, shot, j, loadShared(patches[size_t(j)].unshot)))
                continue;
            const CradiosityPatch& to = patches[size_t(j)];
            storeShared(formFactors[j], CformFactorCache::entryOf(solver_.patchFormFactor(
                                            to.centre, to.normal, guess, j)));
        }
        return true;
    }

    void fold(int32_t begin, int32_t end) override {
        for (int32_t j = begin; j < end; ++j) next_.add(j, lights_[size_t(j)]);
    }

private:
    struct Received {
        Cvector3 unshot, radiosity, light;
    };
    CradiositySolver& solver_;
    std::vector<Cvector3>& lights_;
    int32_t chunk_;
    std::vector<Received> scratch_;  // chunk_ receivers a thread
    ShooterChoice next_;             // folded on the calling thread
    static constexpr int32_t kGuessBlock = 8;
    std::atomic<uint64_t> guess_{0};               // the pass << 32 | the guessed next shooter
    alignas(64) std::atomic<int32_t> guessed_{0};  // the guessed shooter's receivers handed out
    std::atomic<uint64_t> shooter_{0};             // the pass << 32 | its shooter
};

CradiositySolver::LoopEnd CradiositySolver::radiosityLoop(
    int64_t maxPasses, const std::function<bool(int percent)>& afterPass) {
    LoopEnd end;
    const float total = luminance(totalLight);
    if (!(total > 0) || !std::isfinite(total)) {
        // No light at all: nothing to pass on.
        end.percent = 100;
        if (afterPass) afterPass(end.percent);
        return end;
    }
    // Each patch's area x unshot, as the choice of the next shooter reads it: every receiver's
    // is worked out by the thread that lit it, and this thread folds them in patch order as the
    // pass's chunks are committed, so that the choice is made by the time the pass ends.
    std::vector<Cvector3> lights(patches.size());
    ShooterChoice next;
    for (int32_t j = 0; j < patchCount; ++j) {
        const CradiosityPatch& patch = patches[size_t(j)];
        lights[size_t(j)] = patch.unshot * patch.area;
        next.add(j, lights[size_t(j)]);
    }
    Shooting shooting(*this, lights, pool_.threadCount(), pool_.passChunkSize(patchCount));
    CworkerPool::Passes passes(pool_, patchCount, shooting);
    for (;;) {
        // The first choice is made above; each later one as the pass before it is folded.
        unshotLight = next.unshot;
        const int32_t shooter = next.shooter;
        if (shooter >= 0) {
            formFactors_.rowFor(shooter);
            const int32_t guess = formFactors_.rowFor(next.runnerUp) ? next.runnerUp : -1;
            shooting.announce(passes.next(), shooter, guess);
            passes.run();
            next = shooting.next();
            // Threads still on a dropped copy may read it: written as they read.
            storeShared(patches[size_t(shooter)].unshot, Cvector3());
        }
        ++end.passes;
        const float ratio = 100 * luminance(unshotLight) / total;
        const float position = 100 - ratio;
        end.percent = !(position > 0) ? 0 : position >= 100 ? 100 : int(position);
        const bool more = ratio > 1;
        const bool stop = afterPass && afterPass(end.percent);
        if (!more) return end;
        if (stop || end.passes >= maxPasses) {
            end.converged = false;
            end.cancelled = stop;
            return end;
        }
    }
}

uint8_t CradiositySolver::colourByte(float channel) {
    const float v = 190 * channel;
    if (!(v > 0)) return 0;
    return v >= 190 ? 190 : uint8_t(v);
}

void CradiositySolver::writeVertexColours(const Cface* faces, Cvertex* vertices,
                                          int32_t vertexCount) {
    if (vertexCount <= 0) return;
    // The patches around each vertex, in patch order, each once.
    std::vector<int32_t> start(size_t(vertexCount) + 1, 0);
    auto forEachCorner = [&](auto&& visit) {
        for (int32_t j = 0; j < patchCount; ++j) {
            const CradiosityPatch& patch = patches[size_t(j)];
            for (int k = 0; k < patch.cornerCount; ++k) {
                const uint16_t v = faces[j].index[k];
                bool repeated = false;
                for (int i = 0; i < k; ++i) repeated |= faces[j].index[i] == v;
                if (!repeated && v < vertexCount) visit(v, j);
            }
        }
    };
    forEachCorner([&](uint16_t v, int32_t) { ++start[size_t(v) + 1]; });
    for (size_t v = 1; v < start.size(); ++v) start[v] += start[v - 1];
    std::vector<int32_t> around(size_t(start.back()));
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    forEachCorner([&](uint16_t v, int32_t j) { around[size_t(fill[v]++)] = j; });

    pool_.run(vertexCount, [&](int32_t begin, int32_t end) {
        for (int32_t v = begin; v < end; ++v) {
            Cvector3 light;
            float area = 0;
            for (int32_t i = start[size_t(v)]; i < start[size_t(v) + 1]; ++i) {
                const CradiosityPatch& patch = patches[size_t(around[size_t(i)])];
                light = light + patch.radiosity * patch.area;
                area += patch.area;
            }
            Ccolour& colour = vertices[v].colour;
            if (!(area > 0)) {
                // No face lights this vertex.
                colour.r = colour.g = colour.b = 190;
                continue;
            }
            float c[3] = {light.x / area * 7, light.y / area * 7, light.z / area * 7};
            // A channel above full light spills half its excess into the other two.
            float excess[3];
            for (float& channel : c) {
                const size_t i = size_t(&channel - c);
                excess[i] = channel > 1 ? (channel - 1) / 2 : 0;
                if (channel > 1) channel = 1;
            }
            colour.r = colourByte(std::min(1.0f, c[0] + excess[1] + excess[2]));
            colour.g = colourByte(std::min(1.0f, c[1] + excess[0] + excess[2]));
            colour.b = colourByte(std::min(1.0f, c[2] + excess[0] + excess[1]));
        }
    });
}
