#pragma once

#include <QLabel>
#include <QMainWindow>

#include <functional>

class CviewWindow;
class QActionGroup;
class QLabel;
class QMdiArea;
class QToolBar;

// The main window: the MDI area with the four view windows, the menus, the status bar with its
// progress pane, and the room and module palettes.
class CMainFrame : public QMainWindow {
public:
    CMainFrame();

    QMdiArea* mdiArea() const { return mdiArea_; }
    QToolBar* roomPalette() const { return roomPalette_; }
    QToolBar* modulePalette() const { return modulePalette_; }
    QWidget* progressPane() const { return progressPane_; }
    // The action of a command id, or null.
    QAction* action(int id) const;

    void createPalettes();
    // Runs a command as the menu or a palette button would.
    void runCommand(int id);
    // Whether the command's work is built: the menu items and palette buttons of the others are
    // greyed, so that nothing pretends to work.
    bool commandBuilt(int id);
    // Shows a button of the room palette's check group pressed, without running its command.
    void checkRoomButton(int id);

    void onFileLoad();
    void onFileSave();
    void onFileSaveAs();
    // A new random level in place of the generated content.
    void onModuleGenerate();
    void onWindowToggle(QWidget* window);
    // The lighting commands: the scene lit by ray cast (0) or radiosity (1), then the Preview
    // shown and made the active view.
    void onModuleLighting(int mode);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createMenus();
    QAction* addCommand(QMenu* menu, int id, const char* text);
    // What the command does; nothing for a command whose work is not built yet.
    std::function<void()> handlerOf(int id);
    void greyUnbuiltCommands();

    QMdiArea* mdiArea_;
    QLabel* progressPane_;
    QToolBar* roomPalette_ = nullptr;
    QToolBar* modulePalette_ = nullptr;
    QActionGroup* roomTools_ = nullptr;
    CviewWindow* activeView_ = nullptr;  // the view that was activated last
};

extern CMainFrame* g_mainFrame;
