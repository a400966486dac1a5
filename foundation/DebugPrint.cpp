/*
 * Formats a diagnostic on the stack and passes it to the debug channel.
 */
#include "foundation/DebugPrint.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "platform/DebugSink.h"

void debugPrint(const char* format, ...) {
    char text[500];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    // vsnprintf returns the uncut length: for 600 characters, 499 are passed on.
    platform::debugOutput(
        std::string_view(text, std::min<size_t>(static_cast<size_t>(length), sizeof text - 1)));
}
