#include "editor/SheetPage.h"

void CsheetPage::select() {
    if (!hasWindow_) {
        createWindow();
        hasWindow_ = true;
    }
    onActivate();
}
