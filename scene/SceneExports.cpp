// The placement text, the object dump, the bank remap and the bank-usage report.
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/FileTransfer.h"
#include "foundation/Matrix34.h"
#include "foundation/NumberText.h"
#include "platform/File.h"
#include "platform/Ui.h"
#include "scene/RoomCharacters.h"
#include "scene/SafeFileName.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/SceneModel.h"

namespace {

constexpr int kBankCount = 2048;

// Truncated toward zero, saturating at the int32 range (NaN gives 0).
int32_t truncateToInt(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Numbers as "%d", separated by commas.
void appendList(std::string& out, std::initializer_list<int64_t> values) {
    const char* separator = "";
    for (int64_t value : values) {
        out += separator;
        appendInt(out, value);
        separator = ",";
    }
}

// "%3d*%d ": the bank right-aligned in three places, then its face count.
void appendBankEntry(std::string& out, int bank, int count) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%3d*%d ", bank, count);
    out += buffer;
}

}  // namespace

int Cscene::exportPlacementText(std::string_view path, const Cvector3& focus) {
    struct UsedModel {
        std::string name;
        const CsceneModel* model;
    };
    std::vector<UsedModel> used;
    const bool written = writeWholeFile(path, [&](platform::File& file) {
        int32_t count = 0;
        for (const CsceneInstance* i = instances; i; i = i->next) count += !!instanceModel(i);
        platform::ProgressBar bar(count);
        std::string text = "Nb Instances:";
        appendInt(text, count);
        text += "\r\n";
        int32_t xMin = 9999, xMax = -9999, zMin = 9999, zMax = -9999;
        std::unordered_set<std::string> seen;
        for (const CsceneInstance* i = instances; i; i = i->next) {
            const CsceneModel* model = instanceModel(i);
            if (!model) continue;
            std::string name(model->nameView());
            if (seen.insert(name).second) used.push_back({name, model});
            const int32_t x = truncateToInt((i->position.x - focus.x) / kCellSize);
            const int32_t z = truncateToInt((i->position.z - focus.z) / kCellSize);
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
            zMin = std::min(zMin, z);
            zMax = std::max(zMax, z);
            Cmatrix34 rotation;
            rotation.fromEuler(i->rotation);
            text += "{IDTOWN_" + name + ",";
            appendList(text, {x, z});
            text += ",";
            appendFixed(text, rotation.headingAngle());
            text += "},\r\n";
            bar.step();
        }
        text += "Xmin,max(";
        appendList(text, {xMin, xMax});
        text += "), Zmin,max(";
        appendList(text, {zMin, zMax});
        text += ")";
        for (const UsedModel& u : used) text += u.name + "\r\n";
        file.write(text.data(), text.size());
    });
    if (!written) return 0;
    // Each model the text names is written beside it, under a name that stays in the folder.
    const std::string_view folder = path.substr(0, path.find_last_of("/\\") + 1);
    for (const UsedModel& u : used)
        u.model->mesh.saveO3d(std::string(folder) + safeFileName(u.name));
    return 1;
}

Cscene::DumpCount Cscene::dumpModels() {
    DumpCount count;
    for (const CsceneObject* o = objects; o; o = o->next)
        if (o->type == CsceneObject::MODEL) {
            ++count.models;
            count.written += static_cast<const CsceneModel*>(o)->mesh.saveO3d(
                                 "TarvelDump\\" + safeFileName(o->nameView())) == 1;
        }
    return count;
}

void Cscene::remapBank(int oldBank, int newBank) {
    for (CsceneObject* o = objects; o; o = o->next)
        if (o->type == CsceneObject::MODEL)
            static_cast<CsceneModel*>(o)->replaceTexture(oldBank, newBank);
    CroomCharacters& characters = roomCharacters();
    characters.rebuildMembers();
    characters.rebuildPosedCharacter();
    sceneHost().markForRedraw(ViewWindow::skel);
}

std::string Cscene::bankUsageReport() const {
    std::string text = "LISTE DES BANQUES UTILISEES OBJET PAR OBJET:\r\n";
    text += std::string(43, '-') + "\r\n";
    std::vector<int> roomCount(kBankCount, 0);
    std::vector<int> modelCount(kBankCount);
    for (const CsceneObject* o = objects; o; o = o->next) {
        if (o->type != CsceneObject::MODEL) continue;
        const Cmesh& mesh = static_cast<const CsceneModel*>(o)->mesh;
        std::fill(modelCount.begin(), modelCount.end(), 0);
        for (int32_t f = 0; f < mesh.faceCount; ++f) {
            const Cface& face = mesh.faces[f];
            if ((face.attributes & kFaceTextured) && face.texture < kBankCount) {
                ++modelCount[face.texture];
                ++roomCount[face.texture];
            }
        }
        text += std::string(o->nameView()) + "\r\n";
        for (int bank = 0; bank < kBankCount; ++bank)
            if (modelCount[bank] > 0) appendBankEntry(text, bank, modelCount[bank]);
        text += "\r\n";
    }
    text += "\r\nBANQUES UTILISEES PAR CE ERM:\r\n";
    text += std::string(29, '-') + "\r\n";
    int entries = 0;
    for (int bank = 0; bank < kBankCount; ++bank) {
        if (roomCount[bank] <= 0) continue;
        appendBankEntry(text, bank, roomCount[bank]);
        if (++entries % 16 == 0) text += "\r\n";
    }
    text += "\r\n";
    return text;
}
