// The key and animation records, the animation file ".ani", the bank file and the import.
#include <algorithm>
#include <utility>

#include "character/Anim.h"
#include "character/AnimBank.h"
#include "character/ListFile.h"
#include "character/SkelWindowLink.h"
#include "foundation/FileTransfer.h"
#include "foundation/VectorFile.h"
#include "platform/Ui.h"

using platform::requireValid;

namespace {

constexpr uint16_t kKeyVersion = 1;
constexpr uint16_t kAnimVersion = 3;
// Version 2 stores the first marker only; older versions none.
constexpr uint16_t kFirstMarkerVersion = 2;
constexpr int64_t kKeyRecordMinimum = 2 + 4 + 12 + 12;
constexpr int64_t kStoredKeyMinimum = 4 + kKeyRecordMinimum;
// Version, three names, the five counts and values, the key count: a record of version 0 or 1
// without tracks or keys.
constexpr int64_t kAnimRecordMinimum = 2 + 3 * 64 + 5 * 4 + 4;
constexpr int64_t kTrackRecordSize = 2 + 64;

}  // namespace

void CanimKey::write(platform::File& file) const {
    file.writeU16(kKeyVersion);
    file.writeI32(count());
    writeVector3(file, rootPosition);
    writeVector3(file, rootRotation);
    for (const Cvector3& rotation : rotations) writeVector3(file, rotation);
}

void CanimKey::read(platform::File& file) {
    // Key records carry no length: past another version nothing more can be read.
    requireValid(file.readU16() == kKeyVersion);
    const int32_t n = file.readI32();
    requireValid(n >= 0 && n <= kMaxTracks);
    rootPosition = readVector3(file);
    rootRotation = readVector3(file);
    file.requireRecords(n, 12);
    rotations.resize(size_t(n));
    for (Cvector3& rotation : rotations) rotation = readVector3(file);
}

void Canim::write(platform::File& file) {
    loopEnd = std::max(lastKey(), 0);
    file.writeU16(kAnimVersion);
    name.write(file);
    skeleton.write(file);
    model.write(file);
    file.writeI32(keySlotCount);
    file.writeI32(loopEnd);
    file.writeI32(reserved);
    file.writeI32(rate);
    file.writeI32(trackCount);
    for (int t = 0; t < trackCount; ++t) file.writeI16(trackOfNode[t]);
    for (int t = 0; t < trackCount; ++t) trackNames[t].write(file);
    int32_t stored = 0;
    for (int32_t s = 0; s < keySlotCount; ++s) stored += key(s) != nullptr;
    file.writeI32(stored);
    for (int32_t s = 0; s < keySlotCount; ++s) {
        if (const CanimKey* k = key(s)) {
            file.writeI32(s);
            k->write(file);
        }
    }
    for (int32_t marker : markers) file.writeI32(marker);
}

void Canim::read(platform::File& file) {
    Canim read;
    const uint16_t version = file.readU16();
    // Records carry no length, so a newer version cannot be skipped.
    requireValid(version <= kAnimVersion);
    read.name.read(file);
    read.skeleton.read(file);
    read.model.read(file);
    read.keySlotCount = file.readI32();
    requireValid(read.keySlotCount >= 1 && read.keySlotCount <= kMaxKeySlots);
    read.loopEnd = file.readI32();
    requireValid(read.loopEnd >= 0 && read.loopEnd <= read.keySlotCount);
    read.reserved = file.readI32();
    read.rate = file.readI32();
    requireValid(read.rate >= 1 && read.rate <= kMaxRate);
    read.trackCount = file.readI32();
    requireValid(read.trackCount >= 0 && read.trackCount <= kMaxTracks);
    file.requireRecords(read.trackCount, kTrackRecordSize);
    for (int t = 0; t < read.trackCount; ++t) {
        const int16_t track = file.readI16();
        requireValid(track == -1 || (track >= 0 && track < read.trackCount));
        read.trackOfNode[t] = track;
    }
    for (int t = 0; t < read.trackCount; ++t) read.trackNames[t].read(file);
    const int32_t keyCount = file.readI32();
    requireValid(keyCount <= read.keySlotCount);
    file.requireRecords(keyCount, kStoredKeyMinimum);
    for (int32_t k = 0; k < keyCount; ++k) {
        const int32_t slot = file.readI32();
        requireValid(slot >= 0 && slot < read.keySlotCount);
        auto stored = std::make_unique<CanimKey>();
        stored->read(file);
        read.slotRef(slot) = std::move(stored);
    }
    if (version == kAnimVersion) {
        for (int32_t& marker : read.markers) marker = file.readI32();
    } else if (version == kFirstMarkerVersion) {
        read.markers[0] = file.readI32();
    }
    *this = std::move(read);
}

