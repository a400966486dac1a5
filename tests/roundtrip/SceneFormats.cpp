#include <string>

#include "character/MemberUpkeep.h"
#include "character/RoomLists.h"
#include "scene/Scene.h"
#include "tests/roundtrip/Formats.h"

bool roundtripE3d(const std::string& in, const std::string& out) {
    Cscene scene;
    return scene.loadObjectFile(in) && scene.saveObjectFile(out);
}

bool roundtripRoom(const std::string& in, const std::string& out) {
    Cscene scene;
    // The room carries its character lists, as in the editor.
    addCharacterLists(scene.roomFiles);
    CmemberUpkeep members;
    members.install(scene);
    // A list file the editor would leave out counts as refused here.
    const bool ok =
        scene.loadRoom(in) && !scene.roomFiles.keepsRefusedFiles() && scene.saveRoom(out);
    scene.roomFiles.reset();
    members.remove();
    return ok;
}
