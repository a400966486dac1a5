/*
 * Answers what the character pages ask of the editor: the current mode, a choice from a dialog, a
 * file name, or the Skel window brought to the front. A single object serves every caller. Choices
 * come back as optionals, empty when the dialog was not accepted.
 */
#include "editor/character/PagesHost.h"

#include <QMdiArea>

#include "character/CharacterPagesHost.h"
#include "editor/ChildWindows.h"
#include "editor/CommandIds.h"
#include "editor/Dialogs.h"
#include "editor/EditMode.h"
#include "editor/FileCommands.h"
#include "editor/MainFrame.h"
#include "editor/ModelerMode.h"

namespace {

class CeditorPagesHost : public CcharacterPagesHost {
public:
    bool modelerModeActive() const override { return g_curMode == &g_modelerMode; }
    std::optional<std::string> askSkeletonModel() override {
        CnewSkeletonDlg dialog;
        // The dialog object is prepared by open before the Qt view shows it, and the choice is
        // read from the same object afterwards.
        dialog.open();
        if (!dialogs_.newSkeleton(dialog)) return std::nullopt;
        return dialog.selected;
    }
    std::optional<std::string> askAnimSkeleton() override {
        CnewAnimDlg dialog;
        dialog.open();
        if (!dialogs_.newAnim(dialog)) return std::nullopt;
        return dialog.selected;
    }
    std::optional<std::string> chooseExportFile(PageFileKind kind,
                                                const std::string& proposal) override {
        // Any kind other than skeleton gets the animation file dialog. The flag is true here, for
        // a file to write, and false for the import.
        return chooseFile(
            kind == PageFileKind::skeleton ? FileDialogKind::skeleton : FileDialogKind::anim, true,
            proposal);
    }
    std::optional<std::string> chooseImportFile() override {
        return chooseFile(FileDialogKind::anim, false);
    }
    void showSkelWindow() override {
        if (!g_skelWnd) return;
        // Only a hidden window triggers tiling, so showing one that is already visible keeps the
        // user's arrangement. It is made visible before the command runs, so that tiling can give
        // it a place.
        if (!g_skelWnd->isVisible()) {
            g_skelWnd->setVisible(true);
            if (g_mainFrame) g_mainFrame->runCommand(ID_WINDOW_TILE_VERT);
        }
        // In front of the other windows, whether it was hidden, behind them or minimised.
        if (g_skelWnd->isMinimized()) g_skelWnd->showNormal();
        if (g_mainFrame) g_mainFrame->mdiArea()->setActiveSubWindow(g_skelWnd);
    }

private:
    CeditorDialogs dialogs_;  // the Qt views
};

// It lives as long as the program, so pages may keep the reference.
CeditorPagesHost g_pagesHost;

}  // namespace

CcharacterPagesHost& editorPagesHost() {
    return g_pagesHost;
}
