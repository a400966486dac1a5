/*
 * Gives a room's file set one interface for saving, reading and emptying the character lists held
 * in globals. Reading takes two steps: read() fills a list private to the part, and adopt() then
 * moves that list over the global one, so the open data survives a read that is not adopted. The
 * lists share a template that is handed its functions as pointers, while the animation bank goes
 * through functions of its own.
 */
#include "character/RoomLists.h"

#include "character/AnimBank.h"
#include "character/MemberFile.h"
#include "character/MemberList.h"
#include "character/ModelFile.h"
#include "character/SkelDef.h"
#include "character/SkelDefFile.h"
#include "scene/RoomFileSet.h"

namespace {

CroomFilePart::Read partRead(ListFileRead result) {
    switch (result) {
        case ListFileRead::read:
            return CroomFilePart::Read::read;
        case ListFileRead::missing:
            return CroomFilePart::Read::missing;
        case ListFileRead::refused:
            break;
    }
    return CroomFilePart::Read::refused;
}

// A list kept in a global, read aside into a list of its own until it is adopted.
template <class List>
class CcharacterListPart : public CroomFilePart {
public:
    using Save = bool (*)(const std::string&, platform::PendingFiles*);
    using ReadInto = ListFileRead (*)(const std::string&, const CobjectLookup&, List&);

    // save takes no list and writes the global itself, so open must be that same global; otherwise
    // empty() and save() would speak of different lists.
    CcharacterListPart(const char* suffix, List& open, Save save, ReadInto readInto)
        : suffix_(suffix), open_(open), save_(save), readInto_(readInto) {}

    const char* suffix() const override { return suffix_; }
    void reset() override { open_.clear(); }
    bool empty() const override { return open_.empty(); }
    bool save(const std::string& fileName, platform::PendingFiles& pending) override {
        return save_(fileName, &pending);
    }
    Read read(const std::string& fileName, const CobjectLookup& objects) override {
        // Drops what an earlier read left without being adopted; a reader may leave the list as it
        // was when the file is missing.
        aside_.clear();
        return partRead(readInto_(fileName, objects, aside_));
    }
    void adopt() override {
        open_ = std::move(aside_);
        aside_.clear();
    }

protected:
    List& open() { return open_; }

private:
    const char* suffix_;
    List& open_;
    Save save_;
    ReadInto readInto_;
    List aside_;
};

class CmemberListPart : public CcharacterListPart<CmemberList> {
public:
    CmemberListPart() : CcharacterListPart("mbr", g_members, saveMembers, readMemberList) {}
    // Loading the members sets the counter of new member names to the number read.
    void adopt() override {
        // The base moves the list first, since open().count() before that would still count the
        // old members. Twelve members read set the counter to 12.
        CcharacterListPart::adopt();
        g_memberCounter = open().count();
    }
};

// Emptying or replacing the models leaves no selected model behind.
class CmodelListPart : public CcharacterListPart<CmodelList> {
public:
    CmodelListPart()
        : CcharacterListPart("mdl", g_models, saveModels,
                             [](const std::string& name, const CobjectLookup&, CmodelList& list) {
                                 // readModelFile needs no object lookup, so this lambda drops it;
                                 // without captures it converts to the plain function pointer
                                 // ReadInto.
                                 return readModelFile(name, list);
                             }) {}
    void reset() override {
        // Let go before the list is emptied, so the pointer does not outlive its model.
        g_curModel = nullptr;
        CcharacterListPart::reset();
    }
    void adopt() override {
        g_curModel = nullptr;
        CcharacterListPart::adopt();
    }
};

class CanimationBankPart : public CroomFilePart {
public:
    const char* suffix() const override { return "anb"; }
    void reset() override { clearAnims(); }
    // The bank file keeps only the named animations.
    bool empty() const override {
        // A bank of three unnamed animations therefore counts as empty.
        for (int32_t i = 0; i < g_animCount; ++i)
            if (!g_anims[i].name.empty()) return false;
        return true;
    }
    bool save(const std::string& fileName, platform::PendingFiles& pending) override {
        return saveAnimBank(fileName, &pending);
    }
    Read read(const std::string& fileName, const CobjectLookup&) override {
        return partRead(readAnimBank(fileName, aside_));
    }
    void adopt() override { adoptAnimBank(aside_); }

private:
    CanimBank aside_;
};

// The constructors bind references to the global lists without reading them, so it does not matter
// which of them is constructed first.
CmodelListPart g_modelPart;
CmemberListPart g_memberPart;
CcharacterListPart<CskelDefList> g_skelDefPart("ska", g_skelDefs, saveSkelDefs,
                                               [](const std::string& name, const CobjectLookup&,
                                                  CskelDefList& list) {
                                                   return readSkelDefFile(name, list);
                                               });
CanimationBankPart g_animationPart;

}  // namespace

void addCharacterLists(CroomFileSet& set) {
    for (CroomFilePart* part : std::initializer_list<CroomFilePart*>{
             &g_modelPart, &g_memberPart, &g_skelDefPart, &g_animationPart})
        set.add(*part);
}
