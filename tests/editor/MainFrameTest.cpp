#include <gtest/gtest.h>

#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <filesystem>

#include "character/CharacterPagesHost.h"
#include "editor/ChildWindows.h"
#include "editor/CommandIds.h"
#include "editor/Dialogs.h"
#include "editor/EditorApp.h"
#include "editor/FileCommands.h"
#include "editor/InputHook.h"
#include "editor/InputState.h"
#include "editor/MainFrame.h"
#include "editor/ModelerMode.h"
#include "editor/PropertySheet.h"
#include "editor/RoomMode.h"
#include "editor/character/PagesHost.h"
#include "engine/Pipeline3d.h"
#include "foundation/ErrorLog.h"
#include "foundation/Mesh.h"
#include "platform/HeadlessUi.h"
#include "platform/KeyCodes.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"
#include "tests/editor/ViewFixture.h"
#include "tests/support/TestFiles.h"

using namespace testing_support;

namespace {

// The dialogs answered from a script; with none left they end with Cancel.
struct ScriptedDialogs : CeditorDialogs {
    bool bankRemap(CbankRemapDlg& dialog) override {
        if (remaps.empty()) return false;
        dialog = remaps.front();
        remaps.pop_front();
        return true;
    }
    bool bankFilter(CbankFilterDlg& dialog) override {
        if (filters.empty()) return false;
        dialog.bank = filters.front();
        filters.pop_front();
        return true;
    }
    std::deque<CbankRemapDlg> remaps;
    std::deque<int32_t> filters;
};

// The editor started in a fresh application folder, its boxes, file dialogs and dialogs
// answered from scripts.
class MainFrame : public ::testing::Test {
protected:
    void SetUp() override {
        g_errorLogState = -1;
        view_fixture::copyLamp(folder);
        ASSERT_TRUE(app.initInstance(""));
        QApplication::processEvents();
        platform::setUi(&ui);
        g_mainFrame->dialogs.set(&dialogs);
    }
    void TearDown() override {
        g_mainFrame->dialogs.set(nullptr);
        app.exitInstance(0);
        platform::setUi(nullptr);
        g_errorLogState = -1;
    }

    static QMenu* menu(const char* title) {
        for (QAction* entry : g_mainFrame->menuBar()->actions())
            if (entry->menu() && entry->menu()->title() == QString::fromUtf8(title))
                return entry->menu();
        return nullptr;
    }
    // The menu item of the command, as its menu shows it once opened.
    static QAction* menuItem(int id) {
        for (QAction* entry : g_mainFrame->menuBar()->actions())
            for (QAction* item : entry->menu()->actions())
                if (item->data().toInt() == id) {
                    emit entry->menu()->aboutToShow();
                    return item;
                }
        return nullptr;
    }
    static CsceneInstance* place(const char* name, int32_t type = CsceneObject::MODEL) {
        CsceneInstance* instance = g_scene.newModelInstance(Cvector3(), type, name);
        auto* model = instanceModel(instance);
        if (model) {
            model->addVertex({0, 0, 0});
            model->addVertex({64, 0, 0});
            model->addVertex({0, 0, 64});
            model->mesh.faces[0] = Cface::makeTriangle(kFaceTextured, Ccolour(), 0, 1, 2);
            model->mesh.faces[0].texture = 3;
            model->mesh.faceCount = 1;
        }
        return instance;
    }

    TempFolder folder;
    CeditorApp app;
    platform::HeadlessUi ui;
    ScriptedDialogs dialogs;
};

struct Item {
    int id;  // 0: a separator
    const char* label;
    const char* status;
};
struct Button {
    int id;  // 0: a separator
    const char* status;
    const char* tooltip;
};

}  // namespace

