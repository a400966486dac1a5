#pragma once

#include <cstddef>

// The error and quit boxes and the out-of-memory handler.

// Shared text of the out-of-memory message and of an unexpected box answer.
extern char g_errorText[256];

// Shows "Cannot allocate %d bytes of memory\n" in the error box; always returns 1 so that the
// allocation is tried again. A second failure while the box is up is written to stderr and the
// process aborts.
int onOutOfMemory(size_t size);

// A printf-style box titled "Error in game" with Abort, Retry and Ignore; the text goes to the
// error log. Retry gives 1, Ignore 0; Abort asks to quit and then shows the box again.
int errorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "Do you want to quit this game ?": Yes quits the program, No returns.
void confirmQuit();

// Stops the engine and ends the process with exit code -1.
[[noreturn]] void quitProgram();

// What quitProgram calls: the engine stop (installed by the application) and the process exit
// (replaced by tests).
using EngineStopHook = void (*)();
using ProcessExit = void (*)(int code);
void setEngineStopHook(EngineStopHook hook);
void setProcessExit(ProcessExit exitFunction);

// Installs the new-handler that routes allocation failures to onOutOfMemory.
void installOutOfMemoryHandler();
