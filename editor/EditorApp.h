#pragma once

#include <QObject>
#include <string>

class QTimer;

namespace platform {
class QtUi;
class KeyStateFilter;
}  // namespace platform

// The editor application: start-up, the frame loop in idle time, dropped files and shut-down.
class CeditorApp : public QObject {
public:
    CeditorApp();
    ~CeditorApp() override;

    // Start-up in order: folders, out-of-memory handler, options, error log, windows, engine.
    bool initInstance(const std::string& commandLine);
    bool createWindows();
    // Engine stop, then the exit code of the application.
    int exitInstance(int code);
    // Opens a dropped file by its extension: ".erm" loads the room, ".o3d" and ".asc" import.
    void openDocumentFile(const std::string& path);
    void onToolsBankList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void idle();

    QTimer* frameTimer_;
    platform::QtUi* ui_;
    platform::KeyStateFilter* keyFilter_;
};

extern CeditorApp* g_app;

// The options of a command line: each a case-sensitive substring test of the whole line.
void readOptions(const std::string& commandLine);
