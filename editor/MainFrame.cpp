/*
 * Builds the editor's main window and runs its commands. A menu item or palette button carries its
 * command id as action data and, when triggered, calls runCommand, which offers the command to the
 * input hook and then runs what handlerOf returns for the id. The same handlerOf decides, through
 * commandBuilt, which commands are greyed. The constructor creates the menus, while createPalettes
 * is a separate call, so code that uses the palettes checks for null. Key and close events go to
 * the hook, dropped files to the application object.
 */
#include "editor/MainFrame.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "editor/ChildWindows.h"
#include "editor/CommandIds.h"
#include "editor/Dialogs.h"
#include "editor/Engine.h"
#include "editor/FileCommands.h"
#include "editor/InputHook.h"
#include "editor/PaletteIcons.h"
#include "editor/PropertySheet.h"
#include "editor/RoomPalette.h"
#include "engine/Pipeline3d.h"
#include "platform/KeyCodes.h"
#include "platform/Ui.h"
#include "platform/qt/KeyStateFilter.h"
#include "scene/RoomCharacters.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"

CMainFrame* g_mainFrame = nullptr;

namespace {

// Why a lighting command changed nothing.
constexpr const char* kNoLampToLight =
    "Aucune lampe allumée : l'éclairage est resté tel qu'il était. Placez une lampe avec L + "
    "clic.";

// The string table of the commands: the status-bar text, then after the line break the
// tooltip. Commands without an entry show no status text.
struct CommandText {
    int id;
    const char* text;
};
const CommandText kCommandTexts[] = {
    {ID_MODULE_PROPERTIES, "Propriétés\nPropriétés"},
    {ID_FILE_LOAD, "Charger\nCharger"},
    {ID_ROOM_ADD_CUBE, "Ajout Cube\nAjout Cube"},
    {ID_ROOM_MOVE_CUBE, "Translation Cube\nTranslation Cube"},
    {ID_FILE_NEW_SCENE, "Nouvelle scène\nNouvelle scène"},
    {ID_ROOM_CAMERA, "Caméra\nCaméra"},
    {ID_ROOM_SELECT_CUBE, "Select cube\nSelect cube"},
    {ID_ROOM_INSTANCE, "Instance\nInstance"},
    {ID_ROOM_SET_FLOOR, "Poser sol\nPoser sol"},
    {ID_ROOM_SET_WALL, "Poser mur\nPoser mur"},
    {ID_ROOM_SET_CEILING, "Poser plafond\nPoser plafond"},
    {ID_ROOM_CLEAR_FLOOR, "Effacer sol\nEffacer sol"},
    {ID_ROOM_CLEAR_WALL, "Effacer mur\nEffacer mur"},
    {ID_ROOM_CLEAR_CEILING, "Effacer plafond\nEffacer plafond"},
    {ID_ROOM_SELECT_TEXTURE, "Select texture\nSelect texture"},
    {ID_ROOM_CLEAR_AUTOBLOCK, "Effacer AutoBlock\nEffacer AutoBlock"},
    {ID_MODULE_RAYCAST, "Raycast\nRaycast"},
    {ID_MODULE_RADIOSITY, "Radiosité\nRadiosité"},
    {ID_FILE_RELOAD_BANKS, "recharger les banques en mémoire."},
    {ID_FILE_SAVE, "Sauver\nSauver"},
};

// The status text and the tooltip of a command; both empty without an entry.
std::pair<QString, QString> textsOf(int id) {
    for (const CommandText& entry : kCommandTexts) {
        if (entry.id != id) continue;
        const QStringList parts = QString::fromUtf8(entry.text).split('\n');
        // An entry without a line break has a status text only: for ID_FILE_RELOAD_BANKS the list
        // has one part and the tooltip comes back empty.
        return {parts[0], parts.size() > 1 ? parts[1] : QString()};
    }
    return {};
}

// Palette buttons in order; 0 is a separator. The room palette's buttons before its separator
// form one check group.
constexpr int kRoomButtons[] = {
    ID_ROOM_CAMERA,
    ID_ROOM_SELECT_CUBE,
    ID_ROOM_ADD_CUBE,
    ID_ROOM_MOVE_CUBE,
    ID_ROOM_INSTANCE,
    ID_ROOM_SET_FLOOR,
    ID_ROOM_SET_WALL,
    ID_ROOM_SET_CEILING,
    ID_ROOM_CLEAR_AUTOBLOCK,
    ID_ROOM_CLEAR_FLOOR,
    ID_ROOM_CLEAR_WALL,
    ID_ROOM_CLEAR_CEILING,
    0,
    ID_ROOM_SELECT_TEXTURE,
};
constexpr int kModuleButtons[] = {
    ID_FILE_NEW_SCENE,    ID_FILE_LOAD,      ID_FILE_SAVE,        0,
    ID_MODULE_PROPERTIES, ID_MODULE_RAYCAST, ID_MODULE_RADIOSITY,
};

// The items checked while their window, the sheet or their palette is visible.
bool showsVisibility(int id) {
    switch (id) {
        case ID_MODULE_PROPERTIES:
        case ID_WINDOW_MODELER:
        case ID_WINDOW_TEXTURE:
        case ID_WINDOW_PREVIEW:
        case ID_WINDOW_SKEL:
        case ID_TOOLS_ROOM_PALETTE:
        case ID_TOOLS_MODULE_PALETTE:
            return true;
        default:
            return false;
    }
}

// A window that does not exist counts as hidden, so its menu item is simply unchecked.
bool visible(const QWidget* window) {
    return window && window->isVisible();
}

// After the scene was emptied: the posed character is emptied too (its parts and geometry
// freed), and the Skel window and the Preview, whose lit room went with the scene, drawn again.
void showClearedScene() {
    g_scene.roomCharacters().emptyPosedCharacter();
    if (g_skelWnd) g_skelWnd->requestRedraw();
    if (g_previewWnd) g_previewWnd->setRedraw();
}

// A Yes/No question with the question icon; true on Yes.
bool confirm(const char* question) {
    return platform::ui().messageBox(question, platform::kDefaultTitle, platform::Buttons::yesNo,
                                     platform::Icon::question) == platform::Answer::yes;
}

// Builds the keyData the edit mode receives: a repeat count of 1 in the low bits, and bit 30 set
// when the key was already down. A first press gives 1, an automatic repeat 0x40000001.
HookEvent keyEvent(QKeyEvent* event, bool down) {
    const int key = platform::keyCodeOf(*event);
    return {down ? HookMessage::keyDown : HookMessage::keyUp, 0, 0, key,
            1u | (event->isAutoRepeat() ? 1u << 30 : 0u)};
}

}  // namespace

