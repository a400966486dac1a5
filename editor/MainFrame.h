#pragma once

#include <QLabel>
#include <QMainWindow>

#include <functional>

#include "editor/AppCommands.h"
#include "editor/Dialogs.h"
#include "editor/InputHook.h"
#include "editor/RoomToolDisplay.h"
#include "foundation/HostSlot.h"

class CviewWindow;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;

// The main window: the MDI area with the four view windows, the menus, the status bar with its
// progress pane, and the room and module palettes. Dropped files and the application's own
// command go to the application it was made for; its keys, commands and closing pass the input
// hook the application hands it first.
class CMainFrame : public QMainWindow, public CroomToolDisplay {
public:
    CMainFrame(CappCommands& app, CinputHook& inputHook);

    QMdiArea* mdiArea() const { return mdiArea_; }
    QToolBar* roomPalette() const { return roomPalette_; }
    QToolBar* modulePalette() const { return modulePalette_; }
    QWidget* progressPane() const { return progressPane_; }
    // What the last command wants the user to know, in the status bar's first pane; it stays
    // there under the menus' passing texts.
    QString notice() const;
    // The action of a command id, or null.
    QAction* action(int id) const;

    void createPalettes();
    // Runs a command by its id, as the menu, a palette button or a voice command does: the one
    // dispatch of every command, which needs no menu open.
    void runCommand(int id);
    // Whether the command's work is built: the menu items and palette buttons of the others are
    // greyed, so that nothing pretends to work.
    bool commandBuilt(int id);
    // What a menu item shows when its menu opens: whether it may be chosen now, and whether it
    // is checked (a window, the sheet or a palette that is visible).
    struct CommandState {
        bool enabled;
        bool checked;
    };
    CommandState commandState(int id);
    // Shows a button of the room palette's check group pressed, without running its command.
    void checkRoomButton(int id);
    void showCameraTool() override;

    void onFileNew();
    void onFileNewScene();
    void onFileLoad();
    void onFileSave();
    void onFileSaveAs();
    // Exit: the window closes as by its close box, once the command has returned.
    void onFileExit();
    // A new random level in place of the generated content.
    void onModuleGenerate();
    void onWindowToggle(QWidget* window);
    // The lighting commands: the scene lit by ray cast (0) or radiosity (1), then the Preview
    // shown and made the active view.
    void onModuleLighting(int mode);
    // The visible view windows stacked as full-width rows (horizontal) or set side by side as
    // full-height columns (vertical).
    void onWindowTile(bool horizontal);
    // The visible view windows overlapping down and to the right, each of the same size.
    void onWindowCascade();
    void onToolsRemapGlobal();
    void onToolsRefreshMembers();
    void onToolsFilter();

    // The dialogs of its commands: the Qt views unless a test hands in its own.
    ChostSlot<CeditorDialogs> dialogs;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createMenus();
    // Each item of the menu takes its state from commandState.
    void updateMenu(QMenu* menu);
    QAction* addCommand(QMenu* menu, int id, const char* text);
    // What the command does; nothing for a command whose work is not built yet.
    std::function<void()> handlerOf(int id);
    void greyUnbuiltCommands();
    // The visible, not minimised view windows, each back at its normal size, in creation order.
    QList<QMdiSubWindow*> arrangedWindows() const;

    CappCommands& app_;
    CinputHook& inputHook_;
    QMdiArea* mdiArea_;
    QLabel* progressPane_;
    QLabel* noticePane_;
    QToolBar* roomPalette_ = nullptr;
    QToolBar* modulePalette_ = nullptr;
    QActionGroup* roomTools_ = nullptr;
    CviewWindow* activeView_ = nullptr;  // the view that was activated last
};

extern CMainFrame* g_mainFrame;