// The menus and palettes as the editor's users know them: titles, labels with their mnemonics
// and accents, ids, order, separators, status texts and tooltips.
TEST_F(MainFrame, TheMenusAndPalettesHoldTheirCommandsInOrder) {
    const struct {
        const char* title;
        std::vector<Item> items;
    } menus[] = {
        {"&Fichier",
         {{40014, "&Nouveau", ""},
          {40017, "N&ouvelle Scène", "Nouvelle scène"},
          {0, nullptr, nullptr},
          {40013, "&Charger...", "Charger"},
          {40045, "&Sauver", "Sauver"},
          {40012, "S&auver sous...", ""},
          {0, nullptr, nullptr},
          {40033, "C&harger objet...", ""},
          {40052, "&Merger objet...", ""},
          {40032, "Sa&uver objet...", ""},
          {40057, "&Dumper les objets...", ""},
          {0, nullptr, nullptr},
          {40018, "&Importer e3d...", ""},
          {40044, "Charger &banques", "recharger les banques en mémoire."},
          {0, nullptr, nullptr},
          {40051, "Sauver Cus&tom...", ""},
          {0, nullptr, nullptr},
          {40001, "E&xit", ""}}},
        {"&Module",
         {{40011, "&Propriétés", "Propriétés"},
          {40034, "&Ray cast", "Raycast"},
          {40040, "R&adiosité", "Radiosité"},
          {40049, "&Génération", ""}}},
        {"Fe&nêtre",
         {{40035, "&Modeleur", ""},
          {40036, "&Texture", ""},
          {40039, "&Preview", ""},
          {40050, "&Skel", ""},
          {0, nullptr, nullptr},
          {57650, "&Réorganiser", ""},
          {40037, "Fractionner &horizontalement", ""},
          {40038, "Fractionner &Verticalement", ""}}},
        {"&Outils",
         {{119, "Palette &Room", ""},
          {126, "Palette &Module", ""},
          {40053, "Liste des Banques", ""},
          {40054, "Remap Global...", ""},
          {40055, "Refresh Members", ""},
          {40056, "Filtrage...", ""}}},
    };
    const QList<QAction*> bar = g_mainFrame->menuBar()->actions();
    ASSERT_EQ(bar.size(), 4);
    // One mnemonic a menu and none shared, so that each Alt + letter opens its own menu.
    const QKeySequence mnemonics[] = {Qt::ALT | Qt::Key_F, Qt::ALT | Qt::Key_M, Qt::ALT | Qt::Key_N,
                                      Qt::ALT | Qt::Key_O};
    for (size_t m = 0; m < std::size(mnemonics); ++m) {
        const QString title = bar[qsizetype(m)]->text();
        EXPECT_EQ(title.count('&'), 1) << title.toStdString();
        EXPECT_EQ(QKeySequence::mnemonic(title), mnemonics[m]) << title.toStdString();
    }
    for (size_t m = 0; m < std::size(menus); ++m) {
        QMenu* shown = bar[qsizetype(m)]->menu();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->title(), QString::fromUtf8(menus[m].title));
        const QList<QAction*> items = shown->actions();
        ASSERT_EQ(size_t(items.size()), menus[m].items.size()) << menus[m].title;
        for (size_t i = 0; i < menus[m].items.size(); ++i) {
            const Item& expected = menus[m].items[i];
            QAction* item = items[qsizetype(i)];
            SCOPED_TRACE(expected.label ? expected.label : "separator");
            EXPECT_EQ(item->isSeparator(), expected.id == 0);
            if (!expected.id) continue;
            EXPECT_EQ(item->data().toInt(), expected.id);
            EXPECT_EQ(item->text(), QString::fromUtf8(expected.label));
            EXPECT_EQ(item->statusTip(), QString::fromUtf8(expected.status));
        }
    }

    const std::vector<Button> room = {
        {40021, "Caméra", "Caméra"},
        {40022, "Select cube", "Select cube"},
        {40015, "Ajout Cube", "Ajout Cube"},
        {40016, "Translation Cube", "Translation Cube"},
        {40023, "Instance", "Instance"},
        {40024, "Poser sol", "Poser sol"},
        {40025, "Poser mur", "Poser mur"},
        {40026, "Poser plafond", "Poser plafond"},
        {40031, "Effacer AutoBlock", "Effacer AutoBlock"},
        {40027, "Effacer sol", "Effacer sol"},
        {40028, "Effacer mur", "Effacer mur"},
        {40029, "Effacer plafond", "Effacer plafond"},
        {0, nullptr, nullptr},
        {40030, "Select texture", "Select texture"},
    };
    const std::vector<Button> module = {
        {40017, "Nouvelle scène", "Nouvelle scène"},
        {40013, "Charger", "Charger"},
        {40045, "Sauver", "Sauver"},
        {0, nullptr, nullptr},
        {40011, "Propriétés", "Propriétés"},
        {40034, "Raycast", "Raycast"},
        {40040, "Radiosité", "Radiosité"},
    };
    std::vector<QImage> pictures;
    for (const auto& [palette, buttons] : {std::pair{g_mainFrame->roomPalette(), room},
                                           std::pair{g_mainFrame->modulePalette(), module}}) {
        const QList<QAction*> shown = palette->actions();
        ASSERT_EQ(size_t(shown.size()), buttons.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            const Button& expected = buttons[i];
            QAction* button = shown[qsizetype(i)];
            EXPECT_EQ(button->isSeparator(), expected.id == 0);
            if (!expected.id) continue;
            SCOPED_TRACE(expected.status);
            EXPECT_EQ(button->data().toInt(), expected.id);
            EXPECT_EQ(button->statusTip(), QString::fromUtf8(expected.status));
            EXPECT_EQ(button->toolTip(), QString::fromUtf8(expected.tooltip));
            EXPECT_TRUE(button->isEnabled());
            // The room palette's buttons before its separator are one check group.
            const bool grouped = palette == g_mainFrame->roomPalette() && i < 12;
            EXPECT_EQ(button->isCheckable(), grouped);
            EXPECT_EQ(button->actionGroup() != nullptr, grouped);
            pictures.push_back(button->icon().pixmap(24, 24).toImage());
        }
    }
    // One picture of its own for each button.
    for (size_t a = 0; a < pictures.size(); ++a) {
        EXPECT_FALSE(pictures[a].isNull());
        for (size_t b = a + 1; b < pictures.size(); ++b)
            EXPECT_NE(pictures[a], pictures[b]) << a << " " << b;
    }
}

