// The Couleur, Side and Rendering Options pages: the colour and face attributes that the
// modeler's tools apply, and the renderer's switches.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "editor/GeneralPageViews.h"
#include "editor/GeneralPages.h"
#include "editor/ModelerPages.h"
#include "editor/PageControls.h"
#include "editor/SheetPage.h"

namespace {

// A page whose values the modeler's pick also loads: while the page has its window, what is
// loaded is shown at once. Only the latest page of a kind listens.
template <class Values>
class CloadedPage : public CsheetPage {
public:
    // Only one callback fits in values_.loaded, so making a second page of the same kind takes it
    // over from the first. Recording this page in listener() lets the destructors tell which page
    // the callback belongs to.
    explicit CloadedPage(Values& values) : values_(values) {
        values_.loaded = [this] {
            // The control pointers stay null until makeControls has run, and showValues follows
            // them unchecked. A pick that loads values before then must not reach it; onActivate
            // shows the values later.
            if (hasWindow()) showValues();
        };
        listener() = this;
    }
    ~CloadedPage() override {
        // An older page destroyed after a newer one was made must leave the newer one's callback
        // in place. The page that still listens clears it, because the lambda holds its this
        // pointer and the values can be loaded again after the page is gone.
        if (listener() != this) return;
        values_.loaded = nullptr;
        listener() = nullptr;
    }

protected:
    virtual void showValues() = 0;
    void onActivate() override { showValues(); }

    // A reference and not a copy: edits go straight into the shared values, which is how the
    // swatch sees them.
    Values& values_;

private:
    // In a class template this static exists once per Values type, so the colour page and the side
    // page each have their own listener and don't displace one another.
    static CloadedPage*& listener() {
        static CloadedPage* page = nullptr;
        return page;
    }
};

// The owner-drawn colour sample: painted from the page's values, never from its controls.
class Cswatch : public QWidget {
public:
    explicit Cswatch(QWidget* parent) : QWidget(parent) { setMinimumSize(48, 48); }

protected:
    void paintEvent(QPaintEvent*) override {
        const CPropModelerColor& c = colourPage();
        // Channels are scaled by 8 to QColor's range of 0 to 255: 16 paints as 128 and 31 as 248,
        // the highest channel value that still fits. Alpha plays no part in the sample.
        QPainter(this).fillRect(rect(), QColor(c.red * 8, c.green * 8, c.blue * 8));
    }
};

// Slider and number edit are two ways into the same channel. Both end in move, which changes the
// values first and then redraws every control from them, so neither control has to know about the
// other.
class CcolourPage : public CloadedPage<CPropModelerColor> {
public:
    CcolourPage() : CloadedPage(colourPage()) {}

protected:
    void makeControls() override {
        QGroupBox* group = topGroup(this, QString::fromUtf8(" Réglage des Couleurs "));
        QGridLayout* grid = gridOf(group);
        const char* const names[4] = {"R", "G", "B", "A"};
        // The index c is at once the grid row, the place in bars_ and edits_, and the channel
        // number given to values_. The order of the names must therefore stay that of channel().
        for (int c = 0; c < 4; ++c) {
            grid->addWidget(new QLabel(names[c], group), c, 0);
            bars_[c] = pageSlider(CPropModelerColor::kMaximum, 1, group);
            bars_[c]->setObjectName(names[c]);
            grid->addWidget(bars_[c], c, 1);
            connect(bars_[c], &QSlider::valueChanged, this,
                    [this, c](int value) { move(c, value); });
            edits_[c] = new CintEdit(0, CPropModelerColor::kMaximum, group);
            edits_[c]->setObjectName(QString(names[c]) + "edit");
            edits_[c]->setMaximumWidth(48);
            // The edit gets at its channel through these two callbacks, one to read the present
            // value and one to store a new one, so typing takes the same path as dragging the
            // slider.
            edits_[c]->current = [this, c] { return values_.channel(c); };
            edits_[c]->apply = [this, c](int value) { move(c, value); };
            grid->addWidget(edits_[c], c, 2);
        }
        swatch_ = new Cswatch(group);
        // The swatch takes column 3 beside all four channel rows, 0 to 3; the check box below then
        // spans all four columns of row 4.
        grid->addWidget(swatch_, 0, 3, 4, 1);
        sync_ = new QCheckBox("Synchroniser les sliders", group);
        grid->addWidget(sync_, 4, 0, 1, 4);
        // QCheckBox emits clicked for the user's action and not for a state set from code, so
        // showing the values doesn't write them back.
        connect(sync_, &QCheckBox::clicked, this, [this](bool on) { values_.sync = on; });
    }
    void showValues() override {
        for (int c = 0; c < 4; ++c) {
            showValue(bars_[c], values_.channel(c));
            edits_[c]->showNumber(values_.channel(c));
        }
        showValue(sync_, values_.sync != 0);
        // update() only schedules the repaint; Cswatch reads the colour when the paint event
        // comes, by which time the values are already in place.
        swatch_->update();
    }

private:
    void move(int c, int value) {
        values_.move(c, value);
        // All four channels are shown again and not just c, so that whatever values_.move changed
        // in the others appears too.
        showValues();
    }

