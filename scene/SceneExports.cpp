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
#include "platform/Paths.h"
#include "platform/PendingFiles.h"
#include "platform/Ui.h"
#include "scene/RoomCharacters.h"
#include "scene/SafeFileName.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/SceneModel.h"

namespace {

// Banks 0 to 2047 are counted by bankUsageReport, which sizes its tables with this and tests each
// face's bank against it.
constexpr int kBankCount = 2048;

// Truncated toward zero, saturating at the int32 range (NaN gives 0).
int32_t truncateToInt(float value) {
    // Only NaN differs from itself. All three tests must come before the cast, which is undefined
    // for values that int32 cannot hold. The upper limit is 2^31 because a float cannot represent
    // INT32_MAX exactly.
    if (!(value == value)) return 0;
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Numbers as "%d", separated by commas.
void appendList(std::string& out, std::initializer_list<int64_t> values) {
    // The separator is empty for the first value only, so 3 and -2 give "3,-2".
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
    // Bank 7 with 12 faces gives "  7*12 ". Two ints of full length still fit in the buffer.
    std::snprintf(buffer, sizeof buffer, "%3d*%d ", bank, count);
    out += buffer;
}

// Refuses a set of files of which two would be one file, naming what would share it; true when
// every file is its own.
bool everyFileItsOwn(const std::vector<CfileOfSet>& files) {
    const std::string shared = sharedFiles(files);
    if (shared.empty()) return true;
    platform::showMessage(
        "Rien n'a \xE9t\xE9 export\xE9 : des mod\xE8les seraient enregistr\xE9s dans un m\xEAme "
        "fichier, leurs noms ne diff\xE9rant que par la casse ou par des caract\xE8res qu'un nom "
        "de fichier ne peut pas contenir. Renommez-les :\n" +
        shared);
    return false;
}

CfileOfSet modelFile(const CsceneModel& model) {
    // The check has to use the same safeFileName as the saves, or it would miss names that meet
    // only after replacement: "a/b" and "a:b" both give "a_b.o3d". The message shows the model's
    // own name, not the file's.
    return {std::string(model.nameView()), safeFileName(model.nameView()) + ".o3d"};
}

}  // namespace

int Cscene::exportPlacementText(std::string_view path, const Cvector3& focus) {
    // The models the text names, once each in first-seen order; each is saved beside the text,
    // under a name that stays in the folder.
    std::vector<const CsceneModel*> used;
    // The set holds views, not copies, so the models must keep their names while it is in use.
    // Models count as the same by name, and the first one met is the one saved.
    std::unordered_set<std::string_view> names;
    for (const CsceneInstance* i = instances; i; i = i->next)
        if (const CsceneModel* model = instanceModel(i))
            if (names.insert(model->nameView()).second) used.push_back(model);
    // The text is entered as a file too, so a model whose file would land on the text is refused
    // like two models that meet.
    std::vector<CfileOfSet> files{{"the text", std::string(platform::fileNamePart(path))}};
    for (const CsceneModel* model : used) files.push_back(modelFile(*model));
    if (!everyFileItsOwn(files)) return 0;

    // The text and its models replace what was there together, or not at all.
    platform::PendingFiles pending;
    const bool written = writeWholeFile(
        path,
        [&](platform::File& file) {
            int32_t count = 0;
            // The double negation turns the pointer into 0 or 1. The total is needed ahead of the
            // main loop, for the first line and the progress bar, and that loop must skip the same
            // instances for the two to agree.
            for (const CsceneInstance* i = instances; i; i = i->next) count += !!instanceModel(i);
            platform::ProgressBar bar(count);
            std::string text = "Nb Instances:";
            appendInt(text, count);
            text += "\r\n";
            // With no model placed, these starting values are written unchanged, as "9999,-9999"
            // for both axes.
            int32_t xMin = 9999, xMax = -9999, zMin = 9999, zMax = -9999;
            for (const CsceneInstance* i = instances; i; i = i->next) {
                const CsceneModel* model = instanceModel(i);
                if (!model) continue;
                // Fractions are dropped toward the focus: with cells 512 wide, an offset of 1300
                // gives 2 and one of -1300 gives -2.
                const int32_t x = truncateToInt((i->position.x - focus.x) / kCellSize);
                const int32_t z = truncateToInt((i->position.z - focus.z) / kCellSize);
                xMin = std::min(xMin, x);
                xMax = std::max(xMax, x);
                zMin = std::min(zMin, z);
                zMax = std::max(zMax, z);
                Cmatrix34 rotation;
                rotation.fromEuler(i->rotation);
                text += "{IDTOWN_" + std::string(model->nameView()) + ",";
                appendList(text, {x, z});
                text += ",";
                // The heading is read back from the matrix built from all the instance's angles,
                // not taken from one of them.
                appendFixed(text, rotation.headingAngle());
                text += "},\r\n";
                bar.step();
            }
            text += "Xmin,max(";
            appendList(text, {xMin, xMax});
            text += "), Zmin,max(";
            appendList(text, {zMin, zMax});
            text += ")";
            for (const CsceneModel* model : used) text += std::string(model->nameView()) + "\r\n";
            file.write(text.data(), text.size());
        },
        &pending);
    if (!written) return 0;
    // Only the file name is cut off, so the separator stays: "out\town.txt" gives "out\", and a
    // bare file name gives an empty folder.
    const std::string folder(path.substr(0, path.size() - platform::fileNamePart(path).size()));
    for (const CsceneModel* model : used)
        if (!model->mesh.saveO3d(folder + safeFileName(model->nameView()), &pending)) return 0;
    // Previous files are replaced only here, after the text and every model have been written;
    // each failure above returns before this call.
    return replaceTogether(pending) ? 1 : 0;
}

Cscene::DumpCount Cscene::dumpModels() {
    std::vector<const CsceneModel*> models;
    std::vector<CfileOfSet> files;
    for (const CsceneObject* o = objects; o; o = o->next) {
        if (o->type != CsceneObject::MODEL) continue;
        models.push_back(static_cast<const CsceneModel*>(o));
        files.push_back(modelFile(*models.back()));
    }
    DumpCount count;
    // Set before the check, so that a refused or failed dump still reports how many models there
    // are, with written left at 0.
    count.models = int(models.size());
    if (!everyFileItsOwn(files)) return count;
    // All or nothing, so that a full disk stops the dump at its first model, with one message.
    platform::PendingFiles pending;
    for (const CsceneModel* model : models)
        if (!model->mesh.saveO3d("TarvelDump\\" + safeFileName(model->nameView()), &pending))
            return count;
    if (replaceTogether(pending)) count.written = count.models;
    return count;
}

void Cscene::remapBank(int oldBank, int newBank) {
    // The models change first because the characters are built from the scene's objects;
    // rebuilding them earlier would pick up the old bank.
    for (CsceneObject* o = objects; o; o = o->next)
        if (o->type == CsceneObject::MODEL)
            static_cast<CsceneModel*>(o)->replaceTexture(oldBank, newBank);
    CroomCharacters& characters = roomCharacters();
    characters.rebuildMembers();
    characters.rebuildPosedCharacter();
    host().markForRedraw(ViewWindow::skel);
}

std::string Cscene::bankUsageReport() const {
    std::string text = "LISTE DES BANQUES UTILISEES OBJET PAR OBJET:\r\n";
    text += std::string(43, '-') + "\r\n";
    // One table adds up over the whole report while the other is zeroed for each model. The walk
    // is over objects, not instances, so a model placed ten times counts once and one placed
    // nowhere still counts.
    std::vector<int> roomCount(kBankCount, 0);
    std::vector<int> modelCount(kBankCount);
    for (const CsceneObject* o = objects; o; o = o->next) {
        if (o->type != CsceneObject::MODEL) continue;
        const Cmesh& mesh = static_cast<const CsceneModel*>(o)->mesh;
        std::fill(modelCount.begin(), modelCount.end(), 0);
        for (int32_t f = 0; f < mesh.faceCount; ++f) {
            const Cface& face = mesh.faces[f];
            // Untextured faces use no bank, and a number of 2048 or more is left out because it
            // would index past the tables.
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
        // The line breaks after every sixteenth entry written, not at every sixteenth bank number,
        // so 20 used banks give lines of 16 and 4.
        if (++entries % 16 == 0) text += "\r\n";
    }
    text += "\r\n";
    return text;
}
