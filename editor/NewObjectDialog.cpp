/*
 * Asks for an object name in a modal dialog and hands back both the typed text and the list
 * choice. The names pass through Latin-1 on the way in and out. The caller's choice is written
 * only after OK and stays untouched on cancel.
 */
#include "editor/NewObjectDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "editor/MainFrame.h"
#include "platform/qt/ModalScope.h"

namespace {

QString fromBytes(const std::string& text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
// A character outside Latin-1 does not survive this conversion.
std::string toBytes(const QString& text) {
    return text.toLatin1().toStdString();
}

}  // namespace

bool runNewObjectDialog(const std::vector<std::string>& existingNames, ObjectNameChoice& choice) {
    QDialog dialog(g_mainFrame);
    dialog.setWindowTitle("Nouvel objet ou instance...");
    auto* text =
        new QLabel(QString::fromUtf8("Entrer le nom du nouvel objet ou selectionner un nom dans la "
                                     "liste pour créer une instance."));
    text->setWordWrap(true);
    auto* name = new QLineEdit;
    name->setMaxLength(32);
    auto* list = new QListWidget;
    // Names starting with '!' are kept out of the list; the empty test guards the look at the
    // first character.
    for (const std::string& existing : existingNames)
        if (existing.empty() || existing[0] != '!') list->addItem(fromBytes(existing));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Double-clicking a name counts as OK.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(name);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (platform::execModal(dialog) != QDialog::Accepted) return false;
    choice.typed = toBytes(name->text());
    // Without a current row the selection is empty. Both strings may be filled, and the caller
    // decides between them.
    choice.selected = list->currentItem() ? toBytes(list->currentItem()->text()) : std::string();
    return true;
}
