#include <gtest/gtest.h>

// Before Qt, whose 'slots' keyword would take the members' field of that name.
#include "character/MemberList.h"
#include "character/SkelInstance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>

#include <signal.h>

#include <csignal>
#include <filesystem>

#include "editor/ChildWindows.h"
#include "editor/CommandIds.h"
#include "editor/EditorApp.h"
#include "editor/Engine.h"
#include "editor/FrameLoop.h"
#include "editor/MainFrame.h"
#include "editor/ModelerMode.h"
#include "editor/PropertySheet.h"
#include "editor/RoomMode.h"
#include "editor/Signals.h"
#include "editor/ViewWidget.h"
#include "editor/VoiceLink.h"
#include "editor/WindowProcedure.h"
#include "editor/character/CharacterPageViews.h"
#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "engine/Renderer.h"
#include "foundation/ErrorLog.h"
#include "foundation/Mesh.h"
#include "platform/RecordingHardware3d.h"
#include "platform/TextContext.h"
#include "platform/Ui.h"
#include "scene/Scene.h"
#include "scene/SceneLight.h"
#include "scene/SceneModel.h"
#include "tests/editor/EventWait.h"
#include "tests/editor/ModalAnswer.h"
#include "tests/editor/ViewFixture.h"
#include "tests/support/TestFiles.h"

using namespace testing_support;

namespace {

// The editor started in a fresh application folder holding the sample lamp.
class EditorApp : public ::testing::Test {
protected:
    void SetUp() override {
        g_errorLogState = -1;
        view_fixture::copyLamp(folder);
        ASSERT_TRUE(app.initInstance(""));
        QApplication::processEvents();
    }
    void TearDown() override {
        app.exitInstance(0);
        g_errorLogState = -1;
    }
    QSize client(CviewWindow* window) { return window->view()->size(); }

    TempFolder folder;
    CeditorApp app;
};

}  // namespace

TEST_F(EditorApp, StartsWithItsWindowsInPlace) {
    EXPECT_EQ(g_mainFrame->windowTitle(), "Emberstroke Editor");
    struct Expected {
        CviewWindow* window;
        const char* title;
        bool visible;
        QSize client;
    } windows[] = {
        {g_modelerWnd, "Modeler", true, {640, 480}},
        {g_textureWnd, "Texture #0", false, {256, 256}},
        {g_previewWnd, "Preview", false, {640, 480}},
        {g_skelWnd, "skeleton", false, {640, 480}},
    };
    for (const Expected& e : windows) {
        EXPECT_EQ(e.window->windowTitle(), e.title);
        EXPECT_EQ(e.window->isVisible(), e.visible) << e.title;
        EXPECT_EQ(e.window->mdiArea(), g_mainFrame->mdiArea()) << e.title;
        // A hidden window lays its client out when it is shown.
        e.window->show();
        QApplication::processEvents();
        EXPECT_EQ(client(e.window), e.client) << e.title;
    }
    EXPECT_EQ(g_textureWnd->geometry().left(), g_modelerWnd->geometry().right());
    EXPECT_EQ(g_mainFrame->toolBarArea(g_mainFrame->roomPalette()), Qt::TopToolBarArea);
    EXPECT_EQ(g_mainFrame->toolBarArea(g_mainFrame->modulePalette()), Qt::LeftToolBarArea);
    EXPECT_FALSE(g_propSheet->isVisible());
    EXPECT_EQ(g_propSheet->windowTitle(), "modeler");

    // The engine: room mode, the lamp, the pipeline and a 640 x 480 back buffer.
    EXPECT_EQ(g_curMode, &g_roomMode);
    ASSERT_NE(g_lampMesh, nullptr);
    EXPECT_GT(g_lampMesh->faceCount, 0);
    ASSERT_NE(g_pipeline, nullptr);
    ASSERT_NE(g_dd, nullptr);
    EXPECT_EQ(g_dd->width(), 640);
    EXPECT_EQ(g_dd->height(), 480);
    EXPECT_EQ(readText(folder.file("maurival.err")),
              "Error occured during game : \nOuverture des fichier par d\xc3\xa9"
              "faut en mode BINARY\n");
}

