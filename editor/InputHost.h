#pragma once

#include "editor/InputHook.h"
#include "editor/VoiceLink.h"

// What the input hook asks of the editor's windows: the main frame, the Modeler window and the
// Skel window, as they stand when it asks. Commands go to the voice commands it is handed.
class CqtInputHost final : public CinputHost {
public:
    explicit CqtInputHost(CvoiceLink& voice) : voice_(voice) {}
    void postQuit() override;
    void activateModeler() override;
    // A view keeps the mouse from a press to its release by itself.
    void captureMouse(void*) override {}
    void releaseMouse() override {}
    void modelerClientOrigin(int& x, int& y) override;
    bool skelWindowActive() override;
    void skelWheel(int32_t delta) override;
    int voiceCommand(int32_t id, intptr_t param) override;

private:
    CvoiceLink& voice_;
};
