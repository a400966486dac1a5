#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "editor/AppCommands.h"
#include "editor/Dialogs.h"
#include "editor/FrameLoop.h"
#include "editor/InputHook.h"
#include "editor/InputHost.h"
#include "editor/VoiceLink.h"
#include "foundation/HostSlot.h"

class QSocketNotifier;
class QTimer;
class QTranslator;

namespace platform {
class QtUi;
class KeyStateFilter;
}  // namespace platform

// The editor application: start-up, the frame loop in idle time, dropped files and shut-down.
// It wires its parts together: the voice commands it is made with (none: no command is taken, no
// phrase shown) reach the input hook's host and the room mode.
class CeditorApp : public QObject, public CappCommands {
public:
    explicit CeditorApp(CvoiceLink* voice = nullptr);
    ~CeditorApp() override;

    // Start-up in order: folders, out-of-memory handler, options, error log, windows, engine.
    bool initInstance(const std::string& commandLine);
    bool createWindows();
    // Engine stop, then the exit code of the application.
    int exitInstance(int code);
    // Opens a dropped file by its extension: ".erm" loads the room, ".o3d" and ".asc" import.
    void openDocumentFile(const std::string& path) override;
    void onToolsBankList() override;
    // What the windows' input passes through; it asks the windows through the host attached
    // while they exist.
    CinputHook& inputHook() { return inputHook_; }

    // Frames run again at once (a dialog closed, the application became active).
    void resumeFrames();
    // A quit request (Ctrl-C, a termination request): the open menus, boxes and dialogs close as
    // cancelled, none opens any more, and the main window closes as Exit closes it.
    void quitAtOnce();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One frame, then the timer is set for the next one: at the screen's rate, or at the next
    // blink phase while the editor is at rest. While a dialog, box or menu is open, or the
    // application is inactive, the timer stays stopped until something resumes it.
    void idle();
    void finishQuit();
    void listenForQuitRequests();

    QTimer* frameTimer_;
    CframeClock frameClock_;
    CrestWatch restWatch_;
    QSocketNotifier* quitNotifier_ = nullptr;
    bool quitting_ = false;
    platform::QtUi* ui_;
    platform::KeyStateFilter* keyFilter_;
    // Qt's texts in French from the start to the exit, and not beyond.
    std::unique_ptr<QTranslator> french_;
    CeditorDialogs dialogs_;  // the Qt views
    ChostSlot<CvoiceLink> voice_;
    CqtInputHost inputHost_;
    CinputHook inputHook_;
};

extern CeditorApp* g_app;

// The options of a command line: each a case-sensitive substring test of the whole line.
void readOptions(const std::string& commandLine);
