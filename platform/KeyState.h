#pragma once

#include "platform/HeldKeys.h"

// The asynchronous key state: which keys are held right now. The editor's event filter fills it
// and clears it when the keyboard goes to a dialog or another application; tests set it.
namespace platform {

bool keyHeld(int key);
void setKeyHeld(int key, bool held);
void clearKeyState();
// Every key held right now, as one value.
CheldKeys heldKeys();

}  // namespace platform
