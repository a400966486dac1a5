/*
 * Replaces file name extensions, and rebuilds the posed character before asking its window to
 * redraw.
 */
#include "character/CharacterPagesHost.h"

#include "character/SkelInstance.h"
#include "character/SkelWindowLink.h"

std::string withExtension(const std::string& path, std::string_view ext) {
    const size_t name = path.find_last_of("/\\") + 1;  // 0 when there is no folder
    // A folder's dot does not count: in "a.b/walk" dot 1 lies before name 4, so ext is appended.
    const size_t dot = path.find_last_of('.');
    std::string base = dot != std::string::npos && dot >= name ? path.substr(0, dot) : path;
    return base + "." + std::string(ext);
}

void rebuildCharacterAndRedraw() {
    g_skelInstance.rebuild();
    g_skelInstance.windowLink().requestRedraw();
}