// Which items may be chosen, asked when their menu opens: "Sauver" with a room name of its own;
// "Charger objet" on a model that is no generated one; "Sauver objet" on any model.
TEST_F(MainFrame, ItemsAreEnabledByTheRoomNameAndTheCurrentInstance) {
    const struct {
        const char* name;  // none: no current instance
        int32_t type;
        bool load;
        bool save;
    } currents[] = {
        {nullptr, 0, false, false},
        {"+light", CsceneObject::LIGHT, false, false},
        {"!blk", CsceneObject::MODEL, false, true},
        {"+gen", CsceneObject::MODEL, false, true},
        {"chair", CsceneObject::MODEL, true, true},
    };
    for (const char* roomName : {"", "Modeler", "r."}) {
        for (const auto& current : currents) {
            SCOPED_TRACE(std::string(roomName) + " / " + (current.name ? current.name : "none"));
            g_scene.resetAll();
            g_roomName = roomName;
            g_scene.current = current.name ? place(current.name, current.type) : nullptr;
            EXPECT_EQ(menuItem(ID_FILE_SAVE)->isEnabled(), std::string(roomName) == "r.");
            EXPECT_EQ(menuItem(ID_FILE_LOAD_OBJECT)->isEnabled(), current.load);
            EXPECT_EQ(menuItem(ID_FILE_SAVE_OBJECT)->isEnabled(), current.save);
            EXPECT_FALSE(menuItem(ID_FILE_IMPORT_E3D)->isEnabled());
            for (int always :
                 {ID_FILE_NEW, ID_FILE_MERGE_OBJECT, ID_FILE_SAVE_CUSTOM, ID_TOOLS_FILTER})
                EXPECT_TRUE(menuItem(always)->isEnabled()) << always;
            // Palette buttons are never greyed.
            for (QToolBar* palette : {g_mainFrame->roomPalette(), g_mainFrame->modulePalette()})
                for (QAction* button : palette->actions())
                    EXPECT_TRUE(button->isSeparator() || button->isEnabled());
        }
    }
    g_roomName.clear();
}

