/*
 * Asks what a deletion should remove, through the installed runner or, without one, a modal Qt
 * dialog. The buttons end the dialog with DeleteChoice values, which are turned back into the
 * enum.
 */
#include "editor/DeleteChoiceDialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "editor/MainFrame.h"
#include "platform/qt/ModalScope.h"

namespace {

DeleteChoiceRunner g_runner = nullptr;

}  // namespace

DeleteChoice askDeleteChoice() {
    return g_runner ? g_runner() : runDeleteChoiceDialog();
}

void setDeleteChoiceRunner(DeleteChoiceRunner runner) {
    g_runner = runner;
}

DeleteChoice runDeleteChoiceDialog() {
    QDialog dialog(g_mainFrame);
    dialog.setWindowTitle("Supprimer...");
    auto* instance = new QPushButton("Instance");
    auto* object = new QPushButton("Objet");
    auto* cancel = new QPushButton("Cancel");
    instance->setDefault(true);
    QObject::connect(instance, &QPushButton::clicked, &dialog,
                     [&dialog] { dialog.done(int(DeleteChoice::instance)); });
    QObject::connect(object, &QPushButton::clicked, &dialog,
                     [&dialog] { dialog.done(int(DeleteChoice::object)); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // The layout hands the buttons to the dialog as children, so they are freed with it.
    auto* layout = new QHBoxLayout(&dialog);
    layout->addWidget(instance);
    layout->addWidget(object);
    layout->addWidget(cancel);
    // Cancel, Escape and closing the window reject the dialog with 0, not with
    // DeleteChoice::cancel's 2, so the default case covers them.
    switch (platform::execModal(dialog)) {
        case int(DeleteChoice::instance):
            return DeleteChoice::instance;
        case int(DeleteChoice::object):
            return DeleteChoice::object;
        default:
            return DeleteChoice::cancel;
    }
}
