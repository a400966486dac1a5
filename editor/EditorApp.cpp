#include "editor/EditorApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QScreen>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTimer>
#include <QTranslator>

#include <chrono>
#include <clocale>

#include "character/RoomLists.h"
#include "editor/ChildWindows.h"
#include "editor/Dialogs.h"
#include "editor/EditMode.h"
#include "editor/EditorHost.h"
#include "editor/Engine.h"
#include "editor/FileCommands.h"
#include "editor/FrameLoop.h"
#include "editor/MainFrame.h"
#include "editor/PropertySheet.h"
#include "editor/RoomMode.h"
#include "editor/Signals.h"
#include "editor/character/CharacterPageViews.h"
#include "foundation/ErrorBox.h"
#include "foundation/ErrorLog.h"
#include "platform/AllocatorThresholds.h"
#include "platform/Paths.h"
#include "platform/qt/KeyStateFilter.h"
#include "platform/qt/ModalScope.h"
#include "platform/qt/QtTextContext.h"
#include "platform/qt/QtTranslations.h"
#include "platform/qt/QtUi.h"
#include "scene/Scene.h"

CeditorApp* g_app = nullptr;

namespace {

// Every file is binary on this system; the log says so as it always named the default mode.
constexpr const char* kFileModeLine =
    "Ouverture des fichier par d\xc3\xa9"
    "faut en mode BINARY\n";

bool endsWithIgnoringCase(const std::string& text, const char* suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i])
            return false;
    return true;
}

// A dialog, a message box or a menu is open: no frame runs.
bool dialogOpen() {
    return platform::ModalScope::busy() || QApplication::activeModalWidget() ||
           QApplication::activePopupWidget();
}

// Menus close; dialogs and boxes end as cancelled (their callers carry on from there).
void closeDialogs() {
    for (int open = 0; open < 16; ++open) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) break;
        popup->close();
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowModality() == Qt::NonModal) continue;
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    }
}

int64_t steadyMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The refresh rate of the Modeler window's screen; 0 when it is not known.
double refreshRate() {
    QScreen* screen = g_modelerWnd ? g_modelerWnd->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->refreshRate() : 0.0;
}

// Events through which the user changes what the views show, or asks to see it again.
bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Expose:
        case QEvent::WindowActivate:
            return true;
        default:
            return false;
    }
}

}  // namespace

void readOptions(const std::string& commandLine) {
    g_optD3d = commandLine.find("-d3d") != std::string::npos;
    g_optVocal = commandLine.find("-vocal") != std::string::npos;
    g_optForceFixed = commandLine.find("-forcefixed") != std::string::npos;
}

CeditorApp::CeditorApp(CvoiceLink* voice)
    : frameTimer_(new QTimer(this)),
      ui_(new platform::QtUi),
      keyFilter_(new platform::KeyStateFilter(this)),
      voice_(voice),
      inputHost_(voice_.get()) {
    g_app = this;
    frameTimer_->setSingleShot(true);
    frameTimer_->setTimerType(Qt::PreciseTimer);
    connect(frameTimer_, &QTimer::timeout, this, &CeditorApp::idle);
    platform::ModalScope::setLastEnded([] {
        if (g_app) g_app->resumeFrames();
    });
}

CeditorApp::~CeditorApp() {
    restoreSignalHandlers();
    platform::ModalScope::setLastEnded(nullptr);
    platform::ModalScope::refuseDialogs(false);
    platform::setUi(nullptr);
    platform::setTextContextFactory(nullptr);
    delete ui_;
    g_app = nullptr;
}

bool CeditorApp::initInstance(const std::string& commandLine) {
    // Lighting runs and the renderers make and drop large blocks all day: they get pages of their
    // own rather than leave the heaps holding what they freed.
    platform::fixAllocatorThresholds();
    // Qt sets the user's locale at start-up; numbers in files are always read and written in C.
    std::setlocale(LC_NUMERIC, "C");
    platform::setApplicationFolder(platform::applicationFolder());
    g_lastDir = platform::applicationFolder();
    installOutOfMemoryHandler();
    readOptions(commandLine);
    openErrorLog();
    logError(kFileModeLine);

    platform::setUi(ui_);
    french_ = platform::installQtFrench();
    platform::setTextContextFactory(platform::makeQtTextContext);
    qApp->installEventFilter(keyFilter_);
    qApp->installEventFilter(this);

    const bool windows = createWindows();
    g_curMode = &g_roomMode;
    const bool engine = startEngine(&childViews()) != 0;
    if (!windows || !engine) {
        stopEngine();
        return false;
    }
    if (softwareStandsIn()) g_mainFrame->statusBar()->showMessage(QString::fromUtf8(kNoOpenGl));
    // The activation may already have happened while the windows were shown.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        inputHook_.engineWndProc(g_mainFrame, {HookMessage::activateApp, 0, 0, 1});
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                inputHook_.engineWndProc(g_mainFrame, {HookMessage::activateApp, 0, 0,
                                                       state == Qt::ApplicationActive ? 1 : 0});
                resumeFrames();
            });
    resumeFrames();
    return true;
}

