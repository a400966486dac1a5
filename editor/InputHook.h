#pragma once

#include <cstdint>

#include "editor/InputRecord.h"

// The input hook: every mouse, wheel and key event of the main frame and of the Modeler window
// passes through engineWndProc before the window handles it. It keeps the shared input state
// (editor/InputState.h), forwards events to the current edit mode with the input they carry as a
// value and handles the keys the mode leaves alone.

enum class HookMessage {
    destroy,
    activateApp,  // value: 1 active, 0 inactive
    setCursor,
    ncMouseMove,  // x, y in screen coordinates
    mouseMove,    // x, y in the receiving window's client coordinates
    lButtonDown,
    lButtonUp,
    lButtonDblClk,
    rButtonDown,
    rButtonUp,
    rButtonDblClk,
    mouseWheel,  // value: the signed delta, 120 a notch
    wheelRoll,   // an old wheel driver's roll; value: the signed delta
    keyDown,     // value: key; keyData: the key's repeat count and flags
    keyUp,       // value: key
    sysKeyDown,  // value: key held with Alt
    command,     // value: command id; param: the second parameter (a speech message handle)
};

struct HookEvent {
    // Mouse messages carry in keyData the buttons and keys held at the event, as these bits.
    enum Held : uint32_t {
        heldLeft = 0x1,
        heldRight = 0x2,
        heldShift = 0x4,
        heldControl = 0x8,
        heldMiddle = 0x10,
    };

    HookMessage message;
    int x = 0;
    int y = 0;
    int32_t value = 0;
    uint32_t keyData = 0;
    intptr_t param = 0;
};

// What the hook asks of the windows around it; the editor implements it and tests fake it.
class CinputHost {
public:
    virtual ~CinputHost() = default;
    virtual void postQuit() = 0;
    // The mouse entering a window: the Modeler window becomes active, with the arrow cursor.
    virtual void activateModeler() = 0;
    virtual void captureMouse(void* window) = 0;
    virtual void releaseMouse() = 0;
    // The Modeler window's client origin in screen coordinates (full-screen coordinates).
    virtual void modelerClientOrigin(int& x, int& y) = 0;
    // The Skel window takes the wheel while it is the active child window.
    virtual bool skelWindowActive() = 0;
    virtual void skelWheel(int32_t delta) = 0;
    // A command: 0 when the voice commands took it, else 1 (it then goes to the main frame).
    virtual int voiceCommand(int32_t id, intptr_t param) = 0;
};

void setInputHost(CinputHost* host);

// The edit modes' way to change the hook's record. It keeps nothing of its own.
class ChookInputRecord final : public CinputRecord {
public:
    constexpr ChookInputRecord() = default;
    void clearModifiers() override;
    void clearShift() override;
    void releaseLeftButton() override;
};

// 0 when the message is taken and goes no further, else non-zero.
int engineWndProc(void* window, const HookEvent& event);
void engineKeyDown(void* window, int key, uint32_t keyData);
void engineKeyUp(void* window, int key);

// The application is active: frames run only then.
extern int32_t g_appActive;
// Mouse positions are converted to screen coordinates (toggled by Alt+Enter).
extern int32_t g_fullScreen;