CMainFrame::CMainFrame(CappCommands& app, CinputHook& inputHook)
    : app_(app),
      inputHook_(inputHook),
      mdiArea_(new QMdiArea),
      progressPane_(new QLabel),
      noticePane_(new QLabel) {
    setWindowTitle("Emberstroke Editor");
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setBackground(QBrush(Qt::black));
    // The frame takes ownership of the central widget, and the status bar below takes that of the
    // two labels, so nothing here deletes them.
    setCentralWidget(mdiArea_);
    // The second pane of the status bar, over which long operations place their progress bar.
    progressPane_->setMinimumWidth(200);
    progressPane_->setToolTip("Indicateur de progression dans le status bar");
    statusBar()->addPermanentWidget(progressPane_);
    statusBar()->addWidget(noticePane_, 1);
    createMenus();
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        auto* view = dynamic_cast<CviewWindow*>(window);
        // The cast gives null when no window is active or when it is not a view; the last view
        // then stays the active child. The early return also keeps a view from being switched off
        // and on again when it is activated twice.
        if (!view || view == activeView_) return;
        // The old view is switched off before the new one is switched on, so that two views are
        // not the active child at once.
        if (activeView_) activeView_->setActiveChild(false);
        activeView_ = view;
        view->setActiveChild(true);
    });
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
}

QAction* CMainFrame::addCommand(QMenu* menu, int id, const char* text) {
    QAction* item = menu->addAction(QString::fromUtf8(text));
    // action(), updateMenu and greyUnbuiltCommands find the command again by this number; a
    // separator has no data and reads as 0.
    item->setData(id);
    item->setStatusTip(textsOf(id).first);
    connect(item, &QAction::triggered, this, [this, id] { runCommand(id); });
    return item;
}

// Searches the frame's menus and palettes alike. A command that is in both has two actions, and
// only the first one found is returned; null means that no action carries the id.
QAction* CMainFrame::action(int id) const {
    for (QAction* item : findChildren<QAction*>())
        if (item->data().toInt() == id) return item;
    return nullptr;
}

