#include "editor/MainFrame.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>

#include "editor/ChildWindows.h"
#include "editor/CommandIds.h"
#include "editor/EditorApp.h"
#include "editor/FileCommands.h"
#include "editor/InputHook.h"
#include "editor/PropertySheet.h"
#include "editor/RoomPalette.h"
#include "platform/KeyCodes.h"
#include "platform/qt/KeyStateFilter.h"
#include "scene/Scene.h"

CMainFrame* g_mainFrame = nullptr;

namespace {

struct PaletteButton {
    int id;
    const char* label;  // the status text; the tooltip is the same
};

// Room palette: the first twelve form one check group, then a separator and a push button.
const PaletteButton kRoomButtons[] = {
    {ID_ROOM_CAMERA, "Caméra"},
    {ID_ROOM_SELECT_CUBE, "Select cube"},
    {ID_ROOM_ADD_CUBE, "Ajout Cube"},
    {ID_ROOM_MOVE_CUBE, "Translation Cube"},
    {ID_ROOM_INSTANCE, "Instance"},
    {ID_ROOM_SET_FLOOR, "Poser sol"},
    {ID_ROOM_SET_WALL, "Poser mur"},
    {ID_ROOM_SET_CEILING, "Poser plafond"},
    {ID_ROOM_CLEAR_AUTOBLOCK, "Effacer AutoBlock"},
    {ID_ROOM_CLEAR_FLOOR, "Effacer sol"},
    {ID_ROOM_CLEAR_WALL, "Effacer mur"},
    {ID_ROOM_CLEAR_CEILING, "Effacer plafond"},
};
const PaletteButton kSelectTexture = {ID_ROOM_SELECT_TEXTURE, "Select texture"};

const PaletteButton kModuleButtons[] = {
    {ID_FILE_NEW_SCENE, "Nouvelle scène"},
    {ID_FILE_LOAD, "Charger"},
    {ID_FILE_SAVE, "Sauver"},
    {0, nullptr},  // separator
    {ID_MODULE_PROPERTIES, "Propriétés"},
    {ID_MODULE_RAYCAST, "Raycast"},
    {ID_MODULE_RADIOSITY, "Radiosité"},
};

HookEvent keyEvent(QKeyEvent* event, bool down) {
    const int key = platform::keyCodeOf(*event);
    return {down ? HookMessage::keyDown : HookMessage::keyUp, 0, 0, key,
            1u | (event->isAutoRepeat() ? 1u << 30 : 0u)};
}

}  // namespace

CMainFrame::CMainFrame() : mdiArea_(new QMdiArea), progressPane_(new QLabel) {
    setWindowTitle("Emberstroke Editor");
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setBackground(QBrush(Qt::black));
    setCentralWidget(mdiArea_);
    // The second pane of the status bar, over which long operations place their progress bar.
    progressPane_->setMinimumWidth(200);
    progressPane_->setToolTip("Indicateur de progression dans le status bar");
    statusBar()->addPermanentWidget(progressPane_);
    createMenus();
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        auto* view = dynamic_cast<CviewWindow*>(window);
        if (!view || view == activeView_) return;
        if (activeView_) activeView_->setActiveChild(false);
        activeView_ = view;
        view->setActiveChild(true);
    });
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
}

QAction* CMainFrame::addCommand(QMenu* menu, int id, const char* text) {
    QAction* item = menu->addAction(QString::fromUtf8(text));
    item->setData(id);
    connect(item, &QAction::triggered, this, [this, id] { runCommand(id); });
    return item;
}

QAction* CMainFrame::action(int id) const {
    for (QAction* item : findChildren<QAction*>())
        if (item->data().toInt() == id) return item;
    return nullptr;
}

