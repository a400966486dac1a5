#pragma once

#include <cstdint>

// A view window's client area, into which the display device copies the back buffer. The editor's
// view widgets implement it; tests use MemoryViewSurface.
namespace platform {

class ViewSurface {
public:
    virtual ~ViewSurface() = default;
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;
    // Copies a width x height block of 5-6-5 pixels (rows pitchBytes apart) to (x, y) of the client
    // area; parts outside it are dropped.
    virtual void present(const uint16_t* pixels, int pitchBytes, int width, int height, int x,
                         int y) = 0;
};

}  // namespace platform
