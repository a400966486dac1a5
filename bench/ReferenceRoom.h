#pragma once

// The reference room that the drawing benchmarks look at from inside, and the editor's view
// protocol around it, for any renderer and display device.
#include <filesystem>

#include "engine/Camera.h"
#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "engine/Renderer.h"
#include "foundation/Face.h"
#include "foundation/Mesh.h"
#include "platform/Paths.h"

// Works in a folder while it lives, then goes back.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
        platform::setApplicationFolder(folder.string());
    }
    ~WorkingFolder() {
        std::filesystem::current_path(previous_);
        platform::setApplicationFolder(previous_.string());
    }

private:
    std::filesystem::path previous_;
};

// Quads of 128 units covering one side of the room, visible from the side that du x dv points to.
inline void addSurface(Cmesh& mesh, Cvector3 origin, Cvector3 du, Cvector3 dv, int nu, int nv,
                       int bankBase) {
    const int first = mesh.vertexCount;
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            const Cvector3 p = origin + du * float(i) + dv * float(j);
            Cvertex& v = mesh.vertices[mesh.vertexCount++];
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
        }
    const float uv[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}};
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const auto corner = uint16_t(first + j * (nu + 1) + i);
            Cface& face = mesh.faces[mesh.faceCount++];
            face = Cface().makeTexQuad(kFaceTextured | kFaceGouraud, corner, uint16_t(corner + 1),
                                       uint16_t(corner + nu + 2), uint16_t(corner + nu + 1), uv,
                                       uint16_t(bankBase + (i + j) % 4));
        }
}

// A room of 4096 x 1024 x 4096 units: floor, ceiling and four walls in tiles of 128, 3072 quads.
inline Cmesh referenceRoom() {
    Cmesh room;
    room.allocate(6 * 33 * 33, 3072);
    constexpr float kTile = 128, kHalf = 2048, kHeight = 1024;
    addSurface(room, {-kHalf, 0, -kHalf}, {0, 0, kTile}, {kTile, 0, 0}, 32, 32, 0);
    addSurface(room, {-kHalf, kHeight, -kHalf}, {kTile, 0, 0}, {0, 0, kTile}, 32, 32, 4);
    addSurface(room, {-kHalf, kHeight, kHalf}, {kTile, 0, 0}, {0, -kTile, 0}, 32, 8, 1);
    addSurface(room, {kHalf, kHeight, -kHalf}, {-kTile, 0, 0}, {0, -kTile, 0}, 32, 8, 2);
    addSurface(room, {kHalf, kHeight, kHalf}, {0, 0, -kTile}, {0, -kTile, 0}, 32, 8, 3);
    addSurface(room, {-kHalf, kHeight, -kHalf}, {0, 0, kTile}, {0, -kTile, 0}, 32, 8, 0);
    return room;
}

// The editor's view protocol around the room, through a renderer into a display device of the
// given size.
class RoomView {
public:
    RoomView(Cdd& device, Crenderer& renderer, int width, int height)
        : width_(width), height_(height) {
        renderer.init(width, height, device.pitch());
        renderer.setDevice(&device);
        renderer.setPixelFormat(device.redMask(), device.greenMask(), device.blueMask());
        pipeline_.setRenderer(&renderer);
        pipeline_.setFocal(float(width), float(width));
        pipeline_.setNearPlane(8.0f);
        pipeline_.setScreenSize(width, height);
        pipeline_.setFogEnable(1);
        pipeline_.resetTextureCache();
        camera_.pan = Cvector3(0, 0, -1500);
        camera_.angles = Cvector3(0.1f, 0.5f, 0);
        camera_.updateView(Cvector3(0, 512, 0), Cvector3());
    }

    void drawFrame() {
        pipeline_.setViewport(0, 0, width_ - 1, height_ - 1);
        pipeline_.fillRect(0, 0, width_, height_, makeColour(0, 0, 0));
        pipeline_.beginFrame(1);
        pipeline_.pickFace(room_, 1, {}, Cvector3(), Cvector3(), &room_, camera_);
        queued_ = pipeline_.faceQueue().entryCount();
        pipeline_.faceQueue().flush();
        pipeline_.endFrame();
    }
    int queued() const { return queued_; }

private:
    int width_, height_;
    Cpipeline3d pipeline_;
    Ccamera camera_;
    Cmesh room_ = referenceRoom();
    int queued_ = 0;
};