bool Canim::saveAni(const std::string& path) {
    return writeWholeFile(path, [this](platform::File& file) { write(file); });
}

bool Canim::loadAni(const std::string& path) {
    clear();
    return readWholeFile(path, OnOpenFailure::stayQuiet, [this](platform::File& file) {
               read(file);
               return true;
           }) == TransferResult::done;
}

bool saveAnimBank(const std::string& path, platform::PendingFiles* pending) {
    return writeListFile(
        path,
        [](platform::File& file) {
            int32_t named = 0;
            for (int32_t i = 0; i < g_animCount; ++i) named += !g_anims[i].name.empty();
            file.writeI32(named);
            for (int32_t i = 0; i < g_animCount; ++i)
                if (!g_anims[i].name.empty()) g_anims[i].write(file);
        },
        pending);
}

ListFileRead readAnimBank(const std::string& path, CanimBank& bank) {
    CanimBank read;
    const ListFileRead result = readListFile(path, [&](platform::File& file) {
        const int32_t count = file.readI32();
        requireValid(count >= 0 && count <= kMaxAnims);
        file.requireRecords(count, kAnimRecordMinimum);
        read.resize(size_t(count));
        for (Canim& anim : read) anim.read(file);
    });
    // A bank read in part is no bank.
    if (result == ListFileRead::read)
        bank = std::move(read);
    else
        bank.clear();
    return result;
}

void adoptAnimBank(CanimBank& bank) {
    clearAnims();
    const size_t count = std::min(bank.size(), size_t(kMaxAnims));
    std::move(bank.begin(), bank.begin() + ptrdiff_t(count), g_anims);
    g_animCount = int32_t(count);
    bank.clear();
}

ListFileRead readAnimBankFile(const std::string& path) {
    CanimBank bank;
    const ListFileRead result = readAnimBank(path, bank);
    adoptAnimBank(bank);
    return result;
}

namespace {

bool nameTaken(int32_t slot) {
    for (int32_t i = 0; i < g_animCount; ++i)
        if (i != slot && g_anims[i].name == g_anims[slot].name &&
            g_anims[i].skeleton == g_anims[slot].skeleton)
            return true;
    return false;
}

// An imported animation takes a name that no other of its skeleton has, so that every row of
// the Anim page opens its own: a name in use is put in brackets, as a copy's is. False when no
// such name fits the field.
bool makeNameUnique(int32_t slot, const std::string& path) {
    CcharacterName& name = g_anims[slot].name;
    // A record stored without a name is named after its file, so that it shows in the list.
    if (name.empty()) {
        const size_t folder = path.find_last_of("/\\");
        const std::string file = path.substr(folder == std::string::npos ? 0 : folder + 1);
        name.set(file.substr(0, file.size() - std::min<size_t>(4, file.size())));
    }
    // Each bracketing adds a leading bracket, so the names tried are all different.
    for (size_t tries = 0; nameTaken(slot); ++tries) {
        if (tries > CcharacterName::kMaxLength) return false;
        name.set("(" + std::string(name.view()) + ")");
    }
    return !name.empty();
}

}  // namespace

int importAnim(const std::string& chosen, CanimPageLink* page) {
    if (chosen.empty()) return -1;
    // The dialog's name with its extension made "ani".
    const std::string path =
        chosen.substr(0, chosen.size() - std::min<size_t>(3, chosen.size())) + "ani";
    int32_t slot = -1;
    for (int32_t i = 0; i < g_animCount && slot < 0; ++i)
        if (g_anims[i].name.empty()) slot = i;
    const bool newSlot = slot < 0;
    if (newSlot) {
        if (g_animCount >= kMaxAnims) {
            platform::showMessage("TROPS D'ANIMATIONS!");
            platform::showMessage("Impossible de rajouter une nouvelle anim!");
            return -1;
        }
        slot = g_animCount++;
    }
    Canim& anim = g_anims[slot];
    anim.clear();
    const bool read = anim.loadAni(path);
    if (!read || !makeNameUnique(slot, path)) {
        // The slot is given back.
        anim.clear();
        if (newSlot) --g_animCount;
        platform::showMessage(read ? "Cette anim existe d\xe9ja. Choisissez un autre nom."
                                   : "Erreur lors de l'importation!");
        return -1;
    }
    if (page) page->showImportedRow(slot);
    return slot;
}
