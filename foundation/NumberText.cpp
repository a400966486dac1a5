#include "foundation/NumberText.h"

#include <charconv>

void appendFixed(std::string& out, double value, int decimals) {
    // Room for the 309 integer digits of the largest double, its sign and the decimals.
    char text[400];
    std::to_chars_result r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (r.ec == std::errc()) out.append(text, r.ptr);
}

void appendInt(std::string& out, int64_t value, int minDigits) {
    char text[24];
    std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    const std::ptrdiff_t length = r.ptr - text;
    if (value >= 0 && length < minDigits) out.append(static_cast<size_t>(minDigits - length), '0');
    out.append(text, r.ptr);
}
