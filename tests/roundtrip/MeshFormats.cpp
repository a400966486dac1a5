/*
 * Reads one mesh format into a local Cmesh and writes it back, with the extension of OUT choosing
 * between the mesh's own save call and a plain write under the exact name given.
 */
#include <string>
#include <string_view>

#include "foundation/FileTransfer.h"
#include "foundation/Mesh.h"
#include "platform/Paths.h"
#include "tests/roundtrip/Formats.h"

namespace {

bool endsWith(std::string_view name, std::string_view extension) {
    // The strict > keeps a bare ".o3d" from matching, so cutting off four characters leaves a name
    // that is not empty.
    return name.size() > extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

}  // namespace

bool writeObjectFile(const Cmesh& mesh, const std::string& out) {
    if (endsWith(out, ".o3d")) return mesh.saveO3d(out.substr(0, out.size() - 4)) == 1;
    // Another name: the same body, written under the name as given.
    return writeWholeFile(out, [&](platform::File& file) { mesh.writeBody(file); });
}

bool roundtripO3d(const std::string& in, const std::string& out) {
    Cmesh mesh;
    return mesh.loadO3d(in) == 1 && writeObjectFile(mesh, out);
}

bool roundtripAsc(const std::string& in, const std::string& out) {
    Cmesh mesh;
    if (mesh.importAsc(in) != 1) return false;
    // The object is named after the file it came from.
    std::string name(platform::fileNamePart(in));
    // Without a dot rfind gives npos and the whole name stays; "a.b.asc" becomes "a.b".
    name = name.substr(0, name.rfind('.'));
    if (endsWith(out, ".asc")) return mesh.exportAsc(out.substr(0, out.size() - 4), name) == 1;
    // The check comes before the file is opened, so a refused mesh writes no OUT.
    if (!mesh.canExportAsc(name)) return false;
    return writeWholeFile(out, [&](platform::File& file) { mesh.writeAsc(file, name); });
}

bool roundtrip3df(const std::string& in, const std::string& out) {
    Cmesh mesh;
    return mesh.import3df(in) == 1 && writeObjectFile(mesh, out);
}
