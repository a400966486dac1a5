/*
 * Carries out the file commands for rooms, single objects, banks and placement text. Most of them
 * get a path from chooseFile, which keeps the last folder in g_lastDir, then hand it to g_scene,
 * which does the reading or writing. Room paths are first cut to a prefix by roomPrefix, while
 * object paths must pass the extension check. A cancelled dialog or a refused format ends the
 * command before the scene is touched.
 */
#include "editor/FileCommands.h"

#include <QStatusBar>

#include <filesystem>
#include <system_error>

#include "editor/ChildWindows.h"
#include "editor/CommandIds.h"
#include "editor/Engine.h"
#include "editor/ModelerMode.h"
#include "editor/RoomMode.h"
#include "platform/Paths.h"
#include "platform/Ui.h"
#include "scene/SafeFileName.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"

std::string g_lastDir;

namespace {

struct DialogKind {
    const char* extension;
    const char* filter;
};

// For objects the own format comes first in the filter list and is also the default extension when
// saving. The empty pair at the end serves a value outside the enum.
DialogKind kindOf(FileDialogKind kind) {
    switch (kind) {
        case FileDialogKind::room:
            return {"erm", "Fichiers Room(*.erm)"};
        case FileDialogKind::object:
            return {"o3d",
                    "Fichiers Objet(*.o3d);;Fichiers 3ds(*.asc);;Fichiers 3df(*.3df);;Fichiers Map "
                    "3df(*.map)"};
        case FileDialogKind::text:
            return {"txt", "Fichiers Texts(*.txt)"};
        case FileDialogKind::skeleton:
            return {"skl", "Fichiers Skel(*.skl)"};
        case FileDialogKind::anim:
            return {"ani", "Fichiers Anim(*.ani)"};
    }
    return {"", ""};
}

// "/a/b.erm" gives "/a" and a bare "b.erm" gives ".". For "/b.erm" the cut is at 0, and one
// character is kept so that the root "/" doesn't become an empty string.
std::string folderOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut == 0 ? 1 : cut);
}

}  // namespace

std::string roomPrefix(const std::string& path) {
    const size_t name = path.find_last_of('/') + 1;  // 0 without a folder
    const size_t dot = path.find_last_of('.');
    // A dot in a folder name is no extension: "/my.rooms/hall" becomes "/my.rooms/hall.". Only the
    // last dot of the name counts, so "/x/hall.v2.erm" becomes "/x/hall.v2.".
    if (dot == std::string::npos || dot < name) return path + ".";
    return path.substr(0, dot + 1);
}

std::optional<std::string> chooseFile(FileDialogKind kind, bool save, const std::string& proposal) {
    const DialogKind dialog = kindOf(kind);
    const std::string start = proposal.empty() ? g_lastDir : g_lastDir + "/" + proposal;
    std::optional<std::string> chosen =
        save ? platform::ui().saveFileName(dialog.filter, start, dialog.extension)
             : platform::ui().openFileName(dialog.filter, start);
    if (!chosen) return std::nullopt;
    // The name is used as the user gave it: a path of this system, whatever characters it holds.
    const std::string path = platform::givenPath(*chosen);
    // The folder is remembered for the next dialog.
    g_lastDir = folderOf(path);
    // A path ending in "/" has a folder but no file name. The folder has been remembered by now,
    // but the caller gets nothing, as after Cancel.
    if (platform::fileNamePart(path).empty()) return std::nullopt;
    return path;
}

bool roomHasName() {
    return !g_roomName.empty() && g_roomName != kUnnamedRoom;
}

void loadRoomWithDialog() {
    if (auto path = chooseFile(FileDialogKind::room, false)) g_scene.loadRoom(roomPrefix(*path));
}

void saveRoom() {
    if (roomHasName())
        g_scene.saveRoom(g_roomName);
    else
        saveRoomWithDialog();
}

void saveRoomWithDialog() {
    if (auto path = chooseFile(FileDialogKind::room, true)) g_scene.saveRoom(roomPrefix(*path));
}

void reloadBanks() {
    resetBankCache();
    // Dropping the banks doesn't change the picture already on screen; the Preview has to be
    // marked for drawing to show the reloaded ones.
    if (g_previewWnd) g_previewWnd->setRedraw();
}

namespace {

// The extension of a path's file name, lower-cased, without its dot; empty without one.
std::string extensionOf(const std::string& path) {
    // Only the file name is searched, so a dot in a folder is not taken for an extension. The view
    // points into path, and the result is copied out of it before returning.
    const std::string_view name = platform::fileNamePart(path);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return {};
    std::string extension(name.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return extension;
}

// True when the path's extension is one of the formats; else the user is told which they are.
bool refuseOtherFormats(const std::string& path, std::initializer_list<const char*> formats,
                        const char* what) {
    const std::string extension = extensionOf(path);
    std::string names;
    for (const char* format : formats) {
        // Despite the function's name, true means accepted. The list of names is complete only
        // when no format matched, which is the one case where the message needs it.
        if (extension == format) return true;
        names += std::string(names.empty() ? "" : ", ") + "." + format;
    }
    platform::showMessage(std::string(platform::fileNamePart(path)) + " : " + what + names + ".");
    return false;
}

}  // namespace

void loadObjectWithDialog() {
    const auto path = chooseFile(FileDialogKind::object, false);
    if (!path || !refuseOtherFormats(*path, {"o3d", "asc", "3df", "map"},
                                     "un objet se charge depuis les formats "))
        return;
    g_scene.loadCurrentObject(*path);
}

void mergeObjectWithDialog() {
    const auto path = chooseFile(FileDialogKind::object, false);
    if (!path || !refuseOtherFormats(*path, {"o3d"}, "un objet se merge depuis le format ")) return;
    g_scene.mergeCurrentObject(*path);
}

void saveObjectWithDialog() {
    const CsceneModel* model = instanceModel(g_scene.current);
    // Without a model there is nothing to save and no name to propose, so no dialog opens.
    if (!model) return;
    const auto path = chooseFile(FileDialogKind::object, true, safeFileName(model->nameView()));
    if (!path || !refuseOtherFormats(*path, {"o3d", "asc"}, "un objet se sauve dans les formats "))
        return;
    g_scene.saveCurrentObject(*path);
}

void dumpObjects(QStatusBar& status) {
    const std::string folder = platform::resolvePath("TarvelDump");
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    // The test is whether the folder is there, not whether it was just made: create_directory
    // reports no error for a folder that already exists. If error is empty and there is still no
    // folder, a file holds the name.
    if (!std::filesystem::is_directory(folder)) {
        // The literal is split after \xE9 because a hex escape takes in all the hex digits that
        // follow, and the "e" of "er" is one.
        platform::showMessage(
            "Impossible de cr\xE9"
            "er le dossier " +
            folder + " : " + (error ? error.message() : "un fichier porte ce nom") +
            ". Aucun objet n'a \xE9t\xE9 sauv\xE9.");
        return;
    }
    // Where the files went, and whether all of them did.
    const Cscene::DumpCount count = g_scene.dumpModels();
    std::string text = std::to_string(count.written);
    // When some models failed both counts are shown, as in "12 sur 14 objets"; otherwise one
    // number is enough.
    if (count.written != count.models) text += " sur " + std::to_string(count.models);
    text += " objets sauv\xE9s dans " + std::filesystem::absolute(folder, error).string();
    status.showMessage(QString::fromLatin1(text));
}

void savePlacementTextWithDialog() {
    if (const auto path = chooseFile(FileDialogKind::text, true))
        g_scene.exportPlacementText(*path, g_focusPoint);
}