void CMainFrame::createMenus() {
    struct Item {
        int id;  // 0: a separator
        const char* label;
    };
    struct Menu {
        const char* title;
        std::vector<Item> items;
    };
    // In the labels, & marks the letter that selects the entry from the keyboard. They hold
    // accented letters and are therefore decoded as UTF-8 wherever they are handed to Qt.
    const Menu menus[] = {
        {"&Fichier",
         {{ID_FILE_NEW, "&Nouveau"},
          {ID_FILE_NEW_SCENE, "N&ouvelle Scène"},
          {0, nullptr},
          {ID_FILE_LOAD, "&Charger..."},
          {ID_FILE_SAVE, "&Sauver"},
          {ID_FILE_SAVE_AS, "S&auver sous..."},
          {0, nullptr},
          {ID_FILE_LOAD_OBJECT, "C&harger objet..."},
          {ID_FILE_MERGE_OBJECT, "&Merger objet..."},
          {ID_FILE_SAVE_OBJECT, "Sa&uver objet..."},
          {ID_FILE_DUMP_OBJECTS, "&Dumper les objets..."},
          {0, nullptr},
          {ID_FILE_IMPORT_E3D, "&Importer e3d..."},
          {ID_FILE_RELOAD_BANKS, "Charger &banques"},
          {0, nullptr},
          {ID_FILE_SAVE_CUSTOM, "Sauver Cus&tom..."},
          {0, nullptr},
          {ID_FILE_EXIT, "E&xit"}}},
        {"&Module",
         {{ID_MODULE_PROPERTIES, "&Propriétés"},
          {ID_MODULE_RAYCAST, "&Ray cast"},
          {ID_MODULE_RADIOSITY, "R&adiosité"},
          {ID_MODULE_GENERATE, "&Génération"}}},
        {"Fe&nêtre",
         {{ID_WINDOW_MODELER, "&Modeleur"},
          {ID_WINDOW_TEXTURE, "&Texture"},
          {ID_WINDOW_PREVIEW, "&Preview"},
          {ID_WINDOW_SKEL, "&Skel"},
          {0, nullptr},
          {ID_WINDOW_CASCADE, "&Réorganiser"},
          {ID_WINDOW_TILE_HORZ, "Fractionner &horizontalement"},
          {ID_WINDOW_TILE_VERT, "Fractionner &Verticalement"}}},
        {"&Outils",
         {{ID_TOOLS_ROOM_PALETTE, "Palette &Room"},
          {ID_TOOLS_MODULE_PALETTE, "Palette &Module"},
          {ID_TOOLS_BANK_LIST, "Liste des Banques"},
          {ID_TOOLS_REMAP_GLOBAL, "Remap Global..."},
          {ID_TOOLS_REFRESH_MEMBERS, "Refresh Members"},
          {ID_TOOLS_FILTER, "Filtrage..."}}},
    };
    for (const Menu& m : menus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.title));
        for (const Item& item : m.items) {
            if (!item.id) {
                menu->addSeparator();
                continue;
            }
            // Only items that mirror a window's visibility get a check mark; updateMenu relies on
            // this to know which ones to set.
            addCommand(menu, item.id, item.label)->setCheckable(showsVisibility(item.id));
        }
        // The states depend on the scene and on windows that can change without the menu knowing,
        // so they are worked out just before it is shown.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateMenu(menu); });
    }
}

void CMainFrame::updateMenu(QMenu* menu) {
    for (QAction* item : menu->actions()) {
        const int id = item->data().toInt();
        // Separators are actions too; without data their id is 0, and they are left alone.
        if (!id) continue;
        const CommandState state = commandState(id);
        item->setEnabled(state.enabled);
        // Clicking a checkable item flips its mark by itself; setting it from the window's real
        // visibility here corrects the mark when, for instance, the voice commands took the
        // command and no window changed.
        if (item->isCheckable()) item->setChecked(state.checked);
    }
}

// Gives the enabled and checked state of a command at this moment. A command without a handler is
// greyed before anything else is looked at; one that has a handler but no case of its own is
// enabled and unchecked.
CMainFrame::CommandState CMainFrame::commandState(int id) {
    if (!commandBuilt(id)) return {false, false};
    const CsceneModel* model = instanceModel(g_scene.current);
    switch (id) {
        case ID_FILE_SAVE:
            return {roomHasName(), false};
        case ID_FILE_LOAD_OBJECT:
            // Needs a current model whose name starts with neither '!' nor '+': "cube" enables the
            // item, "!cube" greys it. The null test must come first, as the name is read through
            // the pointer.
            return {model && model->name[0] != '!' && model->name[0] != '+', false};
        case ID_FILE_SAVE_OBJECT:
            return {model != nullptr, false};
        case ID_MODULE_PROPERTIES:
            return {true, visible(g_propSheet)};
        case ID_WINDOW_MODELER:
            return {true, visible(g_modelerWnd)};
        case ID_WINDOW_TEXTURE:
            return {true, visible(g_textureWnd)};
        case ID_WINDOW_PREVIEW:
            return {true, visible(g_previewWnd)};
        case ID_WINDOW_SKEL:
            return {true, visible(g_skelWnd)};
        case ID_TOOLS_ROOM_PALETTE:
            return {true, visible(roomPalette_)};
        case ID_TOOLS_MODULE_PALETTE:
            return {true, visible(modulePalette_)};
        default:
            return {true, false};
    }
}

