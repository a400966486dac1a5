/*
 * Saves and loads skeleton definitions as records of one fixed size, with writer and reader going
 * through the same fields in the same order.
 */
#include "character/SkelDefFile.h"

#include "character/ListFile.h"
#include "character/SkelDef.h"
#include "platform/File.h"

namespace {

constexpr uint16_t kSkelDefVersion = 1;
// Two bytes of version, then 64 for each name: the definition's, its model's and one per node,
// empty ones included. It must change together with writeSkelDef().
constexpr int64_t kSkelDefRecordSize = 2 + 64 * (2 + kMaxModelNodes);

void writeSkelDef(platform::File& file, const CskelDef& definition) {
    file.writeU16(kSkelDefVersion);
    definition.name.write(file);
    definition.model.write(file);
    for (const CcharacterName& member : definition.members) member.write(file);
}

// Record versions carry no length, so an unknown one leaves nothing to go on from.
void readSkelDef(platform::File& file, CskelDef& definition) {
    platform::requireValid(file.readU16() == kSkelDefVersion);
    definition.name.read(file);
    definition.model.read(file);
    for (CcharacterName& member : definition.members) member.read(file);
}

}  // namespace

bool saveSkelDefs(const std::string& path, platform::PendingFiles* pending) {
    return writeList(path, g_skelDefs, writeSkelDef, pending);
}

ListFileRead readSkelDefFile(const std::string& path, CskelDefList& list) {
    // The placeholders name their list explicitly, as createSkelDef() would otherwise add them to
    // g_skelDefs.
    return readPlaceholderList(
        path, list, kSkelDefRecordSize,
        [](CskelDefList& list) { createSkelDef("bidon", "", list); }, readSkelDef);
}
