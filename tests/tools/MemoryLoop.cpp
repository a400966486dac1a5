// Runs the editor through a working day's menu loop, faster than by hand, and prints after each
// loop the resident memory and what the C allocator holds, so that growth shows as live
// allocations (a leak, a cache) or as free memory the allocator keeps (fragmentation).
//
// Usage: tarvel-memory-loop LOOPS [-d3d], in a folder holding data/ (the sample room and lamp),
// under Xvfb for -d3d. The boxes and file dialogs are answered from a script; every fourth
// radiosity run is cancelled. MEMLOOP_DWELL_MS: frames run that long after each command;
// MEMLOOP_TIMES: each command's time on stderr; MEMLOOP_MALLOC_INFO=PREFIX: the allocator's own
// report of each heap after loop N, in PREFIX<N>.xml; MEMLOOP_HALT: the process ends after the last
// loop without freeing anything, so that a heap profiler's leaks are what the loops left live
// (compare two runs of different lengths).
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "editor/ChildWindows.h"
#include "editor/CommandIds.h"
#include "editor/EditorApp.h"
#include "editor/FrameLoop.h"
#include "editor/MainFrame.h"
#include "editor/WindowProcedure.h"
#include "platform/HeadlessUi.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"

namespace {

// A field of /proc/self/status, in kB.
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
    return 0;
}

// With a dwell the editor runs its own frames, as it does while the user reads the screen;
// otherwise a few frames are run at once.
void frames(int count) {
    if (const char* dwell = std::getenv("MEMLOOP_DWELL_MS")) {
        QEventLoop loop;
        QTimer::singleShot(std::atoi(dwell), &loop, &QEventLoop::quit);
        g_app->resumeFrames();
        loop.exec();
        return;
    }
    for (int i = 0; i < count; ++i) {
        QApplication::processEvents();
        onIdle();
    }
}

void command(int id) {
    const auto begun = std::chrono::steady_clock::now();
    g_mainFrame->runCommand(id);
    frames(3);
    if (std::getenv("MEMLOOP_TIMES"))
        std::fprintf(stderr, "%d: %lld ms\n", id,
                     (long long)std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - begun)
                         .count());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int loops = argc > 1 ? std::atoi(argv[1]) : 10;
    const std::string options = argc > 2 ? argv[2] : "";
    const std::filesystem::path saved = std::filesystem::temp_directory_path() / "tarvel-memloop";
    std::filesystem::create_directories(saved);
    const std::string room = std::filesystem::absolute("data/rooms/demo.erm").string();
    const std::string copy = (saved / "copy.erm").string();

    CeditorApp app;
    if (!app.initInstance(options)) return 1;
    platform::HeadlessUi ui;
    ui.echoToStderr = std::getenv("MEMLOOP_TIMES") != nullptr;
    platform::setUi(&ui);
    g_appActive = 1;
    frames(5);

    std::printf("loop  resident_kb  anon_kb  file_kb  shmem_kb  live_kb  free_kb  mmapped_kb\n");
    for (int loop = 1; loop <= loops; ++loop) {
        ui.fileNames = {room};
        command(ID_FILE_LOAD);
        ui.answers = {platform::Answer::yes};
        command(ID_MODULE_GENERATE);
        g_scene.newModelInstance(Cvector3(0, 256, 0), CsceneObject::LIGHT);
        frames(3);
        command(ID_MODULE_RAYCAST);
        ui.cancelAfterPolls = loop % 4 == 0 ? 2 : -1;
        command(ID_MODULE_RADIOSITY);
        ui.cancelAfterPolls = -1;
        for (int id : {ID_WINDOW_MODELER, ID_WINDOW_TEXTURE, ID_WINDOW_PREVIEW, ID_WINDOW_SKEL,
                       ID_MODULE_PROPERTIES}) {
            command(id);
            command(id);
        }
        ui.fileNames = {copy};
        command(ID_FILE_SAVE_AS);
        ui.answers = {platform::Answer::yes};
        command(ID_FILE_NEW);
        ui.fileNames = {room};
        command(ID_FILE_LOAD);
        ui.boxes.clear();
        ui.progress.clear();
        ui.fileDialogs.clear();

        if (const char* info = std::getenv("MEMLOOP_MALLOC_INFO")) {
            if (FILE* out =
                    std::fopen((std::string(info) + std::to_string(loop) + ".xml").c_str(), "w")) {
                malloc_info(0, out);
                std::fclose(out);
            }
        }
        const struct mallinfo2 heap = mallinfo2();
        std::printf("%4d  %11ld  %7ld  %7ld  %8ld  %7zu  %7zu  %10zu\n", loop, statusKb("VmRSS"),
                    statusKb("RssAnon"), statusKb("RssFile"), statusKb("RssShmem"),
                    heap.uordblks / 1024, heap.fordblks / 1024, heap.hblkhd / 1024);
        std::fflush(stdout);
    }
    if (std::getenv("MEMLOOP_HALT")) {
        // A moment for a profiler's own threads to write out what they hold.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::_Exit(0);
    }
    platform::setUi(nullptr);
    return app.exitInstance(0);
}
