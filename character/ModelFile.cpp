/*
 * Stores the models as a list file and reads them back. The shared list functions get writeModel
 * and readModel as callbacks for the single records, which must agree field by field. Reading
 * checks versions, counts and parent links as it goes.
 */
#include "character/ModelFile.h"

#include "character/ListFile.h"
#include "character/Model.h"
#include "platform/File.h"

namespace {

constexpr uint16_t kModelVersion = 1;
constexpr uint16_t kNodeVersion = 1;
// The node version, then name, parent and eight slot names of 64 bytes: 2 + 64 * 10 = 642.
constexpr int64_t kNodeRecordSize = 2 + 64 * (2 + kNodeSlotCount);
// Version, node count and name: the least a model record holds.
constexpr int64_t kModelRecordMinimum = 2 + 4 + 64;

void writeModel(platform::File& file, const Cmodel& model) {
    file.writeU16(kModelVersion);
    file.writeI32(model.nodeCount());
    model.name.write(file);
    for (const CmodelNode& node : model.nodes) {
        file.writeU16(kNodeVersion);
        node.name.write(file);
        node.parent.write(file);
        for (const CcharacterName& slot : node.slotNames) slot.write(file);
    }
}

// Record versions carry no length, so an unknown one leaves nothing to go on from.
void readModel(platform::File& file, Cmodel& model) {
    platform::requireValid(file.readU16() == kModelVersion);
    const int32_t nodeCount = file.readI32();
    platform::requireValid(nodeCount <= kMaxModelNodes);
    model.name.read(file);
    // Comes before the table is allocated, so the count must be backed by enough bytes in the
    // file.
    file.requireRecords(nodeCount, kNodeRecordSize);
    model.nodes.assign(static_cast<size_t>(nodeCount), CmodelNode());
    for (CmodelNode& node : model.nodes) {
        platform::requireValid(file.readU16() == kNodeVersion);
        node.name.read(file);
        node.parent.read(file);
        for (CcharacterName& slot : node.slotNames) slot.read(file);
    }
    // Possible only now, since a parent may stand later in the table than its child.
    platform::requireValid(!model.hasParentLoop());
}

}  // namespace

bool saveModels(const std::string& path, platform::PendingFiles* pending) {
    return writeList(path, g_models, writeModel, pending);
}

ListFileRead readModelFile(const std::string& path, CmodelList& list) {
    // createModel() puts each placeholder at the head of the list; its name is overwritten when
    // readModel() reads the record.
    return readPlaceholderList(
        path, list, kModelRecordMinimum, [](CmodelList& list) { createModel("bidon", list); },
        readModel);
}
