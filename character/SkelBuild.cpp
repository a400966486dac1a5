// Building the posed character from the active skeleton definition, its model and its members.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "character/MemberList.h"
#include "character/PoseMath.h"
#include "character/SkelDef.h"
#include "character/SkelInstance.h"
#include "character/SkelWindowLink.h"
#include "engine/FaceQueue.h"
#include "platform/Ui.h"

CskelInstance g_skelInstance;
CcharacterName g_activeSkelName;

using namespace pose_math;

namespace {

constexpr uint16_t kReflectionBank = 53;
constexpr uint32_t kReflectionAttributes = 0x811;
constexpr uint32_t kReflectionHalfbriteAttributes = 0x891;
constexpr uint8_t kReflectionAlpha = 128;

// Where the k-th child of a node attaches: slot k+1 of its parent's member; a member has eight
// slots, so later children attach at its pivot.
Cvector3 attachmentPoint(const Cmember& parentMember, int k) {
    return k < kMemberSlotCount ? parentMember.slots[k] : parentMember.pivot;
}

bool nearZero(const Cvector3& v) {
    return std::fabs(v.x) <= 0.00001f && std::fabs(v.y) <= 0.00001f && std::fabs(v.z) <= 0.00001f;
}

// The edge table: every side of every face, shared by at most two faces. A pair of vertices
// whose entries are full gets a new entry; at most one entry per pair has a free face slot, and a
// hash finds it.
void makeEdges(CskelPart& part) {
    part.edges.clear();
    part.edges.reserve(size_t(part.faceCount) * 4);
    std::unordered_map<uint64_t, int32_t> open;
    open.reserve(size_t(part.faceCount) * 2);
    auto add = [&](int32_t a, int32_t b, int32_t face) {
        if (a > b) std::swap(a, b);
        const uint64_t key = uint64_t(uint32_t(a)) << 32 | uint32_t(b);
        auto found = open.find(key);
        if (found != open.end()) {
            part.edges[size_t(found->second)].face2 = face;
            open.erase(found);
            return;
        }
        open.emplace(key, int32_t(part.edges.size()));
        part.edges.push_back({a, b, face, -1});
    };
    for (int32_t j = 0; j < part.faceCount; ++j) {
        const Cface& face = part.faces[size_t(j)];
        // Faces of fewer than three corners have no sides that close: no edge to "no corner".
        const int corners = queueCornerCount(face);
        if (corners < 3) continue;
        for (int k = 0; k < corners; ++k) add(face.index[k], face.index[(k + 1) % corners], j);
    }
    part.edgeCount = int32_t(part.edges.size());
}

// A boundary face is found again in other members by its place in the source mesh.
struct StitchKey {
    uint16_t sourceFace;
    int16_t corners;
    uint16_t sourceCorners[4];
    friend bool operator==(const StitchKey&, const StitchKey&) = default;
};

struct StitchKeyHash {
    size_t operator()(const StitchKey& k) const {
        uint64_t h = uint64_t(k.sourceFace) << 3 | uint64_t(k.corners & 7);
        for (int c = 0; c < k.corners; ++c) h = h * 0x9E3779B97F4A7C15ull + k.sourceCorners[c];
        return size_t(h ^ (h >> 29));
    }
};

StitchKey stitchKey(const Cface& face, const CboundaryRecord& record) {
    StitchKey key{record.sourceFace, std::clamp<int16_t>(face.cornerCount, 0, 4), {}};
    for (int c = 0; c < key.corners; ++c) key.sourceCorners[c] = record.sourceCorners[c];
    return key;
}

// A boundary corner that lies in the part's own member: a member vertex number below its count.
bool ownCorner(const CskelPart& part, uint16_t corner) {
    return corner != kOutsideCorner && corner != kNoCorner && corner < part.vertexCount;
}

}  // namespace

void CskelInstance::clear() {
    // The window keeps pointers into the parts: it lets go of them first.
    windowLink().forgetParts();
    freeAll();
}

