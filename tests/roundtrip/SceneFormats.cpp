#include <string>

#include "scene/Scene.h"
#include "tests/roundtrip/Formats.h"

bool roundtripE3d(const std::string& in, const std::string& out) {
    Cscene scene;
    return scene.loadObjectFile(in) && scene.saveObjectFile(out);
}

bool roundtripRoom(const std::string& in, const std::string& out) {
    Cscene scene;
    return scene.loadRoom(in) && scene.saveRoom(out);
}
