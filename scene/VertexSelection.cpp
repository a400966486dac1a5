// The vertex selection that most mesh tools act on, the face-based picks, and the bookkeeping
// that keeps every index into the mesh valid when faces and vertices go.
#include <algorithm>

#include "scene/SceneModel.h"

int32_t g_vertexSelection[kMaxPicks] = {};
int32_t g_vertexSelectionCount = 0;
int32_t g_faceVertexList[kMaxPicks] = {};
int32_t g_faceVertexCount = 0;

namespace {

bool contains(const int32_t* list, int32_t count, int32_t v) {
    return std::find(list, list + count, v) != list + count;
}

// Removes the entries the test picks, keeping the order; the new count.
template <class Test>
int32_t removeEntries(int32_t* list, int32_t count, Test test) {
    return int32_t(std::remove_if(list, list + count, test) - list);
}

// A deleted vertex leaves a list and the higher indices move down.
int32_t renumberAfterVertex(int32_t* list, int32_t count, int32_t v) {
    count = removeEntries(list, count, [v](int32_t e) { return e == v; });
    for (int32_t i = 0; i < count; ++i)
        if (list[i] > v) --list[i];
    return count;
}

// The face that follows a deleted one: dropped with it, or one place lower after it.
int32_t renumberedFace(int32_t kept, int32_t deleted) {
    return kept == deleted ? -1 : kept > deleted ? kept - 1 : kept;
}

}  // namespace

// --- Picking

void CsceneModel::pickVertex(int v) {
    if (v < 0) v = hotVertex;
    if (!isVertex(v) || g_vertexSelectionCount >= kMaxPicks) return;
    if (g_vertexSelectionCount > 0 && g_vertexSelection[g_vertexSelectionCount - 1] == v) return;
    g_vertexSelection[g_vertexSelectionCount++] = v;
}

void CsceneModel::unpickVertex() {
    for (int32_t i = g_vertexSelectionCount - 1; i >= 0; --i) {
        if (g_vertexSelection[i] != hotVertex) continue;
        std::copy(g_vertexSelection + i + 1, g_vertexSelection + g_vertexSelectionCount,
                  g_vertexSelection + i);
        --g_vertexSelectionCount;
        return;
    }
}

void CsceneModel::clearPicks() {
    g_vertexSelectionCount = 0;
    g_faceVertexCount = 0;
}

void CsceneModel::pickAll() {
    g_vertexSelectionCount = std::clamp<int32_t>(mesh.vertexCount, 0, kMaxPicks);
    for (int32_t i = 0; i < g_vertexSelectionCount; ++i) g_vertexSelection[i] = i;
}

int CsceneModel::isPicked(int v) const {
    return contains(g_vertexSelection, g_vertexSelectionCount, v) ? 1 : 0;
}

void CsceneModel::collectFaceVertices(int f) {
    if (!isFace(f)) return;
    const Cface& face = mesh.faces[f];
    for (int k = 0; k < face.corners(); ++k) {
        const int32_t v = face.index[k];
        if (g_faceVertexCount >= kMaxPicks) return;
        if (isVertex(v) && !contains(g_faceVertexList, g_faceVertexCount, v))
            g_faceVertexList[g_faceVertexCount++] = v;
    }
}

namespace {

void selectFaceVertexList() {
    std::copy(g_faceVertexList, g_faceVertexList + g_faceVertexCount, g_vertexSelection);
    g_vertexSelectionCount = g_faceVertexCount;
}

}  // namespace

void CsceneModel::pickFaceVertices() {
    if (!isFace(selectedFace)) return;
    if (g_vertexSelectionCount == 0) g_faceVertexCount = 0;
    collectFaceVertices(selectedFace);
    // Every face that shares a vertex with the list adds its own: the walk spreads over the
    // whole connected part, reading the list's length again after every step.
    for (int32_t i = 0; i < g_faceVertexCount; ++i)
        for (int f = 0; f < mesh.faceCount; ++f)
            if (faceUsesVertex(g_faceVertexList[i], f)) collectFaceVertices(f);
    selectFaceVertexList();
}

void CsceneModel::pickSelectedFaceVertices() {
    if (!isFace(selectedFace)) return;
    if (g_vertexSelectionCount == 0) g_faceVertexCount = 0;
    collectFaceVertices(selectedFace);
    selectFaceVertexList();
}

// --- Indices that follow the mesh

void CsceneModel::faceRemoved(int f) {
    selectedFace = renumberedFace(selectedFace, f);
    textureWindowFace = renumberedFace(textureWindowFace, f);
    previousTextureWindowFace = renumberedFace(previousTextureWindowFace, f);
}

void CsceneModel::vertexRemoved(int v) {
    hotVertex = hotVertex == v ? -1 : hotVertex > v ? hotVertex - 1 : hotVertex;
    draggedVertex = -1;
    collectedCount = renumberAfterVertex(collectedVertices, std::clamp(collectedCount, 0, 4), v);
    g_vertexSelectionCount = renumberAfterVertex(g_vertexSelection, g_vertexSelectionCount, v);
    g_faceVertexCount = renumberAfterVertex(g_faceVertexList, g_faceVertexCount, v);
}

void CsceneModel::dropStaleIndices() {
    if (!isVertex(hotVertex)) hotVertex = -1;
    if (!isVertex(draggedVertex)) draggedVertex = -1;
    if (!isFace(selectedFace)) selectedFace = -1;
    if (!isFace(textureWindowFace)) textureWindowFace = -1;
    if (!isFace(previousTextureWindowFace)) previousTextureWindowFace = -1;
    const auto outside = [this](int32_t v) { return !isVertex(v); };
    collectedCount = removeEntries(collectedVertices, std::clamp(collectedCount, 0, 4), outside);
    g_vertexSelectionCount = removeEntries(g_vertexSelection, g_vertexSelectionCount, outside);
    g_faceVertexCount = removeEntries(g_faceVertexList, g_faceVertexCount, outside);
}