TEST_F(EditorApp, FramesDrawTheModelerView) {
    g_appActive = 1;
    for (int i = 0; i < 3; ++i) onIdle();
    const QImage& image = g_modelerWnd->view()->image();
    ASSERT_EQ(image.size(), QSize(640, 480));
    // Mid grey inside the one-pixel border, which stays as it was.
    const auto pixel = [&](int x, int y) {
        return reinterpret_cast<const uint16_t*>(image.constScanLine(y))[x];
    };
    EXPECT_EQ(pixel(320, 240), 0x8410);
    EXPECT_EQ(pixel(1, 1), 0x8410);
    EXPECT_EQ(pixel(0, 0), 0);
    // Hidden views are not drawn.
    EXPECT_TRUE(g_previewWnd->view()->image().isNull());
}

TEST_F(EditorApp, ADroppedObjectFileJoinsTheScene) {
    Cmesh mesh;
    ASSERT_EQ(mesh.loadO3d("data/editor/lampe.o3d"), 1);
    ASSERT_EQ(mesh.saveO3d(folder.file("crate")), 1);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.file("crate.o3d"))),
                  QUrl::fromLocalFile(QString::fromStdString(folder.file("notes.txt")))});
    // A drop follows an accepted drag entering the window.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g_mainFrame, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g_mainFrame, &drop);
    // Named after the file, not its folder.
    const CsceneObject* object = g_scene.findObject("crate");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<const CsceneModel*>(object)->mesh.faceCount, mesh.faceCount);
}

// A dropped name is used as it is: "a\b.erm" is the room of that name, not "b.erm" of the
// folder "a".
TEST_F(EditorApp, ADroppedRoomIsTheFileOfThatVeryName) {
    Cmesh mesh;
    ASSERT_EQ(mesh.loadO3d("data/editor/lampe.o3d"), 1);
    ASSERT_EQ(mesh.saveO3d(folder.file("crate")), 1);
    ASSERT_TRUE(g_scene.importObjectFile(folder.file("crate.o3d")));
    ASSERT_TRUE(g_scene.saveRoom(folder.file("literal.")));
    for (const char* suffix : {"e3d", "erm", "mdl", "mbr", "ska", "anb"})
        std::filesystem::rename(folder.file(std::string("literal.") + suffix),
                                folder.file(std::string("a\\b.") + suffix));
    g_scene.resetAll();
    std::filesystem::create_directory(folder.file("a"));
    ASSERT_TRUE(g_scene.saveRoom(folder.file("a/b.")));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.file("a\\b.erm")))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g_mainFrame, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g_mainFrame, &drop);
    EXPECT_NE(g_scene.findObject("crate"), nullptr);
    EXPECT_EQ(g_roomName, folder.file("a\\b."));
}

TEST_F(EditorApp, TheBackBufferFollowsTheLargestView) {
    g_previewWnd->show();
    g_previewWnd->setClientSize(760, 560);
    QApplication::processEvents();
    EXPECT_EQ(g_dd->width(), 760);
    EXPECT_EQ(g_dd->height(), 560);
    // No larger than the desktop.
    const QSize desktop = QGuiApplication::primaryScreen()->size();
    g_previewWnd->setClientSize(desktop.width() + 100, desktop.height() + 100);
    QApplication::processEvents();
    EXPECT_EQ(g_dd->width(), desktop.width());
    EXPECT_EQ(g_dd->height(), desktop.height());
    g_optForceFixed = 1;
    g_previewWnd->setClientSize(1000, 720);
    QApplication::processEvents();
    EXPECT_EQ(g_dd->width(), 640);
    EXPECT_EQ(g_dd->height(), 480);
    g_optForceFixed = 0;
}

TEST_F(EditorApp, TheProgressBarIsPaintedOnlyWhenItsFillGrows) {
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    const int steps = 2304;
    platform::ProgressBar bar(steps);
    auto* progress = g_mainFrame->statusBar()->findChild<QProgressBar*>();
    ASSERT_NE(progress, nullptr);
    ASSERT_GT(progress->width(), 10);
    progress->installEventFilter(&counter);
    for (int i = 1; i < steps; ++i) bar.step();
    EXPECT_EQ(progress->value(), steps);
    // Every step is shown, about one paint for each pixel the fill grows, not one a step.
    EXPECT_GT(counter.paints, progress->width() / 2);
    EXPECT_LE(counter.paints, progress->width() + 2);
}

