// The property sheet's behaviour: hidden at creation, the toggle, the close box and Escape, the
// page lifecycle and the refresh groups, with recording pages in its tabs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>

#include <memory>
#include <string>
#include <vector>

#include "editor/PropertySheet.h"
#include "editor/SheetPage.h"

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

}  // namespace
