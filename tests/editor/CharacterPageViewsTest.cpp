// The character pages in the property sheet: their controls as the user sees them, and the node
// tree's own drag with the mouse.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "character/Model.h"
#include "editor/PropertySheet.h"
#include "editor/character/CharacterPageViews.h"
#include "editor/character/PageWidgets.h"
#include "platform/HeadlessUi.h"

namespace {

// Drives the character pages through a real property sheet under a headless UI, checking both what
// the widgets show and what the shared model list holds afterwards. The fixture builds a fresh
// sheet for each test, publishes it through g_propSheet and then installs the pages, so tests
// reach a page by selecting its tab. One test compares list columns with a table of expected
// values; the other clicks buttons and sends mouse events, then reads the result from both
// g_models and the tree widget.
class CharacterPageViews : public ::testing::Test {
protected:
    void SetUp() override {
        clearModels();
        sheet->create(nullptr);
        g_propSheet = sheet.get();
        installCharacterPages();
        sheet->show();
    }
    void TearDown() override {
        // The global is cleared before the sheet is destroyed, so it never points at a dead sheet.
        g_propSheet = nullptr;
        sheet.reset();
        clearModels();
    }
    // The cast is unchecked: View must be the class installed for that tab.
    template <class View>
    View& open(CmodelerPropSheet::Tab tab) {
        sheet->selectTab(tab);
        return *static_cast<View*>(sheet->page(tab));
    }
    // The page's widgets of a class without a meta-object of its own, in creation order.
    template <class Widget>
    static QList<Widget*> widgetsOf(QWidget& page) {
        // findChildren matches through the meta-object, which cannot tell these classes from their
        // base, so the search takes every QTreeWidget and dynamic_cast picks out the wanted ones.
        QList<Widget*> found;
        for (QTreeWidget* w : page.findChildren<QTreeWidget*>())
            if (auto* mine = dynamic_cast<Widget*>(w)) found.push_back(mine);
        return found;
    }
    // The text must match exactly, mnemonic ampersand included: "&Ajouter", not "Ajouter".
    QPushButton* buttonOf(QWidget& page, const char* text) {
        for (QPushButton* b : page.findChildren<QPushButton*>())
            if (b->text() == QString::fromLatin1(text)) return b;
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }

    // Members are built in this order and destroyed in reverse, so the headless UI is in place
    // before the sheet is constructed and outlasts it.
    platform::ScopedHeadlessUi ui;
    std::unique_ptr<CmodelerPropSheet> sheet = std::make_unique<CmodelerPropSheet>();
};

TEST_F(CharacterPageViews, ListsShowTheirColumnsAndTheFourTabsAreOpen) {
    for (auto tab : {CmodelerPropSheet::member, CmodelerPropSheet::models,
                     CmodelerPropSheet::skeletons, CmodelerPropSheet::anims})
        EXPECT_TRUE(sheet->pages()->isTabEnabled(tab));
    const struct {
        CmodelerPropSheet::Tab tab;
        int list;  // in creation order
        QStringList titles;
        std::vector<int> widths;
        bool header;
    } cases[] = {
        {CmodelerPropSheet::member, 0, {"Nom", "Origine", "Points"}, {72, 72, 48}, true},
        {CmodelerPropSheet::models, 0, {"Nom"}, {134}, false},
        {CmodelerPropSheet::skeletons, 0, {"Nom", "Modele"}, {68, 68}, true},
        {CmodelerPropSheet::skeletons, 1, {"Noeud", "Membre"}, {72, 72}, true},
        {CmodelerPropSheet::skeletons, 2, {"Membre"}, {60}, true},
        {CmodelerPropSheet::anims, 0, {"Nom", "Skel"}, {72, 72}, true},
    };
    for (const auto& c : cases) {
        sheet->selectTab(c.tab);
        const QList<CpageListWidget*> lists = widgetsOf<CpageListWidget>(*sheet->page(c.tab));
        // Guards the index below: the skeletons row with list 2 needs at least three lists on its
        // page.
        ASSERT_GT(lists.size(), c.list);
        CpageListWidget* list = lists[c.list];
        ASSERT_EQ(list->columnCount(), c.titles.size());
        for (int i = 0; i < c.titles.size(); ++i) {
            EXPECT_EQ(list->headerItem()->text(i), c.titles[i]);
            EXPECT_EQ(list->columnWidth(i), c.widths[size_t(i)]);
        }
        EXPECT_EQ(list->isHeaderHidden(), !c.header);
    }
}

// Two root nodes made with the buttons; the second dragged onto the first with the mouse.
TEST_F(CharacterPageViews, ALeafDraggedOntoANodeBecomesItsLastChild) {
    auto& view = open<CPropModelerModeleView>(CmodelerPropSheet::models);
    buttonOf(view, "&Nouveau")->click();
    ASSERT_EQ(g_models.count(), 1);
    QCoreApplication::processEvents();
    buttonOf(view, "&Ajouter")->click();
    buttonOf(view, "&Ajouter")->click();
    QCoreApplication::processEvents();
    Cmodel& model = *g_models.head();
    ASSERT_EQ(model.nodeCount(), 2);

    auto* tree = widgetsOf<CdragTreeCtrl>(view).value(0);
    ASSERT_NE(tree, nullptr);
    tree->resize(200, 200);
    // Both points are taken after the resize, in viewport coordinates, which the mouse events sent
    // to the viewport also use.
    const QPoint from = tree->visualItemRect(tree->topLevelItem(1)).center();
    const QPoint to = tree->visualItemRect(tree->topLevelItem(0)).center();
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, from);
    // Goes two pixels past the drag threshold, upwards to the first node: with a distance of 10
    // the pointer moves 12, enough to start the drag.
    QTest::mouseMove(tree->viewport(), from + QPoint(0, -QApplication::startDragDistance() - 2));
    EXPECT_EQ(view.page.tree.dragFlag, 1);
    EXPECT_EQ(tree->viewport()->cursor().shape(), Qt::SizeVerCursor);
    QTest::mouseMove(tree->viewport(), to);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, to);

    // The count stays at two because the drag moves the node rather than copying it; the tree must
    // then show one root with one child.
    ASSERT_EQ(model.nodeCount(), 2);
    EXPECT_EQ(model.nodes[1].parent.view(), "New");
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_NE(tree->viewport()->cursor().shape(), Qt::SizeVerCursor);
}

}  // namespace
