#pragma once

class CsceneModel;

// What mesh editing tells whoever keeps data indexed by a model's vertices (the members that take
// their vertices from it), so that it stays in step: vertex v of the model's mesh has been
// deleted; the model's single undo copy is saved, swapped (undo and redo alike) or dropped.
// The scene holds it (Cscene::setMeshEditWatcher); silent until one is handed in.
class CmeshEditWatcher {
public:
    virtual ~CmeshEditWatcher() = default;

    virtual void vertexDeleted(const CsceneModel&, int /*v*/) {}
    virtual void undoSaved(const CsceneModel&) {}
    virtual void undoSwapped(const CsceneModel&) {}
    virtual void undoDropped(const CsceneModel&) {}
};
