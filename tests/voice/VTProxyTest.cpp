// The speech client over the scripted engine: connecting, the grammar, the texts it keeps and
// every notification it digests.
#include <gtest/gtest.h>

#include "platform/ScriptedSpeech.h"
#include "tests/voice/VoiceFixtures.h"
#include "voice/VTProxy.h"

using platform::ScriptedSpeechEngine;

namespace {

// Drives VTProxy against a scripted engine and checks both sides of each exchange: the calls the
// engine logged, and the return values, fields and texts the client is left with. A test scripts
// return codes or replies on the engine, calls the client, then compares. Notifications go the
// other way: push() hands the engine a message and gives back the handle that receiveMessage()
// takes. Log and status text both accumulate, so exact comparisons need them emptied first, which
// connect() does for the tests that start from an open session.
class SpeechClient : public ::testing::Test {
protected:
    SpeechClient() { setSpeechEngine(&engine); }
    ~SpeechClient() override {
        // The client goes while its engine is still installed, so whatever its destructor calls
        // finds the engine there; only then is the engine taken away.
        client.reset();
        setSpeechEngine(nullptr);
    }
    void connect() {
        // A fatal assertion leaves only this helper, not the test that called it, so after a
        // failure here the test still runs on, unconnected.
        ASSERT_EQ(client->connect("Tarvel", 0x2A, 0xFAB4, 0), 0);
        // Fetched for its effect, not its value: the next report then starts a new text instead of
        // following "Open OK & Connect OK".
        client->getStatusText();
        engine.log.clear();
    }
    // The notification pushed and digested; the status text it left.
    std::string receive(const SmMessage& message) {
        client->receiveMessage(engine.push(message));
        return client->getStatusText();
    }

    // Declared before the client so that it is constructed first and destroyed last.
    ScriptedSpeechEngine engine;
    std::unique_ptr<VTProxy> client = std::make_unique<VTProxy>();
};

}  // namespace

TEST_F(SpeechClient, ConnectOpensConnectsAndSetsTheOptionsInOrder) {
    ASSERT_EQ(client->connect("Tarvel", 0x2A, 0xFAB4, 0), 0);
    // The window handle 0x2A appears in two forms, as sixteen hexadecimal digits in a string and
    // as the number 42.
    EXPECT_EQ(engine.log, connectCalls("0x000000000000002A", 42));
    EXPECT_EQ(client->connected, 1);
    EXPECT_STREQ(client->getStatusText(), "Open OK & Connect OK");
    EXPECT_EQ(client->user, "user");
    EXPECT_EQ(client->task, "task");
    EXPECT_EQ(client->language, "en_US");

    engine.log.clear();
    // A second connect succeeds without a single engine call; only the status text tells it from
    // the first.
    EXPECT_EQ(client->connect("Tarvel", 0x2A, 0xFAB4, 0), 0);
    EXPECT_TRUE(engine.log.empty());
    EXPECT_STREQ(client->getStatusText(), "Already Connected!");
}

TEST_F(SpeechClient, ConnectFailuresLeaveItUnconnected) {
    const struct {
        const char* call;
        int rc;
        std::string status;
        std::vector<std::string> lastCalls;
    } cases[] = {
        {"SmApiVersionCheck",
         SM_RC_OLD_VERSION,
         "This application requires a newer version ViaVoice",
         {"SmApiVersionCheck 4.0"}},
        {"SmOpen", SM_RC_NO_ENGINE, "Error on SmOpen: No speech engine is available, rc=1000", {}},
        {"SmConnect",
         SM_RC_MODEL_MISSING,
         "Open OKError on SmConnect: The acoustic model or dictionary is missing, rc=1012",
         {"SmClose"}},
    };
    for (const auto& c : cases) {
        // Each case has its own engine and client, so no return code, log entry or status text
        // carries over to the next. In the SmConnect case the earlier "Open OK" stays in front of
        // the error with no separator, and SmClose must come last: a session that was opened but
        // not connected is closed again.
        ScriptedSpeechEngine scripted;
        scripted.rc[c.call] = c.rc;
        setSpeechEngine(&scripted);
        VTProxy proxy;
        EXPECT_EQ(proxy.connect("Tarvel", 1, 0xFAB4, 0), c.rc) << c.call;
        EXPECT_EQ(proxy.connected, 0) << c.call;
        EXPECT_EQ(proxy.statusText.str(), c.status) << c.call;
        // An empty list means that the case makes no claim about the last call.
        if (!c.lastCalls.empty()) {
            EXPECT_EQ(scripted.log.back(), c.lastCalls.back()) << c.call;
        }
        // The scripted engine dies at the end of this pass, so the fixture's engine is put back
        // before the installed pointer can dangle.
        setSpeechEngine(&engine);
    }
}

