#pragma once

#include "editor/ViewWindow.h"
#include "editor/character/GraphChild.h"
#include "engine/Camera.h"
#include "platform/HeldKeys.h"

class CdisplayViews;
class QScrollBar;

// Modeler and Preview keep a client size of at least 256 on each side for their drawing.
inline constexpr int kMinimumViewSide = 256;

// The Modeler window: the current edit mode draws and edits the scene in it. Every input event
// passes through the input hook it is handed.
class CChildFrame : public CviewWindow {
public:
    explicit CChildFrame(CinputHook& inputHook);
    void onInput(const HookEvent& event) override;
    void onClientResized(int width, int height) override;

protected:
    void onActivation(bool active) override;

private:
    CinputHook& inputHook_;
};

// The Texture window: one texture bank as a 256 x 256 page, with a scroll bar over the banks.
// In model editing it draws the coordinate polygon of the Texture window's face over the page,
// and its mouse and keys edit that polygon.
class CtexChild : public CviewWindow {
public:
    CtexChild();
    // Shows the bank (0..1023): title, scroll position, the bank cache emptied; in model editing
    // the Texture window's face takes it. Another number leaves everything as it is.
    void setTexture(int bank);
    int currentTexture() const { return currentTexture_; }
    void onClientResized(int width, int height) override;
    void onInput(const HookEvent& event) override;
    // A scroll bar code and, for the thumb codes, its position.
    enum class Scroll {
        lineUp,
        lineDown,
        pageUp,
        pageDown,
        thumbPosition,
        thumbTrack,
        top,
        bottom
    };
    void onScroll(Scroll code, int thumb = 0);
    // The corner nearest the last mouse position moves by (dx, dy).
    void nudgePoint(int dx, int dy);
    // Draws the page when the window is shown and marked for redrawing.
    void render();

    // Measured once the window is laid out: the frame around the client area.
    void measureNonClient();
    // The one size the mouse can give the window: the whole page plus the frame.
    QSize trackingSize() const;

    static constexpr int kZoom = 2;
    static constexpr int kPage = kZoom * 256;

    int32_t ctrlHeld = 0;
    int32_t pickedCorner = -1;
    int32_t snapping = 1;
    int32_t showOtherFaces = 0;
    int32_t lastMouseX = 0, lastMouseY = 0;  // texels
    int32_t dragging = 0;
    int32_t zoom = kZoom;

protected:
    void onActivation(bool active) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Marks this window and the Modeler for redrawing.
    void markBoth();
    // The tracking size holds while the window lies in the area; minimised or maximised it
    // takes the size the area gives it.
    void holdTrackingSize();

    QScrollBar* scrollBar_;
    int32_t currentTexture_ = 0;
    int32_t nonClientWidth_ = 0, nonClientHeight_ = 0;
    bool sizedByMouse_ = false;
};

// The Preview window: a walk through the lit room, with its own camera.
class CpreviewChild : public CviewWindow {
public:
    CpreviewChild();
    void onClientResized(int width, int height) override;
    void onInput(const HookEvent& event) override;
    // The frame: drawn when marked or active, with the keys held now, and shown.
    void render(float elapsedMs);
    // The arrows among the held keys move the camera; the lighting mesh is drawn through it.
    void renderScene(float elapsedMs, const CheldKeys& held);

    Ccamera camera;
    int32_t lastMouseX = 0, lastMouseY = 0;
    int32_t dragging = 0;
    Cvector3 pitch;
};

extern CChildFrame* g_modelerWnd;
extern CtexChild* g_textureWnd;
extern CpreviewChild* g_previewWnd;
extern CgraphChild* g_skelWnd;

// The four windows above as the views the back buffer serves.
const CdisplayViews& childViews();