void CMainFrame::createPalettes() {
    // Adds one palette's buttons from an array of ids. The group is a by-value parameter, so
    // clearing it at the separator affects only the rest of this call: ID_ROOM_SELECT_TEXTURE,
    // after the 0, becomes a plain button outside the exclusive group.
    const auto fill = [this](QToolBar* palette, const auto& buttons, QActionGroup* group) {
        for (const int id : buttons) {
            if (!id) {
                palette->addSeparator();
                group = nullptr;  // the check group ends at the separator
                continue;
            }
            const auto [status, tooltip] = textsOf(id);
            QAction* button = palette->addAction(paletteIcon(id), tooltip);
            button->setData(id);
            button->setToolTip(tooltip);
            button->setStatusTip(status);
            if (group) {
                button->setCheckable(true);
                group->addAction(button);
            }
            connect(button, &QAction::triggered, this, [this, id] { runCommand(id); });
        }
    };
    roomPalette_ = new QToolBar("Palette Room", this);
    roomPalette_->setObjectName("roomPalette");
    roomTools_ = new QActionGroup(this);
    roomTools_->setExclusive(true);
    fill(roomPalette_, kRoomButtons, roomTools_);
    // The first entry of kRoomButtons is ID_ROOM_CAMERA, so the camera starts as the checked tool.
    // setChecked does not emit triggered, so no command runs here; reordering the array would
    // change the initial button.
    roomTools_->actions().first()->setChecked(true);
    addToolBar(Qt::TopToolBarArea, roomPalette_);

    modulePalette_ = new QToolBar("Palette Module", this);
    modulePalette_->setObjectName("modulePalette");
    fill(modulePalette_, kModuleButtons, nullptr);
    addToolBar(Qt::LeftToolBarArea, modulePalette_);
    for (QToolBar* palette : {roomPalette_, modulePalette_})
        palette->setIconSize(QSize(kPaletteIconSize, kPaletteIconSize));
    // Comes last because it walks the actions that exist at that moment, and the palette buttons
    // must be among them.
    greyUnbuiltCommands();
}

// Shows a tool as chosen without running its command, since setChecked does not emit triggered.
// The exclusive group unchecks the previous button. An id outside the group changes nothing, and
// neither does a call made before the palettes exist.
void CMainFrame::checkRoomButton(int id) {
    if (!roomTools_) return;
    for (QAction* item : roomTools_->actions())
        if (item->data().toInt() == id) item->setChecked(true);
}

void CMainFrame::showCameraTool() {
    checkRoomButton(ID_ROOM_CAMERA);
}

void CMainFrame::onWindowToggle(QWidget* window) {
    if (!window) return;
    window->setVisible(!window->isVisible());
}

