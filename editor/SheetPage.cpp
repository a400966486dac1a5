/*
 * Runs a page's one-time steps, controls then window, before the activation that follows each
 * selection.
 */
#include "editor/SheetPage.h"

void CsheetPage::buildControls() {
    if (hasControls_) return;
    hasControls_ = true;
    makeControls();
}

void CsheetPage::select() {
    buildControls();
    if (!hasWindow_) {
        createWindow();
        hasWindow_ = true;
    }
    onActivate();
}