void CMainFrame::createMenus() {
    QMenu* file = menuBar()->addMenu("&Fichier");
    addCommand(file, ID_FILE_NEW, "&Nouveau");
    addCommand(file, ID_FILE_NEW_SCENE, "N&ouvelle Scène");
    file->addSeparator();
    addCommand(file, ID_FILE_LOAD, "&Charger...");
    QAction* save = addCommand(file, ID_FILE_SAVE, "&Sauver");
    addCommand(file, ID_FILE_SAVE_AS, "S&auver sous...");
    file->addSeparator();
    addCommand(file, ID_FILE_LOAD_OBJECT, "C&harger objet...");
    addCommand(file, ID_FILE_MERGE_OBJECT, "&Merger objet...");
    addCommand(file, ID_FILE_SAVE_OBJECT, "Sa&uver objet...");
    addCommand(file, ID_FILE_DUMP_OBJECTS, "&Dumper les objets...");
    file->addSeparator();
    addCommand(file, ID_FILE_IMPORT_E3D, "&Importer e3d...");  // never built: always greyed
    addCommand(file, ID_FILE_RELOAD_BANKS, "Charger &banques");
    file->addSeparator();
    addCommand(file, ID_FILE_SAVE_CUSTOM, "Sauver Cus&tom...");
    file->addSeparator();
    addCommand(file, ID_FILE_EXIT, "E&xit");
    connect(file, &QMenu::aboutToShow, this,
            [this, save] { save->setEnabled(commandBuilt(ID_FILE_SAVE) && roomHasName()); });

    QMenu* module = menuBar()->addMenu("&Module");
    QAction* properties = addCommand(module, ID_MODULE_PROPERTIES, "&Propriétés");
    properties->setCheckable(true);
    addCommand(module, ID_MODULE_RAYCAST, "&Ray cast");
    addCommand(module, ID_MODULE_RADIOSITY, "R&adiosité");
    addCommand(module, ID_MODULE_GENERATE, "&Génération");
    connect(module, &QMenu::aboutToShow, this,
            [properties] { properties->setChecked(g_propSheet && g_propSheet->isVisible()); });

    QMenu* window = menuBar()->addMenu("&Fe&nêtre");
    QAction* modeler = addCommand(window, ID_WINDOW_MODELER, "&Modeleur");
    QAction* texture = addCommand(window, ID_WINDOW_TEXTURE, "&Texture");
    QAction* preview = addCommand(window, ID_WINDOW_PREVIEW, "&Preview");
    QAction* skel = addCommand(window, ID_WINDOW_SKEL, "&Skel");
    window->addSeparator();
    addCommand(window, ID_WINDOW_CASCADE, "&Réorganiser");
    addCommand(window, ID_WINDOW_TILE_HORZ, "Fractionner &horizontalement");
    addCommand(window, ID_WINDOW_TILE_VERT, "Fractionner &Verticalement");
    for (QAction* item : {modeler, texture, preview, skel}) item->setCheckable(true);
    connect(window, &QMenu::aboutToShow, this, [=] {
        modeler->setChecked(g_modelerWnd && g_modelerWnd->isVisible());
        texture->setChecked(g_textureWnd && g_textureWnd->isVisible());
        preview->setChecked(g_previewWnd && g_previewWnd->isVisible());
        skel->setChecked(g_skelWnd && g_skelWnd->isVisible());
    });

    QMenu* tools = menuBar()->addMenu("&Outils");
    QAction* roomPalette = addCommand(tools, ID_TOOLS_ROOM_PALETTE, "Palette &Room");
    QAction* modulePalette = addCommand(tools, ID_TOOLS_MODULE_PALETTE, "Palette &Module");
    addCommand(tools, ID_TOOLS_BANK_LIST, "Liste des Banques");
    addCommand(tools, ID_TOOLS_REMAP_GLOBAL, "Remap Global...");
    addCommand(tools, ID_TOOLS_REFRESH_MEMBERS, "Refresh Members");
    addCommand(tools, ID_TOOLS_FILTER, "Filtrage...");
    roomPalette->setCheckable(true);
    modulePalette->setCheckable(true);
    connect(tools, &QMenu::aboutToShow, this, [=, this] {
        roomPalette->setChecked(roomPalette_ && roomPalette_->isVisible());
        modulePalette->setChecked(modulePalette_ && modulePalette_->isVisible());
    });
}

void CMainFrame::createPalettes() {
    roomPalette_ = new QToolBar("Palette Room", this);
    roomPalette_->setObjectName("roomPalette");
    roomTools_ = new QActionGroup(this);
    roomTools_->setExclusive(true);
    for (const PaletteButton& button : kRoomButtons) {
        QAction* item = roomPalette_->addAction(QString::fromUtf8(button.label));
        item->setData(button.id);
        item->setCheckable(true);
        item->setToolTip(QString::fromUtf8(button.label));
        item->setStatusTip(QString::fromUtf8(button.label));
        roomTools_->addAction(item);
        connect(item, &QAction::triggered, this, [this, id = button.id] { runCommand(id); });
    }
    roomTools_->actions().first()->setChecked(true);
    roomPalette_->addSeparator();
    QAction* selectTexture = roomPalette_->addAction(QString::fromUtf8(kSelectTexture.label));
    selectTexture->setData(kSelectTexture.id);
    connect(selectTexture, &QAction::triggered, this,
            [this] { runCommand(ID_ROOM_SELECT_TEXTURE); });
    addToolBar(Qt::TopToolBarArea, roomPalette_);

    modulePalette_ = new QToolBar("Palette Module", this);
    modulePalette_->setObjectName("modulePalette");
    for (const PaletteButton& button : kModuleButtons) {
        if (!button.label) {
            modulePalette_->addSeparator();
            continue;
        }
        QAction* item = modulePalette_->addAction(QString::fromUtf8(button.label));
        item->setData(button.id);
        item->setToolTip(QString::fromUtf8(button.label));
        item->setStatusTip(QString::fromUtf8(button.label));
        connect(item, &QAction::triggered, this, [this, id = button.id] { runCommand(id); });
    }
    addToolBar(Qt::LeftToolBarArea, modulePalette_);
    greyUnbuiltCommands();
}

