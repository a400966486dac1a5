/*
 * Draws text straight into the caller's pixel memory through one painter that stays open, so the
 * font, colours and background mode set by one call hold for the textOut calls after it.
 */
#include "platform/qt/QtTextContext.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

namespace platform {

namespace {

class QtTextContext : public TextContext {
public:
    // The image uses the pixels in place, so they must outlive this object; pitchBytes is the step
    // between rows, at least 1280 for 640 pixels.
    QtTextContext(uint16_t* pixels, int width, int height, int pitchBytes)
        : image_(reinterpret_cast<uchar*>(pixels), width, height, pitchBytes, QImage::Format_RGB16),
          painter_(&image_) {
        painter_.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        painter_.setPen(Qt::black);
    }

    void setBackgroundMode(Background mode) override {
        painter_.setBackgroundMode(mode == Background::opaque ? Qt::OpaqueMode
                                                              : Qt::TransparentMode);
    }
    void setTextColour(uint8_t r, uint8_t g, uint8_t b) override {
        painter_.setPen(QColor(r, g, b));
    }
    void setBackgroundColour(uint8_t r, uint8_t g, uint8_t b) override {
        painter_.setBackground(QColor(r, g, b));
    }
    void textOut(int x, int y, const std::string& text) override {
        const QString line = QString::fromLatin1(text.data(), qsizetype(text.size()));
        const QFontMetrics metrics = painter_.fontMetrics();
        // Text is placed by its top-left corner, as the overlay lines expect.
        const QRect box(x, y, metrics.horizontalAdvance(line), metrics.height());
        // The fill covers only this text's own box, so a shorter text leaves the tail of a longer
        // one drawn there before.
        if (painter_.backgroundMode() == Qt::OpaqueMode)
            painter_.fillRect(box, painter_.background());
        painter_.drawText(box, Qt::AlignLeft | Qt::AlignTop, line);
    }
    int fontHeight() const override { return painter_.fontMetrics().height(); }

private:
    // Declared before the painter, so that it is built first and destroyed last: the painter must
    // end while its image still exists.
    QImage image_;
    QPainter painter_;
};

}  // namespace

std::unique_ptr<TextContext> makeQtTextContext(uint16_t* pixels, int width, int height,
                                               int pitchBytes) {
    return std::make_unique<QtTextContext>(pixels, width, height, pitchBytes);
}

}  // namespace platform
