#pragma once

#include <string>
#include <string_view>

// Windows-style names as stored data spells them ("DATA\bankdatabase\...", "c:\maurival.err"),
// resolved to paths of this machine.
namespace platform {

// The folder the editor was started in; files named without a folder are relative to it.
const std::string& applicationFolder();
void setApplicationFolder(std::string folder);

// The folder that stands for a drive letter: $TARVEL_DRIVE_<letter> when set, else the
// application folder.
std::string driveFolder(char letter);

// A path of this system, as the user gives it (file dialog, drop): it begins with "/". Stored
// Windows names never do, so such a name is used as it is: "\" is one of its characters.
bool isSystemPath(std::string_view name);

// A name the user gave, made a path of this system: one relative to the working folder is joined
// to it, and nothing else changes.
std::string givenPath(std::string_view name);

enum class Access { read, write };

// A stored name: "\" separates folders, "x:\" names a drive folder, and a name that does not
// exist as written is looked up component by component without regard to ASCII case (first match
// in byte order). Components that match nothing are kept as given, so new files are created with
// the case given.
// A path of this system is kept as it is; only a file to be read that is not there as written is
// looked for in its folder without regard to case, since a room's files are named by adding
// extensions to the name the user chose and sets made elsewhere have them in any case.
std::string resolvePath(std::string_view name, Access access = Access::read);

// A name as messages show it: folders separated by "/", and a drive named by its folder
// ("c:\x\y" is "<drive folder>/x/y"); a path of this system as it is. What is opened or stored
// keeps the name as it is.
std::string displayPath(std::string_view name);

// The folder of a resolved path (its separator is "/"): "." for a bare name, "/" at the root.
std::string containingFolder(std::string_view path);

// The last component of a path: "\" and "/" both separate in a stored name, "/" alone in a path
// of this system.
std::string_view fileNamePart(std::string_view path);

}  // namespace platform