TEST(EditorOptions, SubstringsOfTheWholeCommandLine) {
    readOptions("room.erm -vocalist x-d3dy");
    EXPECT_EQ(g_optD3d, 1);
    EXPECT_EQ(g_optVocal, 1);
    EXPECT_EQ(g_optForceFixed, 0);
    readOptions("-D3D -forcefixed");
    EXPECT_EQ(g_optD3d, 0);
    EXPECT_EQ(g_optForceFixed, 1);
    readOptions("");
}

TEST_F(EditorApp, StoppingTheEngineTwiceIsSafe) {
    stopEngine();
    EXPECT_EQ(g_pipeline, nullptr);
    EXPECT_EQ(g_dd, nullptr);
    EXPECT_EQ(Crenderer::instance(), nullptr);
    EXPECT_EQ(g_lampMesh, nullptr);
    stopEngine();
    // Frames without an engine draw nothing and do not fail.
    g_appActive = 1;
    EXPECT_TRUE(onIdle());
}

// A termination request while a box is open: the box ends as cancelled, no other opens, and the
// main window closes, as Exit closes it; the request is logged.
TEST_F(EditorApp, AQuitRequestClosesTheOpenBoxAndTheEditorAtOnce) {
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    EXPECT_EQ(platform::ui().messageBox("Effacer la sc\xe8ne?", platform::kDefaultTitle,
                                        platform::Buttons::yesNo, platform::Icon::question),
              platform::Answer::no);
    EXPECT_EQ(platform::ui().messageBox("?", platform::kDefaultTitle, platform::Buttons::okCancel,
                                        platform::Icon::none),
              platform::Answer::cancel);
    // The request arrives through the event loop.
    testing_support::processEventsUntil([] { return !g_mainFrame->isVisible(); });
    EXPECT_NE(readText(folder.file("maurival.err")).find("Termination request\n"),
              std::string::npos);
}

// Each box reads in one language: Qt's own buttons speak French as the editor's questions do,
// and an English box keeps English buttons.
TEST_F(EditorApp, BoxButtonsSpeakTheLanguageOfTheirBox) {
    struct Case {
        platform::Language language;
        platform::Buttons buttons;
        QStringList texts;
    } cases[] = {
        {platform::Language::french, platform::Buttons::yesNo, {"&Oui", "&Non"}},
        {platform::Language::english, platform::Buttons::yesNo, {"&Yes", "&No"}},
        {platform::Language::english,
         platform::Buttons::abortRetryIgnore,
         {"&Abort", "&Retry", "&Ignore"}},
    };
    for (const Case& c : cases) {
        QStringList shown;
        testing_support::answerNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons()) shown << button->text();
            box->reject();
        });
        platform::ui().messageBox("?", platform::kDefaultTitle, c.buttons, platform::Icon::question,
                                  c.language);
        shown.sort();
        QStringList expected = c.texts;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
    // The file dialogs' question too.
    EXPECT_TRUE(
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
            .contains(QString::fromUtf8("existe d\u00e9j\u00e0")));
}

// A termination request while a box of the start-up is up (the voice commands finding no
// microphone, the lamp file missing): the box ends, no other opens, and the editor closes.
TEST(EditorStart, AQuitRequestEndsTheBoxesOfTheStartUp) {
    // Raises the request as soon as a box shows, and counts the boxes.
    struct OnBox : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched)) {
                texts.push_back(static_cast<QMessageBox*>(watched)->text().toStdString());
                std::raise(SIGTERM);
            }
            return false;
        }
        std::vector<std::string> texts;
    };
    struct NoMicrophone : CvoiceLink {
        void start() override { platform::showMessage("Aucun microphone"); }
    } voice;
    const struct {
        const char* commandLine;
        bool lamp;
        const char* box;
    } cases[] = {
        {"-vocal", true, "Aucun microphone"},
        {"-vocal", false, "Aucun microphone"},
        {"", false, "Can't open file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.commandLine) + (c.lamp ? " with the lamp" : " without"));
        TempFolder folder;
        g_errorLogState = -1;
        if (c.lamp) {
            view_fixture::copyLamp(folder);
        }
        OnBox boxes;
        qApp->installEventFilter(&boxes);
        {
            CeditorApp app(&voice);
            app.initInstance(c.commandLine);
            // The request arrives through the event loop.
            testing_support::processEventsUntil([] { return !g_mainFrame->isVisible(); });
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(boxes.texts[0].rfind(c.box, 0), 0u) << boxes.texts[0];
            EXPECT_FALSE(g_mainFrame->isVisible());
            app.exitInstance(0);
        }
        qApp->removeEventFilter(&boxes);
        EXPECT_NE(readText(folder.file("maurival.err")).find("Termination request\n"),
                  std::string::npos);
        g_errorLogState = -1;
    }
}

