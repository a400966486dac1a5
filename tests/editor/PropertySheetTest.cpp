// The property sheet's behaviour: hidden at creation, the toggle, the close box and Escape, the
// page lifecycle and the refresh groups, with recording pages in its tabs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "editor/ModelerMode.h"
#include "editor/ModelerPages.h"
#include "editor/PropertySheet.h"
#include "editor/SheetPage.h"
#include "platform/HeadlessUi.h"
#include "scene/Scene.h"
#include "scene/SceneLight.h"
#include "scene/SceneModel.h"
#include "tests/engine/RecordingRenderer.h"

namespace {

using Tab = CmodelerPropSheet::Tab;

struct RecordingPage : CsheetPage {
    RecordingPage(std::vector<std::string>& log, std::string name)
        : log(log), name(std::move(name)) {}
    void createWindow() override { note("window"); }
    void onActivate() override { note("activate"); }
    void refreshGeneral() override { note("general"); }
    void refreshMembers() override { note("members"); }
    void refreshSkeletons() override { note("skeletons"); }
    void refreshModels() override { note("models"); }
    void refreshAnims() override { note("anims"); }
    void note(const char* what) { log.push_back(name + " " + what); }

    std::vector<std::string>& log;
    std::string name;
};

class PropertySheet : public ::testing::Test {
protected:
    void SetUp() override { sheet->create(nullptr); }
    // A recording page in every tab, named by its tab number.
    void installRecorders() {
        for (int tab = 0; tab < CmodelerPropSheet::tabCount; ++tab)
            sheet->installPage(Tab(tab), new RecordingPage(log, std::to_string(tab)));
        log.clear();
    }

    std::unique_ptr<CmodelerPropSheet> sheet = std::make_unique<CmodelerPropSheet>();
    std::vector<std::string> log;
};

TEST_F(PropertySheet, IsCreatedHiddenWithItsTabsInOrder) {
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(sheet->shown());
    EXPECT_EQ(sheet->windowTitle(), "modeler");
    EXPECT_FALSE(sheet->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(sheet->windowFlags() & Qt::WindowCloseButtonHint);
    const char* const captions[] = {
        "Camera", "Dim/Pos", "Grille/Plan", "Lampe", "Couleur", "Side", "Rendering Options",
        "Pièces", "Modèles", "Squelettes",  "Anims"};
    ASSERT_EQ(sheet->pages()->count(), CmodelerPropSheet::tabCount);
    for (int tab = 0; tab < CmodelerPropSheet::tabCount; ++tab)
        EXPECT_EQ(sheet->pages()->tabText(tab), QString::fromUtf8(captions[tab])) << tab;
    EXPECT_EQ(sheet->pages()->currentIndex(), 0);
    // The first tab is selected with the sheet, so its page has its window; no other has.
    for (int tab = 0; tab < CmodelerPropSheet::tabCount; ++tab)
        EXPECT_EQ(sheet->page(Tab(tab))->hasWindow(), tab == 0) << tab;
}

// A page has its window from the first selection of its tab: refreshes wait for it, and the
// activation runs on every selection.
TEST_F(PropertySheet, PagesGetTheirWindowOnFirstSelection) {
    installRecorders();
    sheet->toggle();
    log.clear();
    // Only the first tab, selected with the sheet, has its window yet.
    sheet->refreshAnims();
    EXPECT_EQ(log, std::vector<std::string>{"0 anims"});
    log.clear();
    sheet->selectTab(Tab::anims);
    sheet->selectTab(Tab::camera);
    sheet->selectTab(Tab::anims);
    sheet->refreshAnims();
    EXPECT_EQ(log, (std::vector<std::string>{"10 window", "10 activate", "0 activate",
                                             "10 activate", "0 anims", "10 anims"}));
    // Clicking the selected tab again changes nothing; selecting it from code activates it.
    log.clear();
    sheet->pages()->setCurrentIndex(Tab::anims);
    EXPECT_TRUE(log.empty());

    // A page put into the selected tab is selected at once.
    auto* late = new RecordingPage(log, "late");
    sheet->installPage(Tab::anims, late);
    EXPECT_EQ(log, (std::vector<std::string>{"late window", "late activate"}));
    EXPECT_EQ(sheet->pages()->currentWidget(), late);
    EXPECT_TRUE(sheet->pages()->isTabEnabled(Tab::anims));
}

// Each group reaches the pages that have their window, in tab order; the general and member
// groups only while the shown flag is set.
TEST_F(PropertySheet, RefreshGroupsFollowTheShownFlag) {
    installRecorders();
    for (int tab = 0; tab < CmodelerPropSheet::tabCount; ++tab) sheet->selectTab(Tab(tab));
    const auto refreshAll = [&] {
        log.clear();
        sheet->refreshGeneral();
        sheet->refreshMembers();
        sheet->refreshSkeletons();
        sheet->refreshModels();
        sheet->refreshAnims();
        std::vector<std::string> groups;
        for (const std::string& line : log) groups.push_back(line);
        return groups;
    };
    const std::vector<std::string> hidden = refreshAll();
    EXPECT_EQ(hidden.size(), 3u * CmodelerPropSheet::tabCount);
    EXPECT_EQ(hidden.front(), "0 skeletons");

    sheet->toggle();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->shown());
    const std::vector<std::string> shown = refreshAll();
    ASSERT_EQ(shown.size(), 5u * CmodelerPropSheet::tabCount);
    for (int tab = 0; tab < CmodelerPropSheet::tabCount; ++tab)
        EXPECT_EQ(shown[size_t(tab)], std::to_string(tab) + " general");

    // The close box only hides: the flag stays, so the gated groups still run.
    sheet->close();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(sheet->shown());
    EXPECT_EQ(refreshAll().size(), shown.size());
    // The menu then finds it hidden and shows it.
    sheet->toggle();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->shown());
    sheet->toggle();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(sheet->shown());
    EXPECT_EQ(refreshAll(), hidden);
}

