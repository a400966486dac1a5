#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The speech layer: the calls the voice client makes to a speech-recognition engine, with their
// return codes and the messages the engine answers with. One session at a time, the default one:
// no call takes a session handle. Calls go to the installed engine (setSpeechEngine); with none
// installed every call answers SM_RC_NO_ENGINE.
//
// Synchronous calls answer through a reply message; asynchronous notifications are kept by the
// engine under a handle, posted to the session's window as (connection id, handle), and read back
// with SmReceiveMsg, which hands the message over once. Messages are read with the SmGet* getters.

// Return codes.
enum SmReturnCode : int {
    SM_RC_OK = 0,
    SM_RC_MIC_ALREADY_ON = 4,
    SM_RC_MIC_ALREADY_OFF = 5,
    SM_RC_WORDS_NOT_IN_DICTIONARY = 81,  // SmGetVocWords lists the words
    SM_RC_MIC_OFF = 171,                 // the focus is granted with the microphone off
    SM_RC_OLD_VERSION = 201,
    // The layer's own.
    SM_RC_NO_ENGINE = 1000,
    SM_RC_NOT_OPEN,
    SM_RC_ALREADY_OPEN,
    SM_RC_NOT_CONNECTED,
    SM_RC_INVALID_ARGUMENT,
    SM_RC_INVALID_HANDLE,
    SM_RC_NO_DATA,
    SM_RC_UNKNOWN_VOCAB,
    SM_RC_VOCAB_DEFINED,
    SM_RC_NO_AUDIO_INPUT,
    SM_RC_AUDIO_FILE_UNUSABLE,
    SM_RC_AUDIO_FAILURE,
    SM_RC_MODEL_MISSING,
    SM_RC_GRAMMAR_UNREADABLE,
    SM_RC_GRAMMAR_MALFORMED,
};

// Message types.
enum SmMessageType : int32_t {
    SM_RECOGNIZED_TEXT = 105,
    SM_RECOGNIZED_WORD = 106,
    SM_UTTERANCE_COMPLETED = 107,
    SM_REPORT_ENGINE_ERROR = 113,
    SM_FOCUS_LOST = 114,
    SM_FOCUS_GRANTED = 115,
    SM_REQUEST_DETACH = 116,
    SM_AUDIO_LEVEL = 117,
    SM_MIC_STATE = 119,
    SM_FOCUS_NOTIFICATION = 120,
    SM_ENGINE_STATE = 121,
    SM_REQUEST_MIC_ON = 122,
    SM_REQUEST_MIC_OFF = 123,
    SM_RECOGNIZED_PHRASE = 175,
};

// Values some messages carry.
enum : int32_t {
    SM_MIC_ON = 0,
    SM_MIC_OFF_STATE = 1,
    SM_FOCUS_REQUESTED = 0,
    SM_FOCUS_STATE_GRANTED = 1,
    SM_FOCUS_DENIED = 2,
    SM_FOCUS_RELEASED = 3,
    SM_SEVERITY_INFO = 0,
    SM_SEVERITY_WARNING = 1,
    SM_SEVERITY_ERROR = 2,
    SM_SEVERITY_TERMINAL = 3,
    SM_PHRASE_UNRECOGNIZED = 2,  // the phrase-state bit of a phrase that matched no command
    SM_ANNOTATION_NONE = 1,
    SM_ANNOTATION_NUMBER = 2,
    SM_ANNOTATION_TEXT = 4,
    SM_ANNOTATION_EMPTY = 8,
    SM_ENGINE_SPEECH_TOO_LOW = 15,
    SM_ENGINE_SPEECH_TOO_HIGH = 16,
};

struct SmWord {
    std::string text;
    uint32_t id = 0;
    std::string vocab;
};

struct SmAnnotation {
    int32_t type = SM_ANNOTATION_NONE;
    int32_t number = 0;
    std::string text;
};

// One message; a field that is absent makes its getter answer SM_RC_NO_DATA.
struct SmMessage {
    int32_t type = 0;
    int32_t rc = SM_RC_OK;
    std::optional<std::vector<SmWord>> firmWords, infirmWords;
    std::optional<std::vector<SmAnnotation>> annotations;
    std::optional<int32_t> phraseState, severity, micState, focusState, engineState;
    std::optional<int16_t> audioLevel;
    std::optional<std::string> vocabName, application, userId, enrollId, task;
    std::optional<std::vector<std::string>> languages, vocabList, vocWords;
};

using SmMsg = std::shared_ptr<const SmMessage>;
using SmHandle = uintptr_t;

// A named argument of SmOpen and SmConnect: a text or a number.
struct SmArg {
    const char* name;
    std::string text;
    intptr_t value = 0;
    bool isNumber = false;

    static SmArg ofText(const char* name, std::string text) { return {name, std::move(text)}; }
    static SmArg ofNumber(const char* name, intptr_t value) { return {name, {}, value, true}; }
};

