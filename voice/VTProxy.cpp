/*
 * Holds one session with the speech engine: it opens and closes the connection, defines and
 * enables grammars, switches the microphone and turns the engine's notifications into text and
 * numbers. A successful connect comes first, since receiveMessage drops whatever arrives without a
 * connection; after that it routes each message by its type. The handlers leave their results in
 * shared fields, where pending flags tell whether a text or number is still waiting to be fetched.
 * Failures come back as a code or 0, and status describes them in one text that grows until it is
 * read.
 */
#include "voice/VTProxy.h"

#include <cstring>

namespace {

// The severity that status gets for failures; ordinary reports pass lower numbers, and
// receiveMessage passes 255 for an empty text.
constexpr int32_t kError = 8;
// The vocabulary words list stops growing before this many characters, then says "and more".
constexpr size_t kVocabWordsRoom = 7991;

// Any other state still gives a name, so the result can go straight into a %s.
const char* focusStateName(int32_t state) {
    switch (state) {
        case SM_FOCUS_REQUESTED:
            return "SM_NOTIFY_FOCUS_REQUESTED";
        case SM_FOCUS_STATE_GRANTED:
            return "SM_NOTIFY_FOCUS_GRANTED";
        case SM_FOCUS_DENIED:
            return "SM_NOTIFY_FOCUS_DENIED";
        case SM_FOCUS_RELEASED:
            return "SM_NOTIFY_FOCUS_RELEASED";
        default:
            return "SM_NOTIFY_FOCUS_UNKNOWN";
    }
}

// Checks the shape only, two characters, an underscore and two more: "en_us" passes, "en-us" and
// "english" do not.
bool isLanguage(const std::string& text) {
    return text.size() == 5 && text[2] == '_';
}

}  // namespace

VTProxy::VTProxy() = default;

// currentWord points into wordList, so it is cleared along with the list. disconnect does nothing
// but leave a status when no session is open.
VTProxy::~VTProxy() {
    wordList.removeAll();
    currentWord = nullptr;
    disconnect();
}

// While the text is unread, each call adds to it: "Open OK" and then " & Connect OK" read as "Open
// OK & Connect OK". Once getStatusText has cleared statusPending, the next call starts a new text.
// statusSeverity is that of the latest call alone, even when the text before it reports an error.
void VTProxy::status(int32_t severity, const char* format, ...) {
    if (!statusPending) statusText.clear();
    statusText.truncate(statusAppend);
    va_list args;
    va_start(args, format);
    statusText.appendv(format, args);
    va_end(args);
    statusPending = 1;
    statusAppend = statusText.size();
    statusSeverity = severity;
}

void VTProxy::appendRecognized(const char* format, ...) {
    if (recognizedPending)
        recognizedText.append(" ");
    else
        recognizedText.clear();
    va_list args;
    va_start(args, format);
    recognizedText.appendv(format, args);
    va_end(args);
    recognizedPending = 1;
}

// The format must take a %s and then a %d, in that order: the description of the code, then the
// code.
void VTProxy::callError(const char* format, int rc) {
    status(kError, format, SmReturnRcDescription(rc), rc);
}

// Lets a step succeed when the engine was already in the wanted state, such as a microphone that
// is already on. Any other code is reported through callError.
bool VTProxy::accepted(int rc, int harmless, const char* format) {
    if (rc == SM_RC_OK || rc == harmless) return true;
    callError(format, rc);
    return false;
}

bool VTProxy::askForNextWord() {
    SmMsg reply;
    // SM_RC_OK as the harmless code means that no failure is let through here.
    return accepted(SmRecognizeNextWord(&reply), SM_RC_OK,
                    "Error on SmRecognizeNextWord: %s, rc=%d");
}

// --- Session

