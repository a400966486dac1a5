#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The command grammar of the speech layer: a JSGF file holding one flat public rule whose
// alternatives are phrases, each either tagged with one number {n} (a command) or untagged (the
// garbage that catches other speech):
//
//   #JSGF V1.0;
//   grammar tarvel;
//   public <command> = tile vertically {9} | save everything {6} | the | a;
//
// Comments (// and /* */) may stand anywhere between tokens.
namespace platform {

struct SpeechPhrase {
    std::vector<std::string> words;
    int32_t number = -1;  // -1: untagged
};

struct SpeechGrammar {
    std::string name;  // of the grammar line
    std::string rule;  // of the public rule
    std::vector<SpeechPhrase> phrases;

    // The phrase of exactly these words, or null.
    const SpeechPhrase* match(const std::vector<std::string>& words) const;
    // Every word of every phrase, once each, in order of first appearance.
    std::vector<std::string> words() const;
};

// Reads a grammar file: SM_RC_OK, SM_RC_GRAMMAR_UNREADABLE (no such file, or larger than any
// grammar would be) or SM_RC_GRAMMAR_MALFORMED, with what is wrong in `error`.
int readSpeechGrammar(const std::string& path, SpeechGrammar& grammar, std::string* error);
int parseSpeechGrammar(const std::string& text, SpeechGrammar& grammar, std::string* error);

// The words of a hypothesis, split at blanks.
std::vector<std::string> splitWords(const std::string& text);

}  // namespace platform
