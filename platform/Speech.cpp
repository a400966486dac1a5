/*
 * Offers the speech calls as free functions over whichever engine setSpeechEngine put in place.
 * Requests pass through forward to that engine, and its answers come back as shared messages whose
 * optional fields are read through read and readList. Texts and lists are handed out as pointers
 * into the message, so a caller must hold on to its SmMsg while using them. SpeechMessages stores
 * messages by handle, under a mutex, until each is taken once or dropped.
 */
#include "platform/Speech.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

// Not owned: only the pointer is stored, so the engine must live until another engine or null
// replaces it.
CspeechEngine* g_engine = nullptr;

struct RcText {
    int rc;
    const char* name;
    const char* description;
};

// Searched from the top by code, so the order of the entries has no meaning. A code without an
// entry gets the fallback texts of SmReturnRcName and SmReturnRcDescription.
const RcText kRcTexts[] = {
    {SM_RC_OK, "SM_RC_OK", "No error"},
    {SM_RC_MIC_ALREADY_ON, "SM_RC_MIC_ALREADY_ON", "The microphone is already on"},
    {SM_RC_MIC_ALREADY_OFF, "SM_RC_MIC_ALREADY_OFF", "The microphone is already off"},
    {SM_RC_WORDS_NOT_IN_DICTIONARY, "SM_RC_WORDS_NOT_IN_DICTIONARY",
     "Words of the grammar are not in the dictionary"},
    {SM_RC_MIC_OFF, "SM_RC_MIC_OFF", "The focus is granted but the microphone is off"},
    {SM_RC_OLD_VERSION, "SM_RC_OLD_VERSION", "The speech layer is older than the version asked"},
    {SM_RC_NO_ENGINE, "SM_RC_NO_ENGINE", "No speech engine is available"},
    {SM_RC_NOT_OPEN, "SM_RC_NOT_OPEN", "No session is open"},
    {SM_RC_ALREADY_OPEN, "SM_RC_ALREADY_OPEN", "A session is already open"},
    {SM_RC_NOT_CONNECTED, "SM_RC_NOT_CONNECTED", "The session is not connected"},
    {SM_RC_INVALID_ARGUMENT, "SM_RC_INVALID_ARGUMENT", "An argument is missing or invalid"},
    {SM_RC_INVALID_HANDLE, "SM_RC_INVALID_HANDLE", "No message is kept under this handle"},
    {SM_RC_NO_DATA, "SM_RC_NO_DATA", "The message does not carry this information"},
    {SM_RC_UNKNOWN_VOCAB, "SM_RC_UNKNOWN_VOCAB", "The vocabulary is not defined"},
    {SM_RC_VOCAB_DEFINED, "SM_RC_VOCAB_DEFINED", "The vocabulary is already defined"},
    {SM_RC_NO_AUDIO_INPUT, "SM_RC_NO_AUDIO_INPUT", "No audio input is available"},
    {SM_RC_AUDIO_FILE_UNUSABLE, "SM_RC_AUDIO_FILE_UNUSABLE",
     "The audio file cannot be read as 16 kHz mono 16-bit WAV"},
    {SM_RC_AUDIO_FAILURE, "SM_RC_AUDIO_FAILURE", "The audio input failed"},
    {SM_RC_MODEL_MISSING, "SM_RC_MODEL_MISSING", "The acoustic model or dictionary is missing"},
    {SM_RC_GRAMMAR_UNREADABLE, "SM_RC_GRAMMAR_UNREADABLE", "The grammar file cannot be read"},
    {SM_RC_GRAMMAR_MALFORMED, "SM_RC_GRAMMAR_MALFORMED", "The grammar file is malformed"},
};

const RcText* rcText(int rc) {
    for (const RcText& text : kRcTexts)
        if (text.rc == rc) return &text;
    return nullptr;
}

// Calls fn at once, before returning, which is why the lambdas below can capture their arguments
// by reference.
template <typename Fn>
int forward(Fn&& fn) {
    return g_engine ? fn(*g_engine) : SM_RC_NO_ENGINE;
}

// The field is given as a pointer to member, so one body serves every single-valued getter. A
// missing message or output is SM_RC_INVALID_ARGUMENT; a message that lacks the field is
// SM_RC_NO_DATA, and *out then keeps its old value.
template <typename T, typename Out>
int read(const SmMsg& msg, const std::optional<T> SmMessage::*field, Out* out) {
    if (!msg || !out) return SM_RC_INVALID_ARGUMENT;
    const std::optional<T>& value = (*msg).*field;
    if (!value) return SM_RC_NO_DATA;
    // The choice must be made at compile time: a std::string cannot be assigned to a const char*,
    // and the other types have no c_str().
    if constexpr (std::is_same_v<T, std::string>)
        *out = value->c_str();
    else
        *out = *value;
    return SM_RC_OK;
}

