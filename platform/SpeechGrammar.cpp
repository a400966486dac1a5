/*
 * Turns the text of a command grammar into phrases, each with its words and an optional number,
 * and looks spoken words up among them. The file reader passes the text to the parser, which pulls
 * tokens one at a time from a lexer and accepts a single flat rule. The result is built in a local
 * grammar and moved to the caller's only at the end, so a failure leaves the caller's grammar as
 * it was.
 */
#include "platform/SpeechGrammar.h"

#include <cctype>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "platform/File.h"
#include "platform/Speech.h"

namespace platform {

namespace {

constexpr int64_t kLargestGrammar = 1 << 20;
constexpr int32_t kLargestNumber = 1 << 20;

// Tokens: words, <rule names>, {tags}, and the punctuation = | ; and the header's text.
class Lexer {
public:
    explicit Lexer(const std::string& text) : text_(text) {}

    // Also true after a failure, since fail() moves to the end; a caller must look at error() to
    // tell the two apart.
    bool atEnd() {
        skipBlanks();
        return pos_ >= text_.size();
    }
    // The next token; empty at the end or on an unclosed comment, tag or rule name.
    std::string next() {
        skipBlanks();
        if (pos_ >= text_.size()) return {};
        const char c = text_[pos_];
        if (c == '=' || c == '|' || c == ';') return std::string(1, text_[pos_++]);
        if (c == '<' || c == '{') {
            const size_t end = text_.find(c == '<' ? '>' : '}', pos_);
            if (end == std::string::npos) return fail("an unclosed " + std::string(1, c));
            std::string token = text_.substr(pos_, end + 1 - pos_);
            pos_ = end + 1;
            return token;
        }
        // The characters ( ) [ ] * + and a lone / are breaks with no token of their own: the
        // result is empty and the position stays put, so a caller that went on after an empty
        // token would loop forever.
        const size_t begin = pos_;
        while (pos_ < text_.size() && !isBreak(text_[pos_])) ++pos_;
        return text_.substr(begin, pos_ - begin);
    }
    // The rest of the line (the header).
    std::string line() {
        const size_t end = text_.find('\n', pos_);
        std::string rest = text_.substr(pos_, end == std::string::npos ? end : end - pos_);
        pos_ = end == std::string::npos ? text_.size() : end + 1;
        return rest;
    }
    const std::string& error() const { return error_; }

private:
    static bool isBreak(char c) {
        return std::isspace(static_cast<unsigned char>(c)) || c == '=' || c == '|' || c == ';' ||
               c == '<' || c == '{' || c == '/' || c == '(' || c == ')' || c == '[' || c == ']' ||
               c == '*' || c == '+';
    }
    std::string fail(const std::string& what) {
        if (error_.empty()) error_ = what;
        pos_ = text_.size();
        return {};
    }
    void skipBlanks() {
        while (pos_ < text_.size()) {
            if (std::isspace(static_cast<unsigned char>(text_[pos_]))) {
                ++pos_;
            } else if (text_.compare(pos_, 2, "//") == 0) {
                const size_t end = text_.find('\n', pos_);
                pos_ = end == std::string::npos ? text_.size() : end + 1;
            } else if (text_.compare(pos_, 2, "/*") == 0) {
                const size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string::npos) {
                    fail("an unclosed comment");
                    return;
                }
                pos_ = end + 2;
            } else {
                return;
            }
        }
    }

    // A reference, not a copy: the text must outlive the lexer.
    const std::string& text_;
    size_t pos_ = 0;
    std::string error_;
};

bool isWord(const std::string& token) {
    if (token.empty()) return false;
    for (char c : token) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so accented letters are accepted without decoding them.
        if (!std::isalnum(u) && c != '\'' && c != '-' && c != '_' && c != '.' && u < 0x80)
            return false;
    }
    return true;
}

bool isRuleName(const std::string& token) {
    return token.size() > 2 && token.front() == '<' && token.back() == '>';
}

// "{12}" gives 12; anything else -1.
int32_t tagNumber(const std::string& token) {
    const std::string inside = token.substr(1, token.size() - 2);
    // Seven digits at most, so the number stays under 10000000 and cannot overflow before the
    // limit is checked. {0012} gives 12, while { 12 } fails on its blank.
    if (inside.empty() || inside.size() > 7) return -1;
    int32_t number = 0;
    for (char c : inside) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
        number = number * 10 + (c - '0');
    }
    return number <= kLargestNumber ? number : -1;
}