void CskelInstance::freeAll() {
    std::vector<CskelPart>().swap(parts);
    std::vector<Cface>().swap(stitchedFaces);
    std::vector<Cvertex>().swap(vertexArray);
    std::vector<Cface>().swap(allFaces);
    stitchedFaceCount = allFaceCount = partCount = vertexCount = 0;
}

void CskelInstance::rebuild() {
    if (!g_activeSkelName.empty()) {
        build(g_activeSkelName.view());
        return;
    }
    clear();
}

void CskelInstance::build(std::string_view name) {
    rootPosition = Cvector3();
    rootRotation = Cvector3();
    clear();
    // Nothing was drawn from a build that failed: no part of it reached the window.
    if (!buildParts(name)) freeAll();
    CskelWindowLink& window = windowLink();
    if (window.inAnimationMode()) {
        if (parts.empty())
            window.leaveAnim();
        else
            window.reposeAtTime();
    }
}

bool CskelInstance::buildParts(std::string_view name) {
    if (g_members.empty()) return false;
    const CskelDef* definition = findSkelDef(name);
    if (!definition) return false;
    const Cmodel* model = findModel(definition->model.view());
    if (!model) return false;
    const int32_t n = std::min(model->nodeCount(), kMaxModelNodes);
    if (n == 0) return false;

    // Nodes and links, in table order.
    parts.resize(size_t(n));
    partCount = n;
    std::vector<int32_t> parentOf(size_t(n), -1), slotOf(size_t(n), -1), childrenSeen(size_t(n), 0);
    for (int32_t i = 0; i < n; ++i) parentOf[i] = model->parentIndex(i);
    bool anyMember = false;
    for (int32_t i = 0; i < n; ++i) {
        CskelPart& part = parts[size_t(i)];
        part.partIndex = i;
        part.name = model->nodes[size_t(i)].name;
        part.character = this;
        const int32_t p = parentOf[i];
        // Only an earlier node can be a parent: a node is never linked under itself or a later
        // one, so no child list loops.
        CskelPart* parentPart = p >= 0 && p < i ? &parts[size_t(p)] : nullptr;
        const int k = p >= 0 ? childrenSeen[size_t(p)] : 0;
        const CcharacterName& memberName = definition->members[i];
        const Cmember* member = memberName.empty() ? nullptr : findMember(memberName.view());
        auto link = [&] {
            part.parent = parentPart;
            part.nextSibling = parentPart->firstChild;
            parentPart->firstChild = &part;
        };
        if (member) {
            anyMember = true;
            part.member = member;
            if (p < 0) {
                part.offset = member->pivot;
                part.boneEnd = member->slots[0] - member->pivot;
            } else if (parentPart && parentPart->member) {
                link();
                const Cmember& parentMember = *parentPart->member;
                const Cvector3 at = attachmentPoint(parentMember, k);
                part.pivot = at - parentMember.pivot;
                part.offset = at;
                part.boneEnd = member->slots[0] - member->pivot;
                if (k < kMemberSlotCount) slotOf[size_t(i)] = k;
            }
            copyMemberMesh(part, *member);
        } else if (parentPart) {
            link();
            if (parentPart->member)
                part.pivot = part.offset = attachmentPoint(*parentPart->member, k);
        }
        if (p >= 0) ++childrenSeen[size_t(p)];
    }
    if (!anyMember) return false;

    restOrientation(slotOf);
    if (!joinVertices()) return false;
    for (CskelPart& part : parts) prepareMesh(part);
    stitch();
    for (CskelPart& part : parts) part.member = nullptr;

    for (const CskelPart& part : parts)
        for (const Cface& face : part.faces) allFaces.push_back(face);
    allFaces.insert(allFaces.end(), stitchedFaces.begin(), stitchedFaces.end());
    for (Cface& face : allFaces) face.reverse();
    allFaceCount = int32_t(allFaces.size());
    return true;
}

