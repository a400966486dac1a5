/*
 * Gives out the installed hooks, or a do-nothing object while none are.
 */
#include "foundation/EditorHooks.h"

namespace {
CeditorHooks g_silentHooks;
CeditorHooks* g_hooks = nullptr;
}  // namespace

CeditorHooks& editorHooks() {
    return g_hooks ? *g_hooks : g_silentHooks;
}
void setEditorHooks(CeditorHooks* hooks) {
    g_hooks = hooks;
}