TEST_F(PropertySheet, EscapeOnlyHidesTheSheet) {
    installRecorders();
    sheet->toggle();
    log.clear();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(sheet.get(), &escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(sheet->shown());
    EXPECT_TRUE(log.empty());
}

// --- The general pages in a shown sheet, over a crate model and a light

class GeneralPagesShown : public PropertySheet {
protected:
    void SetUp() override {
        // Fresh values before the pages listen to them.
        colourPage() = CPropModelerColor();
        sidePage() = CPropModelerSide();
        PropertySheet::SetUp();
        g_scene.resetAll();
        g_modelerMode.reset();
        crate = g_scene.newModelInstance(Cvector3(0, 256, 0), CsceneObject::MODEL, "crate");
        lamp = g_scene.newModelInstance(Cvector3(0, 700, 0), CsceneObject::LIGHT, "lamp");
        g_scene.current = crate;
        sheet->toggle();
    }
    void TearDown() override {
        sheet.reset();
        g_scene.resetAll();
        colourPage() = CPropModelerColor();
        sidePage() = CPropModelerSide();
    }
    template <class Widget>
    Widget* control(Tab tab, const char* name) {
        Widget* widget = sheet->page(tab)->findChild<Widget*>(name);
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    template <class Widget>
    Widget* labelled(Tab tab, const char* text) {
        for (Widget* widget : sheet->page(tab)->findChildren<Widget*>())
            if (widget->text() == QString::fromUtf8(text)) return widget;
        ADD_FAILURE() << text;
        return nullptr;
    }
    // Typed into an edit over what it showed, and accepted with Enter.
    static void type(QLineEdit* edit, const char* text) {
        edit->selectAll();
        for (const char* c = text; *c; ++c) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*c)));
            QApplication::sendEvent(edit, &key);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
    }
    CsceneLight& light() { return *instanceLight(lamp); }
    CsceneModel& model() { return *instanceModel(crate); }

    CsceneInstance* crate = nullptr;
    CsceneInstance* lamp = nullptr;
    platform::ScopedHeadlessUi ui;
};

