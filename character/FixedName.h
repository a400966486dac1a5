#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/File.h"

// A name in a zero-padded field of N bytes, as the character records and their files hold it: at
// most N - 1 bytes (Windows-1252, compared byte for byte) and a terminating zero. The bytes after
// the zero are kept as read, so a file is written back as it was.
template <size_t N>
struct CfixedName {
    static constexpr size_t kMaxLength = N - 1;

    char bytes[N] = {};

    // Clears the field, then copies the text cut to the field.
    void set(std::string_view text) {
        std::memset(bytes, 0, N);
        // An empty view may hold no pointer at all.
        if (!text.empty())
            std::memcpy(bytes, text.data(), text.size() < kMaxLength ? text.size() : kMaxLength);
    }
    std::string_view view() const { return std::string_view(bytes, ::strnlen(bytes, N)); }
    bool empty() const { return bytes[0] == 0; }
    bool equals(std::string_view text) const { return view() == text; }
    friend bool operator==(const CfixedName& a, const CfixedName& b) {
        return a.view() == b.view();
    }

    void write(platform::File& file) const { file.write(bytes, N); }
    // A field without its terminating zero refuses the file.
    void read(platform::File& file) {
        char stored[N];
        file.read(stored, N);
        platform::requireValid(std::memchr(stored, 0, N) != nullptr);
        std::memcpy(bytes, stored, N);
    }
};

// Members use the scene objects' 48-byte names; models, nodes, slots and skeleton definitions 64.
using CmemberName = CfixedName<48>;
using CcharacterName = CfixedName<64>;
