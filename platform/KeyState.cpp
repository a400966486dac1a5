#include "platform/KeyState.h"

#include <bitset>

namespace platform {

namespace {
std::bitset<256> g_held;
}

bool keyHeld(int key) {
    return key >= 0 && key < 256 && g_held[static_cast<size_t>(key)];
}

void setKeyHeld(int key, bool held) {
    if (key >= 0 && key < 256) g_held[static_cast<size_t>(key)] = held;
}

void clearKeyState() {
    g_held.reset();
}

}  // namespace platform
