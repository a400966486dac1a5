/*
 * Checks how animations are saved, loaded and imported by comparing files with bytes assembled by
 * hand in Record, so the expected layout does not come from the code under test. makeWalk builds
 * the same animation through the Canim interface, and the two must describe the same data for the
 * byte comparisons to hold. The tests then vary a single field of Record, or the tail of its
 * bytes, to cover older versions and refused input. Animations in the bank live in the globals
 * g_anims and g_animCount, and messages are observed through ui.boxes, so the order of steps
 * inside a test matters.
 */
#include <functional>
#include <string>

#include "character/AnimBank.h"
#include "character/SkelWindowLink.h"
#include "tests/character/SkelFixtures.h"

using namespace skel_fixtures;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Only the start of a message is compared with this, so the rest of its text may change freely.
const std::string kReadingMessage = "Error while reading ";

// The fields of one animation record, to be written by hand and changed one at a time.
struct Record {
    // The defaults form a valid record and have to agree with makeWalk: a value changed here
    // without its counterpart there breaks the comparison of written files.
    uint16_t version = 3;
    std::string name = "walk";
    int32_t slotCount = 3000;
    int32_t loopEnd = 120;
    int32_t rate = 50;
    // Only two node entries and two track names exist, whatever this says: 65 or -1 changes the
    // stored number without supplying matching data.
    int32_t trackCount = 2;
    int16_t trackOfNode[2] = {0, 1};
    // The number stored, not the number written: bytes() puts out two keys even when this claims
    // 3001.
    int32_t keyCount = 2;
    int32_t secondSlot = 120;
    uint16_t keyVersion = 1;
    int32_t rotationCount = 2;
    bool nameWithoutZero = false;
    bool withKeys = true;

    Bytes bytes() const {
        ByteWriter w;
        w.u16(version);
        // 64 letters fill the field to its last byte and leave no room for the terminating zero,
        // which the default branch keeps for shorter names.
        if (nameWithoutZero)
            w.text(std::string(64, 'n'), 64);
        else
            w.text(name, 64);
        w.text("walker", 64).text("legs", 64);
        w.i32(slotCount).i32(loopEnd).i32(7).i32(rate).i32(trackCount);
        for (int t = 0; t < trackCount && t < 2; ++t) w.i16(trackOfNode[t]);
        w.text("hip", 64).text("knee", 64);
        w.i32(withKeys ? keyCount : 0);
        // The first key stays at slot 0, so a changed secondSlot spoils only the second one and
        // the reader has already passed a good key when it meets it.
        for (int32_t slot : {0, secondSlot}) {
            if (!withKeys) break;
            w.i32(slot).u16(keyVersion).i32(rotationCount);
            vector3(w, float(slot), 0, 0);  // root position
            vector3(w, 0, 0.5f, 0);         // root rotation
            for (int r = 0; r < rotationCount && r < 2; ++r) vector3(w, 0.1f * float(r), 0, 0);
        }
        // The tail depends on the version: none before 2, one marker in 2, four from 3 on. A
        // version 4 record still gets all four, so the version number is the only thing wrong with
        // it.
        if (version >= 2) w.i32(-1);
        if (version >= 3) w.i32(-1).i32(-1).i32(-1);
        return w.bytes;
    }
};

class AnimFile : public SkelTest {
protected:
    // The animation of Record: "walk" of the skeleton "walker", two tracks, keys at 0 and 120.
    void makeWalk(Canim& walk) {
        walk.clear();
        walk.name.set("walk");
        walk.skeleton.set("walker");
        walk.model.set("legs");
        walk.reserved = 7;
        character.parts.resize(2);
        character.parts[0].name.set("hip");
        character.parts[1].name.set("knee");
        character.parts[1].partIndex = 1;
        character.parts[1].rotation = Cvector3(0.1f, 0, 0);
        for (int32_t slot : {0, 120}) {
            character.rootPosition = Cvector3(float(slot), 0, 0);
            character.rootRotation = Cvector3(0, 0.5f, 0);
            // setKey takes a time, not a slot: at rate 50 a slot lasts 20, so 120 * 20 = 2400
            // lands in slot 120. key and deleteKey take the slot itself.
            walk.setKey(character, slot * 20);
        }
    }
};