int VTProxy::connect(const char* name, uintptr_t window, int32_t connectionId, intptr_t v) {
    // An open session is kept as it is, with its name and window; the arguments of the second call
    // are not used.
    if (connected) {
        status(1, "Already Connected!");
        return 0;
    }
    std::string version;
    int rc = SmApiVersionCheck("4.0", &version);
    // Only this code stops the connection here; after any other result SmOpen is still tried.
    if (rc == SM_RC_OLD_VERSION) {
        status(kError, "This application requires a newer version ViaVoice");
        return rc;
    }
    // The whole handle, whatever its width.
    char handle[2 + 2 * sizeof(uintptr_t) + 1];
    // Two digits for each byte, padded with zeros: with 8-byte handles, 0x10 gives
    // "0x0000000000000010".
    std::snprintf(handle, sizeof handle, "0x%0*llX", int(2 * sizeof(uintptr_t)),
                  static_cast<unsigned long long>(window));
    // Kept in a field because focusNotification compares it with the application that each focus
    // change names. The handle tells two windows of the same program apart.
    applicationName = std::string(name) + " - hWnd=" + handle;

    rc = SmOpen({SmArg::ofText("applicationName", applicationName),
                 SmArg::ofNumber("windowHandle", static_cast<intptr_t>(window)),
                 SmArg::ofNumber("connectionId", connectionId)});
    if (rc != SM_RC_OK) {
        callError("Error on SmOpen: %s, rc=%d", rc);
        return rc;
    }
    status(1, "Open OK");
    SmMsg reply;
    rc = SmConnect({SmArg::ofText("userId", ""), SmArg::ofText("enrollId", ""),
                    SmArg::ofText("task", ""), SmArg::ofNumber("recognize", 1)},
                   &reply);
    if (rc != SM_RC_OK) {
        callError("Error on SmConnect: %s, rc=%d", rc);
        // Undoes SmOpen here, because connected is still 0 and disconnect would return without
        // closing anything.
        SmClose();
        return rc;
    }
    // Set before queryUser, which asks for the languages only when connected.
    connected = 1;
    queryUser(reply);
    status(1, " & Connect OK");
    // The results of these settings are not looked at: connect returns the code of SmConnect
    // whatever they give.
    SmSet(1, v, &reply);
    SmSet(12, 1, &reply);
    SmSet(15, 1, &reply);
    SmSet(14, 1, &reply);
    SmSet(16, 1, &reply);
    return rc;
}

// A name that cannot be read keeps its earlier value, while language is worked out anew each time.
// Only the first language listed is considered; if it is absent or not of the expected shape,
// "en_us" stands.
void VTProxy::queryUser(const SmMsg& reply) {
    const char* text = nullptr;
    if (SmGetUserId(reply, &text) == SM_RC_OK) user = text;
    if (SmGetEnrollId(reply, &text) == SM_RC_OK) enrollment = text;
    if (SmGetTask(reply, &text) == SM_RC_OK) task = text;
    language.clear();
    if (connected) {
        uint32_t count = 0;
        const std::string* languages = nullptr;
        if (SmGetLanguages(reply, &count, &languages) == SM_RC_OK && count > 0 &&
            isLanguage(languages[0]))
            language = languages[0];
    }
    if (language.empty()) language = "en_us";
}

void VTProxy::disconnect() {
    if (!connected) {
        status(1, "Already Disconnected!");
        return;
    }
    // The microphone goes off while the connection still exists. A failure here does not stop the
    // disconnection.
    if (listening) micOff();
    SmMsg reply;
    if (SmDisconnect(0, nullptr, &reply) != SM_RC_OK)
        status(kError, "Error disconnecting from engine");
    // SmClose is tried even when SmDisconnect failed. connected drops only when it succeeds, so
    // after a failed close a later call can try again.
    if (SmClose() != SM_RC_OK)
        status(kError, "Error closing");
    else
        connected = 0;
}

// --- Vocabulary

