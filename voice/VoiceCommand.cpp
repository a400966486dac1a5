/*
 * Turns speech notifications into editor actions. A notification enters through onCommand, which
 * either handles it at once or queues its handle; onSpeechMessage then has the base class digest
 * it and passes any phrase number to doAnnotation, which runs a menu command or changes the scene
 * mode directly. The depth counter and the queue, shared by these steps, keep commands from
 * nesting and notifications in arrival order.
 */
#include "voice/VoiceCommand.h"

#include <cctype>

#include "editor/CommandIds.h"
#include "editor/EditMode.h"
#include "editor/ModelerMode.h"
#include "editor/RoomMode.h"
#include "platform/Ui.h"
#include "scene/Scene.h"
#include "scene/SceneInstance.h"
#include "scene/SceneModel.h"

CvoiceCommand g_voiceCommand;

// The folder goes first, so a dot in a folder name cuts nothing; then the last dot ends the name:
// "c:\speech\Tarvel.fsg" gives "tarvel".
std::string CvoiceCommand::vocabularyOf(const std::string& grammarPath) {
    const size_t folder = grammarPath.find_last_of("\\/");
    std::string name = folder == std::string::npos ? grammarPath : grammarPath.substr(folder + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Return codes are ignored, so callers must check the listening flag. Fetching the status after
// each step keeps its reports from piling up into the next.
int CvoiceCommand::start(uintptr_t mainWindow, const char* path) {
    window = mainWindow;
    connect("Tarvel", mainWindow, kConnectionId, 0);
    getStatusText();
    grammarPath.assign(path);
    vocabularyName.assign(vocabularyOf(grammarPath.str()));
    defineGrammar(grammarPath.c_str(), vocabularyName.c_str());
    getStatusText();
    enableVocab(vocabularyName.c_str());
    getStatusText();
    requestFocus();
    getStatusText();
    return 1;
}

// A non-empty queue also forces waiting, else a new notification would overtake older ones.
bool CvoiceCommand::mustWait() const {
    return running_ > 0 || !deferred_.empty() || (target_ && target_->modalOpen());
}

int CvoiceCommand::onCommand(intptr_t first, intptr_t second) {
    // The mask drops sign extension: 0xFFFFFAB4 still matches 0xFAB4.
    const int32_t command = static_cast<int32_t>(first & 0xFFFF);
    if (command == kConnectionId) {
        const SmHandle handle = static_cast<SmHandle>(second);
        // No command runs inside another, nor inside a dialog: the notification waits.
        if (mustWait()) {
            deferred_.push_back(handle);
            // With a handler running no retry is needed: the queue is drained once it returns.
            if (running_ == 0 && target_) target_->retryLater();
            return 0;
        }
        onSpeechMessage(handle);
        resumeDeferred();
        return 0;
    }
    if (command == kHelpCommand) {
        platform::showMessage("No Help available for this sample program");
        return 1;
    }
    return 1;
}

void CvoiceCommand::resumeDeferred() {
    // Conditions are tested again on each pass, since the notification just handled may have left
    // a dialog open; the rest then stay queued.
    while (!deferred_.empty()) {
        if (running_ > 0) return;  // the outer handler resumes them when it ends
        if (target_ && target_->modalOpen()) {
            target_->retryLater();
            return;
        }
        const SmHandle handle = deferred_.front();
        deferred_.pop_front();
        onSpeechMessage(handle);
    }
}

void CvoiceCommand::onSpeechMessage(SmHandle handle) {
    ++running_;
    receiveMessage(handle);
    if (wordsChanged) resetWords();
    if (recognizedPending) {
        const std::string text = getRecognizedText();
        if (annotationPending && text.compare(0, 2, "??") != 0) doAnnotation(getAnnotation());
        lastText = text;
    }
    getStatusText();
    --running_;
}

void CvoiceCommand::doAnnotation(int32_t number) {
    auto run = [this](int id) {
        if (target_) target_->runCommand(id);
    };
    switch (number) {
        // Without a model, or with one whose name starts with '!', the mode stays unchanged.
        case 0: {
            CsceneModel* model = instanceModel(g_scene.current);
            if (!model || model->name[0] == '!') return;
            g_scene.applyInstanceTransform();
            g_curMode = &g_modelerMode;
            return;
        }
        case kQuitNumber:
            return run(ID_FILE_EXIT);
        // Known numbers without an action, kept apart so that they don't raise the box below.
        case 2:
        case 3:
        case 5:
            return;
        case 4:
            return run(ID_FILE_LOAD);
        case 6:
            return run(ID_FILE_SAVE);
        case 7:
            return run(ID_FILE_SAVE_AS);
        case 8:
            return run(ID_WINDOW_TILE_HORZ);
        case 9:
            return run(ID_WINDOW_TILE_VERT);
        case 10:
            return run(ID_WINDOW_MODELER);
        case 11:
            return run(ID_WINDOW_TEXTURE);
        case 12:
            return run(ID_WINDOW_PREVIEW);
        case 13:
            return run(ID_WINDOW_SKEL);
        case 14:
            return run(ID_MODULE_PROPERTIES);
        case 15:
            return run(ID_WINDOW_CASCADE);
        // Works on the scene itself, so it needs no target; the focus point becomes the model's
        // anchor in world coordinates.
        case 16: {
            CsceneModel* model = instanceModel(g_scene.current);
            if (!model) return;
            g_curMode = &g_roomMode;
            g_focusPoint = model->modelToWorld(model->anchor);
            g_scene.reapplyBase();
            return;
        }
        default:
            platform::showMessage("Unexpected Annotation");
            return;
    }
}
