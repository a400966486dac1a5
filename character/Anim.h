#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "character/FixedName.h"
#include "character/Model.h"
#include "foundation/Vector3.h"

class CskelInstance;

namespace platform {
class File;
}

inline constexpr int kMaxAnims = 256;
inline constexpr int kMaxTracks = kMaxModelNodes;
inline constexpr int32_t kMaxKeySlots = 3000;
// A key slot lasts 20 ms whatever the rate.
inline constexpr int32_t kSlotMs = 20;
inline constexpr int32_t kDefaultRate = 50;
inline constexpr int32_t kMaxRate = 1000;
inline constexpr int kMarkerCount = 4;

// One key pose: the root position and rotation and one rotation per track.
class CanimKey {
public:
    Cvector3 rootPosition;
    Cvector3 rootRotation;  // Euler radians
    std::vector<Cvector3> rotations;

    int32_t count() const { return static_cast<int32_t>(rotations.size()); }
    std::unique_ptr<CanimKey> clone() const { return std::make_unique<CanimKey>(*this); }

    // As a pose record: the character's root position and rotation and one rotation per part;
    // nothing changes without a posed character.
    void capturePose(const CskelInstance& character);
    // The root position and rotation, then the entries' rotations in part order, at most as
    // many as the character has parts.
    void applyPose(CskelInstance& character) const;

    // The key record: version 1, the count, root position and rotation, the rotations.
    void write(platform::File& file) const;
    // A record of another version, or more rotations than tracks exist, refuses the file.
    void read(platform::File& file);
};

// An animation: key poses of one skeleton definition on a row of 20 ms key slots.
class Canim {
public:
    CcharacterName name;  // empty: the bank slot is free
    CcharacterName skeleton;
    CcharacterName model;
    int32_t keySlotCount = kMaxKeySlots;
    int32_t loopEnd = 0;
    int32_t reserved = 0;  // kept and stored, nothing else
    int32_t rate = kDefaultRate;
    CcharacterName trackNames[kMaxTracks];
    int32_t trackCount = 0;
    // For each node (part) index, the track that holds its rotation; -1 none.
    int16_t trackOfNode[kMaxTracks];
    int32_t markers[kMarkerCount];

    Canim() { clear(); }
    Canim(Canim&&) = default;
    Canim& operator=(Canim&&) = default;

    // Frees every key and sets every field as a new animation has it.
    void clear();
    // On a cleared animation: names it and gives it one track per node of its skeleton's model.
    void init(std::string_view animName, std::string_view skeletonName);
    // 0 when there are 64 tracks already, else 1.
    int addTrack(std::string_view trackName, int node);
    int findTrack(std::string_view trackName) const;
    // Maps each node of the skeleton's model to the track of its name, adding missing tracks.
    void rebind();
    // The same for the parts of the character, by part name and index.
    void bindParts(const CskelInstance& character);
    // A copy of the source named "(source)", keys cloned, markers unset.
    void copyFrom(const Canim& source);

    // The character's pose becomes the key of the time's slot.
    void setKey(const CskelInstance& character, int32_t time);
    // Poses the character at a time, between the keys around it. Without wrap, the last key's
    // pose holds after it and before the first key.
    void poseAt(CskelInstance& character, int32_t time, bool wrap);
    void deleteKey(int32_t slot);
    void moveKey(int32_t from, int32_t to);
    void copyKey(int32_t from, int32_t to);
    // The key of a slot, or none.
    const CanimKey* key(int32_t slot) const;

    int32_t slotOfTime(int32_t t) const;
    int32_t timeInSlot(int32_t t) const;
    int32_t prevKey(int32_t slot, int32_t& distance) const;
    int32_t nextKey(int32_t slot, int32_t& distance) const;
    int32_t lastKey() const;
    void updateLoopEnd();
    int32_t wrapSlot(int32_t s) const;
    int32_t wrapSlotDelta(int32_t d) const;
    int32_t wrapTime(int32_t t) const;
    int32_t wrapPlayTime(int32_t t) const;
    // Milliseconds of one step at the animation's rate.
    int32_t stepMs() const { return 1000 / (rate > 0 ? rate : kDefaultRate); }

    // The animation record, version 3; the loop end is set to the last key first.
    void write(platform::File& file);
    // Reads a record of version 0 to 3 over this animation; a record that fails its checks
    // refuses the file (FileException) and leaves this animation as it was.
    void read(platform::File& file);
    // One animation as an animation file. saveAni shows the editor's message on failure.
    bool saveAni(const std::string& path);
    // Clears the animation and reads the file; false when it is missing (no message) or
    // refused (the reading message), the animation then empty.
    bool loadAni(const std::string& path);

private:
    std::unique_ptr<CanimKey>& slotRef(int32_t slot);
    void bind(int node, std::string_view trackName);

    // One optional key per slot; empty until the first key is stored.
    std::vector<std::unique_ptr<CanimKey>> keys_;
};

// The bank: every animation of the room; g_animCount slots are in use counted from the start
// (a slot below it whose name is empty is free and reused first).
extern Canim g_anims[kMaxAnims];
extern int32_t g_animCount;

// Clears all 256 animations; the count becomes 0.
void clearAnims();

// The shortest-arc interpolation between two Euler rotations at f; equal rotations give a.
Cvector3 slerpEuler(const Cvector3& a, const Cvector3& b, float f);
