#pragma once

#include "editor/InputHook.h"

// The window procedure of the editor's windows, for what reaches them from outside a window (the
// speech engine's notifications): the running editor's input hook, or, while no editor runs, a
// hook with nothing attached.
int engineWndProc(void* window, const HookEvent& event);
