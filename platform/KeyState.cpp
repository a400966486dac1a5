/*
 * Holds the program's one key table; heldKeys() returns a copy, which later key changes leave
 * untouched.
 */
#include "platform/KeyState.h"

namespace platform {

namespace {
CheldKeys g_held;
}

bool keyHeld(int key) {
    return g_held.held(key);
}

void setKeyHeld(int key, bool held) {
    g_held.set(key, held);
}

void clearKeyState() {
    g_held = CheldKeys();
}

CheldKeys heldKeys() {
    return g_held;
}

}  // namespace platform
