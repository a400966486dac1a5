#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

#include <functional>

#include "character/Model.h"
#include "character/SkelDef.h"
#include "editor/Dialogs.h"
#include "platform/HeadlessUi.h"
#include "platform/qt/ModalScope.h"
#include "platform/qt/QtUi.h"
#include "tests/editor/EventWait.h"
#include "tests/editor/ModalAnswer.h"
#include "tests/support/TestFiles.h"

namespace {

// What the user does in the open dialog: the edits take the texts in order, then a button is
// pressed (by its text, mnemonics aside) or a list row double-clicked.
struct UserAnswer {
    UserAnswer(std::vector<QString> typedTexts, QString button, int row = -1)
        : typed(std::move(typedTexts)), press(std::move(button)), listRow(row) {}
    std::vector<QString> typed;
    QString press;     // a button's text; empty: double click on listRow
    int listRow = -1;  // selected before pressing
    // Seen in the dialog.
    QString title;
    QStringList texts;        // the labels
    QStringList edits;        // the edits' texts as they stood after typing
    bool stayedOpen = false;  // the dialog was still open after the press
    bool framesStopped = false;
};

void answerNextDialog(UserAnswer& answer) {
    testing_support::answerNextModal([&answer](QWidget* dialog) {
        answer.framesStopped = platform::ModalScope::busy();
        answer.title = dialog->windowTitle();
        for (QLabel* label : dialog->findChildren<QLabel*>()) answer.texts << label->text();
        const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
        for (size_t i = 0; i < answer.typed.size() && i < size_t(edits.size()); ++i)
            edits[qsizetype(i)]->setText(answer.typed[i]);
        for (QLineEdit* edit : edits) answer.edits << edit->text();
        auto* list = dialog->findChild<QListWidget*>();
        if (list && answer.listRow >= 0) list->setCurrentRow(answer.listRow);
        if (answer.press.isEmpty()) {
            ASSERT_NE(list, nullptr);
            emit list->itemDoubleClicked(list->currentItem());
        } else {
            bool pressed = false;
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (!pressed && button->text().remove('&') == answer.press) {
                    button->click();
                    pressed = true;
                }
            ASSERT_TRUE(pressed) << answer.press.toStdString();
        }
        answer.stayedOpen = QApplication::activeModalWidget() == dialog;
        if (answer.stayedOpen) static_cast<QDialog*>(dialog)->reject();
    });
}

struct NumberCase {
    const char* dialog;
    std::vector<QString> typed;
    QString press;
    bool accepted;
    int64_t refusedHigh;  // the range the refusal names; 0: no refusal
    std::vector<int32_t> values;
};

}  // namespace

// Numbers typed into the dialogs: in range they are taken on OK; out of range or not a number
// the dialog says which range it takes and stays open; "Annuler" and Cancel end without a value.
TEST(Dialogs, NumbersAreTakenOrRefusedNamingTheirRange) {
    const NumberCase cases[] = {
        {"filter", {"1023"}, "OK", true, 0, {1023}},
        {"filter", {"1024"}, "OK", false, 1023, {}},
        {"filter", {"abc"}, "OK", false, 1023, {}},
        {"filter", {"-1"}, "OK", false, 1023, {}},
        {"filter", {" 12 "}, "OK", true, 0, {12}},
        {"filter", {"5"}, "Annuler", false, 0, {}},
        {"remap", {"3", "1023"}, "OK", true, 0, {3, 1023}},
        {"remap", {"3", "1024"}, "OK", false, 1023, {}},
        {"remap", {"", "0"}, "OK", false, 1023, {}},
        {"face", {"9999999"}, "OK", true, 0, {9999999}},
        {"face", {"10000000"}, "OK", false, 9999999, {}},
        {"face", {"1"}, "Cancel", false, 0, {}},
    };
    CeditorDialogs dialogs;
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.typed.back().toStdString());
        platform::ScopedHeadlessUi ui;
        UserAnswer answer{c.typed, c.press};
        answerNextDialog(answer);
        bool accepted = false;
        std::vector<int32_t> values;
        if (std::string(c.dialog) == "filter") {
            CbankFilterDlg state;
            accepted = dialogs.bankFilter(state);
            values = {state.bank};
        } else if (std::string(c.dialog) == "remap") {
            CbankRemapDlg state;
            accepted = dialogs.bankRemap(state);
            values = {state.sourceBank, state.targetBank};
        } else {
            CfaceSelectDlg state;
            accepted = dialogs.faceSelect(state);
            values = {state.face};
        }
        EXPECT_TRUE(answer.framesStopped);
        EXPECT_EQ(accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(values, c.values);
        }
        EXPECT_EQ(answer.stayedOpen, c.refusedHigh != 0);
        if (c.refusedHigh) {
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes[0].text, rangeMessage(c.refusedHigh));
        } else {
            EXPECT_TRUE(ui.boxes.empty());
        }
    }
}

