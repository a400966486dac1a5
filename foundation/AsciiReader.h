#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// What CasciiReader throws, by value.
struct CQelError {
    static constexpr int32_t kCannotOpen = -2;
    // The end of the file came where a token or a value was expected.
    static constexpr int32_t kEndOfFile = -3;
    static constexpr int32_t kNoFile = -4;
    // The text where a number was expected is not one (or not one that fits).
    static constexpr int32_t kBadValue = -5;
    // The path names a folder, a device or a pipe: there is something, but no file to read.
    static constexpr int32_t kNotAFile = -6;

    int32_t code = 0;
};

// The token reader of the ASCII mesh import. Tokens are separated by blanks and colons; numbers
// are read as the C library reads "%f" and "%d" in the "C" locale, whatever the process locale.
// The file is read whole when it is opened (platform::File: regular files only, of a bounded
// size), so reading always ends.
class CasciiReader {
public:
    // A longer token keeps its first characters and the rest is skipped: no field name is longer.
    static constexpr size_t kMaxTokenLength = 255;
    // A number written with more characters is refused as a bad value.
    static constexpr size_t kMaxNumberLength = 255;

    CasciiReader() = default;
    ~CasciiReader() { close(); }
    CasciiReader(const CasciiReader&) = delete;
    CasciiReader& operator=(const CasciiReader&) = delete;

    // Reads the file; throws kCannotOpen, or kNotAFile for a folder, a device or a pipe.
    void open(std::string_view path);
    void close();
    bool isOpen() const { return open_; }

    // Skips blanks and colons, then reads up to the next blank or colon, which is consumed.
    // Returns the token's length. The end of the file, also inside the token, throws kEndOfFile.
    size_t readToken(std::string& token);
    // The next number after blanks; kEndOfFile when there is none, kBadValue when the text there
    // is not a number of that type.
    float readFloat();
    int32_t readInt();
    // Passes over what is left of the line on which the last token ended.
    void skipLine();
    // Reads tokens until one equals the name exactly.
    void findField(std::string_view name);
    float readFloatField(std::string_view name);
    int32_t readIntField(std::string_view name);

    // Bytes from the reading position to the end of the file: a bound for counts read from it.
    int64_t bytesLeft() const;

private:
    int next();
    // The characters of a number: [sign] digits [. digits] [e [sign] digits] (float), or
    // [sign] digits (int). The character after them stays in the stream.
    std::string numberText(bool withFraction);
    void requireFile() const;

    bool open_ = false;
    std::string text_;  // the whole file
    size_t at_ = 0;     // the reading position in it
    int tokenEnd_ = 0;  // the blank or colon that ended the last token
};