TEST_F(AnimFile, AnAnimationFileIsOneRecordWithItsLoopEndAtTheLastKey) {
    Canim walk;
    makeWalk(walk);
    ASSERT_TRUE(walk.saveAni("walk.ani"));
    const Bytes written = readFile("walk.ani");
    // 2 for the version, 192 for three names, 20 for five numbers, 4 for the node tracks, 128 for
    // the track names, 4 for the key count, 2 * 58 for the keys and 16 for the markers: 482.
    EXPECT_EQ(written.size(), 482u);
    EXPECT_EQ(written, Record().bytes());
    EXPECT_EQ(walk.loopEnd, 120);

    // Without keys the loop end stored is 0.
    walk.deleteKey(0);
    walk.deleteKey(120);
    ASSERT_TRUE(walk.saveAni("still.ani"));
    Record still;
    still.loopEnd = 0;
    still.withKeys = false;
    EXPECT_EQ(readFile("still.ani"), still.bytes());

    Canim read;
    ASSERT_TRUE(read.loadAni("walk.ani"));
    ASSERT_NE(read.key(120), nullptr);
    EXPECT_EQ(read.key(120)->rootPosition, Cvector3(120, 0, 0));
    EXPECT_EQ(read.reserved, 7);
    // Saving what was loaded must give the same bytes, which also covers fields not compared one
    // by one here.
    ASSERT_TRUE(read.saveAni("again.ani"));
    EXPECT_EQ(readFile("again.ani"), written);
    ASSERT_EQ(testing_support::runRoundtrip("ani", "walk.ani", "tool.ani"), 0);
    EXPECT_EQ(readFile("tool.ani"), written);
}