void CskelInstance::copyMemberMesh(CskelPart& part, const Cmember& member) {
    part.vertices = member.vertexCopies;
    for (Cvertex& v : part.vertices) v.colour = Ccolour{128, 128, 128, 128};
    part.vertexCount = int32_t(part.vertices.size());
    // A face is kept only when every corner it draws names one of the part's vertices.
    part.faces.reserve(member.innerFaces.size());
    for (const Cface& face : member.innerFaces) {
        const int corners = queueCornerCount(face);
        bool inside = corners > 0;
        for (int k = 0; k < corners; ++k) inside &= face.index[k] < part.vertexCount;
        if (inside) part.faces.push_back(face);
    }
    part.faceCount = int32_t(part.faces.size());
    if (part.faceCount > 0 && part.vertexCount > 0) makeEdges(part);
}

void CskelInstance::restOrientation(const std::vector<int32_t>& slotOf) {
    for (CskelPart& part : parts) {
        if (!part.member) continue;
        const Cmember& member = *part.member;
        Cvector3 d = member.point2 - member.pivot;
        const bool noDirection = nearZero(d);
        if (noDirection) d = Cvector3(0, 0, 1);
        Cmatrix34 b;
        if (part.parent) {
            const Cmember& parentMember = *part.parent->member;
            const int32_t k = slotOf[size_t(part.partIndex)];
            bool axes = false;
            if (k >= 0) {
                d.normalize();
                Cvector3 s = parentMember.slots[k] - parentMember.pivot;
                // A slot on the parent's pivot gives no second axis: looked along d instead.
                if (s.normalize() && std::fabs(vecDot(s, d)) <= 0.99999f && !noDirection) {
                    Cvector3 nAxis, uAxis;
                    vecCross(nAxis, s, d);
                    nAxis.normalize();
                    vecCross(uAxis, nAxis, d);
                    b.fromAxes(uAxis, nAxis, d);
                    axes = true;
                }
            }
            if (!axes) b.lookAt(Cvector3(), d);
            Cmatrix34 m;
            matMultiply(m, inverseOf(part.parent->world), inverseOf(b));
            m.eulerAngles(part.rotation);
        } else {
            b.lookAt(Cvector3(), d);
            inverseOf(b).eulerAngles(part.rotation);
        }
        part.restRotation = part.rotation;
        const Cmatrix34 toBone = inverseOf(b);
        for (Cvertex& v : part.vertices) {
            const Cvector3 p = toBone.transform(Cvector3(v.x, v.y, v.z));
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
        }
        if (part.parent) {
            const Cmatrix34 parentRotation = rotationOnly(part.parent->world);
            part.pivot = parentRotation.transform(part.pivot) * -1.0f;
            part.boneEnd = parentRotation.transform(part.boneEnd);
        }
        updateWorld();
    }
}

bool CskelInstance::joinVertices() {
    int64_t total = 0;
    for (const CskelPart& part : parts) total += part.vertexCount;
    if (total > kMaxVertices) {
        platform::showMessage("Squelette trop grand : " + std::to_string(total) +
                              " sommets, 65535 au plus.");
        return false;
    }
    vertexCount = int32_t(total);
    vertexArray.reserve(size_t(total));
    for (CskelPart& part : parts) {
        part.firstVertex = int32_t(vertexArray.size());
        vertexArray.insert(vertexArray.end(), part.vertices.begin(), part.vertices.end());
    }
    for (CskelPart& part : parts) {
        part.vertexArray = vertexArray.data();
        // Only real corners move: "no corner" stays, so triangles stay triangles.
        for (Cface& face : part.faces) {
            const int corners = queueCornerCount(face);
            for (int k = 0; k < corners; ++k)
                face.index[k] = uint16_t(face.index[k] + part.firstVertex);
        }
    }
    return true;
}