TEST_F(MainFrame, WindowsTheSheetAndPalettesAreCheckedWhileVisible) {
    const std::pair<int, QWidget*> items[] = {
        {ID_MODULE_PROPERTIES, g_propSheet},
        {ID_WINDOW_MODELER, g_modelerWnd},
        {ID_WINDOW_TEXTURE, g_textureWnd},
        {ID_WINDOW_PREVIEW, g_previewWnd},
        {ID_WINDOW_SKEL, g_skelWnd},
        {ID_TOOLS_ROOM_PALETTE, g_mainFrame->roomPalette()},
        {ID_TOOLS_MODULE_PALETTE, g_mainFrame->modulePalette()},
    };
    for (const auto& [id, window] : items) {
        SCOPED_TRACE(id);
        const bool before = window->isVisible();
        EXPECT_EQ(menuItem(id)->isChecked(), before);
        g_mainFrame->runCommand(id);
        QApplication::processEvents();
        EXPECT_EQ(window->isVisible(), !before);
        EXPECT_EQ(menuItem(id)->isChecked(), !before);
        g_mainFrame->runCommand(id);
        EXPECT_EQ(window->isVisible(), before);
    }
}

// Each room palette button in the room mode: the tools dropped first (but by "Instance" and
// "Select texture"), then its tool slot, side bits and emulated keys. In model editing none
// changes anything.
TEST_F(MainFrame, RoomPaletteButtonsChooseTheirToolsOnlyInTheRoomMode) {
    const struct {
        int id;
        int slot;  // 0: none
        int32_t sides;
        int32_t shift, ctrl;
        bool keeps;  // the earlier tools stay
    } cases[] = {
        {ID_ROOM_CAMERA, 0, 0, 0, 0, false},
        {ID_ROOM_SELECT_CUBE, CroomMode::SELECT_SIDE, 0, 0, 0, false},
        {ID_ROOM_ADD_CUBE, 0, 0, 1, 0, false},
        {ID_ROOM_MOVE_CUBE, 0, 0, 0, 1, false},
        {ID_ROOM_INSTANCE, 0, 0, 0, 0, true},
        {ID_ROOM_SET_FLOOR, CroomMode::SIDES, 2, 0, 0, false},
        {ID_ROOM_SET_WALL, CroomMode::SIDES, 1, 0, 0, false},
        {ID_ROOM_SET_CEILING, CroomMode::SIDES, 4, 0, 0, false},
        {ID_ROOM_CLEAR_AUTOBLOCK, CroomMode::CLEAR_CUBE, 0, 0, 0, false},
        {ID_ROOM_CLEAR_FLOOR, CroomMode::SIDES, 2, 1, 0, false},
        {ID_ROOM_CLEAR_WALL, CroomMode::SIDES, 1, 1, 0, false},
        {ID_ROOM_CLEAR_CEILING, CroomMode::SIDES, 4, 1, 0, false},
        {ID_ROOM_SELECT_TEXTURE, 0, 0, 0, 0, true},
    };
    // Earlier tools: a held key's tool, a side bit and both keys.
    const auto earlier = [] {
        g_roomMode.clearTools();
        g_roomMode.setTool(CroomMode::HIDE, CroomMode::KEY);
        g_roomMode.sideMask = 8;
        g_shiftHeld = g_ctrlHeld = 1;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        g_curMode = &g_roomMode;
        earlier();
        g_mainFrame->runCommand(c.id);
        for (int slot = 1; slot < CroomMode::kToolSlots; ++slot)
            EXPECT_EQ(g_roomMode.isToolActive(slot),
                      slot == c.slot || (c.keeps && slot == CroomMode::HIDE))
                << slot;
        if (c.slot) {
            EXPECT_EQ(g_roomMode.toolBits(c.slot, CroomMode::PALETTE), CroomMode::PALETTE);
        }
        EXPECT_EQ(g_roomMode.sideMask, c.keeps ? 8 : c.sides);
        EXPECT_EQ(g_shiftHeld, c.keeps ? 1 : c.shift);
        EXPECT_EQ(g_ctrlHeld, c.keeps ? 1 : c.ctrl);

        g_curMode = &g_modelerMode;
        earlier();
        g_mainFrame->runCommand(c.id);
        EXPECT_TRUE(g_roomMode.isToolActive(CroomMode::HIDE));
        EXPECT_EQ(g_roomMode.sideMask, 8);
        EXPECT_EQ(std::pair(g_shiftHeld, g_ctrlHeld), std::pair(1, 1));
    }
    g_curMode = &g_roomMode;
    g_roomMode.clearTools();
}