// A refresh puts values into controls without running their handlers.
TEST_F(GeneralPagesShown, RefreshesNeverFeedBack) {
    // Not selected yet: the Light page has no window, and a refresh does not reach it.
    g_scene.current = lamp;
    light().setColour(10, 20, 30);
    sheet->refreshGeneral();
    EXPECT_FALSE(sheet->page(Tab::light)->hasWindow());
    EXPECT_EQ(control<QSlider>(Tab::light, "Rouge")->value(), 0);

    sheet->selectTab(Tab::light);
    sheet->refreshGeneral();
    EXPECT_TRUE(labelled<QCheckBox>(Tab::light, "Sync")->isChecked());
    EXPECT_EQ((std::array<float, 3>{light().red, light().green, light().blue}),
              (std::array<float, 3>{10, 20, 30}));
    // Each bar shows the power its label names.
    EXPECT_EQ(control<QSlider>(Tab::light, "Rouge")->value(), 10);
    EXPECT_EQ(control<QSlider>(Tab::light, "Vert")->value(), 20);
    EXPECT_EQ(control<QSlider>(Tab::light, "Bleu")->value(), 30);
    // The user's move of "Rouge" with Sync off changes red alone.
    labelled<QCheckBox>(Tab::light, "Sync")->click();
    control<QSlider>(Tab::light, "Rouge")->setValue(200);
    EXPECT_EQ((std::array<float, 3>{light().red, light().green, light().blue}),
              (std::array<float, 3>{200, 20, 30}));
    g_scene.current = crate;
    sheet->refreshGeneral();
    EXPECT_FALSE(control<QSlider>(Tab::light, "Rouge")->isEnabled());

    model().boxMinimum = Cvector3(-2, -3, -4);
    model().boxMaximum = Cvector3(5, 6, 7);
    sheet->selectTab(Tab::dimension);
    sheet->refreshGeneral();
    EXPECT_EQ(model().boxMinimum, Cvector3(-2, -3, -4));
    EXPECT_EQ(model().boxMaximum, Cvector3(5, 6, 7));
    EXPECT_EQ(control<QLineEdit>(Tab::dimension, "minY")->text(), "-3");
    EXPECT_EQ(control<QLineEdit>(Tab::dimension, "maxZ")->text(), "7");
    // The minimum's up arrow goes toward -8; the maximum's toward 8.
    control<QWidget>(Tab::dimension, "minYSpin")->findChild<QToolButton*>("up")->click();
    control<QWidget>(Tab::dimension, "maxZSpin")->findChild<QToolButton*>("up")->click();
    EXPECT_EQ(model().boxMinimum, Cvector3(-2, -4, -4));
    EXPECT_EQ(model().boxMaximum, Cvector3(5, 6, 8));
    EXPECT_EQ(control<QLineEdit>(Tab::dimension, "minY")->text(), "-4");
    EXPECT_TRUE(ui.boxes.empty());
}

// Each "Lampe" bar sets the power that the label beside it names; the powers keep their stored
// order red, green, blue.
TEST_F(GeneralPagesShown, EachLightBarSetsTheColourItsLabelNames) {
    g_scene.current = lamp;
    sheet->selectTab(Tab::light);
    labelled<QCheckBox>(Tab::light, "Sync")->click();  // off
    struct Case {
        const char* label;
        std::array<float, 3> powers;
    } cases[] = {
        {"Rouge:", {77, 16, 16}},
        {"Vert:", {16, 77, 16}},
        {"Bleu:", {16, 16, 77}},
    };
    for (const Case& c : cases) {
        light().setColour(16, 16, 16);
        sheet->refreshGeneral();
        QLabel* label = labelled<QLabel>(Tab::light, c.label);
        ASSERT_TRUE(label) << c.label;
        auto* grid = qobject_cast<QGridLayout*>(label->parentWidget()->layout());
        ASSERT_TRUE(grid) << c.label;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
        QLayoutItem* beside = grid->itemAtPosition(row, column + 1);
        auto* bar = beside ? qobject_cast<QSlider*>(beside->widget()) : nullptr;
        ASSERT_TRUE(bar) << c.label;
        bar->setValue(77);
        EXPECT_EQ((std::array<float, 3>{light().red, light().green, light().blue}), c.powers)
            << c.label;
    }
}