// The editor leaves nothing of itself behind at its exit: a termination request ends the program
// again, and Qt's own texts are back in Qt's language for what runs after it.
TEST(EditorStart, TheExitPutsBackTheSignalHandlersAndQtsOwnTexts) {
    auto termination = [] {
        struct sigaction action {};
        ::sigaction(SIGTERM, nullptr, &action);
        return action.sa_handler;
    };
    auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text();
    };
    const auto handlerBefore = termination();
    const QString textBefore = cancelText();
    TempFolder folder;
    view_fixture::copyLamp(folder);
    g_errorLogState = -1;
    CeditorApp app;
    ASSERT_TRUE(app.initInstance(""));
    EXPECT_NE(termination(), handlerBefore);
    EXPECT_NE(cancelText(), textBefore);
    app.exitInstance(0);
    EXPECT_EQ(termination(), handlerBefore);
    EXPECT_EQ(cancelText(), textBefore);
    g_errorLogState = -1;
}

// A quit request made while no editor ran (by a child process that shares the descriptor, say)
// does not close the next editor.
TEST(EditorStart, AQuitRequestFromBeforeTheStartIsForgotten) {
    installSignalHandlers();
    std::raise(SIGTERM);
    restoreSignalHandlers();
    TempFolder folder;
    view_fixture::copyLamp(folder);
    g_errorLogState = -1;
    CeditorApp app;
    ASSERT_TRUE(app.initInstance(""));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(g_mainFrame->isVisible());
    app.exitInstance(0);
    g_errorLogState = -1;
}

// Nothing pretends to work: a menu item or palette button is greyed exactly when its command's
// work is not built, and so are the property pages.
TEST_F(EditorApp, CommandsWhoseWorkIsNotBuiltAreGreyed) {
    int items = 0;
    for (QAction* item : g_mainFrame->findChildren<QAction*>()) {
        const int id = item->data().toInt();
        if (id == 0) continue;
        ++items;
        EXPECT_EQ(item->isEnabled(), g_mainFrame->commandBuilt(id)) << id;
    }
    EXPECT_GT(items, 40);
    for (int built :
         {ID_FILE_LOAD, ID_FILE_SAVE_AS, ID_FILE_EXIT, ID_MODULE_PROPERTIES, ID_WINDOW_TEXTURE,
          ID_TOOLS_BANK_LIST, ID_ROOM_SET_WALL, ID_ROOM_INSTANCE, ID_ROOM_SELECT_TEXTURE})
        EXPECT_TRUE(g_mainFrame->commandBuilt(built)) << built;
    // Never built.
    EXPECT_FALSE(g_mainFrame->commandBuilt(ID_FILE_IMPORT_E3D));
    // Every page is built.
    for (int page = 0; page < g_propSheet->pages()->count(); ++page)
        EXPECT_TRUE(g_propSheet->pages()->isTabEnabled(page)) << page;
}

TEST_F(EditorApp, OnlyAnotherViewEndsTheActiveView) {
    EXPECT_TRUE(g_modelerWnd->isActiveChild());
    g_propSheet->toggle();
    g_propSheet->activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(g_propSheet->isVisible());
    EXPECT_TRUE(g_modelerWnd->isActiveChild());
    g_previewWnd->show();
    g_mainFrame->mdiArea()->setActiveSubWindow(g_previewWnd);
    EXPECT_TRUE(g_previewWnd->isActiveChild());
    EXPECT_FALSE(g_modelerWnd->isActiveChild());
}

