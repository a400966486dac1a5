#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

// A text field of the voice client with a fixed capacity: it holds at most Capacity - 1
// characters, as the character array it stands for did, and whatever would pass the end is cut.
// Formats are always the client's own literals: engine, word and grammar texts only ever come in
// as arguments.
template <size_t Capacity>
class CvoiceText {
public:
    static constexpr size_t kLimit = Capacity - 1;

    const char* c_str() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    void clear() { text_.clear(); }
    void assign(const std::string& text) {
        text_.clear();
        append(text);
    }
    void append(const std::string& text) {
        if (text_.size() < kLimit) text_.append(text, 0, kLimit - text_.size());
    }
    // Cuts the text back to `size` characters (no-op when shorter).
    void truncate(size_t size) {
        if (size < text_.size()) text_.resize(size);
    }
    __attribute__((format(printf, 2, 3))) void appendf(const char* format, ...) {
        va_list args;
        va_start(args, format);
        appendv(format, args);
        va_end(args);
    }
    void appendv(const char* format, va_list args) {
        char buffer[Capacity];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        append(buffer);
    }

private:
    std::string text_;
};
