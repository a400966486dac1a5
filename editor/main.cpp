// The editor: a Qt application whose start-up, frames and shut-down CeditorApp drives.
#include <QApplication>

#include <string>

#include "editor/EditorApp.h"
#include "voice/VoiceEditorLink.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName("Tarvel");
    std::string commandLine;
    for (int i = 1; i < argc; ++i) commandLine += std::string(i > 1 ? " " : "") + argv[i];
    int code = 1;
    {
        CeditorApp app(&voiceCommands());
        if (app.initInstance(commandLine)) code = app.exitInstance(QApplication::exec());
    }
    return code;
}
