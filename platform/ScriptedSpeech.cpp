/*
 * Plays a speech engine from a script that the test fills in before the calls. Most methods turn
 * their arguments into text and pass them with a prepared message to answer, which logs the call,
 * looks up its return code and fills the reply. receiveMsg works apart from this, since it hands
 * out messages stored earlier with push.
 */
#include "platform/ScriptedSpeech.h"

namespace platform {

namespace {

// A number 5 named "a" and a text x named "b" give: a=5 b="x". Quotes inside a text are not
// escaped.
std::string describe(const std::vector<SmArg>& args) {
    std::string text;
    for (const SmArg& arg : args) {
        if (!text.empty()) text += ' ';
        text += std::string(arg.name ? arg.name : "?") + '=';
        text += arg.isNumber ? std::to_string(arg.value) : '"' + arg.text + '"';
    }
    return text;
}

}  // namespace

ScriptedSpeechEngine::ScriptedSpeechEngine() {
    connectReply.userId = "user";
    connectReply.enrollId = "enrollment";
    connectReply.task = "task";
    connectReply.languages = std::vector<std::string>{"en_US"};
}

// The message is taken by value, so moving it into the reply leaves the scripted connectReply
// whole for the next call.
int ScriptedSpeechEngine::answer(const std::string& call, const std::string& arguments,
                                 SmMsg* reply, SmMessage message) {
    log.push_back(arguments.empty() ? call : call + ' ' + arguments);
    // find, unlike the [] operator, adds no entry to the test's map.
    auto found = rc.find(call);
    const int code = found == rc.end() ? SM_RC_OK : found->second;
    // The reply is filled for a failing code too, and carries that same code.
    if (reply) {
        message.rc = code;
        *reply = std::make_shared<const SmMessage>(std::move(message));
    }
    return code;
}

int ScriptedSpeechEngine::versionCheck(const char* wanted, std::string* versionOut) {
    if (versionOut) *versionOut = version;
    return answer("SmApiVersionCheck", wanted ? wanted : "", nullptr);
}
int ScriptedSpeechEngine::open(const std::vector<SmArg>& args) {
    return answer("SmOpen", describe(args), nullptr);
}
int ScriptedSpeechEngine::connect(const std::vector<SmArg>& args, SmMsg* reply) {
    return answer("SmConnect", describe(args), reply, connectReply);
}
int ScriptedSpeechEngine::disconnect(SmMsg* reply) {
    return answer("SmDisconnect", "", reply);
}
int ScriptedSpeechEngine::close() {
    return answer("SmClose", "", nullptr);
}
int ScriptedSpeechEngine::set(int option, intptr_t value, SmMsg* reply) {
    return answer("SmSet", std::to_string(option) + ' ' + std::to_string(value), reply);
}
int ScriptedSpeechEngine::queryVocabs(SmMsg* reply) {
    SmMessage message;
    // Set even when empty, so the reply then holds a list of no names.
    message.vocabList = vocabs;
    return answer("SmQueryVocabs", "", reply, message);
}
int ScriptedSpeechEngine::defineGrammar(const char* vocab, const char* path, SmMsg* reply) {
    SmMessage message;
    // Left unset when empty, so that SmGetVocWords answers SM_RC_NO_DATA.
    if (!vocWords.empty()) message.vocWords = vocWords;
    return answer("SmDefineGrammar", std::string(vocab) + ' ' + path, reply, message);
}
int ScriptedSpeechEngine::enableVocab(const char* vocab, SmMsg* reply) {
    return answer("SmEnableVocab", vocab, reply);
}
int ScriptedSpeechEngine::disableVocab(const char* vocab, SmMsg* reply) {
    return answer("SmDisableVocab", vocab, reply);
}
int ScriptedSpeechEngine::requestFocus(SmMsg* reply) {
    return answer("SmRequestFocus", "", reply);
}
int ScriptedSpeechEngine::micOn(SmMsg* reply) {
    return answer("SmMicOn", "", reply);
}
int ScriptedSpeechEngine::micOff(SmMsg* reply) {
    return answer("SmMicOff", "", reply);
}
int ScriptedSpeechEngine::recognizeNextWord(SmMsg* reply) {
    return answer("SmRecognizeNextWord", "", reply);
}
int ScriptedSpeechEngine::receiveMsg(SmHandle handle, SmMsg* reply) {
    log.push_back("SmReceiveMsg " + std::to_string(handle));
    auto found = rc.find("SmReceiveMsg");
    // A scripted failure returns before the message is taken, so the same handle still works
    // later.
    if (found != rc.end() && found->second != SM_RC_OK) return found->second;
    return messages.take(handle, reply);
}

}  // namespace platform
