#pragma once

// Fault signals are written to the error log and then take their default action; Ctrl-C and
// termination requests are written to the log too and ask the editor to quit; a second one while
// the first is under way ends the program at once.
void installSignalHandlers();
// Puts back the handlers found at the first install, so that once the editor has ended a
// termination request ends the program again. An install forgets the requests made before it.
void restoreSignalHandlers();
bool signalQuitRequested();
// A descriptor that becomes readable when a quit is requested (-1 before the handlers are
// installed), so that the application hears of it at once, dialog open or not; and the reading
// of what it holds.
int quitRequestDescriptor();
void drainQuitRequests();
// The fixed text of a signal ("Segmentation violation error", ...), empty for others.
const char* signalText(int signal);
