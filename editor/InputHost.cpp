#include "editor/InputHost.h"

#include <QApplication>
#include <QMdiArea>

#include "editor/ChildWindows.h"
#include "editor/InputHook.h"
#include "editor/MainFrame.h"
#include "editor/ViewWidget.h"
#include "editor/VoiceLink.h"

namespace {

class CqtInputHost : public CinputHost {
public:
    void postQuit() override { QApplication::quit(); }
    void activateModeler() override {
        if (g_modelerWnd && g_mainFrame) g_mainFrame->mdiArea()->setActiveSubWindow(g_modelerWnd);
    }
    // A view keeps the mouse from a press to its release by itself.
    void captureMouse(void*) override {}
    void releaseMouse() override {}
    void modelerClientOrigin(int& x, int& y) override {
        const QPoint origin =
            g_modelerWnd ? g_modelerWnd->view()->mapToGlobal(QPoint(0, 0)) : QPoint();
        x = origin.x();
        y = origin.y();
    }
    bool skelWindowActive() override { return g_skelWnd && g_skelWnd->isActiveChild(); }
    void skelWheel(int32_t delta) override { g_skelWnd->onWheel(delta); }
    int voiceCommand(int32_t id, intptr_t param) override {
        return voiceLink().onCommand(id, param);
    }
};

CqtInputHost g_qtHost;

}  // namespace

void installInputHost() {
    setInputHost(&g_qtHost);
}
