#include "editor/FileCommands.h"

#include "editor/ChildWindows.h"
#include "editor/CommandIds.h"
#include "editor/Engine.h"
#include "editor/ModelerMode.h"
#include "editor/RoomMode.h"
#include "platform/Paths.h"
#include "platform/Ui.h"
#include "scene/Scene.h"

std::string g_lastDir;

namespace {

struct DialogKind {
    const char* extension;
    const char* filter;
};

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

std::string folderOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut == 0 ? 1 : cut);
}

}  // namespace

std::string roomPrefix(const std::string& path) {
    const size_t name = path.find_last_of('/') + 1;  // 0 without a folder
    const size_t dot = path.find_last_of('.');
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
    // The folder is remembered for the next dialog.
    g_lastDir = folderOf(*chosen);
    if (platform::fileNamePart(*chosen).empty()) return std::nullopt;
    return chosen;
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
    if (g_previewWnd) g_previewWnd->setRedraw();
}
