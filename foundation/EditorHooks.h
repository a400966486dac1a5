#pragma once

#include <string>

// The few places where the engine, the scene and the character code reach the editor above them.
// The editor installs its implementation; until then (and in tests) every call does nothing.

enum class PageGroup { general, members, skeletons, models, animations };
enum class ViewWindow { modeler, texture, preview, skel };

class CeditorHooks {
public:
    virtual ~CeditorHooks() = default;

    // Refresh a group of property pages.
    virtual void refreshPages(PageGroup) {}
    // The Texture window shows this texture bank.
    virtual void showTextureBank(int /*bank*/) {}
    // What a view shows has changed.
    virtual void markForRedraw(ViewWindow) {}
    // The new-object dialog; false when cancelled. name holds the proposal and receives the answer.
    virtual bool askObjectName(std::string& /*name*/) { return false; }
    virtual void setModelerTitle(const std::string&) {}
    // Makes the room mode the current edit mode.
    virtual void returnToRoomMode() {}
};

CeditorHooks& editorHooks();
// Installs the editor's hooks (not owned); null restores the silent ones.
void setEditorHooks(CeditorHooks* hooks);