// The one-shot tools chosen on the room palette hand it back to "Caméra" once done: a click of
// "Select cube", the release of the last side key while the palette chose the sides; a side key
// that leaves other sides chosen keeps the tool.
TEST_F(MainFrame, OneShotPaletteToolsPressTheCameraButtonWhenDone) {
    const auto button = [](int id) {
        for (QAction* item : g_mainFrame->roomPalette()->actions())
            if (item->data().toInt() == id) return item;
        return static_cast<QAction*>(nullptr);
    };
    const struct {
        int id;
        char key;  // tapped; 0: a click instead
        bool camera;
    } cases[] = {
        {ID_ROOM_SELECT_CUBE, 0, true},
        {ID_ROOM_SET_WALL, 's', true},
        {ID_ROOM_SET_FLOOR, 's', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        g_curMode = &g_roomMode;
        button(c.id)->trigger();
        ASSERT_TRUE(button(c.id)->isChecked());
        if (c.key) {
            const int key = platform::keyForLetter(c.key);
            engineWndProc(g_modelerWnd, {HookMessage::keyDown, 0, 0, key});
            engineWndProc(g_modelerWnd, {HookMessage::keyUp, 0, 0, key});
        } else {
            engineWndProc(g_modelerWnd, {HookMessage::lButtonDown, 10, 10});
            engineWndProc(g_modelerWnd, {HookMessage::lButtonUp, 10, 10});
        }
        EXPECT_EQ(button(ID_ROOM_CAMERA)->isChecked(), c.camera);
        g_roomMode.clearTools();
    }
}

// "Nouveau" and "Nouvelle Scène" ask first; No keeps everything.
TEST_F(MainFrame, NewAndNewSceneAskFirst) {
    const struct {
        int id;
        const char* question;
        platform::Answer answer;
        bool chairKept;  // the object
        int instances;
    } cases[] = {
        {ID_FILE_NEW, "Voulez-vous vraiment tout effacer?", platform::Answer::no, true, 2},
        {ID_FILE_NEW, "Voulez-vous vraiment tout effacer?", platform::Answer::yes, false, 0},
        {ID_FILE_NEW_SCENE, "Effacer la sc\xE8ne?", platform::Answer::no, true, 2},
        {ID_FILE_NEW_SCENE, "Effacer la sc\xE8ne?", platform::Answer::yes, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        g_scene.resetAll();
        place("chair");
        place("+gen");
        ui.boxes.clear();
        ui.answers = {c.answer};
        g_mainFrame->runCommand(c.id);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, c.question);
        EXPECT_EQ(ui.boxes[0].buttons, platform::Buttons::yesNo);
        EXPECT_EQ(ui.boxes[0].icon, platform::Icon::question);
        EXPECT_EQ(g_scene.findObject("chair") != nullptr, c.chairKept);
        EXPECT_EQ(g_scene.findObject("+gen") != nullptr, c.answer == platform::Answer::no);
        int instances = 0;
        for (const CsceneInstance* i = g_scene.instances; i; i = i->next) ++instances;
        EXPECT_EQ(instances, c.instances);
    }
}

// A dropped file named as the generated objects are ("!" for the blocks that a dump writes, "+")
// is refused as the same name typed would be, so that neither "Nouvelle Scène" nor "Génération"
// takes it for one of theirs; an ordinary file dropped with it joins and stays.
TEST_F(MainFrame, DroppedFilesNamedAsGeneratedObjectsAreRefused) {
    Cmesh mesh;
    ASSERT_EQ(mesh.loadO3d("data/editor/lampe.o3d"), 1);
    ASSERT_EQ(mesh.saveO3d(folder.file("!crate")), 1);
    ASSERT_EQ(mesh.exportAsc(folder.file("+x"), "x"), 1);
    ASSERT_EQ(mesh.saveO3d(folder.file("crate")), 1);
    for (const int command : {ID_FILE_NEW_SCENE, ID_MODULE_GENERATE}) {
        SCOPED_TRACE(command);
        g_scene.resetAll();
        ui.boxes.clear();
        for (const char* file : {"!crate.o3d", "+x.asc", "crate.o3d"})
            app.openDocumentFile(folder.file(file));
        ASSERT_EQ(ui.boxes.size(), 2u);
        for (const auto& box : ui.boxes) EXPECT_EQ(box.text, kGeneratedNameRefused);
        int objects = 0;
        for (const CsceneObject* o = g_scene.objects; o; o = o->next) ++objects;
        EXPECT_EQ(objects, 1);
        ASSERT_NE(g_scene.findObject("crate"), nullptr);

        ui.boxes.clear();
        ui.answers = {platform::Answer::yes};
        g_mainFrame->runCommand(command);
        // "Nouvelle Scène" asks; "Génération" finds nothing placed and asks nothing.
        EXPECT_EQ(ui.boxes.size(), command == ID_FILE_NEW_SCENE ? 1u : 0u);
        EXPECT_NE(g_scene.findObject("crate"), nullptr);
    }
}

TEST_F(MainFrame, LightingShowsThePreviewAndTilingGivesRowsOrColumns) {
    g_mainFrame->resize(1600, 1400);
    QApplication::processEvents();
    g_mainFrame->runCommand(ID_MODULE_RAYCAST);
    EXPECT_TRUE(g_previewWnd->isVisible());
    EXPECT_EQ(g_mainFrame->mdiArea()->activeSubWindow(), g_previewWnd);
    // Nothing to light with: the status bar says that the lighting stays as it was, for either
    // command, under the texts that menus and buttons show in passing, until a run has a lamp.
    const QString noLamp = QString::fromUtf8(
        "Aucune lampe allumée : l'éclairage est resté tel qu'il était. Placez une lampe avec L + "
        "clic.");
    EXPECT_EQ(g_mainFrame->notice(), noLamp);
    g_mainFrame->statusBar()->showMessage("Translation Cube");
    g_mainFrame->statusBar()->clearMessage();
    g_mainFrame->runCommand(ID_MODULE_RADIOSITY);
    EXPECT_EQ(g_mainFrame->notice(), noLamp);
    const QList<QLabel*> panes = g_mainFrame->statusBar()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(panes.begin(), panes.end(), [&](const QLabel* pane) {
        return pane->isVisible() && pane->text() == noLamp;
    }));
    place("chair");
    CsceneInstance* lamp = g_scene.newModelInstance(Cvector3(0, 256, 0), CsceneObject::LIGHT);
    g_mainFrame->runCommand(ID_MODULE_RAYCAST);
    EXPECT_TRUE(g_mainFrame->notice().isEmpty());
    ASSERT_EQ(g_scene.lightingMesh.faceCount, 1);
    // The lamp switched off: the lit room stays, as the status bar says.
    const Cmesh lit = g_scene.lightingMesh;
    lamp->on = 0;
    g_mainFrame->runCommand(ID_MODULE_RADIOSITY);
    EXPECT_EQ(g_mainFrame->notice(), noLamp);
    ASSERT_EQ(g_scene.lightingMesh.vertexCount, lit.vertexCount);
    for (int32_t v = 0; v < lit.vertexCount; ++v)
        EXPECT_EQ(g_scene.lightingMesh.vertices[v].colour, lit.vertices[v].colour) << v;

    g_skelWnd->show();
    const QRect area = g_mainFrame->mdiArea()->viewport()->rect();
    const std::vector<CviewWindow*> windows = {g_modelerWnd, g_previewWnd, g_skelWnd};
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        g_mainFrame->runCommand(horizontal ? ID_WINDOW_TILE_HORZ : ID_WINDOW_TILE_VERT);
        int covered = 0;
        for (CviewWindow* window : windows) {
            const QRect r = window->geometry();
            EXPECT_EQ(horizontal ? r.width() : r.height(),
                      horizontal ? area.width() : area.height());
            EXPECT_EQ(horizontal ? r.left() : r.top(), 0);
            EXPECT_EQ(horizontal ? r.top() : r.left(), covered);
            covered += horizontal ? r.height() : r.width();
        }
        EXPECT_EQ(covered, horizontal ? area.height() : area.width());
    }
    // Cascaded: each the same size, each a step further down and right than the one before.
    g_mainFrame->runCommand(ID_WINDOW_CASCADE);
    for (size_t i = 1; i < windows.size(); ++i) {
        const QRect before = windows[i - 1]->geometry(), r = windows[i]->geometry();
        EXPECT_EQ(r.size(), before.size());
        EXPECT_GT(r.size().width(), area.width() / 2);
        EXPECT_EQ(r.left() - before.left(), r.top() - before.top());
        EXPECT_GT(r.top(), before.top());
    }
}