    QSlider* bars_[4] = {};
    CintEdit* edits_[4] = {};
    Cswatch* swatch_ = nullptr;
    QCheckBox* sync_ = nullptr;
};

class CsidePage : public CloadedPage<CPropModelerSide> {
public:
    CsidePage() : CloadedPage(sidePage()) {}

protected:
    void makeControls() override {
        auto* layout = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        layout->addLayout(row);
        QGroupBox* attributes = pageGroup(" Attributs ", this);
        QGroupBox* flags = pageGroup(" Flags ", this);
        row->addWidget(attributes);
        row->addWidget(flags);
        // The bit alone doesn't identify a box: 0x1 is "Textured" in the attribute word and
        // "Collide" in the flag word. The flag member says which of the two words the bit belongs
        // to.
        struct Box {
            const char* text;
            uint32_t bit;
            bool flag;
        };
        static const Box boxes[] = {
            {"Textured", 0x1, false},
            {"Gouraud", 0x4, false},
            {"Transparent", 0x8, false},
            {"Translucide", 0x10, false},
            {"Z Correction", 0x20, false},
            {"Halfbrite", 0x80, false},
            {"Invisible", 0x100, false},
            {"Unlit", 0x1000, false},
            {"Reflection", 0x2000, false},
            // "Emitter" stands among the flags but belongs to the attribute word.
            {"Emitter", 0x400, false},
            {"On Ground", 0x2, true},
            {"Collide", 0x1, true},
        };
        int attributeRow = 0, flagRow = 0;
        for (const Box& box : boxes) {
            // This decides only the group where the box is drawn; the word it changes still
            // follows box.flag. "Emitter" thus sits in row 0 of the flags group, above "On Ground"
            // and "Collide", yet calls setAttributeBox.
            const bool inFlags = box.flag || box.bit == 0x400;
            QGroupBox* group = inFlags ? flags : attributes;
            auto* check = new QCheckBox(box.text, group);
            gridOf(group)->addWidget(check, inFlags ? flagRow++ : attributeRow++, 0);
            checks_.push_back({check, box.bit, box.flag});
            connect(check, &QCheckBox::clicked, this, [this, box](bool on) {
                if (box.flag)
                    values_.setFlagBox(int32_t(box.bit), on);
                else
                    values_.setAttributeBox(box.bit, on);
            });
        }
        // flagRow is 3 here, the first empty row. Giving it the stretch keeps the three flag boxes
        // together at the top beside the nine rows of attributes.
        gridOf(flags)->setRowStretch(flagRow, 1);

        QGroupBox* mode = pageGroup("Mode", this);
        layout->addWidget(mode);
        layout->addStretch();
        modes_ = new QButtonGroup(this);
        const char* const modeTexts[3] = {"Set", "mode Ou", "mode ET"};
        for (int m = 0; m < 3; ++m) {
            auto* radio = new QRadioButton(modeTexts[m], mode);
            // The button's id is the mode number itself: idClicked hands it back to be stored, and
            // showValues uses it to find the button.
            modes_->addButton(radio, m);
            gridOf(mode)->addWidget(radio, 0, m);
        }
        connect(modes_, &QButtonGroup::idClicked, this, [this](int m) { values_.mode = m; });
    }
    void showValues() override {
        for (const Check& c : checks_)
            showValue(c.box, c.flag ? (values_.getFlags() & int32_t(c.bit)) != 0
                                    : (values_.getAttributes() & c.bit) != 0);
        // button() gives null for an id it doesn't have, so a mode outside 0 to 2 leaves the radio
        // buttons as they were.
        if (QAbstractButton* radio = modes_->button(values_.mode)) showValue(radio, true);
    }

private:
    struct Check {
        QCheckBox* box;
        uint32_t bit;
        bool flag;
    };
    // Filled by makeControls and walked by showValues. The check boxes belong to their Qt parent
    // group; these pointers don't own them.
    std::vector<Check> checks_;
    QButtonGroup* modes_ = nullptr;
};

// Unlike the two pages above, this one owns its values and has no load callback. It reads the
// renderer's state each time it is activated.
class CrenderPage : public CsheetPage {
protected:
    void makeControls() override {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(
            new QLabel(QString::fromUtf8("Sélectionner les options de rendu désirées:"), this));
        QGroupBox* group = pageGroup("Render surface", this);
        layout->addWidget(group);
        layout->addStretch();
        // The position of each text is cast to CPropModelerRender::Switch and also indexes box and
        // boxes_, so the order here must match the numbering of that enum.
        const char* const texts[3] = {"Dithering", "Filtering", "Fog"};
        for (int which = 0; which < 3; ++which) {
            boxes_[which] = new QCheckBox(texts[which], group);
            gridOf(group)->addWidget(boxes_[which], which, 0);
            connect(boxes_[which], &QCheckBox::clicked, this, [this, which] {
                values_.flip(CPropModelerRender::Switch(which));
                // The click has already toggled the box on screen. Showing the values again
                // replaces that with what flip read back from the renderer, which may not have
                // taken the change.
                showBoxes();
            });
        }
        QPushButton* reset = pageButton("Reset Texture Cache", group);
        gridOf(group)->addWidget(reset, 3, 0);
        connect(reset, &QPushButton::clicked, this, [this] { values_.resetTextureCache(); });
    }
    void onActivate() override {
        values_.activate();
        showBoxes();
    }

private:
    void showBoxes() {
        for (int which = 0; which < 3; ++which) {
            showValue(boxes_[which], values_.box[which] != 0);
            // With a software renderer only "Fog" stays enabled; with a hardware one, or none at
            // all, the three boxes can be used.
            boxes_[which]->setEnabled(CPropModelerRender::live(CPropModelerRender::Switch(which)));
        }
    }

    CPropModelerRender values_;
    QCheckBox* boxes_[3] = {};
};

}  // namespace

CsheetPage* newColourPage() {
    return new CcolourPage;
}

CsheetPage* newSidePage() {
    return new CsidePage;
}

CsheetPage* newRenderPage() {
    return new CrenderPage;
}
