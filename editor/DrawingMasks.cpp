/*
 * Switches the pipeline's face queue between drawing masks, reading the current state back from
 * its OR mask; without a pipeline nothing happens.
 */
#include "editor/DrawingMasks.h"

#include "engine/Pipeline3d.h"

void toggleDrawingMasks(bool allFlags) {
    if (!g_pipeline) return;
    CfaceQueue& queue = g_pipeline->faceQueue();
    if (allFlags)
        queue.setFaceFlagMasks(kAllFlagsDrawing);
    else if (queue.faceFlagsOr() & kFaceWireframe)
        queue.setFaceFlagMasks(kNormalDrawing);
    else
        queue.setFaceFlagMasks(kWireframeDrawing);
}
