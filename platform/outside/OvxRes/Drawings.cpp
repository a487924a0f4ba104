/*
 * Draws the fallback glyphs with a QPainter on a 16 x 16 coordinate grid, and the caller scales
 * the painter to the pixel size it wants. Shared colours and four small helpers (plus sign,
 * triangle, bar, empty box) let the navigator, plus and check-box glyphs share geometry. The
 * helpers and most glyphs set the pen and brush they draw with, but Exit's frame is filled with
 * whatever brush the painter already holds.
 */
#include "OvxRes/Drawings.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Shared palette: kDark draws outlines and the navigator shapes, and green, red and blue mark
// accept, reject and neutral actions.
const QColor kGreen(0, 140, 60);
const QColor kRed(200, 30, 30);
const QColor kBlue(30, 80, 180);
const QColor kDark(60, 60, 60);
const QColor kYellow(230, 180, 40);

// All glyphs are drawn on a 16 x 16 grid, scaled to the size asked for.
void PlusIn(QPainter &p, const QColor &c)
{
    // A 10-unit cross centred on (8, 8), the middle of the grid, with round caps so the thick
    // strokes end softly.
    p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 3), QPointF(8, 13));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
}

// The triangle is 6 units wide and spans y 3..13, with x as its left edge. For example, Prior's x
// = 5 puts the tip at (5, 8) and the base at x = 11.
void Triangle(QPainter &p, bool right, double x)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kDark);
    if (right)
        p.drawPolygon(QPolygonF({QPointF(x, 3), QPointF(x + 6, 8), QPointF(x, 13)}));
    else
        p.drawPolygon(QPolygonF({QPointF(x + 6, 3), QPointF(x, 8), QPointF(x + 6, 13)}));
}

// Same height as Triangle (y 3..13), so a bar and a triangle line up in First and Last.
void Bar(QPainter &p, double x)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kDark);
    p.drawRect(QRectF(x, 3, 2, 10));
}

// The half-unit offsets centre the 1-unit outline on pixel centres, which keeps the edges crisp at
// 16 pixels.
void Box(QPainter &p)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
}

} // namespace

void OvxResDrawings::Check(QPainter &p)
{
    p.setPen(QPen(kGreen, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
}

void OvxResDrawings::Cross(QPainter &p)
{
    p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

void OvxResDrawings::Exit(QPainter &p)
{
    p.setPen(QPen(kDark, 1.5));
    // A door frame that the red arrow, starting inside it at x = 7, leaves to the right.
    p.drawRect(QRectF(2.5, 2.5, 7, 11));
    p.setPen(QPen(kRed, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(7, 8), QPointF(14, 8));
    p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(14, 8), QPointF(11, 11)}));
}

void OvxResDrawings::Minus(QPainter &p)
{
    p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
}

void OvxResDrawings::Pencil(QPainter &p)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(kYellow);
    p.drawPolygon(QPolygonF({QPointF(3, 13), QPointF(4, 10), QPointF(11, 3), QPointF(13, 5), QPointF(6, 12)}));
}

void OvxResDrawings::Magnifier(QPainter &p)
{
    p.setPen(QPen(kDark, 2));
    p.setBrush(Qt::NoBrush);
    // The lens has radius 4. The handle starts at (9.5, 9.5), about 4.2 from the centre, so it
    // begins at the rim.
    p.drawEllipse(QPointF(6.5, 6.5), 4, 4);
    p.setPen(QPen(kDark, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
}

void OvxResDrawings::Funnel(QPainter &p)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({QPointF(2, 3), QPointF(14, 3), QPointF(9.5, 8.5), QPointF(9.5, 13.5), QPointF(6.5, 12),
                             QPointF(6.5, 8.5)}));
}

void OvxResDrawings::SortArrows(QPainter &p)
{
    p.setPen(QPen(kBlue, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(5, 2.5), QPointF(5, 13.5));
    p.drawPolyline(QPolygonF({QPointF(2.5, 5), QPointF(5, 2.5), QPointF(7.5, 5)}));
    p.drawLine(QPointF(11, 2.5), QPointF(11, 13.5));
    p.drawPolyline(QPolygonF({QPointF(8.5, 11), QPointF(11, 13.5), QPointF(13.5, 11)}));
}

void OvxResDrawings::Eye(QPainter &p)
{
    p.setPen(QPen(kDark, 1.2));
    p.setBrush(Qt::white);
    QPainterPath path;
    // Two quadratic curves between (1.5, 8) and (14.5, 8), bending up and then down, form the
    // almond outline.
    path.moveTo(1.5, 8);
    path.quadTo(8, 1, 14.5, 8);
    path.quadTo(8, 15, 1.5, 8);
    p.drawPath(path);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
}

void OvxResDrawings::Envelope(QPainter &p)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
}

void OvxResDrawings::Disk(QPainter &p)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(kBlue);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.drawRect(QRectF(3.5, 9.5, 9, 5));
}

void OvxResDrawings::Pages(QPainter &p)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 9, 11));
    p.drawRect(QRectF(2.5, 3.5, 9, 11));
    p.setPen(QPen(kBlue, 1));
    // Four ruled lines at y 6.5, 8.5, 10.5 and 12.5 fall inside the front page, which is drawn
    // last.
    for (int y = 6; y <= 12; y += 2)
        p.drawLine(QPointF(4, y + 0.5), QPointF(10, y + 0.5));
}

void OvxResDrawings::Refresh(QPainter &p)
{
    p.setPen(QPen(kGreen, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: the arc starts at 12 o'clock and sweeps 270 degrees
    // counter-clockwise to 3 o'clock. This leaves the top-right quarter open, and the arrowhead at
    // the arc's start, (8, 3), points into that gap.
    p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF({QPointF(8, 0.5), QPointF(11.5, 3), QPointF(8, 5.5)}));
}

// The bar covers x 3..5 and the left-pointing triangle covers x 6..12. Last mirrors this with a
// triangle at 4..10 and a bar at 11..13.
void OvxResDrawings::First(QPainter &p)
{
    Bar(p, 3);
    Triangle(p, false, 6);
}

void OvxResDrawings::Prior(QPainter &p) { Triangle(p, false, 5); }
void OvxResDrawings::Next(QPainter &p) { Triangle(p, true, 5); }

void OvxResDrawings::Last(QPainter &p)
{
    Triangle(p, true, 4);
    Bar(p, 11);
}

void OvxResDrawings::Plus(QPainter &p) { PlusIn(p, kGreen); }

void OvxResDrawings::Sheet(QPainter &p)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setPen(QPen(kGreen, 1));
    for (double y : {5.5, 8.5, 11.5})
        p.drawLine(QPointF(2, y), QPointF(14, y));
    for (double x : {5.5, 10.0})
        p.drawLine(QPointF(x, 3), QPointF(x, 13));
}

void OvxResDrawings::BoxChecked(QPainter &p)
{
    Box(p);
    p.setPen(QPen(kGreen, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
}

void OvxResDrawings::BoxEmpty(QPainter &p) { Box(p); }

void OvxResDrawings::BoxInverted(QPainter &p)
{
    Box(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // Fills the lower-right half of the box interior, below the diagonal from (3, 13) to (13, 3).
    p.drawPolygon(QPolygonF({QPointF(3, 13), QPointF(13, 3), QPointF(13, 13)}));
}
