/*
 * Checks how moving one part poses the rest of a character, by comparing joints and rotations
 * before and after. makeParts links parts with zero rotations, a test drags or aims a part, and
 * updateWorld turns the new rotations into the matrices that jointOf and worldRotation read. Arm
 * is a single two-bone chain, used for reach, degenerate bones and aiming; Figure adds two legs
 * whose flagged feet must hold their place while the root moves. Rotations that must not change
 * are compared exactly, joint positions with a tolerance.
 */
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "tests/character/SkelFixtures.h"

using namespace skel_fixtures;

namespace {

// Parts linked as given (parent index, pivot), bones along the parts' z axes as the build makes
// them; every rotation zero.
void makeParts(CskelInstance& character, const std::vector<std::pair<int, Cvector3>>& parts) {
    character.clear();
    // Sized once, before any linking: the parent, child and sibling pointers lead into this
    // vector, and growing it later would leave them dangling.
    character.parts.resize(parts.size());
    character.partCount = int32_t(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        CskelPart& part = character.parts[i];
        part.partIndex = int32_t(i);
        part.name.set("part" + std::to_string(i));
        part.character = &character;
        // A pivot counts against the direction of the joint: (0, -100, 0) under a root at the
        // origin puts the joint at (0, 100, 0).
        part.pivot = parts[i].second;
        if (parts[i].first < 0) continue;
        CskelPart& parent = character.parts[size_t(parts[i].first)];
        part.parent = &parent;
        // Each part goes in front of its siblings, so children hang in reverse order: the hip of
        // Figure leads to part 7, then 4, then 1.
        part.nextSibling = parent.firstChild;
        parent.firstChild = &part;
    }
    character.updateWorld();
}

// worldPosition is relative to the character, so the root's position is added to make joints
// comparable across a move of the root.
Cvector3 jointOf(const CskelInstance& character, int part) {
    return character.parts[size_t(part)].worldPosition() + character.rootPosition;
}

// Clears the position in a copy, so that two poses compare by their turn alone even when the part
// has moved.
Cmatrix34 worldRotation(const CskelPart& part) {
    Cmatrix34 m = part.world;
    return m.setPosition({});
}

std::vector<Cvector3> rotations(const CskelInstance& character) {
    std::vector<Cvector3> all;
    for (const CskelPart& part : character.parts) all.push_back(part.rotation);
    return all;
}

bool finite(const Cvector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The values index the list in makeArm, so both must keep the same order.
enum { kRoot, kShoulder, kUpper, kFore, kHand };

// Root, shoulder at (0, 100, 0), upper arm joint at (0, 100, 20), forearm at (0, 100, 120) and
// hand at (0, 100, 200): an upper bone of 100 and a lower one of 80, the hand flagged.
class Arm : public SkelTest {
protected:
    Arm() { makeArm(); }
    // Callable again by a test that has changed pivots or rotations and needs the straight arm
    // back.
    void makeArm() {
        makeParts(character, {{-1, {0, 0, 0}},
                              {kRoot, {0, -100, 0}},
                              {kShoulder, {0, 0, -20}},
                              {kUpper, {0, 0, -100}},
                              {kFore, {0, 0, -80}}});
        hand().ikFlag = 1;
    }
    CskelPart& hand() { return character.parts[kHand]; }
};

// The target is (0, 40, 180), about 170.9 from the upper arm's joint. That is less than the 180
// both bones span, so the elbow bends and the hand can land on it exactly.
TEST_F(Arm, DraggingTheHandPutsItOnTheTargetAndTurnsOnlyItsChain) {
    const Cmatrix34 handRotation = worldRotation(hand());
    const std::vector<Cvector3> before = rotations(character);
    ASSERT_TRUE(hand().canMoveChain(nullptr, Cvector3(0, -60, -20)));
    hand().moveChain(nullptr, Cvector3(0, -60, -20));
    character.updateWorld();

    expectNear(jointOf(character, kHand), Cvector3(0, 40, 180), 0.01f, "hand on the target");
    const Cvector3 upper = jointOf(character, kUpper);
    const Cvector3 elbow = jointOf(character, kFore);
    expectNear(upper, Cvector3(0, 100, 20), 1e-3f, "the chain's root stays");
    EXPECT_NEAR((elbow - upper).length(), 100, 1e-3f);
    EXPECT_NEAR((jointOf(character, kHand) - elbow).length(), 80, 1e-3f);
    const Cmatrix34 after = worldRotation(hand());
    // The hand keeps its turn in the world, although the two bones above it have turned.
    for (int i = 0; i < 3; ++i) expectNear(after.row(i), handRotation.row(i), 1e-4f, "hand");
    EXPECT_EQ(character.parts[kRoot].rotation, before[kRoot]);
    EXPECT_EQ(character.parts[kShoulder].rotation, before[kShoulder]);
    EXPECT_NE(character.parts[kUpper].rotation, before[kUpper]);
    EXPECT_NE(character.parts[kFore].rotation, before[kFore]);
    EXPECT_EQ(character.rootPosition, Cvector3());
}

TEST_F(Arm, AZeroMoveKeepsTheChainAndAnUnreachableOneStretchesIt) {
    hand().solveIK(Cvector3());
    character.updateWorld();
    expectNear(jointOf(character, kFore), Cvector3(0, 100, 120), 1e-3f);
    expectNear(jointOf(character, kHand), Cvector3(0, 100, 200), 1e-3f);

    // 269 away from the chain's root, which reaches 180: straight towards it.
    hand().solveIK(Cvector3(0, 200, 0));
    character.updateWorld();
    // From (0, 100, 20) to the target (0, 300, 200) is (0, 200, 180), of length 269. Along that
    // line the forearm's joint comes to about (0, 174.3, 86.9) and the hand stops at about (0,
    // 233.8, 140.4).
    const Cvector3 toward = Cvector3(0, 200, 180) * (1.0f / Cvector3(0, 200, 180).length());
    expectNear(jointOf(character, kFore), Cvector3(0, 100, 20) + toward * 100, 0.01f);
    expectNear(jointOf(character, kHand), Cvector3(0, 100, 20) + toward * 180, 0.01f);
}

TEST_F(Arm, WithoutItsFlagOrWithADegenerateChainNothingChangesBitForBit) {
    struct Case {
        const char* what;
        int flag;
        Cvector3 forearmPivot;
        Cvector3 delta;
    };
    // The last case moves the hand from (0, 100, 200) back by 180 to (0, 100, 20), the upper arm's
    // own joint, which leaves no direction to aim the chain in.
    const Case cases[] = {
        {"no flag", 0, {0, 0, -100}, {0, -60, -20}},
        {"an upper bone of length 0", 1, {0, 0, 0}, {0, -60, -20}},
        {"a target on the chain's root", 1, {0, 0, -100}, {0, 0, -180}},
    };
    for (const Case& c : cases) {
        character.parts[kFore].pivot = c.forearmPivot;
        hand().ikFlag = c.flag;
        character.updateWorld();
        const std::vector<Cvector3> before = rotations(character);
        hand().moveChain(nullptr, c.delta);
        EXPECT_EQ(rotations(character), before) << c.what;
    }
    // A direction of length 0 does not turn a part.
    character.parts[kUpper].rotation = Cvector3(0.1f, 0.2f, 0.3f);
    character.parts[kUpper].aimAlong(Cvector3());
    EXPECT_EQ(character.parts[kUpper].rotation, Cvector3(0.1f, 0.2f, 0.3f));
}

// The same in a turned pose, where a bone of length 0 or a target on the chain's root joint
// measures as rounding noise rather than 0.
TEST_F(Arm, ADegenerateChainInATurnedPoseStaysAsItWas) {
    const struct {
        const char* what;
        int part;  // whose pivot is made 0 (kRoot: none)
        bool targetOnTheRoot;
    } cases[] = {
        {"an upper bone of length 0", kFore, false},
        {"a lower bone of length 0", kHand, false},
        {"a target on the chain's root", kRoot, true},
    };
    for (const auto& c : cases) {
        makeArm();
        // kRoot stands for no change here, as the target case needs both bones at full length.
        if (c.part != kRoot) character.parts[size_t(c.part)].pivot = Cvector3();
        const Cvector3 turns[] = {
            {0.7f, -1.1f, 0.4f}, {0.3f, 0.5f, -0.9f}, {-0.8f, 0.6f, 1.3f}, {1.1f, -0.4f, 0.2f}};
        // Turns the root through the forearm; the hand keeps its zero rotation from makeArm.
        for (int i = 0; i < 4; ++i) character.parts[size_t(i)].rotation = turns[i];
        character.updateWorld();
        // Taken from the computed joints, so adding it to the hand's position meets the chain's
        // root only up to rounding. An exact comparison with 0 would miss that.
        const Cvector3 delta = c.targetOnTheRoot
                                   ? jointOf(character, kUpper) - jointOf(character, kHand)
                                   : Cvector3(3, -60, -20);
        const std::vector<Cvector3> before = rotations(character);
        hand().solveIK(delta);
        EXPECT_EQ(rotations(character), before) << c.what;
    }
}

TEST_F(Arm, TheReachTestRefusesOnlyMovesAwayFromAChainAtItsLimit) {
    struct Case {
        const char* what;
        int part;
        int flag;
        Cvector3 delta;
        bool expected;
    };
    // The straight chain reaches 180 from (0, 100, 20); the test keeps 10 in hand.
    const Case cases[] = {
        {"well within reach", kHand, 1, {0, 0, -50}, true},
        {"at the limit, not moving", kHand, 1, {0, 0, 0}, true},
        {"beyond the limit, moving away", kHand, 1, {0, 0, 5}, false},
        {"beyond the limit, moving back", kHand, 1, {0, 0, -5}, true},
        {"beyond the limit, sideways", kHand, 1, {0, 300, 0}, true},
        {"no flag", kHand, 0, {0, 0, 500}, true},
        {"no grandparent", kShoulder, 1, {0, 0, 500}, true},
    };
    for (const Case& c : cases) {
        CskelPart& part = character.parts[size_t(c.part)];
        part.ikFlag = c.flag;
        // What counts is the move's direction along the chain, here z: (0, 0, 5) leads away and is
        // refused, while (0, 300, 0) has no share along z and passes. The shoulder has a parent
        // but no grandparent, so it ends no two-bone chain.
        EXPECT_EQ(part.canReach(c.delta), c.expected) << c.what;
        part.ikFlag = 0;
    }
}

TEST_F(Arm, TenThousandRandomSolvesGiveNoNaN) {
    // A fixed seed repeats the same poses, so the index printed on a failure leads back to the
    // failing solve.
    std::mt19937 random(18);
    // Offsets of up to 300 on each axis, against a reach of 180, mix targets the chain can touch
    // with targets far outside it.
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f), offset(-300, 300);
    for (int i = 0; i < 10000; ++i) {
        for (int p = kShoulder; p <= kHand; ++p)
            character.parts[size_t(p)].rotation =
                Cvector3(angle(random), angle(random), angle(random));
        character.updateWorld();
        hand().solveIK(Cvector3(offset(random), offset(random), offset(random)));
        character.updateWorld();
        for (const CskelPart& part : character.parts) {
            ASSERT_TRUE(finite(part.rotation)) << i;
            ASSERT_TRUE(finite(part.worldPosition())) << i;
        }
    }
}

// aimAlong turns a part so that its z axis, seen from the character, follows the direction,
// whatever its parent's turn.
TEST_F(Arm, AimingAPartLaysItsZAxisAlongTheDirection) {
    character.parts[kShoulder].rotation = Cvector3(0.3f, -0.7f, 1.1f);
    character.updateWorld();
    CskelPart& upper = character.parts[kUpper];
    const Cvector3 directions[] = {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {1, 2, -3}, {-1, -1, 0.5f}};
    for (const Cvector3& v : directions) {
        upper.rotation = Cvector3();
        upper.aimAlong(v);
        upper.updateWorldOnly();
        // The world matrix leads from the character into the part, as drawnAt shows by inverting
        // it, so these three elements are the part's z axis seen from the character.
        const Cvector3 zAxis(upper.world.m02, upper.world.m12, upper.world.m22);
        Cvector3 expected = v;
        expected.normalize();
        expectNear(zAxis, expected, 1e-5f,
                   "aimed along " + std::to_string(v.x) + " " + std::to_string(v.y) + " " +
                       std::to_string(v.z));
    }
    // rotateBy turns the part in its own frame: a quarter about z twice is a half.
    upper.rotation = Cvector3();
    upper.rotateBy(Cvector3(0, 0, 0.7f));
    upper.rotateBy(Cvector3(0, 0, 0.7f));
    expectNear(upper.rotation, Cvector3(0, 0, 1.4f), 1e-5f);
}

// A root with two legs (thigh, shin, flagged foot) and an unflagged arm, all along z.
class Figure : public SkelTest {
protected:
    enum { kHip, kThighL, kShinL, kFootL, kThighR, kShinR, kFootR, kUpperArm, kForearm, kPalm };
    Figure() {
        // The thigh joints lie at x 20 and -20, and each foot 160 further along z. That is the
        // full length of its leg, so the legs start out straight.
        makeParts(character, {{-1, {0, 0, 0}},
                              {kHip, {-20, 0, 0}},
                              {kThighL, {0, 0, -80}},
                              {kShinL, {0, 0, -80}},
                              {kHip, {20, 0, 0}},
                              {kThighR, {0, 0, -80}},
                              {kShinR, {0, 0, -80}},
                              {kHip, {0, -50, 0}},
                              {kUpperArm, {0, 0, -60}},
                              {kForearm, {0, 0, -50}}});
        character.parts[kFootL].ikFlag = 1;
        character.parts[kFootR].ikFlag = 1;
    }
};

// The move takes the left thigh's joint to (25, -10, 8), about 152.4 from its foot at (20, 0,
// 160). This is under the leg's 160, so the knee can take up the slack and the foot can stay.
TEST_F(Figure, DraggingTheRootMovesTheCharacterAndLeavesPlantedFeetWhereTheyAre) {
    const Cvector3 feet[2] = {jointOf(character, kFootL), jointOf(character, kFootR)};
    const Cvector3 palm = jointOf(character, kPalm);
    const Cvector3 delta(5, -10, 8);
    CskelPart& hip = character.parts[kHip];
    ASSERT_TRUE(hip.canMoveChain(nullptr, delta));
    hip.moveChain(nullptr, delta);
    character.updateWorld();
    EXPECT_EQ(character.rootPosition, delta);
    expectNear(jointOf(character, kFootL), feet[0], 0.01f, "left foot");
    expectNear(jointOf(character, kFootR), feet[1], 0.01f, "right foot");
    expectNear(jointOf(character, kPalm), palm + delta, 1e-4f, "the arm moves along");
    EXPECT_EQ(character.parts[kPalm].rotation, Cvector3());

    // Pulling the hips 30 further from feet that are at their reach is refused.
    EXPECT_FALSE(hip.canMoveChain(nullptr, Cvector3(0, 0, -30)));
    // From the moved pose, 30 back would put the thigh about 182 from its foot, beyond 160; 30
    // forward brings it to about 122.
    EXPECT_TRUE(hip.canMoveChain(nullptr, Cvector3(0, 0, 30)));
}

}  // namespace
