// Bone posing: a dragged part's move spread over the hierarchy, and the two-bone solver that
// keeps chain ends in place or brings them to a target.
#include <algorithm>
#include <cmath>

#include "character/PoseMath.h"
#include "character/SkelInstance.h"
#include "foundation/Angle.h"

using namespace pose_math;

namespace {

// The deepest chain the walks look at, and the steps of the solver's swivel search.
constexpr int kChainWalk = 4;
constexpr int kUpwardSteps = 3;
constexpr float kSwivelStep = 0.1f;
// A drag that would leave a chain less than this short of its target is refused.
constexpr float kReachMargin = 10.0f;
// Below these, a bone or the distance to the target counts as none: a part of the chain's
// length, and a part of the chain's distance from the character's origin (float rounding).
constexpr float kDegenerateFraction = 1e-3f;
constexpr float kRoundingNoise = 1e-5f;

float clampedAcos(float c) {
    return std::acos(std::clamp(c, -1.0f, 1.0f));
}

bool finite(const Cvector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// What a downward walk from a child found: the last part visited (p), the one before it (q),
// how many were visited and whether it stopped at a branch.
struct ChainWalk {
    CskelPart* p = nullptr;
    CskelPart* q = nullptr;
    int j = 0;
    bool branchMet = false;
};

ChainWalk walkDown(CskelPart* child, const CskelPart* stopAt) {
    ChainWalk walk;
    for (CskelPart* at = child; at; at = at->firstChild) {
        walk.q = walk.p;
        walk.p = at;
        ++walk.j;
        if (at->isBranch()) {
            walk.branchMet = true;
            break;
        }
        if (at == stopAt || walk.j == kChainWalk) break;
    }
    return walk;
}

// What the table of the downward walk asks for one child of the moved part.
enum class DownwardAction { none, recurse, solve };

struct DownwardStep {
    DownwardAction action = DownwardAction::none;
    CskelPart* part = nullptr;
};

DownwardStep downwardStep(bool movedIsBranch, const ChainWalk& walk) {
    if (walk.j == 1) {
        if (walk.branchMet) return {DownwardAction::recurse, walk.p};
        return {};
    }
    if (walk.j == 2) {
        if (movedIsBranch)
            return walk.branchMet ? DownwardStep{DownwardAction::recurse, walk.p} : DownwardStep{};
        return {DownwardAction::solve, walk.p};
    }
    if (walk.j == 3) return {DownwardAction::solve, movedIsBranch ? walk.p : walk.q};
    return {DownwardAction::solve, movedIsBranch ? walk.q : walk.q->parent};
}

// The upward walk: at most three steps to the parent, stopping at a branch or, when asked, at
// the excluded part.
struct UpwardWalk {
    CskelPart* r = nullptr;
    int i = 0;
    bool branch = false;
};

UpwardWalk walkUp(CskelPart* from, const CskelPart* stopAt) {
    UpwardWalk walk{from, 0, false};
    while (walk.i < kUpwardSteps && walk.r->parent) {
        walk.r = walk.r->parent;
        ++walk.i;
        if (walk.r->isBranch()) {
            walk.branch = true;
            break;
        }
        if (walk.r == stopAt) break;
    }
    return walk;
}

}  // namespace

bool CskelPart::isBranch() const {
    return firstChild && firstChild->nextSibling;
}

namespace {

// The downward half of a move, or of its test, for each child of the moved part: recurse(p)
// where the table moves the chain again from p, solve(part) where it solves a chain.
template <class Recurse, class Solve>
void forEachDownwardStep(CskelPart& moved, const CskelPart* stopAt, const CskelPart* excluded,
                         Recurse recurse, Solve solve) {
    const bool branch = moved.isBranch();
    for (CskelPart* child = moved.firstChild; child; child = child->nextSibling) {
        const ChainWalk walk = walkDown(child, stopAt);
        if (walk.p == excluded) continue;
        const DownwardStep step = downwardStep(branch, walk);
        if (step.action == DownwardAction::recurse)
            recurse(*step.part);
        else if (step.action == DownwardAction::solve && step.part)
            solve(*step.part);
    }
}

}  // namespace

void CskelPart::moveChain(const CskelPart* excluded, const Cvector3& delta) {
    // Chains below keep their ends where they are: they are solved the other way.
    const Cvector3 back = delta * -1.0f;
    forEachDownwardStep(
        *this, excluded, excluded, [&](CskelPart& p) { p.moveChain(this, delta); },
        [&](CskelPart& p) { p.solveIK(back); });

    const UpwardWalk up = walkUp(this, excluded);
    if (up.r == excluded && up.r != this) return;
    if (up.branch) {
        if (up.i <= 2)
            up.r->moveChain(this, delta);
        else
            solveIK(delta);
    } else if (up.i <= 1) {
        if (character) character->rootPosition = character->rootPosition + delta;
    } else {
        solveIK(delta);
    }
}

bool CskelPart::canMoveChain(const CskelPart* excluded, const Cvector3& delta) {
    bool ok = true;
    // The test walks up past the excluded part, and down without stopping at it.
    const UpwardWalk up = walkUp(this, nullptr);
    if (!(up.r == excluded && up.r != this)) {
        if (up.branch && up.i <= 2)
            ok &= up.r->canMoveChain(this, delta);
        else if (up.i >= 2)
            ok &= canReach(delta);
    }
    const Cvector3 back = delta * -1.0f;
    forEachDownwardStep(
        *this, nullptr, excluded, [&](CskelPart& p) { ok &= p.canMoveChain(this, delta); },
        [&](CskelPart& p) { ok &= p.canReach(back); });
    return ok;
}

bool CskelPart::canReach(const Cvector3& delta) const {
    const CskelPart* g = grandparent();
    if (!ikFlag || !g) return true;
    const Cvector3 end = worldPosition();
    const Cvector3 elbow = parent->worldPosition();
    const Cvector3 root = g->worldPosition();
    const Cvector3 upper = elbow - root;
    const Cvector3 lower = end - elbow;
    if (upper.length() + lower.length() >= (end + delta - root).length() + kReachMargin)
        return true;
    // Out of reach: only moves that go further away from the chain's root are refused.
    return !(vecDot(delta, upper + lower) > 0);
}

void CskelPart::solveIK(const Cvector3& delta) {
    CskelPart* p = parent;
    CskelPart* g = grandparent();
    if (!ikFlag || !g) return;
    const Cvector3 before[3] = {g->rotation, p->rotation, rotation};

    const Cmatrix34 endWorld = world;
    const Cvector3 elbowBefore = p->worldPosition();
    const float z0 = rotation.z;
    const Cvector3 rootAxis = grandparentAxis1();

    const Cvector3 root = g->worldPosition();
    const Cvector3 end = worldPosition();
    const float upper = (elbowBefore - root).length();
    const float lower = (end - elbowBefore).length();
    Cvector3 toTarget = end + delta - root;
    float d = toTarget.length();
    // A bone of length 0 or a target on the chain's root joint has no solution: left as it is.
    // In a turned pose such lengths come out as rounding noise, so they are measured against
    // the chain's own length, and against the rounding of where it lies.
    const float tolerance =
        kDegenerateFraction * (upper + lower) + kRoundingNoise * (root.length() + end.length());
    if (!(upper > tolerance) || !(lower > tolerance) || !(d > tolerance)) return;
    if (upper + lower < d) {
        toTarget = toTarget * ((upper + lower) / d);
        d = upper + lower;
    }

    const float cosA =
        std::clamp((d * d + upper * upper - lower * lower) / (2 * d * upper), -1.0f, 1.0f);
    const float a = std::acos(cosA);
    const float b = clampedAcos((cosA * d - upper) / lower);
    g->rotation = Cvector3(a, 0, 0);
    p->rotation = Cvector3(-b, 0, 0);
    g->aimAlong(toTarget);
    g->updateWorldOnly();
    g->rotationFromWorld();

    auto updateChain = [&] {
        g->updateWorldOnly();
        p->updateWorldOnly();
    };
    const Cvector3 swivelAxis = chainEndDirection();
    updateChain();

    // Turn the chain about the line to its end and keep the elbow nearest to where it was.
    float best = (elbowBefore - p->worldPosition()).length();
    float bestAngle = 0;
    float angle = 0;
    do {
        angle += kSwivelStep;
        turnGrandparent(swivelAxis, kSwivelStep);
        updateChain();
        const float distance = (elbowBefore - p->worldPosition()).length();
        if (distance < best) {
            best = distance;
            bestAngle = angle;
        }
    } while (angle < kTwoPi);
    turnGrandparent(swivelAxis, (kTwoPi - angle) + bestAngle);
    updateChain();

    // The end keeps its orientation in the world.
    rotation = anglesOf(then(inverseOf(rotationOnly(p->world)), endWorld));
    updateChain();
    shiftRotationZ(z0);
    updateChain();
    aimChainRoot(rootAxis);
    updateChain();

    // Nothing that is not a number may reach a pose.
    if (!finite(g->rotation) || !finite(p->rotation) || !finite(rotation)) {
        g->rotation = before[0];
        p->rotation = before[1];
        rotation = before[2];
        updateChain();
    }
}

Cvector3 CskelPart::chainEndDirection() {
    CskelPart* g = grandparent();
    if (!g) return Cvector3();
    g->world = euler(g->rotation);
    parent->updateWorldOnly();
    updateWorldOnly();
    Cvector3 direction = worldPosition();
    direction.normalize();
    return direction;
}

void CskelPart::turnGrandparent(const Cvector3& axis, float angle) {
    CskelPart* g = grandparent();
    if (!g) return;
    g->world = euler(g->rotation);
    g->world.rotateAxis(axis, angle);
    g->rotation = anglesOf(g->world);
}

void CskelPart::rotateBy(const Cvector3& delta) {
    rotation = anglesOf(then(euler(rotation), euler(delta)));
}

void CskelPart::rotationFromWorld() {
    if (!parent) return;
    world = then(rotationOnly(inverseOf(parent->world)), world);
    rotation = anglesOf(world);
}

Cvector3 CskelPart::grandparentAxis0() const {
    const CskelPart* g = grandparent();
    return g ? Cvector3(g->world.m00, g->world.m10, g->world.m20) : Cvector3();
}

Cvector3 CskelPart::grandparentAxis1() const {
    const CskelPart* g = grandparent();
    return g ? Cvector3(g->world.m01, g->world.m11, g->world.m21) : Cvector3();
}

void CskelPart::shiftRotationZ(float z0) {
    if (!parent) return;
    const Cvector3 turn(0, 0, rotation.z - z0);
    parent->rotateBy(turn);
    rotation = anglesOf(then(inverseOf(euler(turn)), euler(rotation)));
}

void CskelPart::aimChainRoot(const Cvector3& a) {
    CskelPart* g = grandparent();
    if (!g) return;
    const float c1 = std::clamp(vecDot(grandparentAxis1(), a), -1.0f, 1.0f);
    const float c0 = std::clamp(vecDot(grandparentAxis0(), a), -1.0f, 1.0f);
    float angle = std::acos(c1);
    if (c0 < 0) angle = -angle;
    const Cvector3 turn(0, 0, angle);
    g->rotateBy(turn);
    parent->rotation = anglesOf(then(inverseOf(euler(turn)), euler(parent->rotation)));
}

void CskelPart::aimAlong(const Cvector3& v) {
    const float length = v.length();
    // No direction to follow: the part stays as it is.
    if (!(length > 0)) return;
    const float sx = v.x < 0 ? -1.0f : 1.0f;
    const float sy = v.y < 0 ? -1.0f : 1.0f;
    const float sz = v.z < 0 ? -1.0f : 1.0f;
    const float h = sz * std::sqrt(v.y * v.y + v.z * v.z);
    const float a = -sx * clampedAcos(h / length);
    const float b = h == 0 ? 0 : sy * sz * clampedAcos(v.z / h);
    const Cmatrix34 aim = euler(Cvector3(b, a, 0));
    if (parent) {
        world = then(then(inverseOf(parent->world), aim), euler(rotation));
        rotation = anglesOf(world);
    } else {
        rotation = anglesOf(then(aim, euler(rotation)));
    }
}