// Each dialog's title, texts and starting values, and what its buttons give back.
TEST(Dialogs, TitlesTextsAndStartingValues) {
    CeditorDialogs dialogs;
    platform::ScopedHeadlessUi ui;
    UserAnswer answer{{}, "Cancel"};

    answerNextDialog(answer);
    CbankRemapDlg remap;
    dialogs.bankRemap(remap);
    EXPECT_EQ(answer.title, "Remapage de Banques");
    EXPECT_EQ(answer.texts, QStringList({QString::fromUtf8("Entrer le numéro de banque de départ:"),
                                         QString::fromUtf8("Entrer le numéro de banque de "
                                                           "d'arrivée:")}));
    EXPECT_EQ(answer.edits, QStringList({"0", "0"}));

    answer = {{}, "Annuler"};
    answerNextDialog(answer);
    CbankFilterDlg filter;
    dialogs.bankFilter(filter);
    EXPECT_EQ(answer.title, "Filtrage");
    EXPECT_EQ(answer.texts,
              QStringList({QString::fromUtf8("Entrer le numéro de la banque à afficher")}));
    EXPECT_EQ(answer.edits, QStringList({"0"}));

    answer = {{}, "OK"};
    answerNextDialog(answer);
    CfaceSelectDlg face;
    ASSERT_TRUE(dialogs.faceSelect(face));
    EXPECT_EQ(answer.title, "Selection de Face");
    EXPECT_EQ(answer.texts, QStringList({QString::fromUtf8("Numéro de la face à sélectionner")}));
    EXPECT_EQ(answer.edits, QStringList({"0"}));
    EXPECT_FALSE(face.addToSelection);
    EXPECT_TRUE(face.textureSelection);

    answer = {{}, "OK"};
    answerNextDialog(answer);
    dialogs.info({"LISTE\r\nDES BANQUES"});
    EXPECT_EQ(answer.title, "Infos");

    for (const auto& [button, expected] :
         {std::pair{"Instance", DeleteChoice::instance}, std::pair{"Objet", DeleteChoice::object},
          std::pair{"Cancel", DeleteChoice::cancel}}) {
        answer = {{}, button};
        answerNextDialog(answer);
        CdeleteChoiceDlg choice;
        EXPECT_EQ(dialogs.deleteChoice(choice), expected != DeleteChoice::cancel);
        EXPECT_EQ(answer.title, "Supprimer...");
        EXPECT_EQ(choice.choice, expected) << button;
    }
}

