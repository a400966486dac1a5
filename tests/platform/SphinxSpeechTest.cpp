// The PocketSphinx engine of the speech layer: its session, grammar checks and failures, and
// spoken recordings through the real recogniser on its worker thread.
#include <gtest/gtest.h>

#include "platform/speech/SphinxSpeech.h"
#include "tests/support/PostBox.h"
#include "tests/support/SpokenAudio.h"
#include "tests/support/TestFiles.h"

using namespace platform;
using testing_support::TempFolder;

namespace {

const std::string kShippedGrammar = TARVEL_SOURCE_DIR "/vorn/tarvel/speech/tarvel.fsg";
// Given to SmOpen as the connection id, and expected back as the command of each post that
// listen() reads.
constexpr int32_t kConnection = 0xFAB4;

using testing_support::PostBox;

// An engine installed for the Sm calls for as long as the object lives, with its posts gathered in
// a box. The process has one current engine, so two sessions must not overlap.
struct Session {
    explicit Session(SphinxSpeechSettings settings = {}) {
        settings.paced = false;
        // The callback holds this object's address, so a Session must stay where it was built.
        settings.post = [this](uintptr_t w, int32_t c, SmHandle h) { box.post(w, c, h); };
        engine = std::make_unique<SphinxSpeechEngine>(std::move(settings));
        // Only the plain pointer is handed over here; the Session keeps ownership and has to clear
        // it again.
        setSpeechEngine(engine.get());
    }
    ~Session() {
        // The engine goes first, while the box its callback posts to still exists. The installed
        // pointer is then cleared so that later calls find no engine instead of a destroyed one.
        engine.reset();
        setSpeechEngine(nullptr);
    }
    // Opens and then connects, returning the first code that is not SM_RC_OK. The window handle 7
    // comes back in the posts.
    int connect() {
        int rc =
            SmOpen({SmArg::ofText("applicationName", "Test"), SmArg::ofNumber("windowHandle", 7),
                    SmArg::ofNumber("connectionId", kConnection)});
        if (rc != SM_RC_OK) return rc;
        SmMsg reply;
        return SmConnect({SmArg::ofNumber("recognize", 1)}, &reply);
    }
    // Defining and enabling are separate calls tied together by the name, and a failed definition
    // is returned without trying to enable it.
    int defineShipped() {
        SmMsg reply;
        const int rc = SmDefineGrammar("tarvel", kShippedGrammar.c_str(), 0, &reply);
        return rc != SM_RC_OK ? rc : SmEnableVocab("tarvel", &reply);
    }
    // Reads posts until the microphone goes off; the numbers of the phrases heard (-1 for an
    // unrecognised one), re-arming after each as the voice client does.
    std::vector<int32_t> listen() {
        std::vector<int32_t> heard;
        PostBox::Post post;
        while (box.next(post)) {
            EXPECT_EQ(post.window, 7u);
            EXPECT_EQ(post.command, kConnection);
            SmMsg msg;
            // A post carries only a handle. One whose message can't be taken is passed over, so
            // the loop still reaches the post that ends it.
            if (SmReceiveMsg(post.handle, &msg) != SM_RC_OK) continue;
            int32_t type = 0, state = 0;
            SmGetMsgType(msg, &type);
            if (type == SM_MIC_STATE && SmGetMicState(msg, &state) == 0 &&
                state == SM_MIC_OFF_STATE)
                return heard;
            if (type != SM_RECOGNIZED_PHRASE) continue;
            uint32_t count = 0;
            const SmAnnotation* annotations = nullptr;
            SmGetPhraseState(msg, &state);
            SmGetAnnotations(msg, &count, &annotations);
            // The command number sits on the last word's annotation: "tile vertically" has none on
            // "tile" and 9 on "vertically". The count is checked before indexing, as a phrase may
            // have no words.
            heard.push_back(state == 0 && count > 0 ? annotations[count - 1].number : -1);
            SmMsg reply;
            // Each phrase needs a new request, and the next utterance in the recording waits for
            // it. Without this call a file with two commands would not yield both.
            SmRecognizeNextWord(&reply);
        }
        // A fatal assertion can't be used in a function that returns a value, so the failure is
        // recorded and what was heard so far is returned.
        ADD_FAILURE() << "the microphone never went off";
        return heard;
    }
    // The file must be named before the microphone is switched on, since SmMicOn is the call that
    // reports an unusable one. The first phrase is requested here; listen() requests those after
    // it.
    int hear(const std::string& wav) {
        engine->setInputFile(wav);
        SmMsg reply;
        int rc = SmMicOn(&reply);
        if (rc == SM_RC_OK) rc = SmRecognizeNextWord(&reply);
        return rc;
    }

    // Declared before the engine so that it is also destroyed after it.
    PostBox box;
    std::unique_ptr<SphinxSpeechEngine> engine;
};

}  // namespace

