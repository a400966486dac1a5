#pragma once

// The cores this process may run on, and how many of them nothing else is running on right now:
// threads beyond the free cores wait for one, and work split among them waits for the slowest.
int usableCores();
// Usable cores less the threads running elsewhere on the machine at this moment; `ownRunning`
// threads of the caller's own that are running (the caller included) are not counted against it.
// At least 1.
int freeCores(int ownRunning);
