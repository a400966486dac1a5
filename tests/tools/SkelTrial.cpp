// Starts the editor on the sample character room with its skeleton active and the Skel window
// shown, for trying the Skel window by hand before the character pages can activate a skeleton.
// "anim" as the first argument also opens the room's first animation in the window.
#include <QApplication>
#include <QTimer>

#include <cstring>
#include <string>

#include "character/SkelInstance.h"
#include "editor/ChildWindows.h"
#include "editor/EditorApp.h"
#include "scene/Scene.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName("Tarvel");
    const bool anim = argc > 1 && std::strcmp(argv[1], "anim") == 0;
    int code = 1;
    {
        CeditorApp app;
        if (!app.initInstance("")) return 1;
        QTimer::singleShot(0, [anim] {
            if (!g_scene.loadRoom("data/rooms/figure.")) return;
            g_activeSkelName.set("figure");
            g_skelInstance.rebuild();
            g_skelWnd->show();
            g_skelWnd->setFocus();
            if (anim) g_skelWnd->showAnim(0);
            g_skelWnd->requestRedraw();
        });
        code = app.exitInstance(QApplication::exec());
    }
    return code;
}
