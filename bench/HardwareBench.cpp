// The reference room frame through the software renderer and through the Direct3D-style renderer
// on OpenGL (Mesa's llvmpipe on a machine without a GPU), with the picture read back into the
// back buffer as the views need it; beside them the same renderer on the recording device (its
// own processor cost, the device doing nothing but note the calls) and the read back alone. Run
// it on a display with OpenGL 3.3, e.g.:
//     xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 build/bench/bench_hardware
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/ReferenceRoom.h"
#include "engine/Cdd.h"
#include "engine/D3dRenderer.h"
#include "engine/SoftRenderer.h"
#include "platform/RecordingHardware3d.h"
#include "platform/qt/GlHardware3d.h"

namespace {

platform::GlHardware3d* g_opengl = nullptr;

void frameRate(benchmark::State& state, const RoomView& view) {
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["faces queued"] = view.queued();
}

// Arguments: width, height. Every renderer is timed by the clock, the software one on all cores.
void softwareFrame(benchmark::State& state) {
    WorkingFolder folder(TARVEL_SOURCE_DIR);
    const int width = int(state.range(0)), height = int(state.range(1));
    Cdd device;
    device.SetFormat(width, height);
    CsoftRenderer renderer(0);
    RoomView view(device, renderer, width, height);
    view.drawFrame();  // loads the banks
    for (auto _ : state) view.drawFrame();
    frameRate(state, view);
}

// The frame, then the picture in memory (what Lock, getDC and the views' copies ask for).
void openGlFrame(benchmark::State& state) {
    WorkingFolder folder(TARVEL_SOURCE_DIR);
    const int width = int(state.range(0)), height = int(state.range(1));
    Cdd device(*g_opengl);
    device.SetFormat(nullptr, width, height, 16, 0, 0);
    if (!device.has3d()) {
        state.SkipWithError("no OpenGL 3.3 here");
        return;
    }
    Cd3dRenderer renderer;
    RoomView view(device, renderer, width, height);
    view.drawFrame();
    for (auto _ : state) {
        view.drawFrame();
        benchmark::DoNotOptimize(device.Lock());
        device.unlock();
    }
    frameRate(state, view);
}

void recordedFrame(benchmark::State& state) {
    WorkingFolder folder(TARVEL_SOURCE_DIR);
    const int width = int(state.range(0)), height = int(state.range(1));
    platform::RecordingHardware3d recording;
    Cdd device(recording);
    device.SetFormat(nullptr, width, height, 16, 0, 0);
    Cd3dRenderer renderer;
    RoomView view(device, renderer, width, height);
    view.drawFrame();
    for (auto _ : state) {
        recording.calls.clear();
        recording.draws.clear();
        view.drawFrame();
    }
    frameRate(state, view);
}

void readBackAlone(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    std::unique_ptr<platform::Device3d> device;
    if (g_opengl->capabilities().drivers.empty() ||
        g_opengl->createDevice(0, width, height, device) || device->startDrawing()) {
        state.SkipWithError("no OpenGL 3.3 here");
        return;
    }
    const int pitch = (width * 2 + 3) & ~3;
    std::vector<uint16_t> pixels(size_t(pitch / 2) * size_t(height));
    for (auto _ : state) {
        device->clear(0, 0, width, height, true, 0xFF204060, false);
        device->readBack(pixels.data(), pitch, width, height);
    }
    state.counters["read backs/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

#define ROOM_SIZES(bench)               \
    BENCHMARK(bench)                    \
        ->Args({640, 480})              \
        ->Args({1920, 1080})            \
        ->Unit(benchmark::kMillisecond) \
        ->UseRealTime()
ROOM_SIZES(softwareFrame);
ROOM_SIZES(openGlFrame);
ROOM_SIZES(recordedFrame);
ROOM_SIZES(readBackAlone);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    platform::GlHardware3d opengl(true);
    g_opengl = &opengl;
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
