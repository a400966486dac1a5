/*
 * Connects the scene's upward calls to the editor's windows, property sheet and modes. One host
 * object, created on first install, registers itself with the scene as host, as texture window
 * link and as member upkeep, and detaches the first two when it is deleted. Its answers reach the
 * windows through global pointers that are null before the windows are created and after
 * shut-down, so the calls that use them test them first.
 */
#include "editor/EditorHost.h"

#include "character/MemberUpkeep.h"
#include "editor/ChildWindows.h"
#include "editor/Dialogs.h"
#include "editor/ModelerMode.h"
#include "editor/PropertySheet.h"
#include "editor/RoomMode.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/SceneModel.h"
#include "scene/TextureWindowLink.h"

namespace {

// The windows and modes behind the scene's calls upward.
class CeditorHost : public CsceneHost, public CtextureWindowLink, public CmemberUpkeep {
public:
    void install() {
        CmemberUpkeep::install(g_scene);
        g_scene.setHost(this);
        g_scene.setTextureWindowLink(this);
    }
    // The scene holds plain pointers to this object, so they are cleared before it goes; otherwise
    // the next scene call would reach freed memory.
    ~CeditorHost() override {
        g_scene.setHost(nullptr);
        g_scene.setTextureWindowLink(nullptr);
    }

    void refreshPages(PageGroup group) override {
        // The scene can ask for a refresh before the sheet is created; the request is then
        // dropped.
        if (!g_propSheet) return;
        switch (group) {
            case PageGroup::general:
                g_propSheet->refreshGeneral();
                break;
            case PageGroup::members:
                g_propSheet->refreshMembers();
                break;
            case PageGroup::skeletons:
                g_propSheet->refreshSkeletons();
                break;
            case PageGroup::models:
                g_propSheet->refreshModels();
                break;
            case PageGroup::animations:
                g_propSheet->refreshAnims();
                break;
        }
    }
    void showBank(int bank) override {
        if (!g_textureWnd) return;
        // A hidden Texture window is brought up first, so asking for a bank also makes it visible.
        if (!g_textureWnd->isVisible()) g_textureWnd->show();
        g_textureWnd->setTexture(bank);
    }
    // Without a Texture window the answer is bank 0, the one the window is given at start-up.
    int bank() override { return g_textureWnd ? g_textureWnd->currentTexture() : 0; }
    void markForRedraw(ViewWindow view) override {
        // Stays null for a window that does not exist, and the mark is then skipped.
        CviewWindow* window = nullptr;
        switch (view) {
            case ViewWindow::modeler:
                window = g_modelerWnd;
                break;
            case ViewWindow::texture:
                window = g_textureWnd;
                break;
            case ViewWindow::preview:
                window = g_previewWnd;
                break;
            case ViewWindow::skel:
                window = g_skelWnd;
                break;
        }
        if (window) window->setRedraw();
    }
    void setModelerTitle(const std::string& title) override {
        if (!g_modelerWnd) return;
        // A room's name is its file prefix, which ends in the dot before the extensions: the
        // title shows the room without it.
        std::string_view shown = title;
        // Only one dot is removed, and a title that is just "." is kept: "cave." shows as "cave".
        if (shown.size() > 1 && shown.back() == '.') shown.remove_suffix(1);
        g_modelerWnd->setWindowTitle(QString::fromLatin1(shown.data(), qsizetype(shown.size())));
    }
    void returnToRoomMode() override {
        // The undo copy of the model being edited goes with model editing: the model may be
        // about to be deleted, and the next edit starts without one anyway.
        if (g_curMode == &g_modelerMode)
            if (const CsceneModel* edited = instanceModel(g_scene.current)) undoDropped(*edited);
        // Set whichever mode was current; the undo copy above is dropped only when model editing
        // was.
        g_curMode = &g_roomMode;
    }
    bool askNewObject(const std::vector<std::string>& names, ObjectNameChoice& choice) override {
        CnewObjectDlg dialog;
        dialog.open(names);
        // On cancel, choice is left untouched and false tells the caller to create or place
        // nothing.
        if (!dialogs_.newObject(dialog)) return false;
        choice = {dialog.name, dialog.selected};
        return true;
    }
    void objectDeleted(const CsceneObject& object) override {
        // This override replaces the upkeep's own version, so that one is called by its qualified
        // name; without the qualifier the function would call itself forever. Both modes are then
        // told, whichever is current, as either may refer to the object.
        CmemberUpkeep::objectDeleted(object);
        g_roomMode.objectDeleted(object);
        g_modelerMode.objectDeleted(object);
    }

private:
    CeditorDialogs dialogs_;  // the Qt views
};

CeditorHost* g_host = nullptr;

}  // namespace

// Can be called again: the existing host is kept and only registered anew.
void installEditorHost() {
    if (!g_host) g_host = new CeditorHost;
    g_host->install();
}

// The application calls this after the engine stops, because the scene's reset still retitles and
// refreshes windows through the host. A second call does nothing, since deleting a null pointer
// has no effect.
void removeEditorHost() {
    delete g_host;
    g_host = nullptr;
}
