/*
 * Forwards outside events to g_app's input hook, or to one built per call.
 */
#include "editor/WindowProcedure.h"

#include "editor/EditorApp.h"

int engineWndProc(void* window, const HookEvent& event) {
    if (g_app) return g_app->inputHook().engineWndProc(window, event);
    CinputHook detached;
    return detached.engineWndProc(window, event);
}