// Maps a command id to the code that carries it out, without running it. An empty function means
// that the command is not built, and both runCommand and the greying go by that, so adding a case
// here is enough to make a command live.
std::function<void()> CMainFrame::handlerOf(int id) {
    switch (id) {
        case ID_FILE_NEW:
            return [this] { onFileNew(); };
        case ID_FILE_NEW_SCENE:
            return [this] { onFileNewScene(); };
        case ID_FILE_LOAD:
            return [this] { onFileLoad(); };
        case ID_FILE_SAVE:
            return [this] { onFileSave(); };
        case ID_FILE_SAVE_AS:
            return [this] { onFileSaveAs(); };
        case ID_FILE_LOAD_OBJECT:
            return loadObjectWithDialog;
        case ID_FILE_MERGE_OBJECT:
            return mergeObjectWithDialog;
        case ID_FILE_SAVE_OBJECT:
            return saveObjectWithDialog;
        case ID_FILE_DUMP_OBJECTS:
            return [this] { dumpObjects(*statusBar()); };
        case ID_FILE_RELOAD_BANKS:
            return reloadBanks;
        case ID_FILE_SAVE_CUSTOM:
            return savePlacementTextWithDialog;
        case ID_FILE_EXIT:
            return [this] { onFileExit(); };
        case ID_MODULE_PROPERTIES:
            return [] {
                if (g_propSheet) g_propSheet->toggle();
            };
        case ID_MODULE_GENERATE:
            return [this] { onModuleGenerate(); };
        case ID_MODULE_RAYCAST:
            // The argument is the lighting mode passed on to the scene: 0 for the ray cast, 1 for
            // radiosity.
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
            return [this] { onWindowCascade(); };
        case ID_WINDOW_TILE_HORZ:
            return [this] { onWindowTile(true); };
        case ID_WINDOW_TILE_VERT:
            return [this] { onWindowTile(false); };
        case ID_TOOLS_ROOM_PALETTE:
            return [this] { onWindowToggle(roomPalette_); };
        case ID_TOOLS_MODULE_PALETTE:
            return [this] { onWindowToggle(modulePalette_); };
        case ID_TOOLS_BANK_LIST:
            return [this] { app_.onToolsBankList(); };
        case ID_TOOLS_REMAP_GLOBAL:
            return [this] { onToolsRemapGlobal(); };
        case ID_TOOLS_REFRESH_MEMBERS:
            return [this] { onToolsRefreshMembers(); };
        case ID_TOOLS_FILTER:
            return [this] { onToolsFilter(); };
        // The lambda does nothing but is still a non-empty function, so commandBuilt is true and
        // the two buttons stay enabled; returning {} would grey them.
        case ID_ROOM_INSTANCE:
        case ID_ROOM_SELECT_TEXTURE:
            // These buttons choose no tool: pressing one changes nothing.
            return [] {};
        default:
            // The remaining room tools share one handler that receives the id; any other id falls
            // through to the empty function.
            if (isRoomPaletteTool(id)) return [id] { runRoomPaletteCommand(id); };
            return {};
    }
}

bool CMainFrame::commandBuilt(int id) {
    return bool(handlerOf(id));
}

void CMainFrame::runCommand(int id) {
    // Every command first passes the input hook, where the voice commands may take it.
    if (inputHook_.engineWndProc(this, {HookMessage::command, 0, 0, id}) == 0) return;
    if (const std::function<void()> handler = handlerOf(id)) handler();
}

// Only ever disables, so an action that is already grey for another reason stays so. updateMenu
// recomputes menu items alone, and the palette buttons therefore get their greying from this pass.
void CMainFrame::greyUnbuiltCommands() {
    for (QAction* item : findChildren<QAction*>()) {
        const int id = item->data().toInt();
        if (id != 0 && !commandBuilt(id)) item->setEnabled(false);
    }
}

void CMainFrame::onFileNew() {
    // Answering No leaves the scene and the windows untouched.
    if (!confirm("Voulez-vous vraiment tout effacer?")) return;
    g_scene.resetAll();
    // After the reset, as the windows must be redrawn from the emptied scene.
    showClearedScene();
}

void CMainFrame::onFileNewScene() {
    // The byte 0xE8 is è in Latin-1, unlike the menu labels, which are read as UTF-8.
    if (!confirm("Effacer la sc\xE8ne?")) return;
    g_scene.clearGenerated();
    showClearedScene();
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

// The queued close leads to closeEvent, which sends the hook the destroy message; leaving by the
// menu and by the close box thus take the same path.
void CMainFrame::onFileExit() {
    // As the close box does, once the command's own call has returned.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMainFrame::onModuleGenerate() {
    g_scene.generateLevel();
}

QString CMainFrame::notice() const {
    return noticePane_->text();
}

void CMainFrame::onModuleLighting(int mode) {
    // A run without a switched-on lamp keeps the lighting there was: the user is told why the
    // Preview shows no change.
    noticePane_->setText(g_scene.countLights() == 0 ? QString::fromUtf8(kNoLampToLight)
                                                    : QString());
    g_scene.computeLighting(mode);
    if (!g_previewWnd) return;
    // Shown before it is made active, because the Preview may have been hidden from the menu.
    // Without a Preview the lighting is still computed.
    g_previewWnd->show();
    mdiArea_->setActiveSubWindow(g_previewWnd);
}

// Collects the windows that cascading and tiling place. Hidden and minimized ones are left out and
// take up no share of the area.
QList<QMdiSubWindow*> CMainFrame::arrangedWindows() const {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : mdiArea_->subWindowList())
        if (window->isVisible() && !window->isMinimized()) {
            // A maximized window fills the area, so it is returned to its normal state before it
            // is given a new geometry.
            if (window->isMaximized()) window->showNormal();
            windows << window;
        }
    return windows;
}