// "Editer" on the Anims page asks for the Skel window: it comes in front of the Modeler
// whether it was behind it, minimised or hidden.
TEST_F(MainFrame, TheSkelWindowAskedForComesInFront) {
    QMdiArea* area = g_mainFrame->mdiArea();
    for (const char* was : {"behind", "minimised", "hidden"}) {
        g_skelWnd->showNormal();
        if (std::string(was) == "minimised") g_skelWnd->showMinimized();
        if (std::string(was) == "hidden") g_skelWnd->hide();
        area->setActiveSubWindow(g_modelerWnd);
        QApplication::processEvents();
        ASSERT_NE(area->activeSubWindow(), g_skelWnd) << was;
        editorPagesHost().showSkelWindow();
        QApplication::processEvents();
        EXPECT_TRUE(g_skelWnd->isVisible()) << was;
        EXPECT_FALSE(g_skelWnd->isMinimized()) << was;
        EXPECT_EQ(area->activeSubWindow(), g_skelWnd) << was;
    }
}

TEST_F(MainFrame, RemapAndFilterTakeTheDialogsNumbers) {
    CsceneInstance* chair = place("chair");
    dialogs.remaps = {{3, 5}};
    g_mainFrame->runCommand(ID_TOOLS_REMAP_GLOBAL);
    EXPECT_EQ(instanceModel(chair)->mesh.faces[0].texture, 5);
    // Cancelled: nothing changes.
    g_mainFrame->runCommand(ID_TOOLS_REMAP_GLOBAL);
    EXPECT_EQ(instanceModel(chair)->mesh.faces[0].texture, 5);

    dialogs.filters = {7};
    g_mainFrame->runCommand(ID_TOOLS_FILTER);
    EXPECT_EQ(g_pipeline->faceQueue().faceGroupFilter(), 7);
    // "Annuler" shows every face again.
    g_mainFrame->runCommand(ID_TOOLS_FILTER);
    EXPECT_EQ(g_pipeline->faceQueue().faceGroupFilter(), -1);
}