// The argument of that name, or null.
const SmArg* findSmArg(const std::vector<SmArg>& args, const char* name);

// What an engine does with each call; the Sm* functions below forward to the installed one.
class CspeechEngine {
public:
    virtual ~CspeechEngine() = default;
    virtual int versionCheck(const char* wanted, std::string* version) = 0;
    virtual int open(const std::vector<SmArg>& args) = 0;
    virtual int connect(const std::vector<SmArg>& args, SmMsg* reply) = 0;
    virtual int disconnect(SmMsg* reply) = 0;
    virtual int close() = 0;
    virtual int set(int option, intptr_t value, SmMsg* reply) = 0;
    virtual int queryVocabs(SmMsg* reply) = 0;
    virtual int defineGrammar(const char* vocab, const char* path, SmMsg* reply) = 0;
    virtual int enableVocab(const char* vocab, SmMsg* reply) = 0;
    virtual int disableVocab(const char* vocab, SmMsg* reply) = 0;
    virtual int requestFocus(SmMsg* reply) = 0;
    virtual int micOn(SmMsg* reply) = 0;
    virtual int micOff(SmMsg* reply) = 0;
    virtual int recognizeNextWord(SmMsg* reply) = 0;
    virtual int receiveMsg(SmHandle handle, SmMsg* reply) = 0;
};

// Installs an engine (not owned); null leaves none.
void setSpeechEngine(CspeechEngine* engine);
CspeechEngine* speechEngine();

int SmApiVersionCheck(const char* wanted, std::string* version);
int SmOpen(const std::vector<SmArg>& args);
int SmConnect(const std::vector<SmArg>& args, SmMsg* reply);
int SmDisconnect(int flags, const void* unused, SmMsg* reply);
int SmClose();
int SmSet(int option, intptr_t value, SmMsg* reply);
int SmQueryVocabs(SmMsg* reply);
int SmDefineGrammar(const char* vocab, const char* path, int flags, SmMsg* reply);
int SmEnableVocab(const char* vocab, SmMsg* reply);
int SmDisableVocab(const char* vocab, SmMsg* reply);
int SmRequestFocus(SmMsg* reply);
int SmMicOn(SmMsg* reply);
int SmMicOff(SmMsg* reply);
int SmRecognizeNextWord(SmMsg* reply);
int SmReceiveMsg(SmHandle handle, SmMsg* reply);

// The description of a return code, and its name ("SM_RC_...").
const char* SmReturnRcDescription(int rc);
const char* SmReturnRcName(int rc);

// Getters: SM_RC_INVALID_ARGUMENT for a null message or out pointer, SM_RC_NO_DATA when the
// message does not carry the field.
int SmGetMsgType(const SmMsg& msg, int32_t* type);
int SmGetRc(const SmMsg& msg, int32_t* rc);
int SmGetRcName(const SmMsg& msg, const char** name);
int SmGetFirmWords(const SmMsg& msg, uint32_t* count, const SmWord** words);
int SmGetInfirmWords(const SmMsg& msg, uint32_t* count, const SmWord** words);
int SmGetAnnotations(const SmMsg& msg, uint32_t* count, const SmAnnotation** annotations);
int SmGetPhraseState(const SmMsg& msg, int32_t* state);
int SmGetVocabName(const SmMsg& msg, const char** name);
int SmGetSeverity(const SmMsg& msg, int32_t* severity);
int SmGetMicState(const SmMsg& msg, int32_t* state);
int SmGetFocusState(const SmMsg& msg, int32_t* state);
int SmGetApplication(const SmMsg& msg, const char** application);
int SmGetEngineState(const SmMsg& msg, int32_t* state);
int SmGetAudioLevel(const SmMsg& msg, int16_t* level);
int SmGetUserId(const SmMsg& msg, const char** user);
int SmGetEnrollId(const SmMsg& msg, const char** enrollment);
int SmGetTask(const SmMsg& msg, const char** task);
int SmGetLanguages(const SmMsg& msg, uint32_t* count, const std::string** languages);
int SmGetVocabList(const SmMsg& msg, uint32_t* count, const std::string** names);
int SmGetVocWords(const SmMsg& msg, uint32_t* count, const std::string** words);

namespace platform {

// The messages of an engine kept under their handles until received; the engine's threads may
// add while the user-interface thread receives. Handles start at 1 and are never reused. At most
// `limit` are kept: beyond it the oldest goes, so a window that never reads cannot make it grow.
class SpeechMessages {
public:
    explicit SpeechMessages(size_t limit = 256) : limit_(limit) {}
    SmHandle add(SmMessage message);
    // The message of the handle, taken out; SM_RC_INVALID_HANDLE when none is kept under it.
    int take(SmHandle handle, SmMsg* message);
    void clear();
    size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<SmHandle, SmMsg> kept_;
    SmHandle next_ = 1;
    size_t limit_;
};

// The number of a "major.minor" version text for comparisons; -1 when it is not one.
int speechVersionNumber(const char* version);

}  // namespace platform
