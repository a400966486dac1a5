#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <utility>

namespace testing_support {

// Closes the open dialogs and boxes, the last opened first, as cancelled.
inline void closeModals() {
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        // One that will not close is hidden, or the loop would never end.
        if (QApplication::activeModalWidget() == modal) modal->hide();
    }
}

// Once a test has failed: closes every dialog that opens while it still runs, so that nothing
// waits on an answer that will not come.
inline void closeModalsUntilTheTestEnds(const ::testing::TestInfo* test) {
    if (::testing::UnitTest::GetInstance()->current_test_info() != test) return;
    closeModals();
    QTimer::singleShot(0, [test] { closeModalsUntilTheTestEnds(test); });
}

// Answers the next dialog or box from inside the event loop that runs it: answer(modal) looks
// at it and closes it. A dialog it leaves open (a check failed on the way) fails the test and is
// closed, and so is every dialog of the test when none was open to answer, so that a failing
// test fails rather than waiting for ever on a dialog that nobody answers; the dialog's caller
// goes on as if it were cancelled.
template <class Answer>
void answerNextModal(Answer answer) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QTimer::singleShot(0, [test, answer = std::move(answer)]() mutable {
        // Its test over, an answer never given answers nothing.
        if (::testing::UnitTest::GetInstance()->current_test_info() != test) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            ADD_FAILURE() << "no dialog was open to answer";
            closeModalsUntilTheTestEnds(test);
            return;
        }
        answer(modal);
        if (QApplication::activeModalWidget() != modal) return;
        ADD_FAILURE() << "the answer left its dialog open";
        closeModals();
    });
}

}  // namespace testing_support
