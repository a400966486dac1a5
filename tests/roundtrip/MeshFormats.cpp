#include <string>

#include "foundation/FileMessages.h"
#include "foundation/Mesh.h"
#include "platform/File.h"
#include "tests/roundtrip/Formats.h"

bool writeObjectFile(const Cmesh& mesh, const std::string& out) {
    const std::string extension = ".o3d";
    if (out.size() > extension.size() &&
        out.compare(out.size() - extension.size(), extension.size(), extension) == 0)
        return mesh.saveO3d(out.substr(0, out.size() - extension.size())) == 1;
    // Another name: the same body, written under the name as given.
    platform::File file;
    platform::FileException error;
    if (!file.open(out, platform::File::Mode::createWrite, &error)) {
        reportOpenFailure(out, error.cause);
        return false;
    }
    try {
        mesh.writeBody(file);
        file.close();
    } catch (const platform::FileException& e) {
        reportSaveFailure(out, e.cause);
        return false;
    }
    return true;
}

bool roundtripO3d(const std::string& in, const std::string& out) {
    Cmesh mesh;
    return mesh.loadO3d(in) == 1 && writeObjectFile(mesh, out);
}