void CskelInstance::prepareMesh(CskelPart& part) {
    if (part.faceCount == 0 || part.vertexCount == 0) return;
    const auto position = [&](uint16_t corner) {
        const Cvertex& v = vertexArray[corner];
        return Cvector3(v.x, v.y, v.z);
    };
    // Faces without three corners have no plane; they and unused vertices keep zero normals.
    part.faceNormals.assign(size_t(part.faceCount), Cvector3());
    part.vertexNormals.assign(size_t(part.vertexCount), Cvector3());
    for (int32_t j = 0; j < part.faceCount; ++j) {
        const Cface& face = part.faces[size_t(j)];
        const int corners = queueCornerCount(face);
        if (corners < 3) continue;
        const Cvector3 a = position(face.index[0]);
        Cvector3 normal;
        vecCross(normal, position(face.index[1]) - a, position(face.index[2]) - a);
        normal.normalize();
        part.faceNormals[size_t(j)] = normal;
        for (int k = 0; k < corners; ++k) {
            Cvector3& sum = part.vertexNormals[size_t(face.index[k] - part.firstVertex)];
            sum = sum + normal;
        }
    }
    for (Cvector3& normal : part.vertexNormals) normal.normalize();

    const float noUv[4][2] = {};
    for (const Cface& face : part.faces) {
        if (!(face.attributes & kFaceReflection)) continue;
        const uint32_t attributes = (face.attributes & kFaceHalfbrite)
                                        ? kReflectionHalfbriteAttributes
                                        : kReflectionAttributes;
        Cface overlay;
        if (queueCornerCount(face) == 3) {
            overlay = Cface::makeTexTriangle(attributes, Ccolour{255, 255, 255, kReflectionAlpha},
                                             face.index[0], face.index[1], face.index[2], noUv,
                                             kReflectionBank);
        } else {
            overlay.colour.a = kReflectionAlpha;
            overlay.makeTexQuad(attributes, face.index[0], face.index[1], face.index[2],
                                face.index[3], noUv, kReflectionBank);
        }
        part.reflectionFaces.push_back(overlay);
    }
    part.reflectionFaceCount = int32_t(part.reflectionFaces.size());
}

void CskelInstance::stitch() {
    // Every boundary face of every member, by its place in the source mesh, in part then face
    // order.
    struct Holder {
        int32_t part;
        int32_t face;
    };
    std::unordered_map<StitchKey, std::vector<Holder>, StitchKeyHash> holders;
    for (const CskelPart& part : parts) {
        if (!part.member) continue;
        const Cmember& m = *part.member;
        const size_t count = std::min(m.boundaryFaces.size(), m.boundaryRecords.size());
        for (size_t f = 0; f < count; ++f)
            holders[stitchKey(m.boundaryFaces[f], m.boundaryRecords[f])].push_back(
                {part.partIndex, int32_t(f)});
    }
    for (const CskelPart& part : parts) {
        if (!part.member) continue;
        const Cmember& m = *part.member;
        const size_t count = std::min(m.boundaryFaces.size(), m.boundaryRecords.size());
        for (size_t f = 0; f < count; ++f) {
            Cface copy = m.boundaryFaces[f];
            const int corners = std::clamp<int>(copy.cornerCount, 0, 4);
            const std::vector<Holder>& others =
                holders[stitchKey(m.boundaryFaces[f], m.boundaryRecords[f])];
            int resolved = 0;
            for (int c = 0; c < corners; ++c) {
                const uint16_t corner = m.boundaryFaces[f].index[c];
                if (ownCorner(part, corner)) {
                    copy.index[c] = uint16_t(part.firstVertex + corner);
                    ++resolved;
                    continue;
                }
                // The member that holds this corner; a later match overwrites an earlier one,
                // and the corner counts once however many members hold it.
                bool found = false;
                for (const Holder& holder : others) {
                    if (holder.part == part.partIndex) continue;
                    const CskelPart& other = parts[size_t(holder.part)];
                    const uint16_t theirs =
                        other.member->boundaryFaces[size_t(holder.face)].index[c];
                    if (!ownCorner(other, theirs)) continue;
                    copy.index[c] = uint16_t(other.firstVertex + theirs);
                    found = true;
                }
                resolved += found;
            }
            if (corners > 0 && resolved == corners) stitchedFaces.push_back(copy);
        }
    }
    stitchedFaceCount = int32_t(stitchedFaces.size());
}