// The object commands write where the user chose, under a name that stays in its folder, and
// say so when a format cannot be written or the dump folder cannot be made.
TEST_F(MainFrame, ObjectCommandsWriteWhereChosenAndReportWhatTheyCannotDo) {
    g_scene.current = place("a/b");
    std::filesystem::create_directory(folder.file("out"));
    const std::string out = folder.file("out");

    ui.fileNames = {out + "/a_b.o3d"};
    g_mainFrame->runCommand(ID_FILE_SAVE_OBJECT);
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].start, folder.path() + "/a_b");
    EXPECT_TRUE(fileExists(out + "/a_b.o3d"));
    EXPECT_TRUE(ui.boxes.empty());

    for (const char* refused : {"/x.3df", "/x.map", "/x.obj"}) {
        ui.boxes.clear();
        ui.fileNames = {out + refused};
        g_mainFrame->runCommand(ID_FILE_SAVE_OBJECT);
        ASSERT_EQ(ui.boxes.size(), 1u) << refused;
        EXPECT_NE(ui.boxes[0].text.find(".o3d, .asc"), std::string::npos) << ui.boxes[0].text;
        EXPECT_FALSE(fileExists(out + refused));
    }

    // A refused file reaches the user through the reader's own message; the model stays.
    ui.boxes.clear();
    ui.fileNames = {out + "/missing.o3d"};
    g_mainFrame->runCommand(ID_FILE_LOAD_OBJECT);
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(instanceModel(g_scene.current)->mesh.faceCount, 1);

    // Loading it back from where it was saved.
    instanceModel(g_scene.current)->mesh.faceCount = 0;
    ui.boxes.clear();
    ui.fileNames = {out + "/a_b.o3d"};
    g_mainFrame->runCommand(ID_FILE_LOAD_OBJECT);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(instanceModel(g_scene.current)->mesh.faceCount, 1);

    // The placement text and its models beside it.
    ui.fileNames = {out + "/places.txt"};
    g_mainFrame->runCommand(ID_FILE_SAVE_CUSTOM);
    EXPECT_TRUE(fileExists(out + "/places.txt"));
    EXPECT_TRUE(fileExists(out + "/a_b.o3d"));

    // The dump folder is made and the status bar says where the files went; a file in its place
    // is told, and nothing is dumped.
    g_mainFrame->runCommand(ID_FILE_DUMP_OBJECTS);
    EXPECT_TRUE(fileExists(folder.file("TarvelDump/a_b.o3d")));
    const QString said = g_mainFrame->statusBar()->currentMessage();
    EXPECT_TRUE(said.startsWith(QString::fromLatin1("1 objets sauv\xE9s dans /")))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith("TarvelDump")) << said.toStdString();
    std::filesystem::remove_all(folder.file("TarvelDump"));
    writeText(folder.file("TarvelDump"), "in the way");
    ui.boxes.clear();
    g_mainFrame->runCommand(ID_FILE_DUMP_OBJECTS);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("TarvelDump"), std::string::npos);
    EXPECT_EQ(readText(folder.file("TarvelDump")), "in the way");
}

// Exit closes the main window as its close box does, once the command has returned.
TEST_F(MainFrame, ExitClosesTheWindowAfterTheCommand) {
    g_mainFrame->runCommand(ID_FILE_EXIT);
    EXPECT_TRUE(g_mainFrame->isVisible());
    QApplication::processEvents();
    EXPECT_FALSE(g_mainFrame->isVisible());
}
