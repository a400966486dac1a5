// The speech layer without a recogniser: the command grammar, WAV input, messages by handle.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "platform/Speech.h"
#include "platform/SpeechGrammar.h"
#include "platform/WavFile.h"
#include "tests/support/TestFiles.h"

using namespace platform;
using testing_support::ByteWriter;
using testing_support::TempFolder;

namespace {

// The macro has to expand to a string literal, because the path is formed by joining adjacent
// literals at compile time.
const std::string kShippedGrammar = TARVEL_SOURCE_DIR "/vorn/tarvel/speech/tarvel.fsg";

}  // namespace

TEST(SpeechGrammar, ShippedGrammarTagsExactlyTheCommandsThatAct) {
    SpeechGrammar grammar;
    std::string error;
    ASSERT_EQ(readSpeechGrammar(kShippedGrammar, grammar, &error), SM_RC_OK) << error;
    EXPECT_EQ(grammar.name, "tarvel");
    // A multiset keeps repeats, so a number tagged on two phrases fails the comparison below,
    // where a set would hide it. A command added to or dropped from the shipped grammar has to be
    // changed in that list too.
    std::multiset<int32_t> numbers;
    int garbage = 0;
    for (const SpeechPhrase& phrase : grammar.phrases) {
        // An untagged phrase carries -1. It gives other speech something to match without naming a
        // command, which is why at least one is required below.
        if (phrase.number < 0)
            ++garbage;
        else
            numbers.insert(phrase.number);
    }
    EXPECT_EQ(numbers, (std::multiset<int32_t>{0, 1, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_GT(garbage, 0);
    const SpeechPhrase* tile = grammar.match({"tile", "vertically"});
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->number, 9);
    // A match needs the whole phrase: "tile" is only the first word of "tile vertically", so it
    // finds nothing.
    EXPECT_EQ(grammar.match({"tile"}), nullptr);
}

TEST(SpeechGrammar, ReadsCommentsAndTagsAndRefusesWhatIsNotOneFlatRule) {
    const std::string head = "#JSGF V1.0;\ngrammar g;\n";
    SpeechGrammar grammar;
    // The line comment must stop at the newline. If it ran on, "| the ;" would be swallowed and
    // the rule would have neither its second phrase nor its end.
    ASSERT_EQ(parseSpeechGrammar(head + "/* c */ public <r> = open it {4} // x\n | the ;", grammar,
                                 nullptr),
              SM_RC_OK);
    ASSERT_EQ(grammar.phrases.size(), 2u);
    EXPECT_EQ(grammar.phrases[0].words, (std::vector<std::string>{"open", "it"}));
    EXPECT_EQ(grammar.phrases[0].number, 4);
    EXPECT_EQ(grammar.phrases[1].number, -1);

    // Apart from the first row, each text starts from the valid head, so the refusal comes from
    // the rule part alone. A tag of -1 could not be told from the mark of an untagged phrase.
    const struct {
        const char* what;
        std::string text;
    } refused[] = {
        {"no header", "grammar g;\npublic <r> = a;"},
        {"no public rule", head + "<r> = a;"},
        {"an empty alternative", head + "public <r> = a | | b;"},
        {"a tag that is not a number", head + "public <r> = a {open};"},
        {"a negative tag", head + "public <r> = a {-1};"},
        {"two tags", head + "public <r> = a {1} {2};"},
        {"a word after its tag", head + "public <r> = a {1} b;"},
        {"a tag alone", head + "public <r> = {1};"},
        {"a rule reference", head + "public <r> = a <s>;"},
        {"a group", head + "public <r> = (a | b);"},
        {"a second rule", head + "public <r> = a;\npublic <s> = b;"},
        {"a phrase twice", head + "public <r> = a {1} | a {2};"},
        {"no end", head + "public <r> = a | b"},
        {"an unclosed comment", head + "public <r> = a; /*"},
        {"an unclosed tag", head + "public <r> = a {1;"},
    };
    for (const auto& c : refused) {
        SpeechGrammar kept;
        // The name is set beforehand to show that a failed parse leaves the caller's grammar as it
        // was.
        kept.name = "before";
        std::string error;
        EXPECT_EQ(parseSpeechGrammar(c.text, kept, &error), SM_RC_GRAMMAR_MALFORMED) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(kept.name, "before") << c.what;
    }
}

// Phrases are told apart by their words, not by their spelling in the file; the words of the
// grammar are listed once each, in order of first appearance.
TEST(SpeechGrammar, PhrasesAreTheSameOnlyWordForWord) {
    const std::string head = "#JSGF V1.0;\ngrammar g;\npublic <r> = ";
    // In the first row "a bc" and "ab c" would both become "abc" if words were glued together, yet
    // they are different phrases. In the second, extra spaces and a comment between the words
    // still leave "a b", so it repeats the first phrase although only one of them has a tag. In
    // the third, "a b" may stand beside the longer "a b c", but the second "a b c" may not,
    // whatever its tag.
    const struct {
        const char* alternatives;
        bool accepted;
    } cases[] = {
        {"a b | ab | a bc | ab c {2} | b a", true},
        {"a  b {1} | b | a /* x */ b", false},
        {"a b c | a b | a b c {3}", false},
        {"x | y | z | x", false},
    };
    for (const auto& c : cases) {
        SpeechGrammar grammar;
        EXPECT_EQ(parseSpeechGrammar(head + c.alternatives + ";", grammar, nullptr),
                  c.accepted ? SM_RC_OK : SM_RC_GRAMMAR_MALFORMED)
            << c.alternatives;
    }
    SpeechGrammar grammar;
    ASSERT_EQ(parseSpeechGrammar(head + "a b | ab | a bc | ab c {2} | b a;", grammar, nullptr),
              SM_RC_OK);
    // "a b" gives a and b, "ab" gives ab, "a bc" adds bc, "ab c" adds c, and "b a" adds nothing
    // new.
    EXPECT_EQ(grammar.words(), (std::vector<std::string>{"a", "b", "ab", "bc", "c"}));
    EXPECT_EQ(grammar.match({"ab", "c"})->number, 2);
}

TEST(SpeechGrammar, MissingFileOrFolderIsUnreadable) {
    TempFolder folder;
    SpeechGrammar grammar;
    EXPECT_EQ(readSpeechGrammar(folder.file("none.fsg"), grammar, nullptr),
              SM_RC_GRAMMAR_UNREADABLE);
    // On some systems a folder can be opened for reading and only the read fails, so this is a
    // different path from the missing file.
    EXPECT_EQ(readSpeechGrammar(folder.path(), grammar, nullptr), SM_RC_GRAMMAR_UNREADABLE);
}

namespace {

// A WAV header with the given format fields, then `samples` samples 1, 2, 3...
testing_support::Bytes wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                           uint32_t dataBytes, uint32_t samples) {
    ByteWriter w;
    w.bytes = {'R', 'I', 'F', 'F'};
    w.u32(36 + dataBytes);
    for (char c : std::string("WAVE")) w.u8(uint8_t(c));
    // A chunk the reader must step over, odd-sized with its pad byte.
    for (char c : std::string("LIST")) w.u8(uint8_t(c));
    // The announced size of 3 leaves out the pad byte. A reader that skipped just three bytes
    // would look for the next chunk one byte early and miss "fmt ".
    w.u32(3).u8(1).u8(2).u8(3).u8(0);
    for (char c : std::string("fmt ")) w.u8(uint8_t(c));
    // For 16 kHz mono 16-bit the byte rate is 16000 * 1 * 16 / 8 = 32000, and the block size on
    // the next line is 2.
    w.u32(16).u16(format).u16(channels).u32(rate).u32(rate * channels * bits / 8);
    w.u16(uint16_t(channels * bits / 8)).u16(bits);
    for (char c : std::string("data")) w.u8(uint8_t(c));
    // The announced size is independent of the samples written, so a header can promise more than
    // the file holds.
    w.u32(dataBytes);
    // Samples are written as 16 bits whatever the header says, so the refused formats differ from
    // the good one in their header fields alone.
    for (uint32_t i = 0; i < samples; ++i) w.i16(int16_t(i + 1));
    return w.bytes;
}

}  // namespace

TEST(WavFile, ReadsSixteenKilohertzMonoAndRefusesTheRest) {
    TempFolder folder;
    const std::string path = folder.file("a.wav");
    // Six bytes make three 16-bit samples. The row announcing 0xFFFFFFF0 bytes must still give
    // three, the reader taking what is there up to the end of the file.
    const struct {
        const char* what;
        testing_support::Bytes bytes;
        int rc;
        size_t samples;
    } cases[] = {
        {"16 kHz mono 16-bit", wav(1, 1, 16000, 16, 6, 3), SM_RC_OK, 3},
        {"data announced longer than the file", wav(1, 1, 16000, 16, 0xFFFFFFF0, 3), SM_RC_OK, 3},
        {"stereo", wav(1, 2, 16000, 16, 6, 3), SM_RC_AUDIO_FILE_UNUSABLE, 0},
        {"44.1 kHz", wav(1, 1, 44100, 16, 6, 3), SM_RC_AUDIO_FILE_UNUSABLE, 0},
        {"8-bit", wav(1, 1, 16000, 8, 6, 3), SM_RC_AUDIO_FILE_UNUSABLE, 0},
        {"floating point", wav(3, 1, 16000, 16, 6, 3), SM_RC_AUDIO_FILE_UNUSABLE, 0},
        {"not RIFF",
         {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
         SM_RC_AUDIO_FILE_UNUSABLE,
         0},
        {"empty", {}, SM_RC_AUDIO_FILE_UNUSABLE, 0},
    };
    for (const auto& c : cases) {
        testing_support::writeFile(path, c.bytes);
        WavFile file;
        EXPECT_EQ(file.open(path), c.rc) << c.what;
        // A refused file gives no samples at all, so callers of readWavSamples see an empty vector
        // where open gives a code.
        EXPECT_EQ(readWavSamples(path).size(), c.samples) << c.what;
    }
    testing_support::writeFile(path, wav(1, 1, 16000, 16, 6, 3));
    // The values are compared as well as the count: a start one byte off or swapped bytes would
    // still give plausible lengths.
    EXPECT_EQ(readWavSamples(path), (std::vector<int16_t>{1, 2, 3}));
    WavFile missing;
    EXPECT_EQ(missing.open(folder.file("none.wav")), SM_RC_AUDIO_FILE_UNUSABLE);
    // A pipe named as the input is refused at once, not waited on for a writer.
    const std::string pipe = folder.file("pipe.wav");
    // An ordinary blocking open of a pipe for reading waits until someone opens it for writing, so
    // a reader that lost this check would hang the test here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    WavFile fromPipe;
    EXPECT_EQ(fromPipe.open(pipe), SM_RC_AUDIO_FILE_UNUSABLE);
}

TEST(SpeechMessages, KeptByHandleUntilReceivedOnce) {
    SpeechMessages messages(3);
    SmMessage focus;
    focus.type = SM_FOCUS_GRANTED;
    const SmHandle first = messages.add(focus);
    SmMsg received;
    EXPECT_EQ(messages.take(first + 100, &received), SM_RC_INVALID_HANDLE);
    ASSERT_EQ(messages.take(first, &received), SM_RC_OK);
    int32_t type = 0;
    EXPECT_EQ(SmGetMsgType(received, &type), SM_RC_OK);
    EXPECT_EQ(type, SM_FOCUS_GRANTED);
    // The first successful take removed the message, so the same handle is now as unknown as one
    // never given out.
    EXPECT_EQ(messages.take(first, &received), SM_RC_INVALID_HANDLE);
    // Beyond the limit the oldest goes.
    SmHandle handles[4];
    // Four messages go into a store of three: adding the fourth pushes out handles[0], while
    // handles[3] stays.
    for (SmHandle& handle : handles) handle = messages.add({});
    EXPECT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages.take(handles[0], &received), SM_RC_INVALID_HANDLE);
    EXPECT_EQ(messages.take(handles[3], &received), SM_RC_OK);
}

TEST(SpeechLayer, GettersAnswerNoDataForAbsentFieldsAndCallsNeedAnEngine) {
    // A default message has none of its optional fields set. That is answered with SM_RC_NO_DATA,
    // whereas a null message is an invalid argument.
    const SmMsg empty = std::make_shared<const SmMessage>();
    int32_t value = 0;
    const char* text = nullptr;
    uint32_t count = 0;
    const SmWord* words = nullptr;
    EXPECT_EQ(SmGetSeverity(empty, &value), SM_RC_NO_DATA);
    EXPECT_EQ(SmGetApplication(empty, &text), SM_RC_NO_DATA);
    EXPECT_EQ(SmGetFirmWords(empty, &count, &words), SM_RC_NO_DATA);
    EXPECT_EQ(SmGetSeverity(nullptr, &value), SM_RC_INVALID_ARGUMENT);
    // The return code is not an absent field: a fresh message already holds SM_RC_OK.
    EXPECT_EQ(SmGetRcName(empty, &text), SM_RC_OK);
    EXPECT_STREQ(text, "SM_RC_OK");
    EXPECT_STREQ(SmReturnRcDescription(SM_RC_WORDS_NOT_IN_DICTIONARY),
                 "Words of the grammar are not in the dictionary");
    EXPECT_STREQ(SmReturnRcDescription(123456), "Unknown return code");

    // The engine is shared by the whole process, so it is cleared here rather than relying on what
    // an earlier test left installed.
    setSpeechEngine(nullptr);
    SmMsg reply;
    EXPECT_EQ(SmMicOn(&reply), SM_RC_NO_ENGINE);
    EXPECT_EQ(SmReceiveMsg(1, &reply), SM_RC_NO_ENGINE);
    // The whole text must be a version: one stray character after "4.0" gives -1, not the number
    // read so far.
    EXPECT_EQ(speechVersionNumber("4.0"), 4000);
    EXPECT_EQ(speechVersionNumber("4.0x"), -1);
}
