#pragma once

// The error log "c:\maurival.err": created once per run, each line appended and closed at once
// so that it is complete on disk even when the process ends abruptly.

// -1 not yet created, 1 usable, 0 off for the rest of the run.
extern int g_errorLogState;

inline constexpr const char* kErrorLogName = "c:\\maurival.err";

void openErrorLog();
// 1 when written or when logging is off, 0 when the write failed (logging is then off).
int logError(const char* text);
