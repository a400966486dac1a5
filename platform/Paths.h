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

// "\" separates folders, "x:\" names a drive folder, and a name that does not exist as written
// is looked up component by component without regard to ASCII case (first match in byte order).
// Components that match nothing are kept as given, so new files are created with the case given.
std::string resolvePath(std::string_view name);

// A name as messages show it: folders separated by "/", and a drive named by its folder
// ("c:\x\y" is "<drive folder>/x/y"). What is opened or stored keeps the name as it is.
std::string displayPath(std::string_view name);

// The last component of a path, "\" and "/" both separating.
std::string_view fileNamePart(std::string_view path);

}  // namespace platform
