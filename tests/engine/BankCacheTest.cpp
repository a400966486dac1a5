/*
 * Drives the texture bank cache with small bank files on disk, a clock set by hand and a renderer
 * that records its calls. Most tests ask for a bank at a chosen time, then compare the slot
 * returned with the loads, suspends and frees the renderer saw. The file search is also tested
 * alone, and the last test draws queued faces to see the slots arrive at the quads. The clock and
 * the debug sink are global hooks, so the helpers that set them clear them again when destroyed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/BankCache.h"
#include "platform/Clock.h"
#include "platform/DebugSink.h"
#include "tests/engine/QueueFixture.h"
#include "tests/engine/RecordingRenderer.h"
#include "tests/support/TestFiles.h"

using namespace testing_support;

namespace {

const std::string kFolder = "data/bankdatabase/emberstroke/";

void makeFile(const std::string& path) {
    // Paths are relative, so the files land under whatever folder is current at the call.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeFile(path, Bytes{1, 2, 3});
}

// Every debug line written while it lives.
class DebugLines {
public:
    DebugLines() {
        // The sink holds a pointer to this object, so it must stay where it was built until the
        // destructor clears the sink. The text is copied, as a view need not outlive the call.
        platform::setDebugSink([this](std::string_view text) { lines.emplace_back(text); });
    }
    ~DebugLines() { platform::setDebugSink({}); }
    int count(const std::string& line) const {
        int n = 0;
        // Lines must match whole, including the closing newline.
        for (const std::string& l : lines) n += l == line;
        return n;
    }
    std::vector<std::string> lines;
};

// The clock the cache reads, set by the test.
class TestClock {
public:
    TestClock() {
        // Reads the field at each call, so a test moves time just by assigning to it.
        platform::setClock([this] { return now; });
    }
    ~TestClock() { platform::setClock({}); }
    uint32_t now = 100;
};

// The slots that the loads went to, in order.
std::vector<int> loadedSlots(const RecordingRenderer& renderer) {
    std::vector<int> slots;
    for (const RenderCall& call : renderer.callsOf(RenderCall::load)) slots.push_back(call.slot);
    return slots;
}

class BankCacheTest : public ::testing::Test {
protected:
    BankCacheTest() {
        // Ten banks for four slots, so a test can force evictions. Bank 30 has no file and serves
        // as the missing one.
        for (int bank = 10; bank < 20; ++bank)
            makeFile(kFolder + "k00" + std::to_string(bank) + "_x.tga");
        cache.setRenderer(&renderer);
        cache.reset();
        // The reset above records a freeAll; dropping it leaves each test only its own calls.
        renderer.calls.clear();
    }

    // Looks a bank up at a time.
    int lookUp(int bank, uint32_t time) {
        clock.now = time;
        return cache.slotForBank(bank);
    }

    TempFolder folder;
    TestClock clock;
    // Declared before the cache, which keeps a pointer to it, so the cache is destroyed first.
    RecordingRenderer renderer{1, 4};
    CbankCache cache;
};

}  // namespace

TEST(BankFiles, TheFirstMatchInByteOrderWhateverTheCase) {
    TempFolder folder;
    const std::string dir = "Data/BankDatabase/EMBERSTROKE/";
    // Near misses: bank 4 lacks the underscore, bank 5 has a digit too many, bank 9 ends in .bak
    // and bank 8 is a directory. For bank 7 the later name is created first, so creation order
    // cannot pass for byte order.
    for (const char* name : {"k0007_b.tga", "k0007_a.tga", "K0003_X.TGA", "k0004.tga",
                             "k00051_x.tga", "k0006_.tga", "k0009_x.tga.bak", "k0002_z.tga"})
        makeFile(dir + name);
    std::filesystem::create_directories(dir + "k0008_dir.tga");
    makeFile("Data/k0002_a.tga");  // outside the bank folder

    struct Case {
        int bank;
        const char* file;  // null: none
    };
    const Case cases[] = {
        {7, "k0007_a.tga"}, {3, "K0003_X.TGA"}, {4, nullptr},  {5, nullptr},
        {6, "k0006_.tga"},  {8, nullptr},       {9, nullptr},  {2, "k0002_z.tga"},
        {1, nullptr},       {1024, nullptr},    {-1, nullptr}, {65535, nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string> found = findBankFile(c.bank);
        if (c.file)
            EXPECT_EQ(found.value_or("none"), dir + c.file) << "bank " << c.bank;
        else
            EXPECT_FALSE(found.has_value()) << "bank " << c.bank << ": " << *found;
    }
}

TEST(BankFiles, TheSampleBanksAreFoundInTheDataFolder) {
    // The search uses a relative path, so the current folder moves to the sources and is put back
    // before the check.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(TARVEL_SOURCE_DIR);
    std::optional<std::string> found = findBankFile(1);
    std::filesystem::current_path(previous);
    EXPECT_EQ(found.value_or("none"), "data/bankdatabase/emberstroke/k0001_stone.tga");
}

TEST_F(BankCacheTest, FreeSlotsFirstThenTheLeastRecentlyUsed) {
    EXPECT_EQ(lookUp(10, 101), 0);
    EXPECT_EQ(lookUp(11, 102), 1);
    EXPECT_EQ(lookUp(12, 103), 2);
    EXPECT_EQ(lookUp(13, 104), 3);
    // The hit renews bank 10's time to 105, which leaves bank 11 the oldest at 102.
    EXPECT_EQ(lookUp(10, 105), 0);  // a hit
    EXPECT_EQ(cache.hits(0), 1);
    EXPECT_EQ(loadedSlots(renderer), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(renderer.calls[0].path, kFolder + "k0010_x.tga");
    EXPECT_TRUE(renderer.callsOf(RenderCall::suspend).empty());

    renderer.calls.clear();
    EXPECT_EQ(lookUp(14, 106), 1);  // bank 11, unused since 102, goes
    EXPECT_EQ(cache.slotOfBank(11), -1);
    EXPECT_EQ(cache.bankInSlot(1), 14);
    EXPECT_EQ(cache.evictions(), 1);
    EXPECT_EQ(cache.loadTime(1), 106u);
    ASSERT_EQ(renderer.calls.size(), 3u);  // the load is bracketed when a bank was pushed out
    EXPECT_EQ(renderer.calls[0].kind, RenderCall::suspend);
    EXPECT_EQ(renderer.calls[1].path, kFolder + "k0014_x.tga");
    EXPECT_EQ(renderer.calls[2].kind, RenderCall::resume);

    renderer.calls.clear();
    // The slots were last used at 105, 106, 103 and 104, so slot 2 is the oldest.
    EXPECT_EQ(lookUp(11, 107), 2);  // loaded again, into the slot of bank 12
    EXPECT_EQ(loadedSlots(renderer), (std::vector<int>{2}));
    EXPECT_EQ(cache.slotOfBank(12), -1);
}

TEST_F(BankCacheTest, EqualAgesTakeTheFirstSlotAndAgesWrapWithTheClock) {
    for (int bank = 10; bank < 14; ++bank) lookUp(bank, 200);
    EXPECT_EQ(lookUp(14, 200), 0);

    cache.reset();
    // This is 16 ms before the clock wraps, so at time 5 the age is 16 + 5 = 21, against 3 and 2
    // for the others. Comparing raw times would wrongly pick slot 1.
    EXPECT_EQ(lookUp(10, 0xFFFFFFF0u), 0);
    EXPECT_EQ(lookUp(11, 2), 1);
    EXPECT_EQ(lookUp(12, 2), 2);
    EXPECT_EQ(lookUp(13, 3), 3);
    EXPECT_EQ(lookUp(14, 5), 0);  // 21 ms old across the wrap, the oldest
}

TEST_F(BankCacheTest, ResetFreesEverySlot) {
    lookUp(10, 101);
    lookUp(11, 102);
    lookUp(10, 103);
    renderer.calls.clear();
    cache.reset();
    EXPECT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(renderer.calls[0].kind, RenderCall::freeAll);
    EXPECT_EQ(cache.slotOfBank(10), -1);
    EXPECT_EQ(cache.hits(0), 0);
    // Bank 11 was in slot 1 before; after the reset, slots fill from 0 again in order of request.
    EXPECT_EQ(lookUp(11, 104), 0);
    EXPECT_EQ(lookUp(10, 105), 1);
}

TEST_F(BankCacheTest, AMissingBankIsSearchedOncePerResetAndTakesNoSlot) {
    DebugLines debug;
    EXPECT_EQ(lookUp(30, 101), -1);
    EXPECT_EQ(lookUp(30, 102), -1);
    // The second lookup neither searches nor reports again: the miss is remembered until a reset.
    EXPECT_EQ(debug.count("bank 30 not found\n"), 1);
    EXPECT_EQ(debug.count("trying loading in cache bank \n"), 1);
    EXPECT_EQ(cache.bankInSlot(0), -1);
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_EQ(lookUp(10, 103), 0);

    cache.reset();
    EXPECT_EQ(lookUp(30, 104), -1);
    EXPECT_EQ(debug.count("bank 30 not found\n"), 2);
}

TEST_F(BankCacheTest, ABankThatDoesNotLoadIsDrawnUntexturedAndFreesItsSlot) {
    DebugLines debug;
    renderer.loadResult = 0;
    EXPECT_EQ(lookUp(10, 101), -1);
    EXPECT_EQ(lookUp(10, 102), -1);
    // Two lookups but one load: a failed bank is not tried again at the next lookup.
    EXPECT_EQ(loadedSlots(renderer), (std::vector<int>{0}));
    EXPECT_EQ(cache.bankInSlot(0), -1);
    EXPECT_EQ(debug.count("bank 10 not loaded from " + kFolder + "k0010_x.tga\n"), 1);
    renderer.loadResult = 1;
    EXPECT_EQ(lookUp(11, 103), 0);
}

TEST_F(BankCacheTest, NumbersOutsideTheBanksAndMissingRenderersGiveNoSlot) {
    DebugLines debug;
    for (int bank : {1024, 65535, -1}) EXPECT_EQ(cache.slotForBank(bank), -1);
    EXPECT_TRUE(debug.lines.empty());
    cache.setRenderer(nullptr);
    // Bank 10 has a file, so only the absent renderer explains the -1.
    EXPECT_EQ(cache.slotForBank(10), -1);
    EXPECT_EQ(cache.slotOfBank(10), -1);
    EXPECT_TRUE(renderer.calls.empty());
}

TEST(BankCache, ARendererWithoutSlotsIsNeverAskedToLoad) {
    TempFolder folder;
    makeFile(kFolder + "k0001_x.tga");
    RecordingRenderer renderer(1, 0);
    CbankCache cache;
    cache.setRenderer(&renderer);
    EXPECT_EQ(cache.slotForBank(1), -1);
    EXPECT_TRUE(renderer.calls.empty());
}

// Faces ask the cache for their bank as they are drawn; a bank with no file draws untextured.
TEST_F(QueueTest, TexturedFacesDrawWithTheirBanksSlot) {
    TempFolder folder;
    makeFile(kFolder + "k0003_wall.tga");
    pipeline.resetTextureCache();
    renderer->calls.clear();
    // Banks 3, 4 and 3 read the same from either end, so the slots expected below hold whichever
    // way the queue orders the faces.
    queue.add(quad(kFaceTextured, 3, 1), squareRun(), 100);
    queue.add(quad(kFaceTextured, 4, 2), squareRun(), 200);
    queue.add(quad(kFaceTextured, 3, 3), squareRun(), 300);
    queue.flush();
    const std::vector<RenderCall> quads = renderer->callsOf(RenderCall::quad);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].slot, 0);
    EXPECT_EQ(quads[0].flags, uint32_t(kFaceTextured));
    EXPECT_EQ(quads[1].slot, -1);
    EXPECT_EQ(quads[2].slot, 0);
    // The second face with bank 3 reuses the slot, and bank 4, having no file, never gets as far
    // as a load.
    EXPECT_EQ(renderer->callsOf(RenderCall::load).size(), 1u);
}
