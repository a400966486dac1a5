#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Vector3.h"
#include "scene/RadiosityPatch.h"

// A patch as a cell lists it: its plane beside its number, so that the walk reads the cell's
// patches one after the other and tests the planes without reaching for the patches; only a
// segment that crosses a plane looks at the patch itself.
struct CblockerEntry {
    Cvector3 normal;
    float offset = 0;  // -(normal . centre)
    int32_t patch = 0;
    int32_t oneSided = 0;
};

// The patches listed in one voxel cell, those of one plane together: a view into the grid's one
// array.
struct CpatchList {
    const CblockerEntry* entries = nullptr;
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
    void build(const CradiosityPatch* patches, int32_t count, const Cvector3& minimum,
               const Cvector3& maximum);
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
    CpatchList cell(int64_t index) const;

    // The most cells a grid may hold: past it the cells grow by half on every axis.
    static constexpr int64_t kMaxCells = int64_t(1) << 21;

private:
    // Whether patch j cuts the segment: its plane crosses it (from front to back only when it is
    // one-sided) at a point inside the patch.
    bool cellBlocks(const CpatchList& list, const Cvector3& from, const Cvector3& to,
                    int32_t excluded1, int32_t excluded2) const;
    bool cuts(int32_t j, const Cvector3& from, const Cvector3& to) const;
    // Whether the segment, whose ends lie at heights ha and hb over patch j's plane, meets the
    // plane in the direction the patch hides.
    static bool crossesPlane(bool oneSided, float ha, float hb) {
        const bool frontToBack = ha >= 0 && hb <= 0;
        return frontToBack || (!oneSided && ha <= 0 && hb >= 0);
    }
    // The point where the segment meets a plane at those heights.
    static Cvector3 crossingPoint(float ha, float hb, const Cvector3& from, const Cvector3& to);
    // Whether a crossing point of patch j's plane lies on the patch.
    bool onPatch(int32_t j, const Cvector3& crossing) const;
    int32_t cellOf(int axis, double coordinate) const;

    const CradiosityPatch* patches_ = nullptr;
    int32_t patchCount_ = 0;
    std::vector<uint32_t> cellStart_;  // cellCount + 1 offsets into cellPatches_
    std::vector<CblockerEntry> cellPatches_;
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