TEST_F(SpeechClient, LanguageIsTheEnginesWhenItHasTheShapeElseUsEnglish) {
    const struct {
        std::optional<std::vector<std::string>> languages;
        const char* expected;
    } cases[] = {
        {std::vector<std::string>{"fr_FR", "en_US"}, "fr_FR"},
        {std::vector<std::string>{"english"}, "en_us"},
        {std::vector<std::string>{"en-US"}, "en_us"},
        {std::vector<std::string>{}, "en_us"},
        {std::nullopt, "en_us"},
    };
    // The first language listed counts, and only in the shape of "fr_FR": "en-US" has the right
    // length but a hyphen, so it falls back. The fallback is "en_us" in lower case, which tells it
    // from an engine's own "en_US".
    for (const auto& c : cases) {
        engine.connectReply.languages = c.languages;
        VTProxy proxy;
        ASSERT_EQ(proxy.connect("Tarvel", 1, 0xFAB4, 0), 0);
        EXPECT_EQ(proxy.language, c.expected);
    }
}

TEST_F(SpeechClient, StatusReportsAccumulateUntilFetchedAndStopAtTheirCapacity) {
    client->status(1, "Open OK");
    client->status(1, " & %s", "more");
    EXPECT_EQ(client->statusSeverity, 1);
    EXPECT_STREQ(client->getStatusText(), "Open OK & more");
    // The fetch just above ended the old text, so this report replaces it rather than being
    // appended.
    client->status(8, "fresh");
    EXPECT_STREQ(client->getStatusText(), "fresh");
    // An engine text full of format directives is only ever an argument.
    for (int i = 0; i < 100; ++i) client->status(4, " <%s>", "%s%n%d");
    // Each report adds 9 characters, so 100 would need 900. The text stops at 255, which is 28
    // whole reports and the first 3 characters of another.
    EXPECT_EQ(client->statusText.size(), 255u);
    EXPECT_EQ(client->statusText.str().substr(0, 9), " <%s%n%d>");
    for (int i = 0; i < 100; ++i) client->appendRecognized("%s", "word");
    EXPECT_EQ(client->recognizedText.size(), 255u);
}

TEST_F(SpeechClient, DefiningTheGrammar) {
    connect();
    EXPECT_EQ(client->defineGrammar("c:\\g.fsg", "g"), 1);
    EXPECT_EQ(engine.log,
              (std::vector<std::string>{"SmQueryVocabs", "SmDefineGrammar g c:\\g.fsg"}));

    engine.vocabs = {"other", "g"};
    engine.log.clear();
    // Zero here does not come from an engine error: the name was found among the vocabularies, so
    // SmDefineGrammar is not called at all.
    EXPECT_EQ(client->defineGrammar("c:\\g.fsg", "g"), 0);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"SmQueryVocabs"}));
    EXPECT_STREQ(client->getStatusText(), "Vocabulary <g> already defined");

    // Words missing from the dictionary: listed within the field, then "and more".
    engine.vocabs.clear();
    engine.rc["SmDefineGrammar"] = SM_RC_WORDS_NOT_IN_DICTIONARY;
    engine.vocWords.assign(3000, std::string(40, 'w'));
    EXPECT_EQ(client->defineGrammar("c:\\g.fsg", "g"), 0);
    const std::string& words = client->vocabWords.str();
    // Each word takes 44 characters with its quotes, comma and space, so 3000 of them would need
    // 132000. The list has to be cut short and still leave room for its closing words.
    EXPECT_LT(words.size(), 8000u);
    EXPECT_EQ(words.substr(0, 44), "\"" + std::string(40, 'w') + "\", ");
    EXPECT_EQ(words.substr(words.size() - 8), "and more");
    EXPECT_STREQ(client->getStatusText(),
                 "Error on SmDefineGrammar: Words of the grammar are not in the dictionary, rc=81");

    engine.vocWords = {"modeler"};
    // The list is started afresh by each call: nothing of the long one remains, and a list that
    // fits has no "and more".
    EXPECT_EQ(client->defineGrammar("c:\\g.fsg", "g"), 0);
    EXPECT_EQ(client->vocabWords.str(), "\"modeler\", ");
}