bool VTProxy::isVocabDefined(const char* vocabulary, bool& defined) {
    // The return value tells whether the engine could be asked; the answer itself is in defined,
    // which stays false on failure.
    defined = false;
    SmMsg reply;
    int rc = SmQueryVocabs(&reply);
    if (rc != SM_RC_OK) {
        callError("Error on SmQueryVocabs: %s, rc=%d", rc);
        return false;
    }
    uint32_t count = 0;
    const std::string* names = nullptr;
    rc = SmGetVocabList(reply, &count, &names);
    if (rc != SM_RC_OK) {
        callError("Error on SmGetVocabList: %s, rc=%d", rc);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
        if (names[i] == vocabulary) defined = true;
    return true;
}

// Returns 1 only when this call defined the grammar. A vocabulary that already exists also gives
// 0, but with severity 3 instead of an error, so 0 alone does not mean that the vocabulary cannot
// be enabled.
int VTProxy::defineGrammar(const char* path, const char* vocabulary) {
    bool defined = false;
    if (!isVocabDefined(vocabulary, defined)) return 0;
    if (defined) {
        status(3, "Vocabulary <%s> already defined", vocabulary);
        return 0;
    }
    SmMsg reply;
    const int rc = SmDefineGrammar(vocabulary, path, 0, &reply);
    if (rc == SM_RC_OK) return 1;
    // The reply of the failed call carries the words that the dictionary lacks. They are gathered
    // in vocabWords for the user, and the definition still counts as failed.
    if (rc == SM_RC_WORDS_NOT_IN_DICTIONARY) {
        uint32_t count = 0;
        const std::string* words = nullptr;
        const int wordsRc = SmGetVocWords(reply, &count, &words);
        if (wordsRc != SM_RC_OK) {
            callError("Error on SmGetVocWords: %s, rc=%d", wordsRc);
        } else if (count > 0) {
            vocabWords.clear();
            for (uint32_t i = 0; i < count; ++i) {
                // Tested before the word is added: with 7980 characters gathered, a word of 11
                // reaches 7991, so "and more" is written in its place and the list ends.
                if (vocabWords.size() + words[i].size() >= kVocabWordsRoom) {
                    vocabWords.append("and more");
                    break;
                }
                vocabWords.appendf("\"%s\", ", words[i].c_str());
            }
        }
    }
    callError("Error on SmDefineGrammar: %s, rc=%d", rc);
    return 0;
}

int VTProxy::enableVocab(const char* vocabulary) {
    SmMsg reply;
    const int rc = SmEnableVocab(vocabulary, &reply);
    if (rc != SM_RC_OK) {
        // Calls status directly because callError has no place for the vocabulary's name.
        status(kError, "Error on SmEnableVocab of <%s>: %s, rc=%d", vocabulary,
               SmReturnRcDescription(rc), rc);
        return 0;
    }
    return 1;
}

// --- Focus and microphone

int VTProxy::requestFocus() {
    SmMsg reply;
    const int rc = SmRequestFocus(&reply);
    // Granted focus counts as listening at once. If the engine answers that the microphone is off,
    // listening begins only when micOn succeeds.
    if (rc == SM_RC_OK)
        listening = 1;
    else if (rc == SM_RC_MIC_OFF) {
        if (micOn()) listening = 1;
    } else
        callError("Error on SmRequestFocus: %s, rc=%d", rc);
    // On failure this is the earlier value, so it is 1 if listening had already begun.
    return listening;
}

// Succeeds only when the microphone is on and the next word has been asked for; one already on
// still leads to that request. listening is not set here: requestFocus does it, or the engine's
// SM_MIC_STATE message.
int VTProxy::micOn() {
    SmMsg reply;
    return accepted(SmMicOn(&reply), SM_RC_MIC_ALREADY_ON, "Error on SmMicOn: %s, rc=%d") &&
           askForNextWord();
}

// The steps run in order and the first failure ends them, leaving listening unchanged. It is
// cleared only after the last step succeeds.
int VTProxy::micOff() {
    SmMsg reply;
    if (!accepted(SmRequestFocus(&reply), SM_RC_MIC_OFF, "Error on SmRequestFocus: %s, rc=%d") ||
        !accepted(SmMicOff(&reply), SM_RC_MIC_ALREADY_OFF, "Error on SmMicOff: %s, rc=%d") ||
        !accepted(SmSet(30, 0, &reply), SM_RC_OK, "Error on SmSet: %s, rc=%d"))
        return 0;
    listening = 0;
    return 1;
}

int VTProxy::stopDictation() {
    if (!connected) {
        status(kError, "Error: stopDictation() called while not connected");
        return 0;
    }
    if (!listening) {
        status(kError, "Error: stopDictation() called while not recognizing");
        return 0;
    }
    // The microphone goes off before the vocabularies are disabled. If disabling one then fails,
    // the result is 0 although listening has already ended.
    if (!micOff()) return 0;
    for (const char* vocabulary : {"stopcmd", "text"}) {
        if (!*vocabulary) continue;
        SmMsg reply;
        const int rc = SmDisableVocab(vocabulary, &reply);
        if (rc != SM_RC_OK) {
            callError("Error on SmDisableVocab: %s, rc=%d", rc);
            return 0;
        }
    }
    return 1;
}

// --- What the user reads

const char* VTProxy::getStatusText() {
    // Marks the text as read but does not erase it: it can be read again until the next status
    // call replaces it.
    statusPending = 0;
    return statusText.c_str();
}

const char* VTProxy::getRecognizedText() {
    recognizedPending = 0;
    return recognizedText.c_str();
}

int32_t VTProxy::getAnnotation() {
    // The value stays after it is fetched, so a caller has to look at annotationPending before
    // this call clears it.
    annotationPending = 0;
    return annotationValue;
}

void VTProxy::resetWords() {
    wordsChanged = 0;
    currentWord = static_cast<CvoiceWord*>(wordList.last());
}

// --- Notifications

void VTProxy::receiveMessage(SmHandle handle) {
    // A number left from an earlier phrase never runs with a later message.
    annotationPending = 0;
    // The message is not even read without a connection, which includes the time after a detach
    // request has been carried out.
    if (!connected) return;
    SmMsg msg;
    int rc = SmReceiveMsg(handle, &msg);
    if (rc != SM_RC_OK) {
        callError("Error on SmReceiveMsg: %s, rc=%d", rc);
        return;
    }
    int32_t type = 0, code = 0;
    SmGetMsgType(msg, &type);
    SmGetRc(msg, &code);
    // Resets the severity to 255 and, with the flags cleared, makes the first report of this
    // message start a new text. A status still unread stays in place until such a report comes.
    status(255, "%s", "");
    statusPending = 0;
    recognizedPending = 0;
    // The message's own code is named first, and what the handler reports is added after it.
    // Recognized text is exempt from this.
    if (code != SM_RC_OK && type != SM_RECOGNIZED_TEXT) {
        const char* name = nullptr;
        if (SmGetRcName(msg, &name) == SM_RC_OK) status(kError, "%s", name);
    }
    switch (type) {
        // These types are expected and need no action; without these cases they would be reported
        // as unexpected.
        case 66:
        case 73:
        case 108:
            break;
        case SM_RECOGNIZED_TEXT:
            onRecognizedText(msg);
            break;
        case SM_RECOGNIZED_WORD:
            // Added after the more exact error that the handler has already put in the text.
            if (!onRecognizedWord(msg)) status(kError, "Error on SmRecognizeNextWord");
            break;
        case SM_UTTERANCE_COMPLETED:
            status(1, "SM_UTTERANCE_COMPLETED");
            break;
        case SM_REPORT_ENGINE_ERROR:
            engineError(msg, code);
            break;
        case SM_FOCUS_LOST:
            status(1, "SM_FOCUS_LOST");
            break;
        case SM_FOCUS_GRANTED:
            status(1, "SM_FOCUS_GRANTED");
            break;
        case SM_REQUEST_DETACH:
            status(1, "SM_REQUEST_DETACH");
            // After a successful close, connected is 0 and later messages are dropped.
            disconnect();
            break;
        case SM_AUDIO_LEVEL:
            SmGetAudioLevel(msg, &audioLevel);
            break;
        case SM_MIC_STATE:
            // The engine's word overrides what requestFocus or micOff assumed. A state that is
            // neither on nor off leaves listening alone.
            if (SmGetMicState(msg, &micState) == SM_RC_OK) {
                if (micState == SM_MIC_ON) listening = 1;
                if (micState == SM_MIC_OFF_STATE) listening = 0;
            }
            break;
        case SM_FOCUS_NOTIFICATION:
            focusNotification(msg);
            break;
        case SM_ENGINE_STATE:
            if (SmGetEngineState(msg, &engineState) == SM_RC_OK) {
                if (engineState == SM_ENGINE_SPEECH_TOO_LOW) status(1, "SM_NOTIFY_SPEECH_TOO_LOW");
                if (engineState == SM_ENGINE_SPEECH_TOO_HIGH)
                    status(1, "SM_NOTIFY_SPEECH_TOO_HIGH");
            }
            break;
        case SM_REQUEST_MIC_ON:
            status(1, "SM_REQUEST_MIC_ON");
            micOn();
            break;
        case SM_REQUEST_MIC_OFF:
            status(1, "SM_REQUEST_MIC_OFF");
            micOff();
            break;
        case SM_RECOGNIZED_PHRASE:
            if (!processRecognizedPhrase(msg)) status(kError, "Error on SM_RECOGNIZED_PHRASE");
            break;
        default:
            status(kError, "*** Received unexpected SM message *** type = %d", type);
            break;
    }
}

// The severity chooses the wording and rc is the number shown. Without a readable severity, the
// code from reading it is shown instead and rc is left out.
void VTProxy::engineError(const SmMsg& msg, int32_t rc) {
    status(kError, "SM_REPORT_ENGINE_ERROR");
    int32_t severity = 0;
    const int severityRc = SmGetSeverity(msg, &severity);
    if (severityRc != SM_RC_OK) {
        status(kError, "*** SM_REPORT_ENGINE_ERROR SmGetSeverityFailed, rc=%d", severityRc);
        return;
    }
    switch (severity) {
        case SM_SEVERITY_INFO:
            status(kError, "*** SM_ENGINE_INFO: %d ***", rc);
            break;
        case SM_SEVERITY_WARNING:
            status(kError, "*** SM_ENGINE_WARNING: %d ***", rc);
            break;
        case SM_SEVERITY_ERROR:
            status(kError, "*** SM_ENGINE_ERROR: %d ***", rc);
            break;
        case SM_SEVERITY_TERMINAL:
            status(kError, "*** SM_ENGINE_TERMINAL_ERROR: %d ***", rc);
            break;
        default:
            status(kError, "*** UNKNOWN SEVERITY: %d ***", rc);
            break;
    }
}

void VTProxy::focusNotification(const SmMsg& msg) {
    int32_t state = 0;
    const char* application = nullptr;
    if (SmGetFocusState(msg, &state) != SM_RC_OK || SmGetApplication(msg, &application) != 0)
        return;
    status(1, "Speech focus state change caused by [%s] - %s", application, focusStateName(state));
    // Changes of other programs are reported too, but only one that carries this session's full
    // name, handle included, alters focusState.
    if (applicationName == application) focusState = state;
}

// Firm words are stored in wordList for good, while infirm ones are only gathered in infirmText,
// which each message rebuilds. An empty word is noise and is stored in neither.
void VTProxy::onRecognizedText(const SmMsg& msg) {
    infirmText.clear();
    uint32_t count = 0;
    const SmWord* words = nullptr;
    if (SmGetFirmWords(msg, &count, &words) == SM_RC_OK) {
        for (uint32_t i = 0; i < count; ++i) {
            if (words[i].text.empty())
                status(1, "Rejected noise");
            else
                storeWords(words[i]);
        }
    }
    if (SmGetInfirmWords(msg, &count, &words) == SM_RC_OK) {
        for (uint32_t i = 0; i < count; ++i) {
            if (words[i].text.empty()) {
                status(1, "Rejected noise");
                continue;
            }
            infirmText.append(words[i].text);
            infirmText.append(" ");
        }
    }
}

void VTProxy::storeWords(const SmWord& word) {
    wordList.last();
    wordList.add(new CvoiceWord(word.text, word.id, static_cast<uint32_t>(wordOffset)));
    // The offset counts the letters of the words and no spaces: after "tile" at 0, "the" starts at
    // 4 and the next word at 7. Only the low 16 bits of a length are added.
    wordOffset += static_cast<int32_t>(static_cast<uint16_t>(word.text.size()));
    wordsChanged = 1;
}

int VTProxy::onRecognizedWord(const SmMsg& msg) {
    uint32_t count = 0;
    const SmWord* words = nullptr;
    int rc = SmGetFirmWords(msg, &count, &words);
    if (rc != SM_RC_OK) {
        callError("Error on SmGetFirmWords: %s, rc=%d", rc);
        // With no words to go through, the method still reaches the request for the next word, so
        // one unreadable message does not end recognition.
        count = 0;
    }
    // Cleared here as well as in appendRecognized, which is not called for a message without
    // words.
    recognizedText.clear();
    phraseText.clear();
    annotationText.clear();
    annotationType = SM_ANNOTATION_NONE;
    for (uint32_t i = 0; i < count; ++i) {
        const SmWord& word = words[i];
        // Both must be empty for an unrecognised word; one with just its text missing is handled
        // like any other.
        if (word.text.empty() && word.vocab.empty()) {
            appendRecognized("%s", "??");
            vocabName.assign("??");
            status(4, " [ ?? Unrecognized Word ]");
            continue;
        }
        appendRecognized("%s", word.text.c_str());
        vocabName.assign(word.vocab);
        status(4, " [ Recognized: <%s> in vocabulary <%s> ]", word.text.c_str(),
               word.vocab.c_str());
        // A word from this vocabulary is a command to stop, whatever the word is.
        if (word.vocab == "stopcmd") stopDictation();
    }
    return askForNextWord() ? 1 : 0;
}

// Returns 1 only when the words, state and annotations could be read and the next word was asked
// for. The pending number is cleared first, so a failure on the way leaves none behind.
int VTProxy::processRecognizedPhrase(const SmMsg& msg) {
    annotationText.clear();
    annotationPending = 0;
    annotationType = SM_ANNOTATION_NONE;
    uint32_t count = 0;
    const SmWord* words = nullptr;
    int rc = SmGetFirmWords(msg, &count, &words);
    if (rc != SM_RC_OK) {
        callError("Error on SmGetFirmWords: %s, rc=%d", rc);
        return 0;
    }
    recognizedText.clear();
    phraseText.clear();
    int32_t state = 0;
    rc = SmGetPhraseState(msg, &state);
    if (rc != SM_RC_OK) {
        callError("Error on SmGetPhraseState: %s, rc=%d", rc);
        return 0;
    }
    // Only marks the texts. The loop below still runs, so a number carried by an unrecognised
    // phrase still becomes pending here.
    if (state & SM_PHRASE_UNRECOGNIZED) {
        appendRecognized("%s", "??");
        vocabName.assign("??");
        phraseText.assign("??");
        status(4, " ??");
    }
    uint32_t annotationCount = 0;
    const SmAnnotation* annotations = nullptr;
    rc = SmGetAnnotations(msg, &annotationCount, &annotations);
    if (rc != SM_RC_OK) {
        callError("Error on SmGetAnnotations: %s, rc=%d", rc);
        return 0;
    }
    // The loop uses one index for both arrays, so unequal counts would pair words wrongly or read
    // past the shorter array.
    if (annotationCount != count) {
        status(kError, "Word/Annotation count mismatch in VTProxy::processRecognizedPhrase()");
        return 0;
    }
    status(4, " Recognized:");
    for (uint32_t i = 0; i < count; ++i) {
        const SmWord& word = words[i];
        const SmAnnotation& annotation = annotations[i];
        appendRecognized("%s", word.text.c_str());
        phraseText.append(word.text);
        status(4, " <%s>", word.text.c_str());
        // Ends as the type of the last word's annotation, even when an earlier word carried the
        // number.
        annotationType = annotation.type;
        switch (annotation.type) {
            case SM_ANNOTATION_NUMBER:
                // The last number wins: words carrying 4 and 9 leave 9 here, while annotationText
                // keeps both as ":4 :9 ".
                annotationValue = annotation.number;
                annotationText.appendf(":%d ", annotation.number);
                phraseText.appendf(":%d", annotation.number);
                annotationPending = 1;
                break;
            case SM_ANNOTATION_TEXT:
                annotationText.append(annotation.text);
                annotationText.append(" ");
                phraseText.appendf(":%s", annotation.text.c_str());
                annotationPending = 1;
                break;
            case SM_ANNOTATION_NONE:
            case SM_ANNOTATION_EMPTY:
                break;
            default:
                status(kError, "UNKNOWN ANNOTATION TYPE! type = %d", annotation.type);
                break;
        }
        // Only between words: "say it" with 9 on its last word gives "say it:9".
        if (i + 1 < count) phraseText.append(" ");
    }
    const char* vocabulary = nullptr;
    rc = SmGetVocabName(msg, &vocabulary);
    if (rc != SM_RC_OK) {
        // A missing vocabulary name is reported but does not fail the phrase; the next word is
        // still asked for.
        callError("Error on SmGetVocabName: %s, rc=%d", rc);
    } else {
        vocabName.assign(vocabulary);
        status(5, " in vocabulary <%s>", vocabulary);
    }
    return askForNextWord() ? 1 : 0;
}
