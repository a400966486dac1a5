#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Speech.h"

namespace platform {

// The speech engine of the tests: each call answers its scripted return code (0 unless set),
// is written to the call log, and answers with the scripted reply; messages of any type are
// pushed by the test and received by handle. Nothing is posted: the test hands the handle over.
class ScriptedSpeechEngine : public CspeechEngine {
public:
    ScriptedSpeechEngine();

    int versionCheck(const char* wanted, std::string* version) override;
    int open(const std::vector<SmArg>& args) override;
    int connect(const std::vector<SmArg>& args, SmMsg* reply) override;
    int disconnect(SmMsg* reply) override;
    int close() override;
    int set(int option, intptr_t value, SmMsg* reply) override;
    int queryVocabs(SmMsg* reply) override;
    int defineGrammar(const char* vocab, const char* path, SmMsg* reply) override;
    int enableVocab(const char* vocab, SmMsg* reply) override;
    int disableVocab(const char* vocab, SmMsg* reply) override;
    int requestFocus(SmMsg* reply) override;
    int micOn(SmMsg* reply) override;
    int micOff(SmMsg* reply) override;
    int recognizeNextWord(SmMsg* reply) override;
    int receiveMsg(SmHandle handle, SmMsg* reply) override;

    // A message kept for SmReceiveMsg; its handle.
    SmHandle push(SmMessage message) { return messages.add(std::move(message)); }

    // Return codes by call name ("SmOpen", "SmMicOn"...); a call not named answers 0.
    std::map<std::string, int> rc;
    // One line per call: the name, then its arguments.
    std::vector<std::string> log;
    // What replies carry.
    std::string version = "4.0";
    SmMessage connectReply;
    std::vector<std::string> vocabs;    // SmQueryVocabs's list
    std::vector<std::string> vocWords;  // SmDefineGrammar's reply words (given when not empty)
    SpeechMessages messages;

private:
    int answer(const std::string& call, const std::string& arguments, SmMsg* reply,
               SmMessage message = {});
};

}  // namespace platform
