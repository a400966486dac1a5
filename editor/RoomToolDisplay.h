#pragma once

// Where the room mode shows which tool is chosen: the room palette's buttons.
class CroomToolDisplay {
public:
    // Shows the "Caméra" button pressed, as when a one-shot tool is done; its command does not
    // run.
    virtual void showCameraTool() = 0;

protected:
    ~CroomToolDisplay() = default;
};