// Under a renderer without dithering or filtering those two boxes are greyed; under one with
// them they are live.
TEST_F(GeneralPagesShown, RenderingBoxesAreGreyedWhereTheRendererHasNoSwitch) {
    for (const int software : {1, 0}) {
        testing_support::RecordingRenderer renderer(software);
        sheet->selectTab(Tab::render);
        EXPECT_EQ(labelled<QCheckBox>(Tab::render, "Dithering")->isEnabled(), !software);
        EXPECT_EQ(labelled<QCheckBox>(Tab::render, "Filtering")->isEnabled(), !software);
        EXPECT_TRUE(labelled<QCheckBox>(Tab::render, "Fog")->isEnabled());
        sheet->selectTab(Tab::camera);
    }
}

// The sheet has the size of its largest page from the first show, whichever tab is chosen, and
// is shown on the screen even when it was left below it.
TEST_F(GeneralPagesShown, TheSheetKeepsOneSizeOnTheScreen) {
    const QSize size = sheet->size();
    for (int tab = 0; tab < CmodelerPropSheet::tabCount; ++tab) {
        sheet->selectTab(Tab(tab));
        QApplication::processEvents();
        EXPECT_EQ(sheet->size(), size) << tab;
        const QSize page = sheet->page(Tab(tab))->sizeHint();
        EXPECT_LE(page.width(), sheet->pages()->currentWidget()->width()) << tab;
        EXPECT_LE(page.height(), sheet->pages()->currentWidget()->height()) << tab;
    }
    const QRect screen = sheet->screen()->availableGeometry();
    sheet->toggle();
    sheet->move(screen.left() + 20, screen.bottom() - 10);
    sheet->toggle();
    QApplication::processEvents();
    // On the screen as far as it fits there (a sheet wider than the screen starts at its left).
    const QRect frame = sheet->frameGeometry();
    EXPECT_TRUE(screen.contains(QRect(frame.topLeft(), frame.size().boundedTo(screen.size()))))
        << frame.x() << ", " << frame.y();
    EXPECT_EQ(sheet->size(), size);
}

// The pages keep nothing of what they show: a deleted light leaves its page disabled and its bars
// without effect.
TEST_F(GeneralPagesShown, ADeletedObjectLeavesNothingBehind) {
    g_scene.current = lamp;
    sheet->selectTab(Tab::light);
    sheet->selectTab(Tab::dimension);
    EXPECT_TRUE(control<QSlider>(Tab::light, "Vert")->isEnabled());
    g_scene.deleteObject(lamp->object);
    g_scene.current = nullptr;
    sheet->refreshGeneral();
    EXPECT_FALSE(control<QSlider>(Tab::light, "Vert")->isEnabled());
    control<QSlider>(Tab::light, "Vert")->setValue(99);
    control<QWidget>(Tab::dimension, "maxXSpin")->findChild<QToolButton*>("up")->click();
    labelled<QPushButton>(Tab::dimension, "rX+90")->click();
    EXPECT_EQ(model().boxMaximum, Cvector3(1, 1, 1));
}

TEST_F(GeneralPagesShown, TypedValuesApplyWithinRangeOnly) {
    sheet->selectTab(Tab::dimension);
    sheet->selectTab(Tab::colour);
    struct Case {
        Tab tab;
        const char* edit;
        const char* typed;
        const char* shown;
        const char* message;
    } cases[] = {
        {Tab::dimension, "maxX", "4", "4", nullptr},
        {Tab::dimension, "maxX", "9", "4", "Entrez un nombre entier compris entre 1 et 8."},
        {Tab::dimension, "minX", "-1x", "-1", "Entrez un nombre entier compris entre -8 et -1."},
        {Tab::colour, "Redit", "12", "12", nullptr},
        {Tab::colour, "Gedit", "32", "0", "Entrez un nombre entier compris entre 0 et 31."},
    };
    for (const Case& c : cases) {
        ui.boxes.clear();
        QLineEdit* edit = control<QLineEdit>(c.tab, c.edit);
        type(edit, c.typed);
        EXPECT_EQ(edit->text(), c.shown) << c.edit << " " << c.typed;
        ASSERT_EQ(ui.boxes.size(), c.message ? 1u : 0u) << c.edit << " " << c.typed;
        if (c.message) {
            EXPECT_EQ(ui.boxes[0].text, c.message);
        }
    }
    EXPECT_EQ(model().boxMaximum, Cvector3(4, 1, 1));
    EXPECT_EQ(model().boxMinimum, Cvector3(-1, -1, -1));
    EXPECT_EQ(colourPage().red, 12);
    EXPECT_EQ(colourPage().green, 0);
    EXPECT_EQ(control<QSlider>(Tab::colour, "R")->value(), 12);
}

