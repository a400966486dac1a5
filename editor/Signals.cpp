#include "editor/Signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "foundation/ErrorLog.h"
#include "platform/Paths.h"

namespace {

volatile std::sig_atomic_t g_quitRequested = 0;
// Resolved once at start-up: the handler may not allocate or look folders up.
std::string g_logPath;

// Appends a line to the log with calls that are safe inside a signal handler.
void appendToLog(const char* text) {
    if (g_errorLogState != 1 || g_logPath.empty()) return;
    int fd = ::open(g_logPath.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) return;
    ssize_t ignored = ::write(fd, text, std::strlen(text));
    ignored = ::write(fd, "\n", 1);
    (void)ignored;
    ::close(fd);
}

void onFault(int signal) {
    appendToLog(signalText(signal));
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void onQuit(int signal) {
    appendToLog(signalText(signal));
    g_quitRequested = 1;
}

}  // namespace

const char* signalText(int signal) {
    switch (signal) {
        case SIGABRT:
            return "Abort error";
        case SIGFPE:
            return "Floating-point error";
        case SIGILL:
            return "Illegal instruction error";
        case SIGINT:
            return "Ctrl-C detected";
        case SIGSEGV:
            return "Segmentation violation error";
        case SIGTERM:
            return "Termination request";
        default:
            return "";
    }
}

void installSignalHandlers() {
    g_logPath = platform::resolvePath(kErrorLogName);
    for (int signal : {SIGABRT, SIGFPE, SIGILL, SIGSEGV}) std::signal(signal, onFault);
    for (int signal : {SIGINT, SIGTERM}) std::signal(signal, onQuit);
}

bool signalQuitRequested() {
    return g_quitRequested != 0;
}