void CMainFrame::onWindowCascade() {
    // Each window three quarters of the area, one title bar lower and further right than the one
    // before, the active one in front.
    const QList<QMdiSubWindow*> windows = arrangedWindows();
    const QRect area = mdiArea_->viewport()->rect();
    // With a title bar of 24 pixels the step is 28, so the third window starts at (56, 56); in an
    // area of 1000 by 800 each window is 750 by 600.
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    const QSize size(area.width() * 3 / 4, area.height() * 3 / 4);
    for (int i = 0; i < int(windows.size()); ++i) {
        windows[i]->setGeometry(QRect(QPoint(i * step, i * step), size));
        windows[i]->raise();
    }
    // The loop leaves the last window on top, so the active one is raised again after it.
    if (QMdiSubWindow* active = mdiArea_->activeSubWindow()) active->raise();
}

// Splits the area into equal strips, one per window: stacked from top to bottom when horizontal is
// true, side by side from left to right otherwise.
void CMainFrame::onWindowTile(bool horizontal) {
    const QList<QMdiSubWindow*> windows = arrangedWindows();
    const QRect area = mdiArea_->viewport()->rect();
    const auto count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows[i];
        const int length = horizontal ? area.height() : area.width();
        // Each strip ends where the next begins, so rounding leaves neither gap nor overlap: a
        // length of 1000 for three windows gives the borders 0, 333, 666 and 1000. With no windows
        // the loop does not run, and there is no division by zero.
        const int from = length * i / count, to = length * (i + 1) / count;
        window->setGeometry(horizontal ? QRect(0, from, area.width(), to - from)
                                       : QRect(from, 0, to - from, area.height()));
    }
}

void CMainFrame::onToolsRemapGlobal() {
    CbankRemapDlg dialog;
    // The banks are read from the dialog only when it was accepted; cancelling remaps nothing.
    if (dialogs.get().bankRemap(dialog)) g_scene.remapBank(dialog.sourceBank, dialog.targetBank);
}

void CMainFrame::onToolsRefreshMembers() {
    CroomCharacters& characters = g_scene.roomCharacters();
    characters.rebuildMembers();
    characters.rebuildPosedCharacter();
    // Requested after both rebuilds, so that the Skel window draws the rebuilt character.
    if (g_skelWnd) g_skelWnd->requestRedraw();
}

void CMainFrame::onToolsFilter() {
    CbankFilterDlg dialog;
    // Cancelling does not keep the previous filter: -1 is handed to the face queue in its place.
    const int bank = dialogs.get().bankFilter(dialog) ? dialog.bank : -1;
    if (g_pipeline) g_pipeline->faceQueue().setFaceGroupFilter(bank);
    // The list names its element type because the two pointers are to be handled as the common
    // CviewWindow. Either may be null and is then skipped.
    for (CviewWindow* view : std::initializer_list<CviewWindow*>{g_modelerWnd, g_previewWnd})
        if (view) view->setRedraw();
}

// Tells the hook before accepting; with a host attached, the destroy message makes it quit the
// application.
void CMainFrame::closeEvent(QCloseEvent* event) {
    inputHook_.engineWndProc(this, {HookMessage::destroy});
    event->accept();
}

void CMainFrame::keyPressEvent(QKeyEvent* event) {
    // Combinations with Alt go to the base class instead, so that the edit mode does not take them
    // for plain keys.
    if (event->modifiers() & Qt::AltModifier) return QMainWindow::keyPressEvent(event);
    inputHook_.engineWndProc(this, keyEvent(event, true));
}

void CMainFrame::keyReleaseEvent(QKeyEvent* event) {
    // While a key is held, Qt can report automatic releases between the repeated presses. Passing
    // them on would tell the mode that the key was let go while it is still down. Repeated presses
    // do go through, marked by bit 30.
    if (event->isAutoRepeat() || (event->modifiers() & Qt::AltModifier)) return;
    inputHook_.engineWndProc(this, keyEvent(event, false));
}

// Accepts any drag that carries URLs, without looking at what they point to; dropEvent picks out
// the local files.
void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    // Several files dropped together are opened one after another, in the order of the list, and
    // URLs that are not local are passed over. The path is handed on in UTF-8, which is what
    // toStdString produces.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) app_.openDocumentFile(url.toLocalFile().toStdString());
    event->acceptProposedAction();
}
