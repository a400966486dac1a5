#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditMode.h"
#include "editor/Engine.h"
#include "editor/InputState.h"
#include "editor/WindowProcedure.h"
#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "platform/TextContext.h"
#include "tests/support/TestFiles.h"

// What the edit-mode tests share: the lamp the engine start loads, the overlay recorder, events
// through the input hook and one Modeler frame as the frame loop draws it (640 x 480, focal
// length 640).
namespace view_fixture {

// The editor's lamp, which the engine start loads from the application folder.
inline void copyLamp(const testing_support::TempFolder& folder) {
    std::filesystem::create_directories(folder.file("data/editor"));
    std::filesystem::copy_file(std::string(TARVEL_SOURCE_DIR) + "/data/editor/lampe.o3d",
                               folder.file("data/editor/lampe.o3d"));
}

// What the overlay wrote in the last frame.
inline std::vector<platform::RecordedText> g_overlay;

class OverlayRecorder : public platform::RecordingTextContext {
public:
    ~OverlayRecorder() override { g_overlay = texts; }
};

inline std::unique_ptr<platform::TextContext> makeRecorder(uint16_t*, int, int, int) {
    return std::make_unique<OverlayRecorder>();
}

inline std::vector<std::string> overlayTexts() {
    std::vector<std::string> texts;
    for (const platform::RecordedText& t : g_overlay) texts.push_back(t.text);
    return texts;
}

inline void send(HookMessage message, int x = 0, int y = 0, int32_t value = 0) {
    engineWndProc(nullptr, {message, x, y, value});
}
inline void keyDown(int key) {
    send(HookMessage::keyDown, 0, 0, key);
}
inline void keyUp(int key) {
    send(HookMessage::keyUp, 0, 0, key);
}

// One frame of the Modeler view, as the frame loop draws it: for the input the hook recorded.
inline void frame() {
    const CmodeInput input = recordedInput();
    Cpipeline3d& pipe = *g_pipeline;
    pipe.setViewport(0, 0, 640, 480);
    pipe.setFocal(640, 640);
    pipe.fillRect(0, 0, 640, 480, Ccolour{128, 128, 128, 64});
    pipe.beginFrame(1);
    g_curMode->render(16, input);
    pipe.faceQueue().flush();
    pipe.endFrame();
    if (platform::TextContext* dc = g_dd->getDC()) {
        g_curMode->drawOverlay(*dc, input);
        g_dd->releaseDC();
    }
}

inline uint16_t pixel(int x, int y) {
    const uint16_t* pixels = g_dd->Lock();
    const uint16_t value = pixels[y * (g_dd->pitch() / 2) + x];
    g_dd->unlock();
    return value;
}

}  // namespace view_fixture