TEST_F(EditorApp, TheSkelWindowTakesItsKeysTheWheelAndItsSize) {
    g_skelWnd->show();
    g_mainFrame->mdiArea()->setActiveSubWindow(g_skelWnd);
    CskelWindow& skel = g_skelWnd->skel();
    EXPECT_EQ(skel.activeFlag, 1);

    // While it is the active view the wheel zooms it wherever the mouse is; half notches add up.
    for (int i = 0; i < 2; ++i) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 60), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g_modelerWnd->view(), &wheel);
    }
    EXPECT_EQ(skel.camera.pan.z, -3540.0f + 128.0f);

    // Tab and Ctrl+C reach the window rather than the focus chain and the menus.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(g_skelWnd->view(), &tab);
    EXPECT_EQ(skel.gizmoAxis, 1);
    QKeyEvent copy(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(g_skelWnd->view(), &copy);
    EXPECT_TRUE(copy.isAccepted());

    g_skelWnd->setClientSize(100, 100);
    QApplication::processEvents();
    EXPECT_EQ(std::pair(skel.viewWidth, skel.viewHeight), std::pair(256, 256));

    // A frame draws it while it is active; closing only hides it.
    g_appActive = 1;
    onIdle();
    EXPECT_FALSE(g_skelWnd->view()->image().isNull());
    EXPECT_FALSE(g_skelWnd->needsRedraw());
    g_appActive = 0;
    g_skelWnd->close();
    EXPECT_FALSE(g_skelWnd->isVisible());
}

// Which renderer the editor starts with: the Direct3D-style one only when "-d3d" asks and the
// display device finds a driver; "-d3d" without one starts with the software renderer and says so.
TEST(EditorStart, TheRendererFollowsTheCommandLineAndTheHardware) {
    struct Case {
        const char* commandLine;
        bool driver;
        int hardware;
        bool told;
    } cases[] = {
        {"", true, 0, false},
        {"-d3d", true, 1, false},
        {"-d3d", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine + std::string(c.driver ? " with a driver" : " without"));
        TempFolder folder;
        view_fixture::copyLamp(folder);
        platform::RecordingHardware3d backend;
        if (!c.driver) backend.caps.drivers.clear();
        platform::setHardware3d(&backend);
        CeditorApp app;
        ASSERT_TRUE(app.initInstance(c.commandLine));
        QApplication::processEvents();
        EXPECT_EQ(Crenderer::instance()->isHardware(), c.hardware);
        EXPECT_EQ(g_dd->has3d(), c.hardware);
        const QString message = g_mainFrame->statusBar()->currentMessage();
        EXPECT_EQ(message.contains("moteur logiciel"), c.told) << message.toStdString();
        // A later set-up keeps to the renderer chosen: no 3D device behind the software one.
        g_previewWnd->show();
        g_previewWnd->setClientSize(700, 500);
        QApplication::processEvents();
        EXPECT_EQ(g_dd->has3d(), c.hardware);
        app.exitInstance(0);
        platform::setHardware3d(nullptr);
    }
}

