// The Qt views of the editor's dialogs: each builds its window from the state object, and on OK
// hands the typed values back to it; a value the state refuses is told and the dialog stays open.
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

#include "editor/Dialogs.h"
#include "editor/MainFrame.h"
#include "platform/Ui.h"
#include "platform/qt/ModalScope.h"

namespace {

// Stored names are Windows-1252 bytes; Latin-1 is what the editor's fields show.
QString fromBytes(const std::string& text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
std::string toBytes(const QString& text) {
    return text.toLatin1().toStdString();
}

// A dialog window over the main frame with its title and a column of controls.
struct View {
    explicit View(const char* title) : dialog(g_mainFrame), layout(new QVBoxLayout(&dialog)) {
        dialog.setWindowTitle(QString::fromUtf8(title));
        // Wide enough for the longest text on one line.
        dialog.setMinimumWidth(360);
    }
    void text(const char* words) {
        auto* label = new QLabel(QString::fromUtf8(words));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    // An edit for a number, with its label above it.
    QLineEdit* number(const char* label, int32_t value) {
        text(label);
        auto* edit = new QLineEdit(QString::number(value));
        layout->addWidget(edit);
        return edit;
    }
    QListWidget* list(const std::vector<std::string>& names) {
        auto* widget = new QListWidget;
        for (const std::string& name : names) widget->addItem(fromBytes(name));
        layout->addWidget(widget);
        return widget;
    }
    // OK and Cancel (or the given text). OK asks take() for a refusal: none accepts the dialog,
    // one is told and the dialog stays open. A double click in `accepting` is OK too.
    bool run(const std::function<std::optional<std::string>()>& take,
             const char* cancelText = nullptr, QListWidget* accepting = nullptr) {
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        if (cancelText) buttons->button(QDialogButtonBox::Cancel)->setText(cancelText);
        const auto ok = [&] {
            if (const std::optional<std::string> refusal = take())
                platform::showMessage(*refusal);
            else
                dialog.accept();
        };
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, ok);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        if (accepting) QObject::connect(accepting, &QListWidget::itemDoubleClicked, &dialog, ok);
        layout->addWidget(buttons);
        return platform::execModal(dialog) == QDialog::Accepted;
    }

    QDialog dialog;
    QVBoxLayout* layout;
};

// The selected string of a list, empty without a selection.
std::string selectedText(const QListWidget* list) {
    return list->currentItem() ? toBytes(list->currentItem()->text()) : std::string();
}

// The new-skeleton and new-animation dialogs: a text, a list of names, OK and Cancel.
template <class Dialog>
bool runNameList(Dialog& state, const char* title, const char* words) {
    View view(title);
    view.text(words);
    QListWidget* list = view.list(state.names);
    return view.run(
        [&]() -> std::optional<std::string> {
            state.selected = selectedText(list);
            return std::nullopt;
        },
        nullptr, list);
}

}  // namespace

bool CeditorDialogs::newObject(CnewObjectDlg& state) {
    View view("Nouvel objet ou instance...");
    view.text(
        "Entrer le nom du nouvel objet ou selectionner un nom dans la liste pour créer une "
        "instance.");
    auto* name = new QLineEdit(fromBytes(state.name));
    name->setMaxLength(CnewObjectDlg::kMaxName);
    view.layout->addWidget(name);
    QListWidget* list = view.list(state.names);
    return view.run(
        [&]() -> std::optional<std::string> {
            state.setName(toBytes(name->text()));
            state.selected = selectedText(list);
            return std::nullopt;
        },
        nullptr, list);
}

bool CeditorDialogs::deleteChoice(CdeleteChoiceDlg& state) {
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
    auto* layout = new QHBoxLayout(&dialog);
    layout->addWidget(instance);
    layout->addWidget(object);
    layout->addWidget(cancel);
    const int ended = platform::execModal(dialog);
    state.choice = ended == int(DeleteChoice::instance) ? DeleteChoice::instance
                   : ended == int(DeleteChoice::object) ? DeleteChoice::object
                                                        : DeleteChoice::cancel;
    return state.choice != DeleteChoice::cancel;
}

bool CeditorDialogs::bankRemap(CbankRemapDlg& state) {
    View view("Remapage de Banques");
    QLineEdit* source = view.number("Entrer le numéro de banque de départ:", state.sourceBank);
    QLineEdit* target = view.number("Entrer le numéro de banque de d'arrivée:", state.targetBank);
    return view.run(
        [&] { return state.take(source->text().toStdString(), target->text().toStdString()); });
}

bool CeditorDialogs::newSkeleton(CnewSkeletonDlg& state) {
    return runNameList(state, "Nouveau Squelette",
                       "Choisissez le modèle dans la liste ci-dessous ou Cancel pour annuler.");
}

bool CeditorDialogs::newAnim(CnewAnimDlg& state) {
    return runNameList(
        state, "Nouvelle Animation...",
        "Selectionner le squelette à utiliser pendant l'animation ou Cancel pour annuler.");
}

void CeditorDialogs::info(const CinfoDlg& state) {
    QDialog dialog(g_mainFrame);
    dialog.setWindowTitle("Infos");
    auto* field = new QPlainTextEdit(fromBytes(state.text));
    field->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(buttons);
    dialog.resize(420, 360);
    platform::execModal(dialog);
}

bool CeditorDialogs::bankFilter(CbankFilterDlg& state) {
    View view("Filtrage");
    QLineEdit* bank = view.number("Entrer le numéro de la banque à afficher", state.bank);
    return view.run([&] { return state.take(bank->text().toStdString()); }, "Annuler");
}

bool CeditorDialogs::faceSelect(CfaceSelectDlg& state) {
    View view("Selection de Face");
    QLineEdit* face = view.number("Numéro de la face à sélectionner", state.face);
    auto* add = new QCheckBox(QString::fromUtf8("Ajouter à la sélection"));
    auto* texture = new QCheckBox("Selection Texture");
    add->setChecked(state.addToSelection);
    texture->setChecked(state.textureSelection);
    view.layout->addWidget(add);
    view.layout->addWidget(texture);
    return view.run([&] {
        return state.take(face->text().toStdString(), add->isChecked(), texture->isChecked());
    });
}
