/*
 * Answers the input hook's requests by acting on the main frame, the Modeler window and the Skel
 * window through their global pointers.
 */
#include "editor/InputHost.h"

#include <QApplication>
#include <QMdiArea>

#include "editor/ChildWindows.h"
#include "editor/MainFrame.h"
#include "editor/ViewWidget.h"

void CqtInputHost::postQuit() {
    QApplication::quit();
}

void CqtInputHost::activateModeler() {
    if (g_modelerWnd && g_mainFrame) g_mainFrame->mdiArea()->setActiveSubWindow(g_modelerWnd);
}

void CqtInputHost::modelerClientOrigin(int& x, int& y) {
    const QPoint origin = g_modelerWnd ? g_modelerWnd->view()->mapToGlobal(QPoint(0, 0)) : QPoint();
    x = origin.x();
    y = origin.y();
}

bool CqtInputHost::skelWindowActive() {
    return g_skelWnd && g_skelWnd->isActiveChild();
}

void CqtInputHost::skelWheel(int32_t delta) {
    // Needs g_skelWnd set: the hook calls this only after skelWindowActive has returned true.
    g_skelWnd->onWheel(delta);
}

int CqtInputHost::voiceCommand(int32_t id, intptr_t param) {
    return voice_.onCommand(id, param);
}
