// World matrices of the posed character and standing it on the ground.
#include "character/SkelInstance.h"

#include <cmath>
#include <limits>

void CskelPart::updateWorldOnly() {
    Cmatrix34 local;
    local.fromEuler(rotation);
    local.setPosition(local.rotate(pivot));
    if (parent)
        matMultiply(world, parent->world, local);
    else
        world = local;
}

void CskelPart::updateWorld() {
    for (CskelPart* part = this; part; part = part->nextSibling) {
        part->updateWorldOnly();
        if (part->firstChild) part->firstChild->updateWorld();
    }
}

Cvector3 CskelPart::worldPosition() const {
    Cmatrix34 inverse;
    return world.inverse(inverse).position();
}

void CskelInstance::updateWorld() {
    if (parts.empty()) return;
    Cmatrix34 root;
    root.fromEuler(rootRotation);
    // The first part turns about its own pivot, then with the whole character.
    CskelPart& first = parts.front();
    Cmatrix34 local;
    local.fromEuler(first.rotation);
    local.setPosition(local.rotate(first.pivot) - first.pivot);
    matMultiply(first.world, local, root);
    // Parts the walk from the first part does not reach keep their matrices.
    if (first.firstChild) first.firstChild->updateWorld();
}

CskelPart* CskelInstance::findPart(std::string_view name) {
    for (CskelPart& part : parts)
        if (part.name.equals(name)) return &part;
    return nullptr;
}

Cmatrix34 CskelInstance::partToWorld(const CskelPart& part) const {
    Cmatrix34 m;
    part.world.inverse(m);
    return m.setPosition(m.position() + rootPosition);
}

void CskelInstance::putOnGround() {
    updateWorld();
    float lowest = std::numeric_limits<float>::infinity();
    for (const CskelPart& part : parts) {
        const Cmatrix34 toWorld = partToWorld(part);
        for (const Cvertex& v : part.vertices) {
            const float y = toWorld.transform(Cvector3(v.x, v.y, v.z)).y;
            if (y < lowest) lowest = y;
        }
    }
    // No vertex (or none at a number) leaves the character where it is.
    if (std::isfinite(lowest)) rootPosition.y -= lowest;
}
