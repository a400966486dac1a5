#pragma once

namespace platform {
class ViewSurface;
}

// The views that draw from the one back buffer, as the engine sizes it: the Modeler's client
// area, which the display device is made for, and the largest client size among the views.
class CdisplayViews {
public:
    virtual platform::ViewSurface* modelerView() const = 0;
    // Each the largest among the views there are; 0 without any.
    virtual void largestClientSize(int& width, int& height) const = 0;

protected:
    ~CdisplayViews() = default;
};
