#pragma once

#include <QLineEdit>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QSlider;

// Controls shared by the property pages. Values are put into controls without their change
// signals, so that showing a value never runs a handler.

// A push button that Enter in an edit of the page never presses.
QPushButton* pageButton(const QString& text, QWidget* parent);
// A group box with a grid layout, and that layout.
QGroupBox* pageGroup(const QString& title, QWidget* parent);
QGridLayout* gridOf(QGroupBox* group);
// A page made of one group at its top.
QGroupBox* topGroup(QWidget* page, const QString& title);
// A horizontal bar 0..maximum with ticks every tickStep and that page size.
QSlider* pageSlider(int maximum, int tickStep, QWidget* parent);

void showValue(QLineEdit* edit, const QString& text);
void showValue(QSlider* slider, int value);
void showValue(QAbstractButton* box, bool checked);

// An integer edit whose typed value is applied when accepted (Enter or leaving the field). A
// typed value outside low..high, or no integer, shows the validation message and puts the
// current value back; nothing else changes. A field left untyped is not checked.
class CintEdit : public QLineEdit {
public:
    CintEdit(int low, int high, QWidget* parent);

    // What the field shows when a typed value is refused.
    std::function<int()> current;
    // Applies a value within the range.
    std::function<void(int)> apply;

    void showNumber(int value) { showValue(this, QString::number(value)); }

private:
    void accept();

    int low_, high_;
};

// The two arrows of an up-down control; each press (repeated while held) reports +1 for the up
// arrow and -1 for the down arrow.
class CupDown : public QWidget {
public:
    explicit CupDown(QWidget* parent);

    std::function<void(int)> stepped;
};
