#include <cmath>
#include <string>

#include "tests/character/SkelFixtures.h"

using namespace skel_fixtures;

namespace {

constexpr float kPi = 3.1415927f;

// A character of two parts, "hip" and "knee", and an animation "walk" of them.
class Anim : public SkelTest {
protected:
    Anim() {
        character.parts.resize(2);
        character.partCount = 2;
        for (int i = 0; i < 2; ++i) {
            character.parts[size_t(i)].partIndex = i;
            character.parts[size_t(i)].name.set(i == 0 ? "hip" : "knee");
        }
        anim.name.set("walk");
    }
    // Records the pose (root at x, hip turned by hip about y, knee by knee about x) at a time.
    void key(int32_t time, float x, float hip, float knee) {
        character.rootPosition = Cvector3(x, 0, 0);
        character.parts[0].rotation = Cvector3(0, hip, 0);
        character.parts[1].rotation = Cvector3(knee, 0, 0);
        anim.setKey(character, time);
    }
    void pose(int32_t time, bool wrap = false) {
        character.rootPosition = Cvector3(-1, -1, -1);
        anim.poseAt(character, time, wrap);
    }
    float hip() const { return character.parts[0].rotation.y; }

    Canim anim;
};

TEST_F(Anim, APoseBetweenKeysIsInterpolatedAndOnAKeyItIsTheKey) {
    key(800, 0, 0, 0.2f);        // slot 40
    key(1200, 100, 1.0f, 0.6f);  // slot 60
    ASSERT_EQ(anim.trackCount, 2);

    // 1010 ms: slot 50, 10 ms into it: f = (10 + 200) / 400.
    pose(1010);
    EXPECT_FLOAT_EQ(character.rootPosition.x, 52.5f);
    EXPECT_NEAR(hip(), 0.525f, 1e-5f);
    EXPECT_NEAR(character.parts[1].rotation.x, 0.2f + 0.525f * 0.4f, 1e-5f);

    pose(1200);
    EXPECT_EQ(character.rootPosition, Cvector3(100, 0, 0));
    EXPECT_EQ(character.parts[1].rotation, Cvector3(0.6f, 0, 0));

    anim.deleteKey(60);
    pose(2500);
    EXPECT_EQ(character.rootPosition, Cvector3(0, 0, 0));
    EXPECT_EQ(character.parts[1].rotation, Cvector3(0.2f, 0, 0));
}

TEST_F(Anim, PastTheLastKeyItsPoseHoldsUnlessTheTimeWraps) {
    key(100 * 20, 10, 0.1f, 0);
    key(2900 * 20, 20, 0.9f, 0);
    struct Case {
        int32_t slot;
        bool wrap;
        float x;
    };
    // Without wrap, after the last key and before the first the last key holds; with it, slot
    // 2950 lies 50 after 2900 and 150 before 100: f = 0.25.
    const Case cases[] = {{2950, false, 20},
                          {50, false, 20},
                          {2950, true, 17.5f},
                          {50, true, 12.5f},
                          {1500, false, 15}};
    for (const Case& c : cases) {
        pose(c.slot * 20, c.wrap);
        EXPECT_FLOAT_EQ(character.rootPosition.x, c.x) << c.slot << " " << c.wrap;
    }
    Canim empty;
    empty.name.set("still");
    character.rootPosition = Cvector3(3, 3, 3);
    empty.poseAt(character, 1000, false);
    EXPECT_EQ(character.rootPosition, Cvector3(3, 3, 3));
}

TEST_F(Anim, AKeyRecordedBeforeATrackWasAddedLeavesThatPartAsItIs) {
    Canim old;
    old.name.set("old");
    character.parts[1].name.set("later");
    old.addTrack("hip", 0);
    character.parts[0].rotation = Cvector3(0, 0.5f, 0);
    old.setKey(character, 0);  // binds "later" as track 1 first
    ASSERT_EQ(old.trackCount, 2);
    // Pretend the key was made while the animation had one track.
    Canim copy;
    copy.copyFrom(old);
    const_cast<CanimKey*>(copy.key(0))->rotations.resize(1);
    character.parts[0].rotation = Cvector3();
    character.parts[1].rotation = Cvector3(0.3f, 0, 0);
    copy.poseAt(character, 0, false);
    EXPECT_EQ(character.parts[0].rotation, Cvector3(0, 0.5f, 0));
    EXPECT_EQ(character.parts[1].rotation, Cvector3(0.3f, 0, 0));
}

TEST_F(Anim, SlerpEulerTakesTheShortArcAndKeepsEqualRotationsAsTheyAre) {
    // 3.0 and -3.0 about y are 0.28 apart across pi.
    const Cvector3 halfway = slerpEuler(Cvector3(0, 3.0f, 0), Cvector3(0, -3.0f, 0), 0.5f);
    EXPECT_NEAR(std::fabs(halfway.y), kPi, 1e-3f);
    EXPECT_NEAR(std::fabs(slerpEuler(Cvector3(0, 3.0f, 0), Cvector3(0, -3.0f, 0), 0.25f).y),
                3.0f + 0.0708f, 1e-3f);
    // The same matrix from other angles: the first angles, unchanged.
    const Cvector3 a(0.1f, 0.2f, 0.3f), b(0.1f, 0.2f + 2 * kPi, 0.3f - 2 * kPi);
    EXPECT_EQ(slerpEuler(a, b, 0.7f), a);
}

TEST_F(Anim, SlotAndTimeHelpers) {
    key(0, 0, 0, 0);
    key(120 * 20, 0, 0, 0);
    int32_t d = 0;
    struct Case {
        const char* what;
        int32_t actual;
        int32_t expected;
    };
    const Case cases[] = {
        {"slotOfTime 1010", anim.slotOfTime(1010), 50},
        {"slotOfTime past the end", anim.slotOfTime(60010), 0},
        {"slotOfTime of a negative time", anim.slotOfTime(-10), 2999},
        {"timeInSlot 1010", anim.timeInSlot(1010), 10},
        {"timeInSlot -10", anim.timeInSlot(-10), 10},
        {"prevKey 119", anim.prevKey(119, d), 0},
        {"its distance", d, 119},
        {"prevKey 0 is the key", anim.prevKey(0, d), 0},
        {"nextKey 121 wraps", anim.nextKey(121, d), 0},
        {"its distance", d, 2879},
        {"lastKey", anim.lastKey(), 120},
        {"wrapSlot -1", anim.wrapSlot(-1), 2999},
        {"wrapSlot 3000", anim.wrapSlot(3000), 0},
        {"wrapSlotDelta 1600", anim.wrapSlotDelta(1600), -1400},
        {"wrapSlotDelta -1600", anim.wrapSlotDelta(-1600), 1400},
        {"wrapSlotDelta 1500", anim.wrapSlotDelta(1500), 1500},
        {"wrapTime 60001", anim.wrapTime(60001), 1},
        {"wrapTime -5", anim.wrapTime(-5), 59995},
        {"wrapTime 60000", anim.wrapTime(60000), 60000},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;

    anim.updateLoopEnd();
    EXPECT_EQ(anim.loopEnd, 120);
    // A loop of 120 slots of 20 ms: 2400 ms.
    const std::pair<int32_t, int32_t> play[] = {{2400, 2400}, {2401, 1},  {4801, 1},
                                                {-1, 2399},   {-2400, 0}, {7, 7}};
    for (auto [t, expected] : play) EXPECT_EQ(anim.wrapPlayTime(t), expected) << t;
    anim.loopEnd = 0;
    EXPECT_EQ(anim.wrapPlayTime(-7777), -7777);

    anim.deleteKey(0);
    anim.deleteKey(120);
    EXPECT_EQ(anim.prevKey(5, d), -1);
    anim.updateLoopEnd();
    EXPECT_EQ(anim.loopEnd, 3000);
}

// Times wrap in 20 ms slots at every rate: the rate sets only the step.
TEST_F(Anim, TimesWrapInSlotsWhateverTheRate) {
    key(0, 0, 0, 0);
    key(120 * 20, 0, 0, 0);
    anim.updateLoopEnd();
    const struct {
        int32_t rate;
        int32_t step;
    } rates[] = {{25, 40}, {50, 20}, {100, 10}};
    for (const auto& r : rates) {
        SCOPED_TRACE(r.rate);
        anim.rate = r.rate;
        EXPECT_EQ(anim.stepMs(), r.step);
        // A step right from slot 2000 goes on from there; from the last slot it comes round.
        EXPECT_EQ(anim.slotOfTime(anim.wrapTime(2000 * 20 + anim.stepMs())), 2000 + r.step / 20);
        EXPECT_EQ(anim.wrapTime(2999 * 20 + 2 * 20), 20);
        EXPECT_EQ(anim.wrapTime(-r.step), 60000 - r.step);
        // Play loops at the last key's slot, 120: 2400 ms, neither sooner nor later.
        EXPECT_EQ(anim.wrapPlayTime(2400), 2400);
        EXPECT_EQ(anim.wrapPlayTime(2400 + r.step), r.step);
        EXPECT_EQ(anim.wrapPlayTime(-r.step), 2400 - r.step);
        EXPECT_EQ(anim.slotOfTime(anim.wrapPlayTime(1200 + r.step)), 60 + r.step / 20);
    }
}

TEST_F(Anim, KeysMoveCopyAndBelongToTheirAnimation) {
    key(0, 1, 0, 0);
    anim.copyKey(0, 7);
    anim.moveKey(0, 9);
    EXPECT_EQ(anim.key(0), nullptr);
    ASSERT_NE(anim.key(7), nullptr);
    ASSERT_NE(anim.key(9), nullptr);
    EXPECT_NE(anim.key(7), anim.key(9));
    anim.moveKey(9, 9);
    EXPECT_NE(anim.key(9), nullptr);
    anim.moveKey(9, 3000);  // outside the slots: nothing
    EXPECT_NE(anim.key(9), nullptr);

    anim.markers[0] = 4;
    anim.rate = 25;
    Canim copy;
    copy.copyFrom(anim);
    EXPECT_EQ(copy.name.view(), "(walk)");
    EXPECT_EQ(copy.markers[0], -1);
    EXPECT_EQ(copy.rate, 25);
    ASSERT_NE(copy.key(7), nullptr);
    EXPECT_NE(copy.key(7), anim.key(7));
    EXPECT_EQ(copy.key(7)->rootPosition, Cvector3(1, 0, 0));

    // A name of 63 characters: the copy's is cut to 63.
    anim.name.set(std::string(63, 'x'));
    copy.copyFrom(anim);
    EXPECT_EQ(copy.name.view(), "(" + std::string(62, 'x'));
    copy.copyFrom(copy);
    EXPECT_EQ(copy.name.view(), "((" + std::string(61, 'x'));

    // Clearing frees every slot, also those past a shorter slot count.
    copy.keySlotCount = 5;
    copy.clear();
    EXPECT_EQ(copy.keySlotCount, 3000);
    EXPECT_EQ(copy.key(7), nullptr);
    EXPECT_EQ(copy.trackOfNode[0], -1);
}

TEST_F(Anim, TracksComeFromTheSkeletonAndKeysHoldZeroForUnmappedOnes) {
    addModel("legs", {{"hip", ""}, {"knee", "hip"}, {"ankle", "knee"}});
    addSkel("walker", "legs", {"", "", ""});
    Canim walk;
    walk.init("stride", "walker");
    EXPECT_EQ(walk.model.view(), "legs");
    ASSERT_EQ(walk.trackCount, 3);
    EXPECT_EQ(walk.findTrack("ankle"), 2);
    EXPECT_EQ(walk.trackOfNode[2], 2);

    // The character has no ankle: its track holds zero.
    character.parts[1].rotation = Cvector3(0.4f, 0, 0);
    walk.setKey(character, 100);
    ASSERT_NE(walk.key(5), nullptr);
    EXPECT_EQ(walk.key(5)->count(), 3);
    EXPECT_EQ(walk.key(5)->rotations[1], Cvector3(0.4f, 0, 0));
    EXPECT_EQ(walk.key(5)->rotations[2], Cvector3());

    // A node added to the model gets a track of its own; the keys stay.
    g_models.head()->nodes.emplace_back().name.set("toe");
    walk.rebind();
    EXPECT_EQ(walk.trackCount, 4);
    EXPECT_EQ(walk.trackOfNode[3], 3);
    EXPECT_NE(walk.key(5), nullptr);

    // Unnamed: nothing is recorded.
    Canim unnamed;
    unnamed.setKey(character, 0);
    EXPECT_EQ(unnamed.key(0), nullptr);
    for (int t = 0; t < 64; ++t) unnamed.addTrack("t", t);
    EXPECT_EQ(unnamed.addTrack("one more", 0), 0);
    EXPECT_EQ(unnamed.trackCount, 64);
}

}  // namespace
