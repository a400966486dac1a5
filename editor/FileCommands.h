#pragma once

#include <optional>
#include <string>

// The main frame's file commands and the folder rule every file dialog follows: the dialog opens
// in the last folder used, the chosen folder is remembered, and the worker is handed the whole
// chosen path, so that a file is read from, and written to, the folder the user chose. Names
// inside files (banks, the lamp) still resolve in the application folder.

enum class FileDialogKind { room, object, text };

// The chosen file's whole path, or nothing when cancelled.
std::optional<std::string> chooseFile(FileDialogKind kind, bool save,
                                      const std::string& proposal = {});

// The room has a name of its own (not empty, not "Modeler"): "Sauver" saves without asking.
bool roomHasName();
void loadRoomWithDialog();
void saveRoom();
void saveRoomWithDialog();
void reloadBanks();

// The last folder chosen in a file dialog.
extern std::string g_lastDir;