// What the scene, the character data and the views call upward reaches the editor once it has
// started: none of those links is left silent.
TEST_F(EditorApp, StartUpHandsEveryLinkToTheObjectsThatCallIt) {
    const struct {
        ViewWindow view;
        CviewWindow* window;
    } views[] = {{ViewWindow::modeler, g_modelerWnd},
                 {ViewWindow::texture, g_textureWnd},
                 {ViewWindow::preview, g_previewWnd},
                 {ViewWindow::skel, g_skelWnd}};
    for (const auto& v : views) {
        v.window->clearRedraw();
        g_scene.host().markForRedraw(v.view);
        EXPECT_TRUE(v.window->needsRedraw()) << int(v.view);
        // Each view keeps the back buffer as large as the largest of them.
        EXPECT_EQ(v.window->displayViews, &childViews()) << int(v.view);
    }

    // Face texturing sees the Texture window.
    g_textureWnd->setTexture(5);
    EXPECT_EQ(g_scene.textureWindowLink().bank(), 5);
    g_scene.textureWindowLink().showBank(3);
    EXPECT_EQ(g_textureWnd->currentTexture(), 3);
    EXPECT_TRUE(g_textureWnd->isVisible());

    // The members follow the mesh editing of their model and its deletion.
    CsceneModel* body =
        instanceModel(g_scene.newModelInstance(Cvector3(), CsceneObject::MODEL, "body"));
    Cmember& member = appendMember(std::make_unique<Cmember>());
    member.sourceModel = body;
    member.indices = {0};
    body->saveUndo();
    EXPECT_EQ(member.savedIndices, std::vector<int32_t>{0});
    body->dropUndo();
    EXPECT_TRUE(member.savedIndices.empty());
    g_scene.deleteObject(body);
    EXPECT_EQ(member.sourceModel, nullptr);
    freeAllMembers();

    // The posed character tells the Skel window.
    EXPECT_EQ(&g_skelInstance.windowLink(), &g_skelWnd->skel());

    // The character pages ask the editor which mode is current.
    g_curMode = &g_modelerMode;
    const CcharacterPagesHost* hosts[] = {
        &static_cast<CPropModelerMemberView*>(g_propSheet->page(CmodelerPropSheet::member))
             ->page.host.get(),
        &static_cast<CPropModelerSkelView*>(g_propSheet->page(CmodelerPropSheet::skeletons))
             ->page.host.get(),
        &static_cast<CPropModelerAnimView*>(g_propSheet->page(CmodelerPropSheet::anims))
             ->page.host.get()};
    for (const CcharacterPagesHost* host : hosts) EXPECT_TRUE(host->modelerModeActive());
    g_curMode = &g_roomMode;

    // The input hook asks the windows: the mouse entering one makes the Modeler window active.
    g_previewWnd->show();
    g_mainFrame->mdiArea()->setActiveSubWindow(g_previewWnd);
    engineWndProc(g_previewWnd, {HookMessage::setCursor});
    EXPECT_TRUE(g_modelerWnd->isActiveChild());
}

// The input hook asks the windows only while they exist: not before the start, not after the exit.
TEST(EditorStart, TheInputHookHasItsHostOnlyWhileTheWindowsExist) {
    TempFolder folder;
    view_fixture::copyLamp(folder);
    g_errorLogState = -1;
    CeditorApp app;
    EXPECT_EQ(app.inputHook().host(), nullptr);
    ASSERT_TRUE(app.initInstance(""));
    EXPECT_NE(app.inputHook().host(), nullptr);
    app.exitInstance(0);
    EXPECT_EQ(app.inputHook().host(), nullptr);
    g_errorLogState = -1;
}

// The voice commands the editor is made with reach what calls them: "-vocal" starts them, the
// main window's commands pass them first, the room overlay begins with their phrase, and they stop
// at the exit, after which the room mode shows no phrase.
TEST(EditorStart, TheVoiceCommandsAreHandedToWhatCallsThem) {
    struct Heard : CvoiceLink {
        int onCommand(int32_t id, intptr_t) override {
            calls.push_back("command " + std::to_string(id));
            return 0;
        }
        const char* lastText() override { return "tile vertically"; }
        void start() override { calls.push_back("start"); }
        void stop() override { calls.push_back("stop"); }
        std::vector<std::string> calls;
    } voice;
    TempFolder folder;
    view_fixture::copyLamp(folder);
    g_errorLogState = -1;
    CeditorApp app(&voice);
    ASSERT_TRUE(app.initInstance("-vocal"));
    // Taken by the voice commands, the command goes no further: the Preview stays hidden.
    g_mainFrame->runCommand(ID_WINDOW_PREVIEW);
    EXPECT_FALSE(g_previewWnd->isVisible());
    EXPECT_STREQ(g_roomMode.voice.get().lastText(), "tile vertically");
    app.exitInstance(0);
    EXPECT_EQ(voice.calls, (std::vector<std::string>{"start", "command 40039", "stop"}));
    EXPECT_STREQ(g_roomMode.voice.get().lastText(), "");
    g_errorLogState = -1;
}

TEST_F(EditorApp, TheModelerTitleNamesTheRoomWithoutThePrefixDot) {
    const struct {
        const char* roomName;
        const char* title;
    } cases[] = {{"rooms/demo.", "rooms/demo"}, {"Modeler", "Modeler"}, {".", "."}};
    for (const auto& c : cases) {
        g_scene.setRoomName(c.roomName);
        EXPECT_EQ(g_modelerWnd->windowTitle(), c.title);
        EXPECT_EQ(g_roomName, c.roomName);
    }
}
