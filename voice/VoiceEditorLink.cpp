#include "voice/VoiceEditorLink.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <memory>

#include "editor/MainFrame.h"
#include "editor/VoiceLink.h"
#include "editor/WindowProcedure.h"
#include "platform/Paths.h"
#include "platform/Ui.h"
#include "platform/qt/ModalScope.h"
#include "platform/speech/SphinxSpeech.h"
#include "voice/VoiceCommand.h"
#include "voice/VoiceSetupText.h"

namespace {

// The grammar of the voice commands (found through the path rules).
constexpr const char* kGrammarPath = "c:\\vorn\\tarvel\\speech\\tarvel.fsg";

class CvoiceEditorLink : public CvoiceLink, public CvoiceCommandTarget {
public:
    int onCommand(int32_t id, intptr_t param) override {
        return g_voiceCommand.onCommand(id, param);
    }
    const char* lastText() override { return g_voiceCommand.lastText.c_str(); }

    void start() override {
        if (!g_mainFrame || engine_) return;
        platform::SphinxSpeechSettings settings;
        if (const char* input = std::getenv("TARVEL_VOICE_INPUT")) settings.inputFile = input;
        settings.guardedNumbers = {CvoiceCommand::kQuitNumber};
        // From the engine's worker: the main window gets the notification as a command, on the
        // user-interface thread; once the window is gone it is dropped.
        settings.post = [](uintptr_t, int32_t command, SmHandle handle) {
            QMetaObject::invokeMethod(
                qApp,
                [command, handle] {
                    if (g_mainFrame)
                        engineWndProc(g_mainFrame, {HookMessage::command, 0, 0, command, 0,
                                                    static_cast<intptr_t>(handle)});
                },
                Qt::QueuedConnection);
        };
        engine_ = std::make_unique<platform::SphinxSpeechEngine>(settings);
        setSpeechEngine(engine_.get());
        g_voiceCommand.setTarget(this);
        g_voiceCommand.start(static_cast<uintptr_t>(g_mainFrame->winId()), kGrammarPath);
        // Listening without the grammar would hear nothing: that is no voice either.
        const int failure = engine_->firstFailure();
        if (g_voiceCommand.listening && failure == 0) return;
        const CvoiceSources sources{platform::resolvePath(kGrammarPath), settings.inputFile,
                                    settings.modelFolder};
        stop();
        platform::showMessage(voiceDisabledText(failure, sources).c_str());
    }

    void stop() override {
        if (!engine_) return;
        if (g_voiceCommand.connected) g_voiceCommand.disconnect();
        g_voiceCommand.getStatusText();
        g_voiceCommand.setTarget(nullptr);
        setSpeechEngine(nullptr);
        engine_.reset();
    }

    void runCommand(int id) override {
        if (g_mainFrame) g_mainFrame->runCommand(id);
    }
    bool modalOpen() override {
        return platform::ModalScope::busy() || QApplication::activeModalWidget() ||
               QApplication::activePopupWidget();
    }
    void retryLater() override {
        if (retrying_) return;
        retrying_ = true;
        QTimer::singleShot(50, qApp, [this] {
            retrying_ = false;
            g_voiceCommand.resumeDeferred();
        });
    }

private:
    std::unique_ptr<platform::SphinxSpeechEngine> engine_;
    bool retrying_ = false;
};

CvoiceEditorLink g_link;

}  // namespace

CvoiceLink& voiceCommands() {
    // A program that ends through exit() (Qt does when the display connection is lost) ends the
    // session before the static objects go: the recogniser's thread stops while everything it
    // touches still exists, and the voice commands do not disconnect from an engine already
    // freed. Registered after their construction, this runs before their destruction.
    static const bool registered = std::atexit([] { g_link.stop(); }) == 0;
    (void)registered;
    return g_link;
}
