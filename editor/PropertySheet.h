#pragma once

#include <QDialog>

class QTabWidget;

// The one modeless property sheet ("modeler"): the general pages and the character pages.
// Closing it by its close box only hides it.
class CmodelerPropSheet : public QDialog {
public:
    CmodelerPropSheet();

    // Makes the eleven pages and the hidden sheet window.
    void create(QWidget* parent);
    // Hides a visible sheet, shows a hidden one.
    void toggle();
    bool shown() const { return shown_; }

    void refreshGeneral();
    void refreshMembers();
    void refreshSkeletons();
    void refreshModels();
    void refreshAnims();

    QTabWidget* pages() const { return tabs_; }

private:
    QTabWidget* tabs_ = nullptr;
    bool shown_ = false;
};

extern CmodelerPropSheet* g_propSheet;