TEST_F(AnimFile, OlderRecordsReadTheMarkersTheyHold) {
    struct Case {
        uint16_t version;
        int32_t markers[4];
    };
    const Case cases[] = {
        {0, {-1, -1, -1, -1}}, {1, {-1, -1, -1, -1}}, {2, {7, -1, -1, -1}}, {3, {7, 8, 9, 10}}};
    for (const Case& c : cases) {
        Record record;
        record.version = c.version;
        Bytes bytes = record.bytes();
        // The stored markers: 7, then 8, 9, 10.
        const size_t stored = c.version >= 3 ? 4 : c.version == 2 ? 1 : 0;
        // Cuts off the -1 markers that Record wrote, 4 bytes each, to append distinct values
        // instead: 16 bytes go for version 3, 4 for version 2, none for older ones. Distinct
        // values show a marker read into the wrong place.
        bytes.resize(bytes.size() - 4 * stored);
        ByteWriter w;
        w.raw(bytes);
        for (size_t m = 0; m < stored; ++m) w.i32(int32_t(7 + m));
        writeFile("old.ani", w.bytes);
        Canim read;
        ASSERT_TRUE(read.loadAni("old.ani")) << c.version;
        // Markers that a version does not store must come out as -1: version 2 gives 7, -1, -1,
        // -1.
        for (int m = 0; m < 4; ++m) EXPECT_EQ(read.markers[m], c.markers[m]) << c.version;
        EXPECT_EQ(read.rate, 50);
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(AnimFile, TheBankKeepsItsNamedAnimationsAndMovesThemDown) {
    // Relies on the bank being empty when the test starts: the file is then just the version and a
    // count of 0.
    ASSERT_TRUE(saveAnimBank("empty.anb"));
    EXPECT_EQ(readFile("empty.anb"), ByteWriter().u16(1).i32(0).bytes);

    makeWalk(g_anims[0]);
    // Slot 1 stays unnamed on purpose. The count of 3 covers it, but saving skips it, so "run"
    // comes back in slot 1 instead of 2.
    g_anims[2].name.set("run");
    g_anims[2].rate = 25;
    g_animCount = 3;
    ASSERT_TRUE(saveAnimBank("two.anb"));
    const Bytes written = readFile("two.anb");
    // 6 bytes hold the bank's version and count. The 234 are a full record of 482 less 4 for node
    // tracks, 128 for track names and 116 for keys.
    EXPECT_EQ(written.size(), 6u + 482 + 234);  // "run" has no track and no key

    // Read aside, the open bank does not change until what was read is adopted.
    g_anims[5].name.set("left over");
    CanimBank aside;
    EXPECT_EQ(readAnimBank("two.anb", aside), ListFileRead::read);
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_EQ(g_animCount, 3);
    EXPECT_EQ(g_anims[5].name.view(), "left over");
    adoptAnimBank(aside);
    EXPECT_EQ(g_animCount, 2);
    EXPECT_EQ(g_anims[0].name.view(), "walk");
    EXPECT_EQ(g_anims[1].name.view(), "run");
    EXPECT_EQ(g_anims[1].rate, 25);
    EXPECT_TRUE(g_anims[5].name.empty());
    ASSERT_TRUE(saveAnimBank("again.anb"));
    EXPECT_EQ(readFile("again.anb"), written);

    // A missing bank leaves it empty, without a word.
    EXPECT_EQ(readAnimBankFile("missing.anb"), ListFileRead::missing);
    EXPECT_EQ(g_animCount, 0);
    EXPECT_TRUE(g_anims[0].name.empty());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(AnimFile, HostileFilesAreRefusedAndLeaveTheBankEmpty) {
    struct Case {
        const char* what;
        std::function<void(Record&)> change;
    };
    // Limits are probed one step outside where possible: with 3000 slots the last valid key slot
    // is 2999, so a key at 3000 is refused.
    const Case cases[] = {
        {"a record of version 4", [](Record& r) { r.version = 4; }},
        {"a slot count of 0", [](Record& r) { r.slotCount = 0; }},
        {"a slot count of 3001", [](Record& r) { r.slotCount = 3001; }},
        {"a loop end past the slots", [](Record& r) { r.loopEnd = 3001; }},
        {"a negative loop end", [](Record& r) { r.loopEnd = -1; }},
        {"a rate of 0", [](Record& r) { r.rate = 0; }},
        {"a rate of 1001", [](Record& r) { r.rate = 1001; }},
        {"65 tracks", [](Record& r) { r.trackCount = 65; }},
        {"a negative track count", [](Record& r) { r.trackCount = -1; }},
        {"a node on a track past the count", [](Record& r) { r.trackOfNode[1] = 2; }},
        {"a node on track -2", [](Record& r) { r.trackOfNode[0] = -2; }},
        {"more keys than slots", [](Record& r) { r.keyCount = 3001; }},
        {"a key past the slots", [](Record& r) { r.secondSlot = 3000; }},
        {"a key at a negative slot", [](Record& r) { r.secondSlot = -1; }},
        {"a key of version 2", [](Record& r) { r.keyVersion = 2; }},
        {"65 rotations in a key", [](Record& r) { r.rotationCount = 65; }},
        {"a name without its zero", [](Record& r) { r.nameWithoutZero = true; }},
    };
    for (const Case& c : cases) {
        Record record;
        c.change(record);
        ByteWriter bank;
        // The good record comes first, so a refusal must also discard what was already read, not
        // just the record that failed.
        bank.u16(1).i32(2).raw(Record().bytes()).raw(record.bytes());
        writeFile("bad.anb", bank.bytes);
        // Fills the bank again for each case; otherwise the check that a refusal empties it would
        // pass on the leftovers of the case before.
        makeWalk(g_anims[0]);
        g_animCount = 1;
        ui.boxes.clear();
        EXPECT_EQ(readAnimBankFile("bad.anb"), ListFileRead::refused) << c.what;
        EXPECT_EQ(g_animCount, 0) << c.what;
        EXPECT_TRUE(g_anims[0].name.empty()) << c.what;
        ASSERT_EQ(ui.boxes.size(), 1u) << c.what;
        EXPECT_EQ(ui.boxes[0].text.rfind(kReadingMessage, 0), 0u) << c.what;

        writeFile("bad.ani", record.bytes());
        Canim one;
        // A name set beforehand shows that a failed load clears the animation instead of leaving
        // its old contents.
        one.name.set("before");
        EXPECT_FALSE(one.loadAni("bad.ani")) << c.what;
        EXPECT_TRUE(one.name.empty()) << c.what;
    }
    const Bytes banks[] = {ByteWriter().u16(1).i32(257).bytes, ByteWriter().u16(1).i32(-1).bytes,
                           ByteWriter().u16(2).i32(0).bytes,
                           ByteWriter().u16(1).i32(1).raw(Record().bytes()).bytes};
    for (const Bytes& bytes : banks) {
        Bytes cut = bytes;
        // Only the last bank exceeds 100 bytes, at 6 + 482 = 488. The others are 6 bytes long and
        // are refused for their version or count alone.
        if (bytes.size() > 100) cut.pop_back();  // a record one byte short
        writeFile("bad.anb", cut);
        EXPECT_EQ(readAnimBankFile("bad.anb"), ListFileRead::refused);
        EXPECT_EQ(g_animCount, 0);
    }
    // The round-trip tool refuses them too, and writes nothing.
    EXPECT_EQ(testing_support::runRoundtrip("anb", "bad.anb", "worse.anb"), 1);
    // Both inputs are left over from the loops above: bad.anb is the bank cut short, bad.ani the
    // record whose name has no zero.
    EXPECT_EQ(testing_support::runRoundtrip("ani", "bad.ani", "worse.ani"), 1);
    EXPECT_FALSE(testing_support::fileExists("worse.anb"));
    EXPECT_FALSE(testing_support::fileExists("worse.ani"));
}

TEST_F(AnimFile, ImportTakesAFreeSlotAndGivesItBackWhenTheFileFails) {
    struct Page : CanimPageLink {
        std::vector<int> rows;
        // Notes the rows in order, so the check at the end of the test proves that failed imports
        // never reach the page.
        void showImportedRow(int slot) override { rows.push_back(slot); }
    } page;
    writeFile("walk.ani", Record().bytes());
    Record newer;
    newer.version = 4;
    writeFile("newer.ani", newer.bytes());

    // The chosen name's extension becomes "ani".
    EXPECT_EQ(importAnim("walk.ANI", &page), 0);
    EXPECT_EQ(g_animCount, 1);
    EXPECT_EQ(g_anims[0].name.view(), "walk");

    for (const char* bad : {"missing.ani", "newer.ani"}) {
        ui.boxes.clear();
        EXPECT_EQ(importAnim(bad, &page), -1) << bad;
        // A count still at 1 shows that the slot taken for the import was given back.
        EXPECT_EQ(g_animCount, 1) << bad;
        ASSERT_FALSE(ui.boxes.empty()) << bad;
        EXPECT_EQ(ui.boxes.back().text, "Erreur lors de l'importation!");
    }

    // Starts at 1 to keep "walk" in slot 0, which the bracketed name further down depends on.
    for (int i = 1; i < kMaxAnims; ++i) g_anims[i].name.set("a" + std::to_string(i));
    g_animCount = kMaxAnims;
    ui.boxes.clear();
    EXPECT_EQ(importAnim("walk.ani", &page), -1);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, "TROPS D'ANIMATIONS!");
    EXPECT_EQ(ui.boxes[1].text, "Impossible de rajouter une nouvelle anim!");

    // A freed slot below the count is taken first, and kept when the file fails.
    g_anims[10].clear();
    EXPECT_EQ(importAnim("newer.ani", &page), -1);
    EXPECT_EQ(g_animCount, kMaxAnims);
    EXPECT_EQ(importAnim("walk.ani", &page), 10);
    EXPECT_EQ(g_anims[10].name.view(), "(walk)");  // slot 0 holds "walk" of the same skeleton
    EXPECT_EQ(importAnim("", &page), -1);
    EXPECT_EQ(page.rows, (std::vector<int>{0, 10}));
}

// An imported animation never shares its name with another of its skeleton: every row opens its
// own animation. A name in use is bracketed as a copy's is; another skeleton's name is no clash.
TEST_F(AnimFile, ImportedNamesStayUniqueForTheirSkeleton) {
    writeFile("walk.ani", Record().bytes());
    Record unnamed;
    unnamed.name = "";
    writeFile("unnamed.ani", unnamed.bytes());
    Record longName;
    longName.name = std::string(63, 'x');
    writeFile("long.ani", longName.bytes());
    struct Case {
        const char* file;
        std::string name;
    } cases[] = {
        {"walk.ani", "walk"},
        {"walk.ani", "(walk)"},
        {"walk.ani", "((walk))"},
        {"unnamed.ani", "unnamed"},  // named after its file, so that it has a row
        {"long.ani", std::string(63, 'x')},
        {"long.ani", "(" + std::string(62, 'x')},  // the bracketed name cut to its field
    };
    // The cases build on each other: each import stays in the bank, so the third "walk.ani" finds
    // both "walk" and "(walk)" taken and gets a second pair of brackets.
    for (const Case& c : cases) {
        const int slot = importAnim(c.file, nullptr);
        ASSERT_GE(slot, 0) << c.file;
        EXPECT_EQ(g_anims[slot].name.view(), c.name) << c.file;
    }
    // The first "walk" moved to another skeleton: a new import takes the plain name again.
    g_anims[0].skeleton.set("runner");
    EXPECT_EQ(g_anims[importAnim("walk.ani", nullptr)].name.view(), "walk");
    // Compares each pair once. Equal names are allowed as long as the skeletons differ, as for the
    // two called "walk" now in the bank.
    for (int i = 0; i < g_animCount; ++i)
        for (int j = i + 1; j < g_animCount; ++j)
            EXPECT_FALSE(g_anims[i].name == g_anims[j].name &&
                         g_anims[i].skeleton == g_anims[j].skeleton)
                << i << " " << j;
    EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