// A list that is present but empty is a success with a count of 0, and the pointer may then be
// null, so callers should go by the count. On an error neither output is written.
template <typename T>
int readList(const SmMsg& msg, const std::optional<std::vector<T>> SmMessage::*field,
             uint32_t* count, const T** items) {
    if (!msg || !count || !items) return SM_RC_INVALID_ARGUMENT;
    const std::optional<std::vector<T>>& value = (*msg).*field;
    if (!value) return SM_RC_NO_DATA;
    *count = static_cast<uint32_t>(value->size());
    *items = value->data();
    return SM_RC_OK;
}

}  // namespace

// Names are compared with regard to case, and the first of several equal ones wins. The result
// points into args and holds only while that vector is unchanged; name itself must not be null.
const SmArg* findSmArg(const std::vector<SmArg>& args, const char* name) {
    for (const SmArg& arg : args)
        if (arg.name && std::strcmp(arg.name, name) == 0) return &arg;
    return nullptr;
}

// Null takes the engine away, and the calls that go through forward then answer SM_RC_NO_ENGINE.
void setSpeechEngine(CspeechEngine* engine) {
    g_engine = engine;
}

CspeechEngine* speechEngine() {
    return g_engine;
}

int SmApiVersionCheck(const char* wanted, std::string* version) {
    return forward([&](CspeechEngine& e) { return e.versionCheck(wanted, version); });
}
int SmOpen(const std::vector<SmArg>& args) {
    return forward([&](CspeechEngine& e) { return e.open(args); });
}
int SmConnect(const std::vector<SmArg>& args, SmMsg* reply) {
    return forward([&](CspeechEngine& e) { return e.connect(args, reply); });
}
// The first two arguments are accepted but not passed on; the engine sees only the reply.
int SmDisconnect(int, const void*, SmMsg* reply) {
    return forward([&](CspeechEngine& e) { return e.disconnect(reply); });
}
int SmClose() {
    return forward([&](CspeechEngine& e) { return e.close(); });
}
int SmSet(int option, intptr_t value, SmMsg* reply) {
    return forward([&](CspeechEngine& e) { return e.set(option, value, reply); });
}
int SmQueryVocabs(SmMsg* reply) {
    return forward([&](CspeechEngine& e) { return e.queryVocabs(reply); });
}
int SmDefineGrammar(const char* vocab, const char* path, int, SmMsg* reply) {
    // Tested ahead of the engine, so a null name is SM_RC_INVALID_ARGUMENT even with no engine
    // set. Engines reached this way can build strings from both pointers, as ScriptedSpeechEngine
    // does.
    if (!vocab || !path) return SM_RC_INVALID_ARGUMENT;
    return forward([&](CspeechEngine& e) { return e.defineGrammar(vocab, path, reply); });
}
int SmEnableVocab(const char* vocab, SmMsg* reply) {
    if (!vocab) return SM_RC_INVALID_ARGUMENT;
    return forward([&](CspeechEngine& e) { return e.enableVocab(vocab, reply); });
}
int SmDisableVocab(const char* vocab, SmMsg* reply) {
    if (!vocab) return SM_RC_INVALID_ARGUMENT;
    return forward([&](CspeechEngine& e) { return e.disableVocab(vocab, reply); });
}
int SmRequestFocus(SmMsg* reply) {
    return forward([&](CspeechEngine& e) { return e.requestFocus(reply); });
}
int SmMicOn(SmMsg* reply) {
    return forward([&](CspeechEngine& e) { return e.micOn(reply); });
}
int SmMicOff(SmMsg* reply) {
    return forward([&](CspeechEngine& e) { return e.micOff(reply); });
}
int SmRecognizeNextWord(SmMsg* reply) {
    return forward([&](CspeechEngine& e) { return e.recognizeNextWord(reply); });
}
int SmReceiveMsg(SmHandle handle, SmMsg* reply) {
    // SpeechMessages::take writes through this pointer without testing it, so null has to stop
    // here.
    if (!reply) return SM_RC_INVALID_ARGUMENT;
    return forward([&](CspeechEngine& e) { return e.receiveMsg(handle, reply); });
}

// The text is static and never null, so it can be printed directly and must not be freed.
const char* SmReturnRcDescription(int rc) {
    const RcText* text = rcText(rc);
    return text ? text->description : "Unknown return code";
}

const char* SmReturnRcName(int rc) {
    const RcText* text = rcText(rc);
    return text ? text->name : "SM_RC_UNKNOWN";
}

