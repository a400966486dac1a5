/*
 * Reports errors in a modal box and carries out the user's choice to retry, ignore or quit. Failed
 * allocations arrive through newHandler and onOutOfMemory and end in the same errorBox. Quitting
 * runs from there through confirmQuit to quitProgram, which calls the installed engine stop before
 * the process exit.
 */
#include "foundation/ErrorBox.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "foundation/ErrorLog.h"
#include "platform/Ui.h"

char g_errorText[256];

namespace {

EngineStopHook g_engineStop = nullptr;
ProcessExit g_processExit = nullptr;
bool g_inOutOfMemory = false;

void logUnexpectedAnswer(platform::Answer answer) {
    std::snprintf(g_errorText, sizeof g_errorText, "Error : Button unknown (%d) pressed\n",
                  static_cast<int>(answer));
    logError(g_errorText);
}

// Returning from a new-handler makes operator new try again, so both Retry and Ignore repeat the
// allocation.
void newHandler() {
    // The runtime does not tell the size that failed.
    onOutOfMemory(0);
}

}  // namespace

void setEngineStopHook(EngineStopHook hook) {
    g_engineStop = hook;
}
void setProcessExit(ProcessExit exitFunction) {
    g_processExit = exitFunction;
}

int onOutOfMemory(size_t size) {
    // Logging or showing the box may allocate and fail in turn; without this flag the handler
    // would call itself endlessly.
    if (g_inOutOfMemory) {
        std::fprintf(stderr,
                     "Cannot allocate %zu bytes of memory while reporting a failed allocation\n",
                     size);
        std::abort();
    }
    g_inOutOfMemory = true;
    std::snprintf(g_errorText, sizeof g_errorText, "Cannot allocate %zu bytes of memory\n", size);
    errorBox("%s", g_errorText);
    g_inOutOfMemory = false;
    return 1;
}

int errorBox(const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // An empty text is replaced too, not only a failed format.
    if (length <= 0) std::snprintf(text, sizeof text, "Unknown error\n");
    logError(text);
    for (;;) {
        platform::Answer answer =
            platform::ui().messageBox(text, "Error in game", platform::Buttons::abortRetryIgnore,
                                      platform::Icon::error, platform::Language::english);
        switch (answer) {
            case platform::Answer::retry:
                return 1;
            case platform::Answer::ignore:
                return 0;
            case platform::Answer::abort:
            case platform::Answer::cancel:
                confirmQuit();
                // Repeats only the box; the text was logged once, before the loop.
                continue;
            default:
                logUnexpectedAnswer(answer);
                return 1;
        }
    }
}

void confirmQuit() {
    platform::Answer answer = platform::ui().messageBox(
        "Do you want to quit this game ?", "Abort game confirmation", platform::Buttons::yesNo,
        platform::Icon::question, platform::Language::english);
    if (answer == platform::Answer::yes) quitProgram();
    // Reached only when the answer was not yes, as quitProgram does not return.
    if (answer != platform::Answer::no) logUnexpectedAnswer(answer);
}

void quitProgram() {
    if (g_engineStop) g_engineStop();
    if (g_processExit) g_processExit(-1);
    // Ends the process when no exit function is set or the one set returns.
    std::exit(-1);
}

void installOutOfMemoryHandler() {
    std::set_new_handler(newHandler);
}
