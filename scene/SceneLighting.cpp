// The lighting commands: the switched-on models merged into the lighting mesh, lit by the
// switched-on lamps.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Ui.h"
#include "scene/RadiositySolver.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/SceneLight.h"
#include "scene/SceneModel.h"
#include "scene/WeldIndex.h"

namespace {

constexpr float kLightScale = 0.0078125f;
const Cvector3 kAmbient(0.1f, 0.1f, 0.1f);
// Every face reflects the same share during the run.
const Ccolour kLightingGrey{191, 191, 191, 64};

// Readies the lit copy: every face reflects the same share, and every face but those marked
// Unlit is shaded by its corners' colours, which hold the light. Both renderers draw the light of
// Gouraud faces only, and many models (auto-tiled blocks among them) have none.
void prepareLitCopy(Cmesh& mesh) {
    for (int32_t f = 0; f < mesh.faceCount; ++f) {
        Cface& face = mesh.faces[size_t(f)];
        face.colour = kLightingGrey;
        if (!(face.attributes & kFaceUnlit)) face.attributes |= kFaceGouraud;
    }
}

std::string formatted(const char* format, long long a, long long b) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Lights the mesh under the progress bar: 50 while the patches are made, 100 when the lamps
// have lit them, then the radiosity's own progress.
CradiositySolver::LoopEnd light(Cmesh& mesh, const std::vector<ClightRecord>& lights, int mode,
                                int threads) {
    prepareLitCopy(mesh);
    platform::ProgressBar bar(
        100, mode == 1 ? platform::ProgressBar::cancellable : platform::ProgressBar::plain);
    bar.setPosition(50);
    CradiositySolver solver(threads);
    solver.setup(mesh.faces.data(), mesh.faceCount, mesh.vertices.data(), mesh.vertexCount,
                 lights.data(), int32_t(lights.size()), kAmbient, kLightScale);
    bar.setPosition(100);
    CradiositySolver::LoopEnd end;
    if (mode == 1) {
        // Always ends: at most ten passes per patch, and the user may stop it.
        end = solver.radiosityLoop(int64_t(solver.patchCount) * 10, [&](int percent) {
            bar.setPosition(percent);
            return bar.cancelled();
        });
    }
    solver.writeVertexColours(mesh.faces.data(), mesh.vertices.data(), mesh.vertexCount);
    return end;
}

}  // namespace

int Cscene::countLights() const {
    int n = 0;
    for (const CsceneInstance* i = instances; i; i = i->next)
        n += instanceLight(i) != nullptr && i->on;
    return n;
}

void Cscene::computeLighting(int mode, int threads) {
    if (countLights() == 0) return;

    std::vector<ClightRecord> lights;
    for (const CsceneInstance* i = instances; i; i = i->next) {
        const CsceneLight* light = instanceLight(i);
        if (!light || !i->on) continue;
        lights.push_back({i->position, Cvector3(light->red, light->green, light->blue) * 8});
    }

    // The merge welds each corner to the first vertex already within reach, through an index
    // that keeps it linear in the size of the room.
    lightingMesh.clear();
    CweldIndex weld;
    for (const CsceneInstance* i = instances; i; i = i->next) {
        const CsceneModel* model = instanceModel(i);
        if (!model || !i->on) continue;
        appendWelded(lightingMesh, weld, model->mesh, i->position, i->rotation,
                     kLightingVertexLimit + 1);
    }
    if (weld.count() > kLightingVertexLimit) {
        // Past the Preview's vertex pool the indices would wrap: nothing is lit.
        lightingMesh.clear();
        host().markForRedraw(ViewWindow::preview);
        platform::showMessage(formatted(
            "\311clairage impossible : la sc\350ne fusionn\351e compte %lld sommets, plus que la "
            "limite de %lld.",
            weld.count(), kLightingVertexLimit));
        return;
    }

    if (lightingMesh.faceCount > 0 && lightingMesh.vertexCount > 0) {
        const CradiositySolver::LoopEnd end = light(lightingMesh, lights, mode, threads);
        if (!end.converged) {
            // The light gathered so far stays; say that it is not all of it.
            const char* format =
                end.cancelled
                    ? "Radiosit\351 interrompue \340 %lld %% apr\350s %lld passes : la "
                      "lumi\350re calcul\351e jusque-l\340 est gard\351e."
                    : "Radiosit\351 arr\352t\351e \340 %lld %% apr\350s %lld passes, le plus "
                      "permis : la lumi\350re calcul\351e jusque-l\340 est gard\351e.";
            platform::showMessage(formatted(format, end.percent, end.passes));
        }
    }
    host().markForRedraw(ViewWindow::preview);
}