// The type, like the return code below, is a plain field of the message, so SM_RC_NO_DATA cannot
// come back here.
int SmGetMsgType(const SmMsg& msg, int32_t* type) {
    if (!msg || !type) return SM_RC_INVALID_ARGUMENT;
    *type = msg->type;
    return SM_RC_OK;
}
// Two codes are in play: the result tells whether the reading worked, and *rc is the code the
// message carries.
int SmGetRc(const SmMsg& msg, int32_t* rc) {
    if (!msg || !rc) return SM_RC_INVALID_ARGUMENT;
    *rc = msg->rc;
    return SM_RC_OK;
}
// This name comes from the static table, so unlike the other texts it stays valid after the
// message is gone.
int SmGetRcName(const SmMsg& msg, const char** name) {
    if (!msg || !name) return SM_RC_INVALID_ARGUMENT;
    *name = SmReturnRcName(msg->rc);
    return SM_RC_OK;
}
int SmGetFirmWords(const SmMsg& msg, uint32_t* count, const SmWord** words) {
    return readList(msg, &SmMessage::firmWords, count, words);
}
int SmGetInfirmWords(const SmMsg& msg, uint32_t* count, const SmWord** words) {
    return readList(msg, &SmMessage::infirmWords, count, words);
}
int SmGetAnnotations(const SmMsg& msg, uint32_t* count, const SmAnnotation** annotations) {
    return readList(msg, &SmMessage::annotations, count, annotations);
}
// Numbers are copied out, so they do not depend on the message afterwards.
int SmGetPhraseState(const SmMsg& msg, int32_t* state) {
    return read(msg, &SmMessage::phraseState, state);
}
int SmGetVocabName(const SmMsg& msg, const char** name) {
    return read(msg, &SmMessage::vocabName, name);
}
int SmGetSeverity(const SmMsg& msg, int32_t* severity) {
    return read(msg, &SmMessage::severity, severity);
}
int SmGetMicState(const SmMsg& msg, int32_t* state) {
    return read(msg, &SmMessage::micState, state);
}
int SmGetFocusState(const SmMsg& msg, int32_t* state) {
    return read(msg, &SmMessage::focusState, state);
}
int SmGetApplication(const SmMsg& msg, const char** application) {
    return read(msg, &SmMessage::application, application);
}
int SmGetEngineState(const SmMsg& msg, int32_t* state) {
    return read(msg, &SmMessage::engineState, state);
}
int SmGetAudioLevel(const SmMsg& msg, int16_t* level) {
    return read(msg, &SmMessage::audioLevel, level);
}
int SmGetUserId(const SmMsg& msg, const char** user) {
    return read(msg, &SmMessage::userId, user);
}
int SmGetEnrollId(const SmMsg& msg, const char** enrollment) {
    return read(msg, &SmMessage::enrollId, enrollment);
}
int SmGetTask(const SmMsg& msg, const char** task) {
    return read(msg, &SmMessage::task, task);
}
// The items are std::string objects inside the message, not C strings.
int SmGetLanguages(const SmMsg& msg, uint32_t* count, const std::string** languages) {
    return readList(msg, &SmMessage::languages, count, languages);
}
int SmGetVocabList(const SmMsg& msg, uint32_t* count, const std::string** names) {
    return readList(msg, &SmMessage::vocabList, count, names);
}
int SmGetVocWords(const SmMsg& msg, uint32_t* count, const std::string** words) {
    return readList(msg, &SmMessage::vocWords, count, words);
}

namespace platform {

// Makes room before adding: with limit_ at 3 and three messages kept, one goes from the front and
// the new one brings the count back to 3. With a limit of 0 the loop ends at an empty store, and
// the new message is still kept. A dropped message's handle answers SM_RC_INVALID_HANDLE in take.
SmHandle SpeechMessages::add(SmMessage message) {
    std::lock_guard lock(mutex_);
    while (kept_.size() >= limit_ && !kept_.empty()) kept_.erase(kept_.begin());
    const SmHandle handle = next_++;
    kept_.emplace(handle, std::make_shared<const SmMessage>(std::move(message)));
    return handle;
}

// A handle works once: a second take finds nothing and leaves *message as it was.
int SpeechMessages::take(SmHandle handle, SmMsg* message) {
    std::lock_guard lock(mutex_);
    auto found = kept_.find(handle);
    if (found == kept_.end()) return SM_RC_INVALID_HANDLE;
    *message = std::move(found->second);
    // Erased after the move, since found refers to the entry until then.
    kept_.erase(found);
    return SM_RC_OK;
}

// next_ goes on counting, so a handle given out before the clearing does not come to name a newer
// message.
void SpeechMessages::clear() {
    std::lock_guard lock(mutex_);
    kept_.clear();
}

size_t SpeechMessages::size() const {
    std::lock_guard lock(mutex_);
    return kept_.size();
}

int speechVersionNumber(const char* version) {
    int major = 0, minor = 0;
    char extra = 0;
    // The %c catches anything directly after the minor number: "4.0" fills two values and passes,
    // "4.0b" fills three and "4" only one, and both give -1.
    if (!version || std::sscanf(version, "%d.%d%c", &major, &minor, &extra) != 2) return -1;
    // Keeping the minor number below 1000 makes the results compare as versions do: "1.999" gives
    // 1999, just under the 2000 of "2.0".
    if (major < 0 || minor < 0 || major > 999 || minor > 999) return -1;
    return major * 1000 + minor;
}

}  // namespace platform