TEST(SphinxSpeech, ShippedGrammarIsAllInTheDictionary) {
    Session session;
    ASSERT_EQ(session.connect(), SM_RC_OK);
    EXPECT_EQ(session.defineShipped(), SM_RC_OK);
    SmMsg reply;
    // A name already in use is refused, not redefined. The last check of this test shows that this
    // refusal is not counted as a failure of the engine.
    EXPECT_EQ(SmDefineGrammar("tarvel", kShippedGrammar.c_str(), 0, &reply), SM_RC_VOCAB_DEFINED);
    EXPECT_EQ(SmQueryVocabs(&reply), SM_RC_OK);
    uint32_t count = 0;
    const std::string* names = nullptr;
    ASSERT_EQ(SmGetVocabList(reply, &count, &names), SM_RC_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(names[0], "tarvel");
    EXPECT_EQ(session.engine->firstFailure(), 0);
}

TEST(SphinxSpeech, FailuresNameTheirCause) {
    TempFolder folder;
    {
        // The inner block ends this session before the next one starts: its destructor clears the
        // installed engine, which would otherwise be the new one.
        SphinxSpeechSettings settings;
        settings.modelFolder = folder.file("nothing");
        Session session(settings);
        EXPECT_EQ(session.connect(), SM_RC_MODEL_MISSING);
        EXPECT_EQ(session.engine->firstFailure(), SM_RC_MODEL_MISSING);
    }
    Session session;
    ASSERT_EQ(session.connect(), SM_RC_OK);
    testing_support::writeText(folder.file("words.fsg"),
                               "#JSGF V1.0;\ngrammar w;\npublic <c> = modeler window {10} | "
                               "zzyzzx {1} | open a room {4};\n");
    testing_support::writeText(folder.file("bad.fsg"), "#JSGF V1.0;\ngrammar w;\npublic <c> = (;");
    SmMsg reply;
    EXPECT_EQ(SmDefineGrammar("bad", folder.file("bad.fsg").c_str(), 0, &reply),
              SM_RC_GRAMMAR_MALFORMED);
    EXPECT_EQ(SmDefineGrammar("none", folder.file("none.fsg").c_str(), 0, &reply),
              SM_RC_GRAMMAR_UNREADABLE);
    EXPECT_EQ(SmDefineGrammar("words", folder.file("words.fsg").c_str(), 0, &reply),
              SM_RC_WORDS_NOT_IN_DICTIONARY);
    uint32_t count = 0;
    const std::string* words = nullptr;
    // The reply to a refused definition carries the words that were missing, in grammar order. The
    // words of "open a room" are known, so they are not listed.
    ASSERT_EQ(SmGetVocWords(reply, &count, &words), SM_RC_OK);
    EXPECT_EQ(std::vector<std::string>(words, words + count),
              (std::vector<std::string>{"modeler", "zzyzzx"}));
    // A refused grammar leaves no vocabulary behind under its name.
    EXPECT_EQ(SmEnableVocab("words", &reply), SM_RC_UNKNOWN_VOCAB);
    // The first failure is kept: bad.fsg came before the unreadable file and the unknown words,
    // and they did not replace it.
    EXPECT_EQ(session.engine->firstFailure(), SM_RC_GRAMMAR_MALFORMED);

    testing_support::writeText(folder.file("noise.wav"), "not a recording");
    session.engine->setInputFile(folder.file("noise.wav"));
    EXPECT_EQ(SmMicOn(&reply), SM_RC_AUDIO_FILE_UNUSABLE);
    // A microphone that failed to start counts as off, so there is nothing to switch off.
    EXPECT_EQ(SmMicOff(&reply), SM_RC_MIC_ALREADY_OFF);
    EXPECT_EQ(SmReceiveMsg(999, &reply), SM_RC_INVALID_HANDLE);
}

TEST(SphinxSpeech, FocusIsGrantedWithTheMicrophoneOffThenOn) {
    TempFolder folder;
    testing_support::writeSilence(folder.file("quiet.wav"), 0.2);
    Session session;
    ASSERT_EQ(session.connect(), SM_RC_OK);
    SmMsg reply;
    // The code tells that the microphone is off, but focus is granted all the same and both
    // messages are posted.
    EXPECT_EQ(SmRequestFocus(&reply), SM_RC_MIC_OFF);
    std::vector<int32_t> types;
    PostBox::Post post;
    // The box is asked whether it is empty first, so the loop ends once the posts already there
    // are read.
    while (!session.box.empty() && session.box.next(post)) {
        SmMsg msg;
        ASSERT_EQ(SmReceiveMsg(post.handle, &msg), SM_RC_OK);
        int32_t type = 0;
        SmGetMsgType(msg, &type);
        types.push_back(type);
        const char* application = nullptr;
        if (type == SM_FOCUS_NOTIFICATION) {
            ASSERT_EQ(SmGetApplication(msg, &application), SM_RC_OK);
            EXPECT_STREQ(application, "Test");
        }
    }
    EXPECT_EQ(types, (std::vector<int32_t>{SM_FOCUS_GRANTED, SM_FOCUS_NOTIFICATION}));
    session.engine->setInputFile(folder.file("quiet.wav"));
    EXPECT_EQ(SmMicOn(&reply), SM_RC_OK);
    EXPECT_EQ(SmMicOn(&reply), SM_RC_MIC_ALREADY_ON);
    EXPECT_EQ(SmRequestFocus(&reply), SM_RC_OK);
    EXPECT_EQ(SmMicOff(&reply), SM_RC_OK);
    EXPECT_EQ(SmDisconnect(0, nullptr, &reply), SM_RC_OK);
    EXPECT_EQ(SmClose(), SM_RC_OK);
}

TEST(SphinxSpeech, AnUtteranceBecomesItsPhraseOnlyWhenTaggedLongLoudAndFittingEnough) {
    SpeechGrammar grammar;
    ASSERT_EQ(parseSpeechGrammar("#JSGF V1.0;\ngrammar g;\npublic <c> = tile vertically {9} | the;",
                                 grammar, nullptr),
              SM_RC_OK);
    // Building the message is a static step, so it is tested without an engine or audio. Each
    // refused row changes one thing in the first: the text, the length (20000 to 3000), the
    // loudness (9000 to 200) or the fit. "the" is in the grammar but has no tag, so it is refused
    // like an empty text. Rows that leave out the last field count as fitting.
    const struct {
        const char* what;
        SphinxSpeechEngine::Utterance utterance;
        int32_t state;
        int32_t number;  // of the last annotation; -1: none of type number
    } cases[] = {
        {"a command", {"tile vertically", 20000, 9000}, 0, 9},
        {"garbage", {"the", 20000, 9000}, SM_PHRASE_UNRECOGNIZED, -1},
        {"nothing heard", {"", 20000, 9000}, SM_PHRASE_UNRECOGNIZED, -1},
        {"too short", {"tile vertically", 3000, 9000}, SM_PHRASE_UNRECOGNIZED, -1},
        {"too quiet", {"tile vertically", 20000, 200}, SM_PHRASE_UNRECOGNIZED, -1},
        {"not what was said", {"tile vertically", 20000, 9000, false}, SM_PHRASE_UNRECOGNIZED, -1},
    };
    for (const auto& c : cases) {
        const SmMessage m = SphinxSpeechEngine::phraseMessage(c.utterance, &grammar, "g");
        EXPECT_EQ(m.type, SM_RECOGNIZED_PHRASE) << c.what;
        EXPECT_EQ(*m.phraseState, c.state) << c.what;
        // Words and annotations run in parallel, one annotation for each word, so that an index is
        // good for both.
        ASSERT_EQ(m.firmWords->size(), m.annotations->size()) << c.what;
        // Calling back() on an empty list is undefined, so emptiness is tested first.
        const bool numbered =
            !m.annotations->empty() && m.annotations->back().type == SM_ANNOTATION_NUMBER;
        EXPECT_EQ(numbered ? m.annotations->back().number : -1, c.number) << c.what;
        // The vocabulary name is present even for an unrecognised phrase, but empty.
        EXPECT_EQ(*m.vocabName, c.state == 0 ? "g" : "") << c.what;
    }
    const SmMessage command =
        SphinxSpeechEngine::phraseMessage({"tile vertically", 20000, 9000}, &grammar, "g");
    EXPECT_EQ((*command.firmWords)[0].text, "tile");
    // Only the last word bears the number; the ones before it have an annotation of type none to
    // keep the two lists the same length.
    EXPECT_EQ((*command.annotations)[0].type, SM_ANNOTATION_NONE);
}

TEST(SphinxSpeech, SpokenCommandsAreRecognisedAndOtherSpeechIsNot) {
    if (!testing_support::speechToolsPresent()) GTEST_SKIP() << "espeak-ng or sox is missing";
    TempFolder folder;
    // Two commands in one recording: the second waits until the first was received.
    const std::string tile = folder.file("tile.wav"), open = folder.file("open.wav");
    const std::string other = folder.file("other.wav"), both = folder.file("both.wav");
    ASSERT_TRUE(testing_support::speak("tile vertically", tile, 0.5, true));
    ASSERT_TRUE(testing_support::speak("open a room", open, 0.5, true));
    ASSERT_TRUE(testing_support::speak("the weather is nice today", other, 0.5, true));
    ASSERT_TRUE(testing_support::joinRecordings({tile, open}, both));
    testing_support::writeSilence(folder.file("silence.wav"), 1.5);

    Session session;
    ASSERT_EQ(session.connect(), SM_RC_OK);
    ASSERT_EQ(session.defineShipped(), SM_RC_OK);
    ASSERT_EQ(session.hear(both), SM_RC_OK);
    // 9 is the tag of "tile vertically" and 4 that of "open a room", in the order in which they
    // were joined.
    EXPECT_EQ(session.listen(), (std::vector<int32_t>{9, 4}));
    ASSERT_EQ(session.hear(folder.file("silence.wav")), SM_RC_OK);
    // Silence yields no phrase at all, not an unrecognised one. The microphone went off at the end
    // of the previous recording, so the same session can listen again.
    EXPECT_EQ(session.listen(), (std::vector<int32_t>{}));
    ASSERT_EQ(session.hear(other), SM_RC_OK);
    // The number of utterances is left open, as the sentence may be split or not heard; what
    // matters is that none of them becomes a command.
    for (int32_t number : session.listen()) EXPECT_EQ(number, -1);
}