TEST_F(SpeechClient, FocusAndMicrophoneAcceptTheirHarmlessCodes) {
    connect();
    engine.rc["SmRequestFocus"] = SM_RC_MIC_OFF;
    engine.rc["SmMicOn"] = SM_RC_MIC_ALREADY_ON;
    // Neither scripted code stops the sequence: after SM_RC_MIC_OFF the microphone is still
    // switched on, and after SM_RC_MIC_ALREADY_ON the next word is still requested.
    EXPECT_EQ(client->requestFocus(), 1);
    EXPECT_EQ(engine.log,
              (std::vector<std::string>{"SmRequestFocus", "SmMicOn", "SmRecognizeNextWord"}));
    engine.rc["SmMicOff"] = SM_RC_MIC_ALREADY_OFF;
    engine.log.clear();
    // Stopping asks for the focus too, and SM_RC_MIC_OFF is still scripted for that call, so it
    // has to be accepted here as well.
    EXPECT_EQ(client->stopDictation(), 1);
    EXPECT_EQ(engine.log,
              (std::vector<std::string>{"SmRequestFocus", "SmMicOff", "SmSet 30 0",
                                        "SmDisableVocab stopcmd", "SmDisableVocab text"}));
    EXPECT_EQ(client->listening, 0);
    // The first stop cleared listening, so a repeated one is refused with a message.
    EXPECT_EQ(client->stopDictation(), 0);
    EXPECT_STREQ(client->getStatusText(), "Error: stopDictation() called while not recognizing");

    engine.rc["SmRequestFocus"] = SM_RC_NOT_CONNECTED;
    EXPECT_EQ(client->requestFocus(), 0);
    EXPECT_STREQ(client->getStatusText(),
                 "Error on SmRequestFocus: The session is not connected, rc=1003");
    client->disconnect();
    // The client is neither connected nor listening now; the message shows that the connection is
    // checked first.
    EXPECT_EQ(client->stopDictation(), 0);
    EXPECT_STREQ(client->getStatusText(), "Error: stopDictation() called while not connected");
}

TEST_F(SpeechClient, RecognisedPhrases) {
    connect();
    const struct {
        const char* what;
        SmMessage message;
        int32_t pending, value, type;
        const char* recognised;
        const char* phrase;
        const char* annotations;
        const char* statusPart;
    } cases[] = {
        {"a number on the second word", phrase({"w1", "w2", "w3"}, {none(), number(7), none()}), 1,
         7, 1, "w1 w2 w3", "w1 w2:7 w3", ":7 ",
         " Recognized: <w1> <w2> <w3> in vocabulary <tarvel>"},
        {"a text annotation", phrase({"w1"}, {text("hello")}), 1, 0, 4, "w1", "w1:hello", "hello ",
         " <w1>"},
        {"more annotations than words", phrase({"w1"}, {none(), number(3)}), 0, 0, 1, "", "", "",
         "Word/Annotation count mismatch in VTProxy::processRecognizedPhrase()"},
        {"not recognised", phrase({"the"}, {none()}, SM_PHRASE_UNRECOGNIZED), 0, 0, 1, "?? the",
         "??the", "", " ?? Recognized: <the>"},
        {"an unknown annotation type", phrase({"w1"}, {{3, 0, {}}}), 0, 0, 3, "w1", "w1", "",
         "UNKNOWN ANNOTATION TYPE! type = 3"},
    };
    for (const auto& c : cases) {
        // Reset by hand so that a case expecting 0 does not depend on the 7 left by the first one.
        client->annotationValue = 0;
        const std::string status = receive(c.message);
        EXPECT_EQ(client->annotationPending, c.pending) << c.what;
        EXPECT_EQ(client->annotationValue, c.value) << c.what;
        EXPECT_EQ(client->annotationType, c.type) << c.what;
        // The mismatch case expects all three texts empty although the phrase before it filled
        // them, so they are cleared for each phrase, even one that is then rejected.
        EXPECT_EQ(client->recognizedText.str(), c.recognised) << c.what;
        EXPECT_EQ(client->phraseText.str(), c.phrase) << c.what;
        EXPECT_EQ(client->annotationText.str(), c.annotations) << c.what;
        EXPECT_NE(status.find(c.statusPart), std::string::npos) << c.what << ": " << status;
    }
    // Each phrase asks for the next one, unless it failed.
    EXPECT_EQ(std::count(engine.log.begin(), engine.log.end(), "SmRecognizeNextWord"), 4);

    // Long words fill the texts to their capacity and no further.
    receive(phrase(std::vector<std::string>(40, std::string(30, 'x')),
                   std::vector<SmAnnotation>(40, number(123456))));
    // The 40 annotated words would need 1519 characters here, the plain words 1239 and the
    // annotations, at 8 characters each, 320, so all three texts overflow their capacity.
    EXPECT_EQ(client->phraseText.size(), 511u);
    EXPECT_EQ(client->recognizedText.size(), 255u);
    EXPECT_EQ(client->annotationText.size(), 255u);
}