// A field the user did not type into is not checked when it loses the focus or takes Enter,
// though it may show a value outside its range: the Dim/Pos boxes show 0 with a lamp current.
TEST_F(GeneralPagesShown, AFieldLeftUntypedShowsNoMessage) {
    g_scene.current = lamp;
    sheet->selectTab(Tab::dimension);
    QLineEdit* edit = control<QLineEdit>(Tab::dimension, "maxX");
    ASSERT_EQ(edit->text(), "0");
    sheet->activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    sheet->pages()->setCurrentIndex(int(Tab::light));
    QApplication::processEvents();
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &leave);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
    EXPECT_EQ(edit->text(), "0");
    EXPECT_EQ(model().boxMaximum, Cvector3(1, 1, 1));
}

// The modeler's picks load the Colour and Side pages; their controls show what was loaded, and
// clicks change the values the modeler's tools apply.
TEST_F(GeneralPagesShown, ColourAndSidePagesFollowThePicks) {
    colourPage().setColor(Ccolour{0xC0, 0xC0, 0xFF, 0x40});  // before the page has its window
    sheet->selectTab(Tab::colour);
    EXPECT_EQ(control<QSlider>(Tab::colour, "R")->value(), 31);
    colourPage().setColor(Ccolour{0x08, 0x10, 0x18, 0x20});
    EXPECT_EQ(control<QSlider>(Tab::colour, "B")->value(), 1);
    EXPECT_EQ(control<QLineEdit>(Tab::colour, "Aedit")->text(), "4");
    labelled<QCheckBox>(Tab::colour, "Synchroniser les sliders")->click();
    control<QSlider>(Tab::colour, "G")->setValue(7);
    EXPECT_EQ(colourPage().getColor(), (Ccolour{0x30, 0x38, 0x40, 0x20}));
    EXPECT_EQ(control<QSlider>(Tab::colour, "R")->value(), 8);

    sheet->selectTab(Tab::side);
    sidePage().setAttributes(0x2000 | 0x400);
    sidePage().setFlags(0x1);
    EXPECT_TRUE(labelled<QCheckBox>(Tab::side, "Reflection")->isChecked());
    EXPECT_TRUE(labelled<QCheckBox>(Tab::side, "Emitter")->isChecked());
    EXPECT_TRUE(labelled<QCheckBox>(Tab::side, "Collide")->isChecked());
    EXPECT_FALSE(labelled<QCheckBox>(Tab::side, "Textured")->isChecked());
    labelled<QCheckBox>(Tab::side, "Textured")->click();
    labelled<QCheckBox>(Tab::side, "Reflection")->click();
    labelled<QCheckBox>(Tab::side, "On Ground")->click();
    labelled<QRadioButton>(Tab::side, "mode ET")->click();
    EXPECT_EQ(sidePage().getAttributes(), 0x401u);
    EXPECT_EQ(sidePage().getFlags(), 0x3);
    EXPECT_EQ(sidePage().mode, 2);
}

TEST_F(GeneralPagesShown, GridControlsChangeTheModelerAndEscapeKeepsTheAnchor) {
    sheet->selectTab(Tab::grid);
    EXPECT_TRUE(labelled<QRadioButton>(Tab::grid, "Points")->isChecked());
    labelled<QRadioButton>(Tab::grid, "Aucun")->click();
    EXPECT_EQ(g_modelerMode.gridStyle, 2);
    labelled<QCheckBox>(Tab::grid, "Snap")->click();
    EXPECT_EQ(g_modelerMode.snap, 1);
    labelled<QPushButton>(Tab::grid, "<")->click();
    EXPECT_EQ(control<QLineEdit>(Tab::grid, "step")->text(), "64");
    EXPECT_FALSE(control<QLineEdit>(Tab::grid, "step")->isEnabled());

    model().anchor = Cvector3(32, 0, 32);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(sheet.get(), &escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(model().anchor, Cvector3(32, 0, 32));
    labelled<QPushButton>(Tab::grid, "Placer au Centre")->click();
    EXPECT_EQ(model().anchor, Cvector3());
}

}  // namespace