void CMainFrame::checkRoomButton(int id) {
    if (!roomTools_) return;
    for (QAction* item : roomTools_->actions())
        if (item->data().toInt() == id) item->setChecked(true);
}

void CMainFrame::onWindowToggle(QWidget* window) {
    if (!window) return;
    window->setVisible(!window->isVisible());
}

std::function<void()> CMainFrame::handlerOf(int id) {
    switch (id) {
        case ID_FILE_EXIT:
            return [this] { close(); };
        case ID_FILE_LOAD:
            return [this] { onFileLoad(); };
        case ID_FILE_SAVE:
            return [this] { onFileSave(); };
        case ID_FILE_SAVE_AS:
            return [this] { onFileSaveAs(); };
        case ID_FILE_RELOAD_BANKS:
            return reloadBanks;
        case ID_MODULE_PROPERTIES:
            return [] {
                if (g_propSheet) g_propSheet->toggle();
            };
        case ID_MODULE_GENERATE:
            return [this] { onModuleGenerate(); };
        case ID_MODULE_RAYCAST:
            return [this] { onModuleLighting(0); };
        case ID_MODULE_RADIOSITY:
            return [this] { onModuleLighting(1); };
        case ID_WINDOW_MODELER:
            return [this] { onWindowToggle(g_modelerWnd); };
        case ID_WINDOW_TEXTURE:
            return [this] { onWindowToggle(g_textureWnd); };
        case ID_WINDOW_PREVIEW:
            return [this] { onWindowToggle(g_previewWnd); };
        case ID_WINDOW_SKEL:
            return [this] { onWindowToggle(g_skelWnd); };
        case ID_WINDOW_CASCADE:
            return [this] { mdiArea_->cascadeSubWindows(); };
        case ID_WINDOW_TILE_HORZ:
        case ID_WINDOW_TILE_VERT:
            return [this] { mdiArea_->tileSubWindows(); };
        case ID_TOOLS_ROOM_PALETTE:
            return [this] { onWindowToggle(roomPalette_); };
        case ID_TOOLS_MODULE_PALETTE:
            return [this] { onWindowToggle(modulePalette_); };
        case ID_TOOLS_BANK_LIST:
            return [] { g_app->onToolsBankList(); };
        default:
            if (isRoomPaletteTool(id)) return [id] { runRoomPaletteCommand(id); };
            return {};
    }
}

bool CMainFrame::commandBuilt(int id) {
    return bool(handlerOf(id));
}

void CMainFrame::runCommand(int id) {
    // Every command first passes the input hook, where the voice commands may take it.
    if (engineWndProc(this, {HookMessage::command, 0, 0, id}) == 0) return;
    if (const std::function<void()> handler = handlerOf(id)) handler();
}

void CMainFrame::greyUnbuiltCommands() {
    for (QAction* item : findChildren<QAction*>()) {
        const int id = item->data().toInt();
        if (id != 0 && !commandBuilt(id)) item->setEnabled(false);
    }
}

void CMainFrame::onFileLoad() {
    loadRoomWithDialog();
}
void CMainFrame::onFileSave() {
    saveRoom();
}
void CMainFrame::onFileSaveAs() {
    saveRoomWithDialog();
}
void CMainFrame::onModuleGenerate() {
    g_scene.generateLevel();
}

void CMainFrame::onModuleLighting(int mode) {
    g_scene.computeLighting(mode);
    if (!g_previewWnd) return;
    g_previewWnd->show();
    mdiArea_->setActiveSubWindow(g_previewWnd);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    engineWndProc(this, {HookMessage::destroy});
    event->accept();
}

void CMainFrame::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & Qt::AltModifier) return QMainWindow::keyPressEvent(event);
    engineWndProc(this, keyEvent(event, true));
}

void CMainFrame::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat() || (event->modifiers() & Qt::AltModifier)) return;
    engineWndProc(this, keyEvent(event, false));
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) g_app->openDocumentFile(url.toLocalFile().toStdString());
    event->acceptProposedAction();
}
