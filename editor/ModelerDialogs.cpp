/*
 * Shows the modeler's two modal Qt dialogs and turns what is typed in them into checked numbers.
 * Each dialog fills its widgets from the caller's state object, then runNumberDialog blocks until
 * OK or Cancel. OK goes through readNumber to parseNumberInRange; a refusal shows a message and
 * keeps the dialog open. The state is written only after its numbers have passed, so a false
 * result leaves it as the caller gave it. modelerDialogs chooses who answers: the object set last,
 * or the Qt dialogs when that is null.
 */
#include "editor/ModelerDialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <charconv>
#include <functional>

#include "editor/MainFrame.h"
#include "platform/Ui.h"
#include "platform/qt/ModalScope.h"

namespace {

CmodelerDialogs g_qtDialogs;
CmodelerDialogs* g_dialogs = nullptr;

// An edit for a number, with its label above it.
QLineEdit* numberEdit(QVBoxLayout* layout, const char* label, int32_t value) {
    // The layout is already installed on the dialog, so addWidget makes the dialog the parent of
    // both widgets. They are freed with it and need no delete.
    layout->addWidget(new QLabel(QString::fromUtf8(label)));
    auto* edit = new QLineEdit(QString::number(value));
    layout->addWidget(edit);
    return edit;
}

// Runs the dialog; OK reads the numbers and keeps the dialog open while one is refused.
bool runNumberDialog(QDialog& dialog, QVBoxLayout* layout,
                     const std::function<bool()>& readNumbers) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Only this lambda closes the dialog with success: a false from readNumbers leaves it open
    // with the typed text intact. Capturing by reference holds because exec() blocks while the
    // caller's locals are alive.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (readNumbers()) dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog.exec() == QDialog::Accepted;
}

// The edit's number, or the refusal shown and none.
std::optional<int32_t> readNumber(const QLineEdit* edit, int64_t high) {
    const std::optional<int32_t> value =
        parseNumberInRange(edit->text().trimmed().toStdString(), high);
    if (!value) platform::showMessage(rangeMessage(high));
    return value;
}

}  // namespace

std::optional<int32_t> parseNumberInRange(std::string_view text, int64_t high) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so "12a" fails on stop != end,
    // and a number too big for 64 bits fails on error. It accepts a minus sign, hence the test for
    // value < 0. The bound is inclusive: with high 1023, "1023" passes and "1024" does not.
    if (text.empty() || error != std::errc() || stop != end || value < 0 || value > high)
        return std::nullopt;
    // The narrowing loses nothing as long as high fits in 32 bits, as kMaxFace and kMaxBank do.
    return int32_t(value);
}

std::string rangeMessage(int64_t high) {
    return "Entrez un nombre entier compris entre 0 et " + std::to_string(high) + ".";
}

bool CmodelerDialogs::faceSelect(CfaceSelectDlg& state) {
    // Declared before the dialog, so it is destroyed after it and covers the dialog's whole life.
    platform::ModalScope modal;
    QDialog dialog(g_mainFrame);
    dialog.setWindowTitle("Selection de Face");
    auto* layout = new QVBoxLayout(&dialog);
    QLineEdit* face = numberEdit(layout, "Numéro de la face à sélectionner", state.face);
    auto* add = new QCheckBox(QString::fromUtf8("Ajouter à la sélection"));
    auto* texture = new QCheckBox("Selection Texture");
    add->setChecked(state.addToSelection);
    texture->setChecked(state.textureSelection);
    layout->addWidget(add);
    layout->addWidget(texture);
    return runNumberDialog(dialog, layout, [&] {
        const std::optional<int32_t> number = readNumber(face, CfaceSelectDlg::kMaxFace);
        if (!number) return false;
        state.face = *number;
        state.addToSelection = add->isChecked();
        state.textureSelection = texture->isChecked();
        return true;
    });
}

bool CmodelerDialogs::bankRemap(CbankRemapDlg& state) {
    platform::ModalScope modal;
    QDialog dialog(g_mainFrame);
    dialog.setWindowTitle("Remapage de Banques");
    auto* layout = new QVBoxLayout(&dialog);
    QLineEdit* source =
        numberEdit(layout, "Entrer le numéro de banque de départ:", state.sourceBank);
    QLineEdit* target =
        numberEdit(layout, "Entrer le numéro de banque de d'arrivée:", state.targetBank);
    return runNumberDialog(dialog, layout, [&] {
        const std::optional<int32_t> from = readNumber(source, CbankRemapDlg::kMaxBank);
        if (!from) return false;
        // Both numbers are read before either is stored: with 5 and 2000 typed, the second is
        // refused and sourceBank keeps its old value. A bad first number returns earlier, so one
        // OK shows one message at most.
        const std::optional<int32_t> to = readNumber(target, CbankRemapDlg::kMaxBank);
        if (!to) return false;
        state.sourceBank = *from;
        state.targetBank = *to;
        return true;
    });
}

CmodelerDialogs& modelerDialogs() {
    return g_dialogs ? *g_dialogs : g_qtDialogs;
}

// Only the pointer is kept: the caller owns the object and must keep it alive until another one,
// or null, is set.
void setModelerDialogs(CmodelerDialogs* dialogs) {
    g_dialogs = dialogs;
}