TEST_F(SpeechClient, Notifications) {
    connect();
    // Set by hand so that the microphone-off notification further down has something to clear.
    client->listening = 1;
    const struct {
        const char* what;
        SmMessage message;
        const char* status;
    } cases[] = {
        {"engine info", engineError(0),
         "SM_RC_AUDIO_FAILURESM_REPORT_ENGINE_ERROR*** SM_ENGINE_INFO: 1011 ***"},
        {"engine warning", engineError(1),
         "SM_RC_AUDIO_FAILURESM_REPORT_ENGINE_ERROR*** SM_ENGINE_WARNING: 1011 ***"},
        {"engine error", engineError(2),
         "SM_RC_AUDIO_FAILURESM_REPORT_ENGINE_ERROR*** SM_ENGINE_ERROR: 1011 ***"},
        {"terminal", engineError(3),
         "SM_RC_AUDIO_FAILURESM_REPORT_ENGINE_ERROR*** SM_ENGINE_TERMINAL_ERROR: 1011 ***"},
        {"unknown severity", engineError(9),
         "SM_RC_AUDIO_FAILURESM_REPORT_ENGINE_ERROR*** UNKNOWN SEVERITY: 1011 ***"},
        {"no severity", engineError(std::nullopt),
         "SM_RC_AUDIO_FAILURESM_REPORT_ENGINE_ERROR*** SM_REPORT_ENGINE_ERROR SmGetSeverityFailed, "
         "rc=1006"},
        {"focus granted", message(SM_FOCUS_GRANTED), "SM_FOCUS_GRANTED"},
        {"focus lost", message(SM_FOCUS_LOST), "SM_FOCUS_LOST"},
        {"utterance", message(SM_UTTERANCE_COMPLETED), "SM_UTTERANCE_COMPLETED"},
        {"speech too low", engineState(15), "SM_NOTIFY_SPEECH_TOO_LOW"},
        {"speech too high", engineState(16), "SM_NOTIFY_SPEECH_TOO_HIGH"},
        {"unexpected", message(999), "*** Received unexpected SM message *** type = 999"},
    };
    // One notification can make several reports: an engine error leaves the code's name, the
    // notification's name and the severity run together in one text.
    for (const auto& c : cases) EXPECT_EQ(receive(c.message), c.status) << c.what;

    // Microphone changes report nothing; they show only in micState and in listening, which
    // follows the microphone both ways.
    EXPECT_EQ(receive(micState(SM_MIC_OFF_STATE)), "");
    EXPECT_EQ(client->listening, 0);
    EXPECT_EQ(client->micState, SM_MIC_OFF_STATE);
    receive(micState(SM_MIC_ON));
    EXPECT_EQ(client->listening, 1);

    EXPECT_EQ(receive(focus("Tarvel - hWnd=0x000000000000002A", 1)),
              "Speech focus state change caused by [Tarvel - hWnd=0x000000000000002A] - "
              "SM_NOTIFY_FOCUS_GRANTED");
    EXPECT_EQ(client->focusState, 1);
    // A release caused by another client is reported but leaves focusState at 1. The earlier
    // change carried this client's own name and window handle, as given to connect().
    EXPECT_EQ(receive(focus("Other", 3)),
              "Speech focus state change caused by [Other] - SM_NOTIFY_FOCUS_RELEASED");
    EXPECT_EQ(client->focusState, 1);

    // No message was pushed under this handle, so the engine's refusal must end up in the status
    // text.
    client->receiveMessage(12345);
    EXPECT_STREQ(client->getStatusText(),
                 "Error on SmReceiveMsg: No message is kept under this handle, rc=1005");

    // The engine asks to detach: the session ends.
    engine.log.clear();
    EXPECT_EQ(receive(message(SM_REQUEST_DETACH)), "SM_REQUEST_DETACH");
    EXPECT_EQ(client->connected, 0);
    EXPECT_EQ(engine.log.back(), "SmClose");
    // Unconnected, nothing is read.
    engine.log.clear();
    client->receiveMessage(engine.push(message(SM_FOCUS_GRANTED)));
    // Even the call that would fetch the message is absent, so the connection is checked before
    // the engine is asked.
    EXPECT_TRUE(engine.log.empty());
}
