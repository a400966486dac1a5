#pragma once

#include "scene/MeshEditWatcher.h"
#include "scene/ObjectDeletionWatcher.h"
#include "scene/RoomCharacters.h"

class Cscene;

// The members' answers to the scene: they follow the objects they take their vertices from, the
// mesh editing of those models, and rebuild from them when the room asks. install() makes them
// a scene's watchers (the round-trip tool and the tests do just that); the editor derives its
// own from them. Models are edited in g_scene only: its watcher is the one mesh editing tells.
class CmemberUpkeep : public CmeshEditWatcher,
                      public CobjectDeletionWatcher,
                      public CroomCharacters {
public:
    ~CmemberUpkeep() override;

    void install(Cscene& scene);
    // The scene they were installed in takes the silent watchers back where these are still its
    // own.
    void remove();

    void vertexDeleted(const CsceneModel& model, int v) override;
    void undoSaved(const CsceneModel& model) override;
    void undoSwapped(const CsceneModel& model) override;
    void undoDropped(const CsceneModel& model) override;
    void objectDeleted(const CsceneObject& object) override;
    void rebuildMembers() override;
    // The posed character follows the lists and the active skeleton; the Skel window is told
    // through its link.
    void rebuildPosedCharacter() override;
    void emptyPosedCharacter() override;
    void leaveAnimation() override;
    void clearActiveSkeleton() override;

private:
    Cscene* scene_ = nullptr;
};
