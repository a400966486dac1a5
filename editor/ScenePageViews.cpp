// The Camera, Dim/Pos, Grille/Plan and Lampe pages: what they show of the current camera,
// instance, model and light.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "editor/GeneralPageViews.h"
#include "editor/GeneralPages.h"
#include "editor/PageControls.h"
#include "editor/SheetPage.h"

namespace {

// The index doubles as the axis number in grid positions and in the calls to
// CPropModelerDimension.
const char* const kAxes[3] = {"X", "Y", "Z"};

// Shows six numbers read from CPropModelerCamera. The fields are read-only, so nothing typed flows
// back to the camera.
class CcameraPage : public CsheetPage {
protected:
    void makeControls() override {
        QGroupBox* group = topGroup(this, "Position et Rotation");
        // Indices 0 to 2 are positions and 3 to 5 rotations. For i = 4 the axis is 1, so the field
        // is named "RY" and sits in row 1, with its label in column 2 and the field in column 3.
        for (int i = 0; i < 6; ++i) {
            const QString name = QString(i < 3 ? "" : "R") + kAxes[i % 3];
            edits_[i] = new QLineEdit(group);
            edits_[i]->setReadOnly(true);
            edits_[i]->setObjectName(name);
            gridOf(group)->addWidget(new QLabel(name, group), i % 3, i < 3 ? 0 : 2);
            gridOf(group)->addWidget(edits_[i], i % 3, i < 3 ? 1 : 3);
        }
    }
    void onActivate() override { refreshGeneral(); }
    void refreshGeneral() override {
        values_.refresh();
        for (int i = 0; i < 6; ++i) {
            // Same split as in makeControls: field 4 shows degrees[1].
            const float value = i < 3 ? values_.position[i] : values_.degrees[i - 3];
            showValue(edits_[i], QString::fromStdString(CPropModelerCamera::text(value)));
        }
    }

private:
    CPropModelerCamera values_;
    QLineEdit* edits_[6] = {};
};

// Edits the minimum and maximum of a box on each axis, by typing, by arrows or by quarter turns.
// The numbers live in values_; the fields only show what position() returns.
class CdimensionPage : public CsheetPage {
protected:
    void makeControls() override {
        QGroupBox* group = topGroup(this, " Dimensions du Cube");
        QGridLayout* grid = gridOf(group);
        // Row 0 holds the axis letters, row 1 the minimums and row 2 the maximums. An axis takes
        // two columns, field then arrows, so Z uses columns 4 and 5.
        for (int axis = 0; axis < 3; ++axis) {
            grid->addWidget(new QLabel(kAxes[axis], group), 0, 2 * axis);
            for (bool maximum : {false, true}) addSpin(group, axis, maximum);
        }
        // Quarter turns, as rows of + and -.
        const char* const turns[3][2] = {
            {"rX+90", "rX-90"}, {"rY+90", "rY-90"}, {"rZ+90", "rZ-90"}};
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                QPushButton* button = pageButton(turns[axis][side], group);
                // The turns start below the three rows above: axis 1 goes in row 4, its + button
                // over columns 0 and 1 and its - button over columns 2 and 3.
                grid->addWidget(button, 3 + axis, 2 * side, 1, 2);
                connect(button, &QPushButton::clicked, this,
                        [this, axis, side] { values_.quarterTurn(axis, side == 0 ? 1 : -1); });
            }
    }
    void onActivate() override {
        values_.activate();
        showPositions();
    }
    void refreshGeneral() override {
        values_.refresh();
        showPositions();
    }

private:
    // The box minimum's spins run from -1 up to -8: their up arrow goes toward -8.
    void addSpin(QGroupBox* group, int axis, bool maximum) {
        const int low =
            maximum ? CPropModelerDimension::kMaximumLow : CPropModelerDimension::kMinimumLow;
        const int high =
            maximum ? CPropModelerDimension::kMaximumHigh : CPropModelerDimension::kMinimumHigh;
        const QString name = QString(maximum ? "max" : "min") + kAxes[axis];
        auto* edit = new CintEdit(low, high, group);
        edit->setObjectName(name);
        // The lambdas copy axis and maximum because they run after addSpin has returned; a
        // reference to either would dangle.
        edit->current = [this, axis, maximum] { return values_.position(axis, maximum); };
        edit->apply = [this, axis, maximum](int value) { values_.type(axis, maximum, value); };
        auto* arrows = new CupDown(group);
        arrows->setObjectName(name + "Spin");
        arrows->stepped = [this, axis, maximum, edit](int step) {
            // A step of 1 is passed on as -1 for a minimum and as 1 for a maximum.
            values_.spin(axis, maximum, maximum ? step : -step);
            // Read back instead of computed from the step, so the field shows the value that
            // spin() really left.
            edit->showNumber(values_.position(axis, maximum));
        };
        // The bool serves as the first index: 0 for the minimums, 1 for the maximums.
        edits_[maximum][axis] = edit;
        gridOf(group)->addWidget(edit, maximum ? 2 : 1, 2 * axis);
        gridOf(group)->addWidget(arrows, maximum ? 2 : 1, 2 * axis + 1);
    }
    // Needs the fields that makeControls creates; select() builds the controls before it activates
    // the page.
    void showPositions() {
        for (int axis = 0; axis < 3; ++axis)
            for (bool maximum : {false, true})
                edits_[maximum][axis]->showNumber(values_.position(axis, maximum));
    }

    CPropModelerDimension values_;
    CintEdit* edits_[2][3] = {};
};

