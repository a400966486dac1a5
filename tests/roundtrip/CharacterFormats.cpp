// The character list files, each alone: with no scene around them, members have no source.
#include <string>

#include "character/Anim.h"
#include "character/AnimBank.h"
#include "character/MemberFile.h"
#include "character/ModelFile.h"
#include "character/SkelDefFile.h"
#include "scene/SceneObject.h"
#include "tests/roundtrip/Formats.h"

namespace {

// Answers null for each name, so loadMembers can run without a scene behind it.
struct NoObjects : CobjectLookup {
    CsceneObject* findObject(std::string_view) const override { return nullptr; }
};

}  // namespace

// A refused read stops at the &&, so OUT is not written after a failed load. The list passes
// between the two calls through state kept outside this function.
bool roundtripModels(const std::string& in, const std::string& out) {
    return loadModels(in) && saveModels(out);
}

bool roundtripMembers(const std::string& in, const std::string& out) {
    return loadMembers(in, NoObjects()) && saveMembers(out);
}

bool roundtripSkelDefs(const std::string& in, const std::string& out) {
    return loadSkelDefs(in) && saveSkelDefs(out);
}

bool roundtripAnims(const std::string& in, const std::string& out) {
    // The reader returns a ListFileRead and not a bool, so any outcome other than read counts as
    // refused.
    return readAnimBankFile(in) == ListFileRead::read && saveAnimBank(out);
}

bool roundtripAni(const std::string& in, const std::string& out) {
    Canim anim;
    return anim.loadAni(in) && anim.saveAni(out);
}
