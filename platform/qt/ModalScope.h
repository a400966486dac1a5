#pragma once

// While a modal dialog, message box or menu is open, or editor code is already running, no frame
// may run: the frame loop checks busy() before each frame.
namespace platform {

class ModalScope {
public:
    ModalScope() { ++depth_; }
    ~ModalScope() { --depth_; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    static bool busy() { return depth_ > 0; }

private:
    static inline int depth_ = 0;
};

}  // namespace platform
