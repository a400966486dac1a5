#include "editor/Signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iterator>
#include <string>

#include "foundation/ErrorLog.h"
#include "platform/Paths.h"

namespace {

volatile std::sig_atomic_t g_quitRequested = 0;
// Written by the quit handler, watched by the application: a quit request wakes the editor even
// while it waits on a dialog's events.
int g_quitPipe[2] = {-1, -1};
// Resolved once at start-up: the handler may not allocate or look folders up.
std::string g_logPath;

constexpr int kHandled[] = {SIGABRT, SIGFPE, SIGILL, SIGSEGV, SIGINT, SIGTERM};
// What each signal did before the editor's handlers, while they are installed.
struct sigaction g_previous[std::size(kHandled)];
bool g_installed = false;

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
    // A second request while the first is still under way (the editor stuck in a long task, a
    // test waiting for ever) ends the program at once.
    if (g_quitRequested) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_quitRequested = 1;
    if (g_quitPipe[1] >= 0) {
        const char wake = 1;
        ssize_t ignored = ::write(g_quitPipe[1], &wake, 1);  // a full pipe is awake already
        (void)ignored;
    }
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
    if (g_quitPipe[0] < 0 && ::pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_quitPipe[0] = g_quitPipe[1] = -1;
    // A request from before (a child process sharing the pipe, say) is for no editor now running.
    drainQuitRequests();
    g_quitRequested = 0;
    if (!g_installed)
        for (size_t k = 0; k < std::size(kHandled); ++k)
            ::sigaction(kHandled[k], nullptr, &g_previous[k]);
    g_installed = true;
    for (int signal : {SIGABRT, SIGFPE, SIGILL, SIGSEGV}) std::signal(signal, onFault);
    for (int signal : {SIGINT, SIGTERM}) std::signal(signal, onQuit);
}

void restoreSignalHandlers() {
    if (!g_installed) return;
    for (size_t k = 0; k < std::size(kHandled); ++k)
        ::sigaction(kHandled[k], &g_previous[k], nullptr);
    g_installed = false;
}

bool signalQuitRequested() {
    return g_quitRequested != 0;
}

int quitRequestDescriptor() {
    return g_quitPipe[0];
}

void drainQuitRequests() {
    char bytes[64];
    while (g_quitPipe[0] >= 0 && ::read(g_quitPipe[0], bytes, sizeof bytes) > 0) {
    }
}
