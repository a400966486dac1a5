#pragma once

#include <cstdint>

#include "editor/InputRecord.h"

// The input hook: every mouse, wheel and key event of the main frame and of the Modeler window
// passes through CinputHook::engineWndProc before the window handles it. It keeps the shared
// input state (editor/InputState.h), forwards events to the current edit mode with the input they
// carry as a value and handles the keys the mode leaves alone.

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

// The hook the editor owns and hands to its windows. It asks the windows around it through the
// host attached to it; with none attached (before the windows exist, after they go, in tests of
// a mode alone) it keeps the input state and reaches the mode all the same, and asks nothing.
class CinputHook {
public:
    constexpr explicit CinputHook(CinputHost* host = nullptr) : host_(host) {}
    // Not owned; null detaches the host.
    void attach(CinputHost* host) { host_ = host; }
    CinputHost* host() const { return host_; }

    // 0 when the message is taken and goes no further, else non-zero.
    int engineWndProc(void* window, const HookEvent& event);

private:
    // Moves the stored position to (x, y), converted to screen coordinates in full screen.
    void storePosition(int x, int y, bool convert);
    void wheel(int32_t delta);

    CinputHost* host_;
};

// The edit modes' way to change the hook's record. It keeps nothing of its own.
class ChookInputRecord final : public CinputRecord {
public:
    constexpr ChookInputRecord() = default;
    void clearModifiers() override;
    void clearShift() override;
    void releaseLeftButton() override;
};

void engineKeyDown(void* window, int key, uint32_t keyData);
void engineKeyUp(void* window, int key);

// The application is active: frames run only then.
extern int32_t g_appActive;
// Mouse positions are converted to screen coordinates (toggled by Alt+Enter).
extern int32_t g_fullScreen;
