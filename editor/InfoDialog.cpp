/*
 * Shows a text in a read-only field of a dialog over the main frame, run modally.
 */
#include "editor/InfoDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "editor/MainFrame.h"
#include "platform/qt/ModalScope.h"

void showInfoDialog(const std::string& text) {
    QDialog dialog(g_mainFrame);
    dialog.setWindowTitle("Infos");
    // Latin-1 gives one character per byte, and the explicit size keeps whatever follows a null
    // byte.
    auto* field = new QPlainTextEdit(QString::fromLatin1(text.data(), qsizetype(text.size())));
    field->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(buttons);
    dialog.resize(420, 360);
    platform::execModal(dialog);
}