// The list dialogs: what they list at opening, what OK and a double click give back, and the
// new object's name cut to its 32 characters.
TEST(Dialogs, ListsOfNamesGiveTheSelectionAndTheTypedName) {
    clearModels();
    clearSkelDefs();
    createModel("walker");
    createModel("crawler");
    createSkelDef("biped", "walker");
    CeditorDialogs dialogs;

    CnewObjectDlg object;
    object.open({"chair", "!blk", "+1234", "table"});
    EXPECT_EQ(object.names, (std::vector<std::string>{"chair", "+1234", "table"}));
    const QString typed(33, 'x');
    UserAnswer answer{{typed}, "OK", 2};
    answerNextDialog(answer);
    ASSERT_TRUE(dialogs.newObject(object));
    EXPECT_EQ(answer.title, "Nouvel objet ou instance...");
    EXPECT_EQ(answer.texts, QStringList({QString::fromUtf8(
                                "Entrer le nom du nouvel objet ou selectionner un nom dans la "
                                "liste pour créer une instance.")}));
    EXPECT_EQ(object.name, std::string(32, 'x'));
    EXPECT_EQ(object.selected, "table");
    object.setName(std::string(40, 'y'));
    EXPECT_EQ(object.name.size(), 32u);

    // A double click accepts with the row clicked.
    answer = {{""}, "", 0};
    answerNextDialog(answer);
    ASSERT_TRUE(dialogs.newObject(object));
    EXPECT_EQ(object.name, "");
    EXPECT_EQ(object.selected, "chair");

    CnewSkeletonDlg skeleton;
    skeleton.selected = "left over";
    skeleton.open();
    EXPECT_EQ(skeleton.names, (std::vector<std::string>{"crawler", "walker"}));
    EXPECT_EQ(skeleton.selected, "");
    answer = {{}, "OK", 1};
    answerNextDialog(answer);
    ASSERT_TRUE(dialogs.newSkeleton(skeleton));
    EXPECT_EQ(answer.title, "Nouveau Squelette");
    EXPECT_EQ(answer.texts,
              QStringList({QString::fromUtf8(
                  "Choisissez le modèle dans la liste ci-dessous ou Cancel pour annuler.")}));
    EXPECT_EQ(skeleton.selected, "walker");

    CnewAnimDlg anim;
    anim.open();
    EXPECT_EQ(anim.names, std::vector<std::string>{"biped"});
    answer = {{}, "", 0};
    answerNextDialog(answer);
    ASSERT_TRUE(dialogs.newAnim(anim));
    EXPECT_EQ(answer.title, "Nouvelle Animation...");
    EXPECT_EQ(answer.texts,
              QStringList({QString::fromUtf8("Selectionner le squelette à utiliser pendant "
                                             "l'animation ou Cancel pour annuler.")}));
    EXPECT_EQ(anim.selected, "biped");
    answer = {{}, "Cancel", 0};
    answerNextDialog(answer);
    EXPECT_FALSE(dialogs.newAnim(anim));

    clearModels();
    clearSkelDefs();
}

// An answer whose check fails, or that leaves its dialog open, or that finds no dialog to answer,
// fails the test and closes the dialog: the test goes on instead of waiting on it for ever.
TEST(Dialogs, AnAnswerThatFailsClosesItsDialogAndFailsTheTest) {
    const struct {
        const char* failure;
        std::function<void(QWidget*)> answer;
        bool noDialogYet;  // the answer's turn comes before the dialog opens
    } cases[] = {
        {"a check that fails", [](QWidget*) { ASSERT_TRUE(false) << "a check that fails"; }, false},
        {"left its dialog open", [](QWidget*) {}, false},
        // Last: every dialog of the test is closed from then on.
        {"no dialog was open", [](QWidget*) {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        ::testing::TestPartResultArray failures;
        int result = -1;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &failures);
            testing_support::answerNextModal(c.answer);
            if (c.noDialogYet) QApplication::processEvents();
            QDialog dialog;
            result = dialog.exec();
        }
        EXPECT_EQ(result, QDialog::Rejected);
        ASSERT_GE(failures.size(), 1);
        EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(c.failure),
                  std::string::npos)
            << failures.GetTestPartResult(0).message();
    }
}

// The file dialogs' filters match either letter case: files written on other systems often have
// upper-case extensions.
TEST(Dialogs, FileFiltersMatchEitherLetterCase) {
    testing_support::TempFolder folder;
    for (const char* name : {"a.erm", "B.ERM", "c.Erm", "d.txt"})
        testing_support::writeText(folder.file(name), "");
    QStringList listed;
    testing_support::answerNextModal([&listed](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListView*>("listView");
        ASSERT_NE(list, nullptr);
        // The folder is read in the background.
        testing_support::processEventsUntil(
            [list] { return list->model()->rowCount(list->rootIndex()) >= 3; });
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            listed << list->model()->index(row, 0, list->rootIndex()).data().toString();
        dialog->reject();
    });
    platform::QtUi ui;
    EXPECT_EQ(ui.openFileName("Fichiers Room(*.erm)", folder.path()), std::nullopt);
    listed.sort();
    EXPECT_EQ(listed, QStringList({"B.ERM", "a.erm", "c.Erm"}));
}
