#pragma once

#include <QMdiSubWindow>

#include "editor/InputHook.h"
#include "editor/ViewOwner.h"

class CdisplayViews;
class CviewWidget;
class QScrollBar;

// A view window of the main frame: an MDI child whose client area the frame loop draws. Closing
// it only hides it; it keeps its own redraw and active flags.
class CviewWindow : public QMdiSubWindow, private CviewOwner {
public:
    // With a vertical scroll bar, it stands at the right of the client area.
    CviewWindow(const QString& title, int clientWidth, int clientHeight,
                bool verticalScrollBar = false);

    CviewWidget* view() const { return view_; }
    QScrollBar* verticalBar() const { return scrollBar_; }

    // Sizes the window so that its client area is exactly this size.
    void setClientSize(int width, int height);
    int clientWidth() const { return clientWidth_; }
    int clientHeight() const { return clientHeight_; }

    void setRedraw() override { redraw_ = true; }
    bool needsRedraw() const { return redraw_; }
    void clearRedraw() { redraw_ = false; }
    bool isActiveChild() const { return active_; }
    // Whether what the view shows changes from frame to frame without any input (a timed
    // highlight, a spin): frames then follow one another at the screen's rate.
    virtual bool movesOnItsOwn() const { return false; }
    // The main frame tells a view when it becomes or stops being the active child. Only another
    // view's activation ends it: focus moving to a dialog or the property sheet does not.
    void setActiveChild(bool active) {
        if (active != active_) onActivation(active);
    }

    // Input from the client area, in client coordinates. The default handles nothing.
    void onInput(const HookEvent& event) override { (void)event; }
    // The client area changed size (the stored size follows the window's own rule).
    void onClientResized(int width, int height) override;
    // The mouse passing over the window makes it the active child, so its keys work at once.
    void activateByMouse() override;

    // The views the one back buffer serves, this one among them, as the application hands them
    // in; without them a new size leaves the back buffer as it is.
    const CdisplayViews* displayViews = nullptr;

protected:
    // The back buffer follows the views' sizes.
    void fitDisplay() const;
    void closeEvent(QCloseEvent* event) override;
    virtual void onActivation(bool active) { active_ = active; }

    int clientWidth_;
    int clientHeight_;

private:
    void keepCtrlLettersForTheEditor();
    CviewWidget* view_;
    QScrollBar* scrollBar_ = nullptr;
    bool redraw_ = false;
    bool active_ = false;
};
