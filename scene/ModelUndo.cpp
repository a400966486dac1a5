// The single undo level, shared by all models: a copy of the edited model and of the vertex
// selection, exchanged with the model by an undo, so that undoing again redoes. The members that
// follow the edited model hear of it through the scene's watcher.
#include <algorithm>

#include "scene/Scene.h"
#include "scene/SceneModel.h"

CsceneModel g_undoModel;
CsceneModel g_undoSwapModel;
int32_t g_undoSelection[kMaxPicks] = {};
int32_t g_undoSelectionCount = 0;
int32_t g_undoValid = 0;

void CsceneModel::saveMemberUndo() {
    g_scene.meshEditWatcher().undoSaved(*this);
}

void CsceneModel::saveUndo() {
    saveMemberUndo();
    std::copy(g_vertexSelection, g_vertexSelection + g_vertexSelectionCount, g_undoSelection);
    g_undoSelectionCount = g_vertexSelectionCount;
    g_undoModel.copyFrom(*this);
    g_undoValid = 1;
}

void CsceneModel::undo() {
    if (!g_undoValid) return;
    g_undoSwapModel.copyFrom(*this);
    copyFrom(g_undoModel);
    g_undoModel.copyFrom(g_undoSwapModel);
    const int32_t n = std::max(g_vertexSelectionCount, g_undoSelectionCount);
    std::swap_ranges(g_vertexSelection, g_vertexSelection + n, g_undoSelection);
    std::swap(g_vertexSelectionCount, g_undoSelectionCount);
    g_scene.meshEditWatcher().undoSwapped(*this);
    // The copy keeps no hot vertex, faces or drag: whatever pointed into the other mesh goes,
    // and a drag under way ends rather than move a vertex of the restored mesh.
    draggedVertex = -1;
    dropStaleIndices();
}

void CsceneModel::dropUndo() {
    g_undoValid = 0;
    g_scene.meshEditWatcher().undoDropped(*this);
}
