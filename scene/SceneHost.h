#pragma once

#include <string>
#include <vector>

// What the scene tells the windows that show it: redraws, page refreshes, the modeler's title,
// the return to the room mode and the new-object question. The editor hands its own to the scene
// (Cscene::setHost); until then (and in tests and batch tools) every call does nothing.

enum class PageGroup { general, members, skeletons, models, animations };
enum class ViewWindow { modeler, texture, preview, skel };
// What the new-object dialog answered: a typed name, or else a name chosen in its list.
struct ObjectNameChoice {
    std::string typed;
    std::string selected;
};

class CsceneHost {
public:
    virtual ~CsceneHost() = default;

    // Refresh a group of property pages.
    virtual void refreshPages(PageGroup) {}
    // What a view shows has changed.
    virtual void markForRedraw(ViewWindow) {}
    virtual void setModelerTitle(const std::string&) {}
    // Makes the room mode the current edit mode.
    virtual void returnToRoomMode() {}
    // The mouse capture is released (a dialog is about to open).
    virtual void releaseMouseCapture() {}
    // The new-object dialog over a list of existing names; false unless it ended with OK.
    virtual bool askNewObject(const std::vector<std::string>& /*existingNames*/,
                              ObjectNameChoice& /*choice*/) {
        return false;
    }
};
