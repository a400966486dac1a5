#pragma once

#include "foundation/EditorHooks.h"

// The editor's hooks into the character data: the members follow the scene objects and the
// mesh editing of their source models. The round-trip tool installs them as they are; the
// editor's own hooks derive from them.
class CcharacterHooks : public CeditorHooks {
public:
    void rebuildMembers() override;
    void objectDeleted(const CsceneObject& object) override;
    void memberVertexDeleted(const CsceneModel& model, int v) override;
    void saveMemberUndo(const CsceneModel& model) override;
    void swapMemberUndo(const CsceneModel& model) override;
    void dropMemberUndo(const CsceneModel& model) override;
};
