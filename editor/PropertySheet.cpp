#include "editor/PropertySheet.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/GeneralPageViews.h"
#include "editor/SheetPage.h"

CmodelerPropSheet* g_propSheet = nullptr;

namespace {

// Page captions in tab order.
const char* const kPageCaptions[CmodelerPropSheet::tabCount] = {
    "Camera", "Dim/Pos", "Grille/Plan", "Lampe", "Couleur", "Side", "Rendering Options",
    "Pièces", "Modèles", "Squelettes",  "Anims",
};

}  // namespace

CmodelerPropSheet::CmodelerPropSheet() {
    setWindowTitle("modeler");
}

void CmodelerPropSheet::create(QWidget* parent) {
    // Title bar with system menu and close box, no minimise or maximise.
    setParent(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(false);
    tabs_ = new QTabWidget(this);
    // Every tab in sight: the sheet is as wide as its tab row.
    tabs_->setUsesScrollButtons(false);
    CsheetPage* const general[] = {newCameraPage(), newDimensionPage(), newGridPage(),
                                   newLightPage(),  newColourPage(),    newSidePage(),
                                   newRenderPage()};
    for (int tab = 0; tab < tabCount; ++tab) {
        pages_[size_t(tab)] = tab <= render ? general[tab] : new CemptySheetPage;
        const int index = tabs_->addTab(pages_[size_t(tab)], QString::fromUtf8(kPageCaptions[tab]));
        tabs_->setTabEnabled(index, pages_[size_t(tab)]->built());
    }
    tabs_->setCurrentIndex(camera);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < tabCount) pages_[size_t(index)]->select();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    hide();
    pages_[camera]->select();
}

void CmodelerPropSheet::installPage(Tab tab, CsheetPage* page) {
    const int current = tabs_->currentIndex();
    {
        // Taking the old page out must not select another one.
        const QSignalBlocker quiet(tabs_);
        tabs_->removeTab(tab);
        delete pages_[tab];
        pages_[tab] = page;
        tabs_->insertTab(tab, page, QString::fromUtf8(kPageCaptions[tab]));
        tabs_->setTabEnabled(tab, page->built());
        tabs_->setCurrentIndex(current);
    }
    if (current == tab) page->select();
}

void CmodelerPropSheet::selectTab(Tab tab) {
    if (tabs_->currentIndex() == tab)
        pages_[tab]->select();
    else
        tabs_->setCurrentIndex(tab);
}

void CmodelerPropSheet::toggle() {
    if (isVisible()) {
        hide();
        shown_ = false;
    } else {
        fitLargestPage();
        show();
        keepOnScreen();
        shown_ = true;
        refreshGeneral();
    }
}

void CmodelerPropSheet::fitLargestPage() {
    // One size for every tab: a sheet that grew with each larger page would move its controls
    // off the screen under a user who placed it low.
    for (CsheetPage* page : pages_) page->buildControls();
    layout()->activate();
    setFixedSize(sizeHint());
}

void CmodelerPropSheet::keepOnScreen() {
    const QScreen* screen = this->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    // Within the screen's free area, its top-left corner first when it cannot fit.
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top())
        move(pos() + QPoint(x - frame.left(), y - frame.top()));
}

void CmodelerPropSheet::refreshGroup(void (CsheetPage::*refresh)()) {
    for (CsheetPage* page : pages_)
        if (page->hasWindow()) (page->*refresh)();
}

void CmodelerPropSheet::refreshGeneral() {
    if (shown_) refreshGroup(&CsheetPage::refreshGeneral);
}

void CmodelerPropSheet::refreshMembers() {
    if (shown_) refreshGroup(&CsheetPage::refreshMembers);
}

void CmodelerPropSheet::refreshSkeletons() {
    refreshGroup(&CsheetPage::refreshSkeletons);
}

void CmodelerPropSheet::refreshModels() {
    refreshGroup(&CsheetPage::refreshModels);
}

void CmodelerPropSheet::refreshAnims() {
    refreshGroup(&CsheetPage::refreshAnims);
}

void CmodelerPropSheet::closeEvent(QCloseEvent* event) {
    // The sheet is never destroyed; the shown flag stays as it was.
    hide();
    event->ignore();
}

void CmodelerPropSheet::reject() {
    // Escape hides the sheet, as its close box does, and touches no page.
    hide();
}

void CmodelerPropSheet::enterEvent(QEnterEvent* event) {
    // The mouse over the sheet makes it the active window, but never takes the focus from
    // another application.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) activateWindow();
    QDialog::enterEvent(event);
}