std::string joinWords(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words) {
        if (!joined.empty()) joined += ' ';
        joined += word;
    }
    return joined;
}

int malformed(std::string* error, const std::string& what) {
    if (error) *error = what;
    return SM_RC_GRAMMAR_MALFORMED;
}

}  // namespace

// Words are compared in order, case included. The pointer leads into phrases, so it lasts only
// until that vector changes.
const SpeechPhrase* SpeechGrammar::match(const std::vector<std::string>& words) const {
    for (const SpeechPhrase& phrase : phrases)
        if (phrase.words == words) return &phrase;
    return nullptr;
}

std::vector<std::string> SpeechGrammar::words() const {
    std::vector<std::string> all;
    // The views point at the strings in phrases, not at the copies in all, which may move when
    // that vector grows.
    std::unordered_set<std::string_view> seen;
    for (const SpeechPhrase& phrase : phrases)
        for (const std::string& word : phrase.words)
            if (seen.insert(word).second) all.push_back(word);
    return all;
}

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

int parseSpeechGrammar(const std::string& text, SpeechGrammar& grammar, std::string* error) {
    SpeechGrammar read;
    Lexer lexer(text);
    if (text.compare(0, 5, "#JSGF") != 0) return malformed(error, "no #JSGF header");
    const std::string header = lexer.line();
    // The rest of the first line is dropped with the header, so the grammar line has to start on a
    // later one.
    if (header.find(';') == std::string::npos) return malformed(error, "an unended header");
    if (lexer.next() != "grammar") return malformed(error, "no grammar line");
    read.name = lexer.next();
    if (!isWord(read.name) || lexer.next() != ";") return malformed(error, "a bad grammar name");
    if (lexer.next() != "public") return malformed(error, "no public rule");
    read.rule = lexer.next();
    if (!isRuleName(read.rule) || lexer.next() != "=")
        return malformed(error, "a bad public rule name");
    SpeechPhrase phrase;
    // A tag closes its phrase: in "tile vertically {9} | the" the first phrase gets 9, the second
    // stays at -1, and a word or second tag right after {9} is refused.
    bool tagged = false;
    // Each phrase as its words joined by blanks, which no word holds.
    std::unordered_set<std::string> given;
    for (;;) {
        std::string token = lexer.next();
        if (token == "|" || token == ";") {
            if (phrase.words.empty()) return malformed(error, "an empty alternative");
            // Only the words are compared, so the same phrase under two numbers is refused too and
            // match() has one candidate at most.
            if (!given.insert(joinWords(phrase.words)).second)
                return malformed(error, "a phrase given twice");
            read.phrases.push_back(std::move(phrase));
            phrase = {};
            tagged = false;
            if (token == ";") break;
        } else if (!token.empty() && token.front() == '{') {
            if (tagged || phrase.words.empty()) return malformed(error, "a misplaced tag");
            phrase.number = tagNumber(token);
            if (phrase.number < 0) return malformed(error, "a tag that is not one number");
            tagged = true;
        } else if (isWord(token) && !tagged) {
            phrase.words.push_back(std::move(token));
        } else {
            // Empty tokens end up here, whether from the end of the text, a lexer failure or a
            // character such as (, so the loop cannot spin on them.
            return malformed(
                error, lexer.error().empty() ? "an unexpected \"" + token + "\"" : lexer.error());
        }
    }
    if (!lexer.atEnd()) return malformed(error, "more than one rule");
    // An unclosed comment after the rule makes atEnd() true, so it shows up only here.
    if (!lexer.error().empty()) return malformed(error, lexer.error());
    grammar = std::move(read);
    return SM_RC_OK;
}

int readSpeechGrammar(const std::string& path, SpeechGrammar& grammar, std::string* error) {
    File file;
    // The size is checked before the buffer is made; a file of exactly 1048576 bytes is still
    // accepted.
    if (!file.open(path, File::Mode::read) || file.length() > kLargestGrammar) {
        if (error) *error = "cannot read " + path;
        return SM_RC_GRAMMAR_UNREADABLE;
    }
    std::string text(static_cast<size_t>(file.length()), '\0');
    file.read(text.data(), text.size());
    return parseSpeechGrammar(text, grammar, error);
}

}  // namespace platform
