#include <string>

#include "character/CharacterHooks.h"
#include "scene/Scene.h"
#include "tests/roundtrip/Formats.h"

bool roundtripE3d(const std::string& in, const std::string& out) {
    Cscene scene;
    return scene.loadObjectFile(in) && scene.saveObjectFile(out);
}

bool roundtripRoom(const std::string& in, const std::string& out) {
    Cscene scene;
    // The room carries its character lists, as in the editor.
    CcharacterHooks hooks(scene);
    setEditorHooks(&hooks);
    const bool ok = scene.loadRoom(in) && scene.saveRoom(out);
    resetCharacterLists();
    setEditorHooks(nullptr);
    return ok;
}
