#pragma once

// The asynchronous key state: which keys are held right now. The editor's event filter fills it
// and clears it when the application is deactivated; tests set it.
namespace platform {

bool keyHeld(int key);
void setKeyHeld(int key, bool held);
void clearKeyState();

}  // namespace platform
