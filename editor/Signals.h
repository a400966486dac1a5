#pragma once

// Fault signals are written to the error log and then take their default action; Ctrl-C and
// termination requests close the editor cleanly from the frame loop.
void installSignalHandlers();
bool signalQuitRequested();
// The fixed text of a signal ("Segmentation violation error", ...), empty for others.
const char* signalText(int signal);
