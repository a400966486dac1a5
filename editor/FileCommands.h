#pragma once

#include <optional>
#include <string>

class QStatusBar;

// The main frame's file commands and the folder rule every file dialog follows: the dialog opens
// in the last folder used, the chosen folder is remembered, and the worker is handed the whole
// chosen path, so that a file is read from, and written to, the folder the user chose. Names
// inside files (banks, the lamp) still resolve in the application folder.

// The kinds of file the dialogs ask for: rooms (".erm"), single objects (".o3d", ".asc", ".3df",
// ".map"), texts (".txt"), skeleton exports (".skl") and animation files (".ani").
enum class FileDialogKind { room, object, text, skeleton, anim };

// The one file dialog of the editor: an open or save dialog of that kind, starting in g_lastDir
// with the proposed file name (a bare name). Its filters match either letter case; a name typed
// without an extension takes the kind's own (lower case). OK remembers the chosen folder in
// g_lastDir and gives the chosen file's whole path, as a path of this system that is used as it
// is ("\" in it is a character of the name); Cancel gives nothing and changes nothing.
std::optional<std::string> chooseFile(FileDialogKind kind, bool save,
                                      const std::string& proposal = {});

// ".../name.erm" -> ".../name.": the prefix of a room file set, the chosen path without its
// extension and ending in the dot. A room loaded or saved by path keeps that path as its name,
// so that "Sauver" writes back where it was read.
std::string roomPrefix(const std::string& path);

// The room has a name of its own (not empty, not "Modeler"): "Sauver" saves without asking.
bool roomHasName();
void loadRoomWithDialog();
void saveRoom();
void saveRoomWithDialog();
void reloadBanks();

// The single-object commands on the current instance's model. A file of a format the worker
// cannot read or write is refused with a message naming the formats it takes.
void loadObjectWithDialog();
void mergeObjectWithDialog();
// Proposes the model's name, made fit to be a file name.
void saveObjectWithDialog();
// Every model into the folder "TarvelDump" of the application folder, made first; when it
// cannot be made (a file of that name, no permission) the user is told and nothing is dumped.
// The status bar then says where the files went.
void dumpObjects(QStatusBar& status);
// The placement text of the instances, measured from the focus point.
void savePlacementTextWithDialog();

// The last folder chosen in a file dialog.
extern std::string g_lastDir;
