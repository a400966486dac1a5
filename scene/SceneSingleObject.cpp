// Single objects: import as a new model, and load, save or merge the current model's mesh.
#include <string>

#include "platform/Ui.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"

namespace {

// The path's extension, upper-cased: its last three characters after a dot; empty without one.
std::string extensionOf(std::string_view path) {
    if (path.size() < 4 || path[path.size() - 4] != '.') return {};
    std::string extension(path.substr(path.size() - 3));
    for (char& c : extension)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return extension;
}

std::string_view withoutExtension(std::string_view path) {
    return path.substr(0, path.size() < 4 ? 0 : path.size() - 4);
}

// The model placed by the current instance, when its mesh may be replaced from a file.
CsceneModel* editableModel(const CsceneInstance* current) {
    CsceneModel* model = instanceModel(current);
    if (!model || model->name[0] == '!' || model->name[0] == '+') return nullptr;
    return model;
}

// Picks into a mesh that was replaced mean nothing any more.
void forgetPicks(CsceneModel& model) {
    model.hotVertex = model.selectedFace = model.draggedVertex = -1;
    model.collectedCount = 0;
    model.textureWindowFace = model.previousTextureWindowFace = -1;
    model.clearPicks();
}

}  // namespace

bool Cscene::importObjectFile(std::string_view path) {
    // Named after the file, not its folders: two files of one deep folder must not collide.
    std::string_view name = withoutExtension(path);
    if (const size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    name = name.substr(0, kObjectNameSize - 1);
    // A file dumped from a block, or named so by hand, would pass for a generated object that
    // the next new scene or level deletes: refused as the same name typed would be.
    if (isGeneratedName(name)) {
        platform::showMessage(kGeneratedNameRefused);
        return false;
    }
    if (findObject(name)) {
        platform::showMessage("Cet objet existe d\xE9ja.");
        return false;
    }
    const std::string extension = extensionOf(path);
    // Read before the model is made: a file that fails adds no empty model.
    Cmesh mesh;
    bool loaded = false;
    if (extension == "O3D" || extension == "ASC") {
        if ((extension == "O3D" ? mesh.loadO3d(path) : mesh.importAsc(path)) != 1) return false;
        loaded = true;
    }
    auto* model = static_cast<CsceneModel*>(newObject(CsceneObject::MODEL));
    if (loaded) model->mesh = std::move(mesh);
    nameObject(model, name);
    return true;
}

int Cscene::saveCurrentObject(std::string_view path) {
    const CsceneModel* model = instanceModel(current);
    if (!model) return 0;
    const std::string extension = extensionOf(path);
    if (extension == "O3D") return model->mesh.saveO3d(withoutExtension(path));
    if (extension == "ASC") return model->mesh.exportAsc(withoutExtension(path), model->nameView());
    return 0;
}

int Cscene::loadCurrentObject(std::string_view path) {
    CsceneModel* model = editableModel(current);
    if (!model) return 0;
    const std::string extension = extensionOf(path);
    // The file is read into a copy, which replaces the mesh only when it was read whole.
    Cmesh mesh;
    int result = 0;
    if (extension == "O3D") {
        result = mesh.loadO3d(path);
    } else if (extension == "ASC") {
        result = mesh.importAsc(path);
    } else if (extension == "3DF") {
        mesh = model->mesh;
        result = mesh.import3df(withoutExtension(path));
    } else if (extension == "MAP") {
        // The face file applies to the faces the model has.
        mesh = model->mesh;
        result = mesh.importMap(withoutExtension(path));
    } else {
        return 0;
    }
    if (result != 1) return result;
    model->mesh = std::move(mesh);
    forgetPicks(*model);
    return result;
}

int Cscene::mergeCurrentObject(std::string_view path) {
    CsceneModel* model = editableModel(current);
    if (!model || extensionOf(path) != "O3D") return 0;
    Cmesh mesh;
    if (mesh.loadO3d(path) != 1) return 0;
    // Corners are 16-bit indices with 0xFFFF meaning none: a larger mesh cannot be indexed.
    if (int64_t(model->mesh.vertexCount) + mesh.vertexCount > kNoCorner) return 0;
    model->mesh.append(mesh);
    return 1;
}
