/*
 * Starts the log afresh once per run, then opens, appends and closes it for each text.
 * g_errorLogState steers both functions: at -1 logError creates the file first, and a failure sets
 * 0, which ends logging.
 */
#include "foundation/ErrorLog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Paths.h"

int g_errorLogState = -1;

void openErrorLog() {
    if (g_errorLogState != -1) return;
    std::string path = platform::resolvePath(kErrorLogName);
    std::FILE* log = std::fopen(path.c_str(), "w");
    if (!log) {
        g_errorLogState = 0;
        return;
    }
    std::fputs("Error occured during game : \n", log);
    g_errorLogState = std::fclose(log) == 0 ? 1 : 0;
}

int logError(const char* text) {
    if (g_errorLogState == -1) openErrorLog();
    if (g_errorLogState == 0) return 1;
    std::string path = platform::resolvePath(kErrorLogName);
    std::FILE* log = std::fopen(path.c_str(), "a");
    if (!log) {
        g_errorLogState = 0;
        return 0;
    }
    size_t length = std::strlen(text);
    bool written = std::fwrite(text, 1, length, log) == length;
    // fclose comes first so that the file is closed even after a short write.
    written = std::fclose(log) == 0 && written;
    if (!written) {
        g_errorLogState = 0;
        return 0;
    }
    return 1;
}
