/*
 * Builds the property pages' controls and moves values between them and the pages' data. Data
 * reaches a control through showValue, which blocks its signals, so no handler runs in return.
 * Input goes the other way through callbacks, which may be left unset.
 */
#include "editor/PageControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>

#include "platform/Ui.h"

QPushButton* pageButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Inside a dialog, Qt makes push buttons auto-default, and Enter in an edit would then press
    // one.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QGroupBox* pageGroup(const QString& title, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    new QGridLayout(group);
    return group;
}

// The cast is unchecked, so the group must come from pageGroup, which gives it a grid.
QGridLayout* gridOf(QGroupBox* group) {
    return static_cast<QGridLayout*>(group->layout());
}

QGroupBox* topGroup(QWidget* page, const QString& title) {
    // At the top left, in its natural size.
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    QGroupBox* group = pageGroup(title, page);
    row->addWidget(group);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return group;
}

QSlider* pageSlider(int maximum, int tickStep, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, maximum);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(tickStep);
    slider->setPageStep(tickStep);
    slider->setMinimumWidth(256);
    return slider;
}

void showValue(QLineEdit* edit, const QString& text) {
    // Equal text is left alone, because setText would move the cursor to the end and clear the
    // modified mark.
    if (edit->text() == text) return;
    const QSignalBlocker quiet(edit);
    edit->setText(text);
}

void showValue(QSlider* slider, int value) {
    if (slider->value() == value) return;
    // The blocker lasts until the function returns, so setValue emits no valueChanged.
    const QSignalBlocker quiet(slider);
    slider->setValue(value);
}

void showValue(QAbstractButton* box, bool checked) {
    if (box->isChecked() == checked) return;
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

CintEdit::CintEdit(int low, int high, QWidget* parent) : QLineEdit(parent), low_(low), high_(high) {
    connect(this, &QLineEdit::editingFinished, this, [this] { accept(); });
}

void CintEdit::accept() {
    // Leaving the field, or Enter, without typing checks nothing: what the field shows is the
    // page's own value, which need not lie in the range (a page without its object shows 0).
    if (!isModified()) return;
    // Cleared by hand because showValue skips equal text and would leave the mark set, so the next
    // loss of focus would check the field again.
    setModified(false);
    bool isNumber = false;
    const int value = text().trimmed().toInt(&isNumber);
    // With a range of 0..31, " 12 " is applied, while 40 or "abc" is refused.
    if (isNumber && value >= low_ && value <= high_) {
        if (apply) apply(value);
        // The field is read back from the page after applying, so it shows what was really stored,
        // and "007" becomes 7.
        if (current) showNumber(current());
        return;
    }
    // The field goes back first, so that losing the focus to the message adds nothing.
    if (current) showNumber(current());
    platform::showMessage("Entrez un nombre entier compris entre " + std::to_string(low_) + " et " +
                          std::to_string(high_) + ".");
}

CupDown::CupDown(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Up is added first and so sits on top. Auto-repeat makes a held arrow emit clicked again and
    // again, each time reporting its step.
    for (int step : {1, -1}) {
        auto* arrow = new QToolButton(this);
        arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        arrow->setFixedSize(16, 11);
        arrow->setObjectName(step > 0 ? "up" : "down");
        connect(arrow, &QToolButton::clicked, this, [this, step] {
            if (stepped) stepped(step);
        });
        layout->addWidget(arrow);
    }
}
