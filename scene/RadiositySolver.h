#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/Face.h"
#include "foundation/Vector3.h"
#include "foundation/Vertex.h"
#include "scene/FormFactorCache.h"
#include "scene/RadiosityPatch.h"
#include "scene/VoxelGrid.h"
#include "scene/WorkerPool.h"

// One lamp of a lighting run: where it stands and its colour (the light's powers x 8).
struct ClightRecord {
    Cvector3 position;
    Cvector3 colour;
};

// 4 pi and 2 pi as the form factors use them.
inline constexpr float kFourPi = 12.566371f;
inline constexpr float kTwoPi = 6.2831855f;

// The form factor between two points with their normals; 1 when not finite or above 1.
float pointFormFactor(const Cvector3& p, const Cvector3& q, const Cvector3& normalAtP,
                      const Cvector3& normalAtQ);

// One lighting run: the patches of the lighting mesh, the lamps' direct light, then, on demand,
// progressive-refinement radiosity, and the write-back into the vertex colours.
//
// The work on patches and vertices is spread over a worker pool. Each patch's light is computed
// from what is fixed during that step (the shooter of a pass, the lamps, the geometry), by one
// thread or, in a pass, by several of which one copy is kept, and every sum over patches is taken
// in patch order on the calling thread, so the result is the same to the bit whatever the number
// of threads and however they are scheduled.
class CradiositySolver {
public:
    // threads: how many threads light the patches, the caller included; 0: one per core.
    // formFactorBudget: the bytes that may keep form factors from one pass to the next.
    explicit CradiositySolver(int threads = 0,
                              int64_t formFactorBudget = CformFactorCache::kDefaultBudget);

    std::vector<CradiosityPatch> patches;
    int32_t patchCount = 0;
    Cvector3 totalLight;   // area x unshot after the ambient, plus all that the lamps deliver
    Cvector3 unshotLight;  // area x unshot summed over the patches
    float scale = 0.0078125f;
    float threshold = 0.03f;
    CvoxelGrid grid;

    // Frees the old patches and makes n zeroed ones (0: none).
    void allocPatches(int32_t n);
    // Builds the patches (one per face, in face order), the voxel grid and the direct light.
    void setup(const Cface* faces, int32_t faceCount, const Cvertex* vertices, int32_t vertexCount,
               const ClightRecord* lights, int32_t lightCount, const Cvector3& ambient,
               float lightScale);

    float lightFormFactor(const Cvector3& lightPosition, int32_t receiver) const;
    float patchFormFactor(const Cvector3& point, const Cvector3& normal, int32_t shooter,
                          int32_t receiver) const;
    const CformFactorCache& formFactors() const { return formFactors_; }
    // formFactors: the shooter's row of known form factors, or nullptr.
    void shootToPatch(int32_t shooter, int32_t receiver, float* formFactors = nullptr);
    // Whether the shooter's `shot` is worth sending to the receiver whose unshot is `unshot`.
    bool worthSending(int32_t shooter, const Cvector3& shot, int32_t receiver,
                      const Cvector3& unshot) const;
    // The receiver's unshot and radiosity, as given, after the shooter sends it `shot`.
    void receive(int32_t shooter, const Cvector3& shot, int32_t receiver, Cvector3& unshot,
                 Cvector3& radiosity, float* formFactors) const;

    // How the radiosity loop ended.
    struct LoopEnd {
        int64_t passes = 0;
        int percent = 0;        // the last progress position
        bool converged = true;  // the unshot light fell to 1 % of the total (or there is none)
        bool cancelled = false;
    };
    // Passes until the unshot light is at most 1 % of the total, at most maxPasses of them. The
    // geometry must stay as setup left it: form factors are kept from one pass to the next.
    // After each pass afterPass(percent) is called on this thread; true stops the loop there.
    LoopEnd radiosityLoop(int64_t maxPasses, const std::function<bool(int percent)>& afterPass);

    // The vertex colours from the radiosity of the patches around each vertex.
    void writeVertexColours(const Cface* faces, Cvertex* vertices, int32_t vertexCount);

    // A vertex colour byte from a lit channel: 190 at full light.
    static uint8_t colourByte(float channel);

private:
    void directLight(const ClightRecord* lights, int32_t lightCount);
    // The work of the radiosity passes, in RadiositySolver.cpp.
    class Shooting;

    CworkerPool pool_;
    CformFactorCache formFactors_;
};
