#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "voice/VTProxy.h"

// What the voice commands ask of the editor around them; the editor implements it and tests
// record it.
class CvoiceCommandTarget {
public:
    virtual ~CvoiceCommandTarget() = default;
    // Runs a menu command by its id, as the menu does.
    virtual void runCommand(int id) = 0;
    // A modal dialog, box or menu is open: a command must not run inside it.
    virtual bool modalOpen() { return false; }
    // Asks for resumeDeferred() to be called soon (a notification waits for a dialog to close).
    virtual void retryLater() {}
};

// Spoken phrases turned into editor commands: a speech client whose recognised phrases carry a
// number that selects the command.
class CvoiceCommand : public VTProxy {
public:
    // The command id of the engine's notifications (the low word of the first parameter).
    static constexpr int32_t kConnectionId = 0xFAB4;
    // The framework's Help command.
    static constexpr int32_t kHelpCommand = 0xE146;
    // The number of the quit phrase: quitting asks nothing and loses unsaved work, so the
    // recogniser is to be surest of it.
    static constexpr int32_t kQuitNumber = 1;

    // Always 1: a failure leaves the editor running without voice commands.
    int start(uintptr_t window, const char* grammarPath);
    // 0 when the message was the engine's and was handled, 1 when the framework is to route it.
    int onCommand(intptr_t first, intptr_t second);
    void onSpeechMessage(SmHandle handle);
    void doAnnotation(int32_t number);
    // Runs the notifications that waited for a dialog to close, when none is open any more.
    void resumeDeferred();

    // The target of the commands (not owned); null: the commands that need it do nothing.
    void setTarget(CvoiceCommandTarget* target) { target_ = target; }

    // The grammar file's name without folder and extension, in lower case.
    static std::string vocabularyOf(const std::string& grammarPath);

    CvoiceText<260> grammarPath;
    CvoiceText<260> vocabularyName;
    std::string lastText;  // the last recognised text, shown at the start of the room overlay
    uintptr_t window = 0;

private:
    bool mustWait() const;

    CvoiceCommandTarget* target_ = nullptr;
    std::deque<SmHandle> deferred_;
    int running_ = 0;  // depth of notifications being handled
};

extern CvoiceCommand g_voiceCommand;