// Sets the snap, step and style of the work grid. A control sends its change straight to values_,
// and refreshGeneral copies the state of values_ back into the controls.
class CgridPage : public CsheetPage {
protected:
    void makeControls() override {
        QGroupBox* group = topGroup(this, "Plan de Travail");
        QGridLayout* grid = gridOf(group);
        snap_ = new QCheckBox("Snap", group);
        grid->addWidget(snap_, 0, 0, 1, 3);
        // Qt does not send clicked for setChecked, so a state set from code does not come back
        // through this handler.
        connect(snap_, &QCheckBox::clicked, this, [this](bool on) { values_.setSnap(on); });

        grid->addWidget(new QLabel("Tesselation:", group), 1, 0, 1, 3);
        step_ = new QLineEdit(group);
        step_->setObjectName("step");
        // Display only: the step changes through the two buttons beside it, "<" doubling it and
        // ">" halving it.
        step_->setEnabled(false);
        grid->addWidget(step_, 2, 0);
        QPushButton* twice = pageButton("<", group);
        QPushButton* half = pageButton(">", group);
        grid->addWidget(twice, 2, 1);
        grid->addWidget(half, 2, 2);
        connect(twice, &QPushButton::clicked, this, [this] { changeStep(true); });
        connect(half, &QPushButton::clicked, this, [this] { changeStep(false); });

        grid->addWidget(new QLabel(QString::fromUtf8("Composants:"), group), 3, 0, 1, 3);
        styles_ = new QButtonGroup(this);
        const struct {
            const char* text;
            int style;
        } radios[] = {{"Aucun", CPropModelerGrid::none},
                      {"Lignes", CPropModelerGrid::lines},
                      {"Points", CPropModelerGrid::points}};
        int row = 4;
        for (const auto& radio : radios) {
            auto* button = new QRadioButton(radio.text, group);
            // The style value is the button's id, so idClicked can hand it directly to setStyle
            // and refreshGeneral can find the button from values_.style.
            styles_->addButton(button, radio.style);
            grid->addWidget(button, row++, 0, 1, 3);
        }
        connect(styles_, &QButtonGroup::idClicked, this, [this](int id) { values_.setStyle(id); });

        // Bound to its button only: Escape on the sheet does not reset the anchor.
        QPushButton* centre = pageButton("Placer au Centre", group);
        // The three radios used rows 4 to 6, which leaves row at 7 here.
        grid->addWidget(centre, row, 0, 1, 3);
        connect(centre, &QPushButton::clicked, this, [this] { values_.resetAnchor(); });
    }
    void onActivate() override { refreshGeneral(); }
    void refreshGeneral() override {
        values_.refresh();
        showValue(snap_, values_.snap != 0);
        // button() returns null for a style without a radio; the radio shown before then stays
        // chosen.
        if (QAbstractButton* radio = styles_->button(values_.style)) showValue(radio, true);
        showValue(step_, QString::number(values_.step));
    }

private:
    void changeStep(bool twice) {
        if (twice)
            values_.doubleStep();
        else
            values_.halveStep();
        // Shows the step as values_ now holds it, so any limit applied there is visible at once.
        showValue(step_, QString::number(values_.step));
    }

    CPropModelerGrid values_;
    QCheckBox* snap_ = nullptr;
    QLineEdit* step_ = nullptr;
    QButtonGroup* styles_ = nullptr;
};

// Three bars and a check box over CPropModelerLight. Moving a bar updates values_, and then all
// the controls are rewritten from it, so the bars agree with the stored powers whichever one was
// moved.
class ClightPage : public CsheetPage {
protected:
    void makeControls() override {
        QGroupBox* group = topGroup(this, QString::fromUtf8(" Réglage de la Puissance "));
        // Each bar edits the power its label names, in the stored order red, green, blue.
        const char* const labels[3] = {"Rouge:", "Vert:", "Bleu:"};
        for (int index = 0; index < 3; ++index) {
            const int row = index;
            bars_[index] = pageSlider(CPropModelerLight::kMaximum, 16, group);
            // Drops the colon: "Rouge:" gives the object name "Rouge".
            bars_[index]->setObjectName(QString(labels[index]).chopped(1));
            gridOf(group)->addWidget(new QLabel(labels[index], group), row, 0);
            gridOf(group)->addWidget(bars_[index], row, 1);
            // QSlider sends valueChanged for values set by code as well as by hand, though not
            // when the value stays the same. Keep this in mind when changing how showPowers writes
            // the bars.
            connect(bars_[index], &QSlider::valueChanged, this, [this, index](int value) {
                values_.move(index, value);
                showPowers();
            });
        }
        sync_ = new QCheckBox("Sync", group);
        gridOf(group)->addWidget(sync_, 3, 0, 1, 2);
        // Only the flag changes here; the click itself moves no power.
        connect(sync_, &QCheckBox::clicked, this, [this](bool on) { values_.sync = on; });
    }
    void onActivate() override { refreshGeneral(); }
    void refreshGeneral() override {
        values_.refresh();
        showPowers();
    }

private:
    void showPowers() {
        for (int index = 0; index < 3; ++index) {
            showValue(bars_[index], values_.power[index]);
            // The enabled state is written only when it differs from the wanted one.
            if (bars_[index]->isEnabled() != values_.enabled)
                bars_[index]->setEnabled(values_.enabled);
        }
        showValue(sync_, values_.sync != 0);
    }

    CPropModelerLight values_;
    QSlider* bars_[3] = {};
    QCheckBox* sync_ = nullptr;
};

}  // namespace

// The page comes back without a parent, so the caller has to take ownership. It has no controls
// until buildControls or select runs.
CsheetPage* newCameraPage() {
    return new CcameraPage;
}

CsheetPage* newDimensionPage() {
    return new CdimensionPage;
}

CsheetPage* newGridPage() {
    return new CgridPage;
}

// As with the other pages, callers see only CsheetPage; the concrete class stays private to this
// source.
CsheetPage* newLightPage() {
    return new ClightPage;
}
