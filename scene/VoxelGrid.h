#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/Vector3.h"
#include "scene/RadiosityPatch.h"

class CworkerPool;

// A patch as a cell lists it: its number, and whether it hides only what lies behind its back.
struct CblockerPatch {
    int32_t patch = 0;
    int32_t oneSided = 0;
};

// One plane of the patches listed in a cell, with the box around those patches' boxes: the walk
// works out the ends' heights over a plane and its crossing point once, and looks at the
// patches only when the crossing lies in that box.
struct CblockerPlane {
    Cvector3 normal;
    float offset = 0;  // -(normal . centre) of its patches
    float low[3] = {};
    float high[3] = {};
    uint32_t first = 0;  // its patches in the grid's one array
    uint32_t count = 0;
};

// What the point-in-patch test reads of a patch, in one place. The widened box has its low ends
// rounded up and its high ends down to floats: a float lies outside these exactly when it lies
// outside the box itself. The edges stand coordinate by coordinate, four at once; a triangle's
// fourth edge has no normal and no offset, so that it turns nothing away.
struct alignas(32) CpatchShape {
    float edgeX[4] = {}, edgeY[4] = {}, edgeZ[4] = {};
    float edgeOffset[4] = {};
    float low[3] = {};
    float high[3] = {};
};

// The planes listed in one voxel cell: a view into the grid's one array.
struct CplaneList {
    const CblockerPlane* planes = nullptr;
    int32_t count = 0;
};

// A uniform grid over the patches that answers whether a segment is hidden. A cell is as large
// as the largest patch on each axis, so that a patch lies in at most two cells per axis; a
// segment is walked cell by cell and tested only against the patches listed where it passes.
//
// Read-only once built: any number of threads may ask isBlocked at once.
class CvoxelGrid {
public:
    // Lists every patch that can hide something (not inert, not see-through) in the cells its
    // box touches. The grid's box is the union of the patch boxes and [minimum, maximum] (an
    // empty box when minimum lies above maximum). The patches must outlive the grid's use.
    // With a pool, the patches are listed and each cell's planes gathered on its threads: the
    // grid comes out the same to the byte.
    void build(const CradiosityPatch* patches, int32_t count, const Cvector3& minimum,
               const Cvector3& maximum, CworkerPool* pool = nullptr);
    void clear();

    // True when some patch other than the excluded ones (-1: none) and not see-through cuts the
    // segment from a to b.
    bool isBlocked(const Cvector3& from, const Cvector3& to, int32_t excluded1,
                   int32_t excluded2) const;
    // The same question asked of every patch in turn.
    bool isBlockedBruteForce(const Cvector3& from, const Cvector3& to, int32_t excluded1,
                             int32_t excluded2) const;

    int64_t cellCount() const { return cellCount_; }
    int32_t cells(int axis) const { return n_[axis]; }
    double cellSize(int axis) const { return size_[axis]; }
    CplaneList cell(int64_t index) const;

    // The most cells a grid may hold: past it the cells grow by half on every axis.
    static constexpr int64_t kMaxCells = int64_t(1) << 21;

private:
    // Whether a patch of the cell cuts the segment: its plane crosses it (from front to back only
    // when it is one-sided) at a point inside the patch.
    bool cellBlocks(const CplaneList& list, const Cvector3& from, const Cvector3& to,
                    int32_t excluded1, int32_t excluded2) const;
    bool cuts(int32_t j, const Cvector3& from, const Cvector3& to) const;
    // Whether the segment, whose ends lie at heights ha and hb over patch j's plane, meets the
    // plane in the direction the patch hides.
    static bool crossesPlane(bool oneSided, float ha, float hb) {
        const bool frontToBack = ha >= 0 && hb <= 0;
        return frontToBack || (!oneSided && ha <= 0 && hb >= 0);
    }
    // The point where the segment meets a plane at those heights.
    static Cvector3 crossingPoint(float ha, float hb, const Cvector3& from, const Cvector3& to) {
        const float wa = std::fabs(hb), wb = std::fabs(ha), sum = wa + wb;
        const Cvector3 p = from * wa + to * wb;
        return {p.x / sum, p.y / sum, p.z / sum};
    }
    // Whether a crossing point of the patch's plane lies on the patch.
    bool onPatch(int32_t patch, const Cvector3& crossing) const;
    int32_t cellOf(int axis, double coordinate) const;

    const CradiosityPatch* patches_ = nullptr;
    int32_t patchCount_ = 0;
    std::vector<uint32_t> cellStart_;  // cellCount + 1 offsets into cellPlanes_
    std::vector<CblockerPlane> cellPlanes_;
    std::vector<CblockerPatch> planePatches_;
    std::vector<CpatchShape> shapes_;  // one per patch
    // Each listed patch's box, widened by the margin: a crossing point must lie in it.
    std::vector<double> patchBoxes_;  // 6 per patch: low x, y, z, high x, y, z
    int64_t cellCount_ = 0;
    int32_t n_[3] = {};
    double min_[3] = {};
    double max_[3] = {};
    double size_[3] = {};
    // Rounding allowance around boxes and segments, from the magnitude of the coordinates.
    double margin_ = 0;
};
