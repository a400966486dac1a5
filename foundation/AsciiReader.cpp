/*
 * Reads a whole text file into memory and hands out its tokens and numbers from one forward-moving
 * position. Characters come through next(); readToken consumes the separator that ends a token,
 * while numberText puts back the character after a number. open must come first: the public
 * reading methods check for it through requireFile. Bad input leaves through fail() as a thrown
 * CQelError, so a caller gets either a value or an exception.
 */
#include "foundation/AsciiReader.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include "platform/File.h"

namespace {

// isspace of the "C" locale.
bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

[[noreturn]] void fail(int32_t code) {
    throw CQelError{code};
}

}  // namespace

void CasciiReader::open(std::string_view path) {
    close();
    // Text and binary are the same here; CR is a blank.
    platform::File file;
    platform::FileException error;
    if (!file.open(path, platform::File::Mode::read, &error))
        fail(error.cause == static_cast<unsigned>(platform::FileCause::invalidFile)
                 ? CQelError::kNotAFile
                 : CQelError::kCannotOpen);
    text_.resize(size_t(file.length()));
    // Cut to the count readSome returns, so that a short read leaves no zero bytes at the end to
    // be taken for text.
    text_.resize(file.readSome(text_.data(), text_.size()));
    file.close();
    at_ = 0;
    open_ = true;
}

void CasciiReader::close() {
    open_ = false;
    std::string().swap(text_);
    at_ = 0;
}

void CasciiReader::requireFile() const {
    if (!open_) fail(CQelError::kNoFile);
}

int CasciiReader::next() {
    // Through unsigned char, since a plain char 0xFF could equal EOF (-1) and end the file early.
    // At the end at_ stays put, so at_ never passes the size.
    return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : EOF;
}

size_t CasciiReader::readToken(std::string& token) {
    requireFile();
    token.clear();
    int c;
    do {
        c = next();
        if (c == EOF) fail(CQelError::kEndOfFile);
    } while (isBlank(c) || c == ':');
    // c already holds a character that is no separator, so a token has at least one. Characters
    // past the limit are still consumed, which keeps the position right for the next token.
    do {
        if (token.size() < kMaxTokenLength) token.push_back(static_cast<char>(c));
        c = next();
        if (c == EOF) fail(CQelError::kEndOfFile);
    } while (!isBlank(c) && c != ':');
    tokenEnd_ = c;
    return token.size();
}

void CasciiReader::skipLine() {
    requireFile();
    // Starting from the separator already consumed matters: if that was the newline, reading on
    // would lose the whole next line.
    for (int c = tokenEnd_; c != '\n' && c != EOF;) c = next();
    tokenEnd_ = '\n';
}

std::string CasciiReader::numberText(bool withFraction) {
    int c;
    do c = next();
    while (isBlank(c));
    if (c == EOF) fail(CQelError::kEndOfFile);

    std::string text;
    auto take = [&] {
        if (text.size() >= kMaxNumberLength) fail(CQelError::kBadValue);
        text.push_back(static_cast<char>(c));
        c = next();
    };
    auto takeDigits = [&] {
        size_t digits = 0;
        while (isDigit(c)) take(), ++digits;
        return digits;
    };
    if (c == '+' || c == '-') take();
    size_t digits = takeDigits();
    if (withFraction) {
        if (c == '.') take(), digits += takeDigits();
        if (digits > 0 && (c == 'e' || c == 'E')) {
            take();
            if (c == '+' || c == '-') take();
            // An exponent without digits spoils the whole number: "1e" is refused below, not read
            // as 1.
            if (takeDigits() == 0) digits = 0;
        }
    }
    // At EOF next() did not advance, so there is nothing to step back over.
    if (c != EOF) --at_;  // the character after the number is read again
    if (digits == 0) fail(CQelError::kBadValue);
    // from_chars takes no plus sign.
    if (text.front() == '+') text.erase(0, 1);
    return text;
}

float CasciiReader::readFloat() {
    requireFile();
    const std::string text = numberText(true);
    const char* end = text.data() + text.size();
    float value = 0;
    std::from_chars_result r = std::from_chars(text.data(), end, value);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small for a float reads as the nearest float (zero or subnormal), as "%f" does;
        // too large is refused.
        double wide = 0;
        r = std::from_chars(text.data(), end, wide);
        // "1e-50" passes as a double below FLT_MIN and becomes 0; "1e39" fails the comparison.
        if (r.ec != std::errc() || !(std::fabs(wide) < FLT_MIN)) fail(CQelError::kBadValue);
        value = static_cast<float>(wide);
    }
    if (r.ec != std::errc() || r.ptr != end) fail(CQelError::kBadValue);
    return value;
}

int32_t CasciiReader::readInt() {
    requireFile();
    const std::string text = numberText(false);
    const char* end = text.data() + text.size();
    int32_t value = 0;
    std::from_chars_result r = std::from_chars(text.data(), end, value);
    if (r.ec != std::errc() || r.ptr != end) fail(CQelError::kBadValue);
    return value;
}

// Searches forward only, dropping the tokens it passes; without a match readToken ends the loop by
// throwing kEndOfFile.
void CasciiReader::findField(std::string_view name) {
    requireFile();
    std::string token;
    do readToken(token);
    while (token != name);
}

float CasciiReader::readFloatField(std::string_view name) {
    findField(name);
    return readFloat();
}

int32_t CasciiReader::readIntField(std::string_view name) {
    findField(name);
    return readInt();
}

int64_t CasciiReader::bytesLeft() const {
    return int64_t(text_.size() - at_);
}