bool CeditorApp::createWindows() {
    g_mainFrame = new CMainFrame(*this, inputHook_);
    g_modelerWnd = new CChildFrame(inputHook_);
    g_textureWnd = new CtexChild;
    g_previewWnd = new CpreviewChild;
    g_skelWnd = new CgraphChild(inputHook_);
    ui_->setParent(g_mainFrame);
    ui_->setStatusBar(g_mainFrame->statusBar(), g_mainFrame->progressPane());
    g_mainFrame->resize(1280, 900);

    QMdiArea* area = g_mainFrame->mdiArea();
    struct Placement {
        CviewWindow* window;
        int x, y;
        bool visible;
    };
    const Placement placements[] = {
        {g_modelerWnd, 0, 0, true},
        {g_textureWnd, 0, 0, false},
        {g_previewWnd, 32, 0, false},
        {g_skelWnd, 32, 0, false},
    };
    for (const Placement& p : placements) {
        p.window->displayViews = &childViews();
        area->addSubWindow(p.window);
        p.window->show();
        p.window->setClientSize(p.window->clientWidth(), p.window->clientHeight());
        p.window->move(p.x, p.y);
    }
    // The Texture window stands at the Modeler window's right edge.
    g_textureWnd->move(g_modelerWnd->geometry().right(), 0);
    g_textureWnd->setTexture(0);
    g_textureWnd->measureNonClient();
    for (const Placement& p : placements) p.window->setVisible(p.visible);
    area->setActiveSubWindow(g_modelerWnd);

    installEditorHost();
    // The room file set carries the character lists after the object and room files.
    addCharacterLists(g_scene.roomFiles);
    g_mainFrame->createPalettes();
    g_roomMode.toolDisplay = g_mainFrame;
    g_roomMode.voice.set(&voice_.get());
    g_propSheet = new CmodelerPropSheet;
    g_propSheet->create(g_mainFrame);
    installCharacterPages();
    g_mainFrame->show();
    g_mainFrame->activateWindow();
    installSignalHandlers();
    listenForQuitRequests();
    inputHook_.attach(&inputHost_);
    if (g_optVocal) voice_.get().start();
    return true;
}

int CeditorApp::exitInstance(int code) {
    frameTimer_->stop();
    delete quitNotifier_;
    quitNotifier_ = nullptr;
    // The speech session ends while the engine and the main window still exist.
    voice_.get().stop();
    // The engine stops while the windows still exist: the scene's reset retitles and refreshes
    // them.
    stopEngine();
    removeEditorHost();
    inputHook_.attach(nullptr);
    g_curMode = nullptr;
    g_appActive = 0;
    g_roomMode.toolDisplay = nullptr;
    g_roomMode.voice.set(nullptr);
    delete g_mainFrame;  // with the view windows, the palettes and the property sheet
    g_mainFrame = nullptr;
    g_modelerWnd = nullptr;
    g_textureWnd = nullptr;
    g_previewWnd = nullptr;
    g_skelWnd = nullptr;
    g_propSheet = nullptr;
    // Nothing of the editor outlives it: a termination request ends the program again, and Qt
    // speaks its own language.
    restoreSignalHandlers();
    french_.reset();
    return code;
}

void CeditorApp::idle() {
    // No frame while a dialog, a message box or a menu is open, or while editor code runs: the
    // loop then waits for events (resumeFrames) and uses nothing.
    if (quitting_ || dialogOpen()) return;
    const int64_t begun = steadyMicroseconds();
    if (!onIdle()) return;  // inactive: resumed when the application becomes active
    frameClock_.frameBegun(begun, refreshRate());
    frameTimer_->start(
        nextFrameWaitMs(frameClock_, restWatch_, steadyMicroseconds(), viewsMoving()));
}

// From the moment the handlers are in place, so that a box of the start-up (no microphone, no
// lamp file) ends at a quit request as later ones do.
void CeditorApp::listenForQuitRequests() {
    if (quitNotifier_ || quitRequestDescriptor() < 0) return;
    quitNotifier_ = new QSocketNotifier(quitRequestDescriptor(), QSocketNotifier::Read, this);
    connect(quitNotifier_, &QSocketNotifier::activated, this, [this] {
        drainQuitRequests();
        quitAtOnce();
    });
}

void CeditorApp::resumeFrames() {
    if (!quitting_ && !frameTimer_->isActive()) frameTimer_->start(0);
}

void CeditorApp::quitAtOnce() {
    if (quitting_) return;
    quitting_ = true;
    frameTimer_->stop();
    platform::ModalScope::refuseDialogs(true);
    closeDialogs();
    QTimer::singleShot(0, this, &CeditorApp::finishQuit);
}

void CeditorApp::finishQuit() {
    // A dialog's caller may still be on its way out of it: look again shortly.
    if (dialogOpen()) {
        closeDialogs();
        QTimer::singleShot(10, this, &CeditorApp::finishQuit);
        return;
    }
    if (g_mainFrame) g_mainFrame->close();
}

void CeditorApp::openDocumentFile(const std::string& dropped) {
    // A dropped name is used as it is: a path of this system, "\" a character of its names.
    const std::string path = platform::givenPath(dropped);
    if (endsWithIgnoringCase(path, "ERM"))
        g_scene.loadRoom(path.substr(0, path.size() - 3));
    else if (endsWithIgnoringCase(path, "O3D") || endsWithIgnoringCase(path, "ASC"))
        g_scene.importObjectFile(path);
}

void CeditorApp::onToolsBankList() {
    dialogs_.info({g_scene.bankUsageReport()});
}

bool CeditorApp::eventFilter(QObject* watched, QEvent* event) {
    // Frames stopped while a menu was open start again with the events that follow it.
    if (!frameTimer_->isActive() && g_appActive && !quitting_ && !dialogOpen()) resumeFrames();
    if (isUserInput(event->type())) {
        // Out of rest: the next frame comes at once rather than at the next blink phase.
        const int64_t now = steadyMicroseconds();
        const bool wasAtRest = restWatch_.atRest(now, false);
        restWatch_.inputArrived(now);
        if (wasAtRest && frameTimer_->isActive() && g_appActive && !quitting_ && !dialogOpen())
            frameTimer_->start(0);
    }
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // A lone Alt never opens the menu bar.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt) return true;
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
