#pragma once

#include <QImage>
#include <QWidget>

#include "platform/ViewSurface.h"

class CviewOwner;

// The client area of a view window: shows what the display device copied into it and turns the
// window's mouse, wheel and key events into the editor's input events.
class CviewWidget : public QWidget, public platform::ViewSurface {
public:
    explicit CviewWidget(CviewOwner* owner);

    int clientWidth() const override { return width(); }
    int clientHeight() const override { return height(); }
    void present(const uint16_t* pixels, int pitchBytes, int width, int height, int x,
                 int y) override;
    // What the last frames copied in.
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }  // Tab belongs to the edit modes

private:
    CviewOwner* owner_;
    QImage image_;
    int wheelRemainder_ = 0;
    // False from a frame's copy until it is painted.
    bool framePainted_ = true;
};
