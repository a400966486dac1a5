#include "editor/ViewWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>

#include "editor/Engine.h"
#include "editor/ViewWidget.h"

CviewWindow::CviewWindow(const QString& title, int clientWidth, int clientHeight,
                         bool verticalScrollBar)
    : clientWidth_(clientWidth), clientHeight_(clientHeight), view_(new CviewWidget(this)) {
    setWindowTitle(title);
    if (verticalScrollBar) {
        auto* area = new QWidget;
        auto* layout = new QHBoxLayout(area);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        scrollBar_ = new QScrollBar(Qt::Vertical);
        layout->addWidget(view_, 1);
        layout->addWidget(scrollBar_);
        setWidget(area);
    } else {
        setWidget(view_);
    }
    setAttribute(Qt::WA_DeleteOnClose, false);
    view_->resize(clientWidth, clientHeight);
    keepCtrlLettersForTheEditor();
}

void CviewWindow::keepCtrlLettersForTheEditor() {
    // The toolkit gives a child window's Close the desktop's Close keys, Ctrl+W among them; the
    // editors use Ctrl+letters (Ctrl+W selects every vertex), so only Ctrl+F4 closes a child.
    if (!systemMenu()) return;
    for (QAction* action : systemMenu()->actions()) {
        const QList<QKeySequence> keys = action->shortcuts();
        if (keys.contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    }
}

void CviewWindow::setClientSize(int width, int height) {
    // Outer size = client size + the frame around the client: the title bar and borders are the
    // window's contents margins, and a scroll bar beside the client adds its width.
    const QMargins frame = contentsMargins();
    const int bar = scrollBar_ ? scrollBar_->sizeHint().width() : 0;
    resize(width + frame.left() + frame.right() + bar, height + frame.top() + frame.bottom());
}

void CviewWindow::onClientResized(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
}

void CviewWindow::activateByMouse() {
    if (!isVisible()) return;
    if (QMdiArea* area = mdiArea(); area && area->activeSubWindow() != this)
        area->setActiveSubWindow(this);
    if (!view_->hasFocus()) view_->setFocus(Qt::MouseFocusReason);
}

void CviewWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

void CviewWindow::fitDisplay() const {
    if (displayViews) resizeDisplay(*displayViews);
}
