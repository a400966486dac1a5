/*
 * Draws the palette buttons' icons in code, without image files. paletteIcon paints one command's
 * picture at two sizes, and drawIcon picks the shapes by command id, in units of a 24 by 24 square
 * with y growing downwards. The helpers work through the painter's pen and brush and do not
 * restore them, so whoever calls one must set its own again afterwards. Later shapes cover earlier
 * ones, which makes the order of the calls part of the picture.
 */
#include "editor/PaletteIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

#include "editor/CommandIds.h"

namespace {

const QColor kInk(40, 40, 48);
// Green marks what a command adds or sets, red what it clears.
const QColor kSet(60, 170, 70);
const QColor kClear(210, 50, 40);
const QColor kBlock(205, 170, 115);

// A block seen from above and to the side: front square, top and right faces, the faces given
// filled when their colour is valid. Corners: front square (x, y)..(x + s, y + s), depth d.
struct Block {
    // The receding edges go right by d and up by d, so a block takes x to x + s + d across and y -
    // d to y + s down. Block{3, 9, 12, 6} covers 3 to 21 both ways.
    qreal x, y, s, d;
    QPolygonF front() const { return QRectF(x, y, s, s); }
    QPolygonF top() const {
        return QPolygonF({{x, y}, {x + d, y - d}, {x + s + d, y - d}, {x + s, y}});
    }
    QPolygonF side() const {
        return QPolygonF({{x + s, y}, {x + s + d, y - d}, {x + s + d, y + s - d}, {x + s, y + s}});
    }
    QPolygonF bottom() const {
        return QPolygonF({{x, y + s}, {x + d, y + s - d}, {x + s + d, y + s - d}, {x + s, y + s}});
    }
    QPolygonF back() const { return QRectF(x + d, y - d, s, s); }
};

// Only the brush is set here; the outline uses whatever pen the caller has left in the painter. A
// default QColor() is invalid and gives the outline alone.
void face(QPainter& p, const QPolygonF& polygon, const QColor& fill) {
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawPolygon(polygon);
}

void wireBlock(QPainter& p, const Block& b) {
    p.setPen(QPen(kInk, 1));
    for (const QPolygonF& polygon : {b.front(), b.top(), b.side()}) face(p, polygon, QColor());
}

// Straight strokes of one pen.
void strokes(QPainter& p, const QColor& colour, qreal width,
             std::initializer_list<std::pair<QPointF, QPointF>> lines) {
    p.setPen(QPen(colour, width));
    for (const auto& [from, to] : lines) p.drawLine(from, to);
}

// A solid block in the given colour, lighter on top and darker on the side.
void solidBlock(QPainter& p, const Block& b, const QColor& colour) {
    p.setPen(QPen(kInk, 1));
    face(p, b.front(), colour);
    face(p, b.top(), colour.lighter(125));
    face(p, b.side(), colour.darker(130));
}

// A wire block with one face filled: floor, wall (the back) or ceiling.
void blockWithFace(QPainter& p, int which, const QColor& colour, bool clearing) {
    const Block b{3, 9, 12, 6};
    p.setPen(QPen(QColor(120, 120, 130), 1, Qt::DashLine));
    face(p, b.back(), QColor());
    p.setPen(QPen(colour.darker(140), 1));
    // 0 is the floor, 1 the wall and any other value the ceiling. The filled face goes over the
    // dashed back square and under the wire block, so the ink edges stay visible across it.
    face(p, which == 0 ? b.bottom() : which == 1 ? b.back() : b.top(), colour);
    wireBlock(p, b);
    // A small cross in the corner says the side goes.
    if (clearing) strokes(p, kClear, 2, {{{16, 16}, {22, 22}}, {{22, 16}, {16, 22}}});
}

// The head is filled in the current pen's colour, so the pen must be set first. The direction must
// have length 1 for a head 3 long and 4 wide: tip (23.5, 12) with direction (1, 0) puts the base
// corners at (20.5, 14) and (20.5, 10).
void arrowHead(QPainter& p, QPointF tip, QPointF direction) {
    const QPointF across(-direction.y(), direction.x());
    p.setBrush(p.pen().color());
    p.drawPolygon(
        QPolygonF({tip, tip - direction * 3 + across * 2, tip - direction * 3 - across * 2}));
}

// The given point is the arrow's tip. The rest lies below and to the right, 8 wide and 11 high,
// and the caller must leave that room inside the picture.
void cursorArrow(QPainter& p, QPointF at) {
    QPainterPath arrow;
    arrow.moveTo(at);
    arrow.lineTo(at + QPointF(0, 10));
    arrow.lineTo(at + QPointF(3, 7));
    arrow.lineTo(at + QPointF(5, 11));
    arrow.lineTo(at + QPointF(7, 10));
    arrow.lineTo(at + QPointF(5, 6));
    arrow.lineTo(at + QPointF(8, 6));
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
}

void sun(QPainter& p, QPointF centre, qreal radius, int rays) {
    p.setPen(QPen(QColor(230, 160, 0), 1.5));
    for (int i = 0; i < rays; ++i) {
        // The product is already floating point when it is divided, so no integer division occurs.
        // Ray 0 points right and the others follow clockwise on the screen: of 8 rays, ray 2
        // points down.
        const qreal angle = 2 * 3.14159265 * i / rays;
        const QPointF direction(std::cos(angle), std::sin(angle));
        p.drawLine(centre + direction * (radius + 1.5), centre + direction * (radius + 4));
    }
    p.setPen(QPen(QColor(200, 130, 0), 1));
    p.setBrush(QColor(255, 215, 40));
    p.drawEllipse(centre, radius, radius);
}

void drawIcon(QPainter& p, int id) {
    switch (id) {
        case ID_ROOM_CAMERA:
            // Outlines sit on half units so that a pen 1 wide fills whole pixels: at scale 1 a
            // line at 2.5 covers 2 to 3. On whole units antialiasing would smear it over two
            // pixels.
            p.setPen(QPen(kInk, 1));
            p.setBrush(QColor(70, 70, 80));
            p.drawRoundedRect(QRectF(2.5, 7.5, 19, 12), 2, 2);
            p.drawRect(QRectF(7.5, 4.5, 6, 3));
            p.setBrush(QColor(150, 190, 230));
            p.drawEllipse(QPointF(12, 13.5), 4, 4);
            p.setBrush(QColor(255, 230, 120));
            p.drawRect(QRectF(17, 9.5, 2.5, 1.5));
            break;
        case ID_ROOM_SELECT_CUBE:
            wireBlock(p, Block{3, 8, 11, 5});
            cursorArrow(p, QPointF(12.5, 10.5));
            break;
        case ID_ROOM_ADD_CUBE:
            solidBlock(p, Block{2.5, 10.5, 10, 5}, kBlock);
            strokes(p, kSet, 3, {{{18, 13}, {18, 23}}, {{13, 18}, {23, 18}}});
            break;
        case ID_ROOM_MOVE_CUBE: {
            solidBlock(p, Block{7.5, 10.5, 8, 4}, kBlock);
            p.setPen(QPen(QColor(30, 90, 200), 1.5));
            const QPointF centre(12, 12);
            for (const QPointF direction :
                 {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)}) {
                // The shaft must end inside the head. To the right it runs from 19 to 22, while
                // the head reaches from 20.5 to its tip at 23.5.
                p.drawLine(centre + direction * 7, centre + direction * 10);
                arrowHead(p, centre + direction * 11.5, direction);
            }
            break;
        }
        case ID_ROOM_INSTANCE:
            solidBlock(p, Block{2.5, 8.5, 8, 4}, kBlock);
            solidBlock(p, Block{10.5, 15.5, 8, 4}, QColor(150, 190, 230));
            break;
        case ID_ROOM_SET_FLOOR:
        case ID_ROOM_SET_WALL:
        case ID_ROOM_SET_CEILING:
            // The distance from the floor's id chooses the face, so the wall's id must be the
            // floor's plus 1. The clear commands below depend on the same order.
            blockWithFace(p, id - ID_ROOM_SET_FLOOR, kSet, false);
            break;
        case ID_ROOM_CLEAR_FLOOR:
        case ID_ROOM_CLEAR_WALL:
        case ID_ROOM_CLEAR_CEILING:
            blockWithFace(p, id - ID_ROOM_CLEAR_FLOOR, kClear, true);
            break;
        case ID_ROOM_CLEAR_AUTOBLOCK:
            solidBlock(p, Block{3.5, 9.5, 12, 6}, kBlock);
            strokes(p, kClear, 3, {{{4, 5}, {21, 22}}, {{21, 5}, {4, 22}}});
            break;
        case ID_ROOM_SELECT_TEXTURE:
            // With no pen the squares touch without lines between them. Four of 4.5 make 18, from
            // 3 to 21, and the frame drawn afterwards covers their outer rim.
            p.setPen(Qt::NoPen);
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column) {
                    p.setBrush((row + column) % 2 ? QColor(120, 80, 40) : QColor(230, 200, 150));
                    p.drawRect(QRectF(3 + column * 4.5, 3 + row * 4.5, 4.5, 4.5));
                }
            p.setPen(QPen(kInk, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(2.5, 2.5, 18.5, 18.5));
            cursorArrow(p, QPointF(13.5, 11.5));
            break;
        case ID_FILE_NEW_SCENE: {
            p.setPen(QPen(kInk, 1));
            p.setBrush(Qt::white);
            p.drawPolygon(
                QPolygonF({{5.5, 2.5}, {14.5, 2.5}, {19.5, 7.5}, {19.5, 21.5}, {5.5, 21.5}}));
            p.setBrush(QColor(210, 210, 210));
            p.drawPolygon(QPolygonF({{14.5, 2.5}, {14.5, 7.5}, {19.5, 7.5}}));
            // The sun comes last because it overlaps the page's lower right corner.
            sun(p, QPointF(17, 17), 2.5, 8);
            break;
        }
        case ID_FILE_LOAD:
            p.setPen(QPen(QColor(150, 110, 20), 1));
            p.setBrush(QColor(240, 200, 80));
            p.drawPolygon(QPolygonF(
                {{2.5, 6.5}, {9.5, 6.5}, {11.5, 8.5}, {20.5, 8.5}, {20.5, 19.5}, {2.5, 19.5}}));
            p.setBrush(QColor(250, 225, 120));
            p.drawPolygon(QPolygonF({{2.5, 19.5}, {6.5, 11.5}, {23.5, 11.5}, {20.5, 19.5}}));
            break;
        case ID_FILE_SAVE:
            p.setPen(QPen(kInk, 1));
            p.setBrush(QColor(50, 90, 170));
            p.drawPolygon(
                QPolygonF({{2.5, 2.5}, {18.5, 2.5}, {21.5, 5.5}, {21.5, 21.5}, {2.5, 21.5}}));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(5.5, 12.5, 13, 9));
            p.setBrush(QColor(190, 190, 200));
            p.drawRect(QRectF(6.5, 2.5, 10, 6));
            p.setBrush(QColor(50, 90, 170));
            p.drawRect(QRectF(13.5, 3.5, 2, 4));
            break;
        case ID_MODULE_PROPERTIES:
            p.setPen(QPen(kInk, 1));
            p.setBrush(QColor(230, 230, 235));
            p.drawRect(QRectF(2.5, 6.5, 19, 15));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(2.5, 3.5, 6, 3));
            p.setBrush(QColor(200, 200, 210));
            p.drawRect(QRectF(8.5, 3.5, 6, 3));
            p.setPen(QPen(QColor(90, 90, 100), 1.5));
            for (int line = 0; line < 3; ++line)
                p.drawLine(QPointF(5, 11 + line * 4), QPointF(line == 1 ? 13 : 18, 11 + line * 4));
            break;
        case ID_MODULE_RAYCAST: {
            sun(p, QPointF(6.5, 6.5), 3.5, 6);
            p.setPen(QPen(QColor(230, 160, 0), 1.2));
            // The floor and wall strokes are 2 wide around y = 22 and x = 22, so their near edges
            // lie at 21, where the outer two rays end.
            for (const QPointF end : {QPointF(13, 21), QPointF(19, 19), QPointF(21, 13)})
                p.drawLine(QPointF(9, 9), end);
            p.setPen(QPen(kInk, 2));
            p.drawLine(QPointF(9, 22), QPointF(23, 22));
            p.drawLine(QPointF(22, 9), QPointF(22, 22));
            break;
        }
        case ID_MODULE_RADIOSITY: {
            QRadialGradient glow(QPointF(12, 12), 11);
            glow.setColorAt(0, QColor(255, 230, 80));
            // The alpha falls to 0 at radius 11, which is also the ellipse's radius, so the glow
            // ends without a visible edge.
            glow.setColorAt(0.5, QColor(255, 170, 60, 200));
            glow.setColorAt(1, QColor(255, 120, 40, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(QPointF(12, 12), 11, 11);
            p.setPen(QPen(QColor(200, 110, 0), 1, Qt::DotLine));
            // The glow is still the current brush; left in place, it would fill both rings again.
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(12, 12), 7.5, 7.5);
            p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
            p.setPen(QPen(QColor(200, 130, 0), 1));
            p.setBrush(QColor(255, 240, 150));
            p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
            break;
        }
        // An id without a picture is no error: the icon stays fully transparent.
        default:
            break;
    }
}

}  // namespace

QIcon paletteIcon(int commandId) {
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap picture(kPaletteIconSize * scale, kPaletteIconSize * scale);
        // A new pixmap's pixels are undefined until filled, and the icons need a clear background.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        drawIcon(painter, commandId);
        painter.end();
        // The ratio is set only after painting. Set earlier, it would make the painter scale by
        // itself, and with painter.scale the large picture would be drawn at 4 times the size
        // instead of 2.
        picture.setDevicePixelRatio(scale);
        icon.addPixmap(picture);
    }
    return icon;
}
