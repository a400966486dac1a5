/*
 * Hands text to the custom sink if one is set, otherwise to stderr when enabled.
 */
#include "platform/DebugSink.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

DebugSink& customSink() {
    static DebugSink sink;
    return sink;
}

bool debugEnabled() {
    // Read once, at the first output without a custom sink; later changes to the environment have
    // no effect.
    static const bool enabled = [] {
        const char* value = std::getenv("TARVEL_DEBUG");
        return value && std::strcmp(value, "1") == 0;
    }();
    return enabled;
}

}  // namespace

void debugOutput(std::string_view text) {
    if (DebugSink& sink = customSink()) {
        sink(text);
        return;
    }
    // Written by length, since a string_view need not end in a null byte.
    if (debugEnabled()) std::fwrite(text.data(), 1, text.size(), stderr);
}

void setDebugSink(DebugSink sink) {
    customSink() = std::move(sink);
}

}  // namespace platform
