/*
 * Records character poses as keys on a timeline of 20 ms slots and blends them back into poses. A
 * key is owned by its slot and holds the root position, the root rotation and one rotation per
 * track. Tracks are matched to a character's parts by name, and trackOfNode then leads from a part
 * index to its track. Both setKey and poseAt turn a time into a slot and bind the parts before
 * they use that map, which may add tracks that older keys lack. Searches for keys run round the
 * end of the timeline.
 */
#include "character/Anim.h"

#include <algorithm>

#include "character/SkelDef.h"
#include "character/SkelInstance.h"
#include "foundation/Quaternion.h"

Canim g_anims[kMaxAnims];
int32_t g_animCount = 0;

namespace {

// Floor division and remainder: negative times fall into the slot before zero.
int64_t floorDiv(int64_t a, int64_t b) {
    // C++ division rounds towards zero, so a remainder with unlike signs needs one less: -1 / 20
    // gives 0 here and -1 after the correction, and floorMod then gives 19.
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t floorMod(int64_t a, int64_t b) {
    return a - floorDiv(a, b) * b;
}

Cvector3 lerp(const Cvector3& a, const Cvector3& b, float f) {
    return {(1 - f) * a.x + f * b.x, (1 - f) * a.y + f * b.y, (1 - f) * a.z + f * b.z};
}

}  // namespace

void clearAnims() {
    for (Canim& anim : g_anims) anim.clear();
    g_animCount = 0;
}

// Blends two rotations through quaternions rather than angle by angle. When both angle sets give
// the same matrix, a comes back untouched, as the trip through a quaternion could return other
// angles for the same rotation.
Cvector3 slerpEuler(const Cvector3& a, const Cvector3& b, float f) {
    Cmatrix34 ma, mb;
    ma.fromEuler(a);
    mb.fromEuler(b);
    if (matEqual(ma, mb)) return a;
    Cquaternion qa, qb, q;
    qa.fromMatrix(ma);
    qb.fromMatrix(mb);
    quatSlerp(q, qa, qb, f);
    Cmatrix34 m;
    Cvector3 angles;
    return q.toMatrix(m).eulerAngles(angles);
}

// --- The animation record in memory

void Canim::clear() {
    // Swapping with an empty vector also gives back the slot array's memory, which keys_.clear()
    // would keep.
    std::vector<std::unique_ptr<CanimKey>>().swap(keys_);
    name = skeleton = model = CcharacterName();
    loopEnd = reserved = 0;
    for (CcharacterName& track : trackNames) track = CcharacterName();
    std::fill(std::begin(trackOfNode), std::end(trackOfNode), int16_t(-1));
    trackCount = 0;
    rate = kDefaultRate;
    keySlotCount = kMaxKeySlots;
    std::fill(std::begin(markers), std::end(markers), -1);
}

// Grows the array to its full size at the first use, so a reference from one call stays valid
// through the next; moveKey holds two at once. The slot is not checked here: callers must pass one
// in range.
std::unique_ptr<CanimKey>& Canim::slotRef(int32_t slot) {
    if (keys_.size() < size_t(kMaxKeySlots)) keys_.resize(size_t(kMaxKeySlots));
    return keys_[size_t(slot)];
}

// Null stands for an empty slot, a slot outside keySlotCount and an array not yet allocated, so
// callers need no checks of their own.
const CanimKey* Canim::key(int32_t slot) const {
    if (slot < 0 || slot >= keySlotCount || size_t(slot) >= keys_.size()) return nullptr;
    return keys_[size_t(slot)].get();
}

// Names are set first. If the skeleton definition or its model is not found, the tracks and keys
// stay as they were; otherwise each node adds a track and the keys are dropped.
void Canim::init(std::string_view animName, std::string_view skeletonName) {
    name.set(animName);
    skeleton.set(skeletonName);
    const CskelDef* definition = findSkelDef(skeletonName);
    if (!definition) return;
    model = definition->model;
    const Cmodel* nodes = findModel(model.view());
    if (!nodes) return;
    for (int i = 0; i < nodes->nodeCount(); ++i) addTrack(nodes->nodes[size_t(i)].name.view(), i);
    loopEnd = reserved = 0;
    std::vector<std::unique_ptr<CanimKey>>().swap(keys_);
}

int Canim::addTrack(std::string_view trackName, int node) {
    if (trackCount >= kMaxTracks) return 0;
    trackNames[trackCount].set(trackName);
    if (node >= 0 && node < kMaxTracks) trackOfNode[node] = int16_t(trackCount);
    ++trackCount;
    return 1;
}

int Canim::findTrack(std::string_view trackName) const {
    for (int t = 0; t < trackCount; ++t)
        if (trackNames[t].equals(trackName)) return t;
    return -1;
}

// An existing track of that name is reused, so its index, and with it the rotations in recorded
// keys, stays valid. Only an unknown name adds a track.
void Canim::bind(int node, std::string_view trackName) {
    const int track = findTrack(trackName);
    if (track < 0) {
        addTrack(trackName, node);
    } else if (node >= 0 && node < kMaxTracks) {
        trackOfNode[node] = int16_t(track);
    }
}

void Canim::rebind() {
    const CskelDef* definition = findSkelDef(skeleton.view());
    if (!definition) return;
    model = definition->model;
    const Cmodel* nodes = findModel(model.view());
    if (!nodes) return;
    for (int i = 0; i < nodes->nodeCount(); ++i) bind(i, nodes->nodes[size_t(i)].name.view());
}

void Canim::bindParts(const CskelInstance& character) {
    for (const CskelPart& part : character.parts) bind(part.partIndex, part.name.view());
}

void Canim::copyFrom(const Canim& source) {
    // Built aside, so that an animation may be copied over itself.
    Canim copy;
    // The copy of "walk" is named "(walk)".
    copy.name.set("(" + std::string(source.name.view()) + ")");
    copy.skeleton = source.skeleton;
    copy.model = source.model;
    copy.loopEnd = source.loopEnd;
    copy.reserved = source.reserved;
    std::copy(std::begin(source.trackNames), std::end(source.trackNames), copy.trackNames);
    std::copy(std::begin(source.trackOfNode), std::end(source.trackOfNode), copy.trackOfNode);
    copy.trackCount = source.trackCount;
    copy.rate = source.rate;
    copy.keySlotCount = source.keySlotCount;
    for (size_t s = 0; s < source.keys_.size(); ++s)
        if (source.keys_[s]) copy.slotRef(int32_t(s)) = source.keys_[s]->clone();
    *this = std::move(copy);
}

// --- Keys on the timeline

void CanimKey::capturePose(const CskelInstance& character) {
    if (character.parts.empty()) return;
    rootPosition = character.rootPosition;
    rootRotation = character.rootRotation;
    rotations.clear();
    for (const CskelPart& part : character.parts) rotations.push_back(part.rotation);
}

void CanimKey::applyPose(CskelInstance& character) const {
    character.rootPosition = rootPosition;
    character.rootRotation = rootRotation;
    const size_t n = std::min(rotations.size(), character.parts.size());
    for (size_t i = 0; i < n; ++i) character.parts[i].rotation = rotations[i];
}

void Canim::setKey(const CskelInstance& character, int32_t time) {
    if (name.empty()) return;
    const int32_t s = slotOfTime(time);
    slotRef(s).reset();
    // Binding comes before trackCount is read below, since it may add tracks that the new key must
    // have room for.
    bindParts(character);
    auto key = std::make_unique<CanimKey>();
    // Tracks that no part maps to hold a zero rotation.
    key->rotations.assign(size_t(trackCount), Cvector3());
    key->rootPosition = character.rootPosition;
    key->rootRotation = character.rootRotation;
    for (const CskelPart& part : character.parts) {
        if (part.partIndex < 0 || part.partIndex >= kMaxTracks) continue;
        const int t = trackOfNode[part.partIndex];
        if (t >= 0 && t < trackCount) key->rotations[size_t(t)] = part.rotation;
    }
    slotRef(s) = std::move(key);
}

void Canim::poseAt(CskelInstance& character, int32_t time, bool wrap) {
    if (name.empty()) return;
    const int32_t s = slotOfTime(time);
    int32_t dp = 0, dn = 0;
    const int32_t p = prevKey(s, dp);
    if (p < 0) return;
    int32_t n = nextKey(s, dn);
    // Without wrap, a pair of keys that spans the end of the timeline is cut to the first of them,
    // so the last key's pose is held instead of blending into the first key.
    if (n < 0 || (!wrap && n < p)) n = p;
    bindParts(character);
    const CanimKey& from = *key(p);
    const CanimKey& to = *key(n);
    // A track that a key does not hold (recorded before the track was added) leaves its part
    // as it is.
    auto trackOf = [&](const CskelPart& part) {
        if (part.partIndex < 0 || part.partIndex >= kMaxTracks) return -1;
        const int t = trackOfNode[part.partIndex];
        return t >= 0 && t < trackCount && t < from.count() && t < to.count() ? t : -1;
    };
    if (p == n) {
        character.rootPosition = from.rootPosition;
        character.rootRotation = from.rootRotation;
        for (CskelPart& part : character.parts)
            if (const int t = trackOf(part); t >= 0) part.rotation = from.rotations[size_t(t)];
        return;
    }
    // Here p and n differ, so the slot itself holds no key and the divisor is above zero. With
    // keys in slots 10 and 14, time 250 is 10 ms into slot 12: dp = dn = 2 and f = (10 + 40) / 80
    // = 0.625.
    const float f = float(timeInSlot(time) + kSlotMs * dp) / float(kSlotMs * (dp + dn));
    character.rootPosition = lerp(from.rootPosition, to.rootPosition, f);
    character.rootRotation = slerpEuler(from.rootRotation, to.rootRotation, f);
    for (CskelPart& part : character.parts)
        if (const int t = trackOf(part); t >= 0)
            part.rotation = slerpEuler(from.rotations[size_t(t)], to.rotations[size_t(t)], f);
}

void Canim::deleteKey(int32_t slot) {
    if (key(slot)) slotRef(slot).reset();
}

void Canim::moveKey(int32_t from, int32_t to) {
    if (from == to || from < 0 || from >= keySlotCount || to < 0 || to >= keySlotCount) return;
    // Moving from an empty slot empties the target too.
    slotRef(to) = std::move(slotRef(from));
}

void Canim::copyKey(int32_t from, int32_t to) {
    if (from == to || from < 0 || from >= keySlotCount || to < 0 || to >= keySlotCount) return;
    const CanimKey* source = key(from);
    slotRef(to) = source ? source->clone() : nullptr;
}

// --- Slots and times

int32_t Canim::slotOfTime(int32_t t) const {
    // At least 1, so that a timeline without slots does not divide by zero. Time -1 falls into the
    // last slot.
    return int32_t(floorMod(floorDiv(t, kSlotMs), std::max(keySlotCount, 1)));
}

int32_t Canim::timeInSlot(int32_t t) const {
    return int32_t(floorMod(t, kSlotMs));
}

// Looks backwards from the slot itself, so a key there gives distance 0. With no key at all it
// returns -1 and sets the distance to keySlotCount.
int32_t Canim::prevKey(int32_t slot, int32_t& distance) const {
    for (int32_t steps = 0; steps < keySlotCount; ++steps) {
        const int32_t s = int32_t(floorMod(int64_t(slot) - steps, keySlotCount));
        if (key(s)) {
            distance = steps;
            return s;
        }
    }
    distance = keySlotCount;
    return -1;
}

int32_t Canim::nextKey(int32_t slot, int32_t& distance) const {
    for (int32_t steps = 0; steps < keySlotCount; ++steps) {
        const int32_t s = int32_t(floorMod(int64_t(slot) + steps, keySlotCount));
        if (key(s)) {
            distance = steps;
            return s;
        }
    }
    distance = keySlotCount;
    return -1;
}

int32_t Canim::lastKey() const {
    int32_t distance;
    // Going backwards from the last slot, the first key met is the highest one.
    return prevKey(keySlotCount - 1, distance);
}

void Canim::updateLoopEnd() {
    const int32_t last = lastKey();
    // A lone key in slot 0 gives a loopEnd of 0, with which wrapPlayTime leaves times unwrapped.
    loopEnd = last >= 0 ? last : keySlotCount;
}

// Corrects by one turn at most, so s must lie within one timeline length of the valid range.
int32_t Canim::wrapSlot(int32_t s) const {
    if (s < 0) s += keySlotCount;
    if (s >= keySlotCount) s -= keySlotCount;
    return s;
}

// Takes the shorter way round: of 100 slots, a step of 90 becomes -10, while 50 and -50 stay.
int32_t Canim::wrapSlotDelta(int32_t d) const {
    if (d > keySlotCount / 2) d -= keySlotCount;
    if (d < -(keySlotCount / 2)) d += keySlotCount;
    return d;
}

// Times wrap in slots, which last 20 ms whatever the rate: the rate sets only the step.
int32_t Canim::wrapTime(int32_t t) const {
    const int64_t period = int64_t(kSlotMs) * keySlotCount;
    int64_t w = t;
    // A time equal to the period is kept, not turned into 0.
    if (w > period) w -= period;
    if (w < 0) w += period;
    return int32_t(w);
}

int32_t Canim::wrapPlayTime(int32_t t) const {
    if (loopEnd <= 0) return t;
    const int64_t period = int64_t(loopEnd) * kSlotMs;
    // What subtracting the period while above it, or adding it while below 0, comes to.
    if (t > period) return int32_t(floorMod(int64_t(t) - 1, period) + 1);
    if (t < 0) return int32_t(floorMod(t, period));
    return t;
}
