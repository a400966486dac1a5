#include "editor/PropertySheet.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

CmodelerPropSheet* g_propSheet = nullptr;

namespace {

// Page captions in tab order.
const char* const kPageCaptions[] = {
    "Camera",
    "Dim/Pos",
    "Grille/Plan",
    "Lampe",
    "Couleur",
    "Side",
    "Rendering Options",
    "Pi\xe8"
    "ces",
    "Mod\xe8les",
    "Squelettes",
    "Anims",
};

}  // namespace

CmodelerPropSheet::CmodelerPropSheet() {
    setWindowTitle("modeler");
}

void CmodelerPropSheet::create(QWidget* parent) {
    setParent(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    setModal(false);
    tabs_ = new QTabWidget(this);
    // No page's work is built yet: every page is greyed, the first one shown too.
    for (const char* caption : kPageCaptions) {
        auto* page = new QWidget;
        page->setEnabled(false);
        tabs_->setTabEnabled(tabs_->addTab(page, QString::fromLatin1(caption)), false);
    }
    tabs_->tabBar()->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    hide();
}

void CmodelerPropSheet::toggle() {
    if (isVisible()) {
        hide();
        shown_ = false;
    } else {
        show();
        shown_ = true;
        refreshGeneral();
    }
}

void CmodelerPropSheet::refreshGeneral() {}
void CmodelerPropSheet::refreshMembers() {}
void CmodelerPropSheet::refreshSkeletons() {}
void CmodelerPropSheet::refreshModels() {}
void CmodelerPropSheet::refreshAnims() {}
