#pragma once

#include <string>
#include <vector>

class CsceneObject;
class CsceneModel;

// The few places where the engine, the scene and the character code reach the editor above them.
// The editor installs its implementation; until then (and in tests) every call does nothing.

enum class PageGroup { general, members, skeletons, models, animations };
enum class ViewWindow { modeler, texture, preview, skel };
// What the new-object dialog answered: a typed name, or else a name chosen in its list.
struct ObjectNameChoice {
    std::string typed;
    std::string selected;
};

class CeditorHooks {
public:
    virtual ~CeditorHooks() = default;

    // Refresh a group of property pages.
    virtual void refreshPages(PageGroup) {}
    // The Texture window shows this texture bank (and is shown when hidden).
    virtual void showTextureBank(int /*bank*/) {}
    // The bank the Texture window shows; 0 without the window.
    virtual int textureWindowBank() { return 0; }
    // What a view shows has changed.
    virtual void markForRedraw(ViewWindow) {}
    virtual void setModelerTitle(const std::string&) {}
    // Makes the room mode the current edit mode.
    virtual void returnToRoomMode() {}

    // The new-object dialog over a list of existing names; false unless it ended with OK.
    virtual bool askNewObject(const std::vector<std::string>& /*existingNames*/,
                              ObjectNameChoice& /*choice*/) {
        return false;
    }
    // The mouse capture is released (a dialog is about to open).
    virtual void releaseMouseCapture() {}

    // The posed character is built again from the current lists.
    virtual void rebuildPosedCharacter() {}
    // Every member is built again from its source model.
    virtual void rebuildMembers() {}
    // The Skel window leaves animation mode (when it exists).
    virtual void leaveAnimation() {}
    // No skeleton is active any more.
    virtual void clearActiveSkeleton() {}
    // A scene object is about to be freed: drop every reference to it (the room mode's texture
    // source, the members' source model).
    virtual void objectDeleted(const CsceneObject&) {}

    // Mesh editing keeps the members that take their vertices from the edited model in step:
    // vertex v of its mesh has been deleted; the single undo copy is saved, swapped (undo and
    // redo alike) or dropped.
    virtual void memberVertexDeleted(const CsceneModel&, int /*v*/) {}
    virtual void saveMemberUndo(const CsceneModel&) {}
    virtual void swapMemberUndo(const CsceneModel&) {}
    virtual void dropMemberUndo(const CsceneModel&) {}
};

CeditorHooks& editorHooks();
// Installs the editor's hooks (not owned); null restores the silent ones.
void setEditorHooks(CeditorHooks* hooks);
