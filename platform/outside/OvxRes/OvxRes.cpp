#include "OvxRes/OvxRes.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <iterator>

namespace {

const int kNumbers[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,  12,  51,  52,  53,  55,  64,
                        65, 66, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110};

const QColor kGreen(0, 140, 60);
const QColor kRed(200, 30, 30);
const QColor kBlue(30, 80, 180);
const QColor kDark(60, 60, 60);
const QColor kYellow(230, 180, 40);

// All glyphs are drawn on a 16 x 16 grid, scaled to the size asked for.
void Check(QPainter &p)
{
    p.setPen(QPen(kGreen, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
}

void Cross(QPainter &p)
{
    p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

void Exit(QPainter &p)
{
    p.setPen(QPen(kDark, 1.5));
    p.drawRect(QRectF(2.5, 2.5, 7, 11));
    p.setPen(QPen(kRed, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(7, 8), QPointF(14, 8));
    p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(14, 8), QPointF(11, 11)}));
}

void Question(QPainter &p)
{
    p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
    QPainterPath path;
    path.moveTo(4.5, 5.5);
    path.cubicTo(4.5, 1.5, 11.5, 1.5, 11.5, 5.5);
    path.cubicTo(11.5, 8, 8, 8, 8, 10.5);
    p.drawPath(path);
    p.drawPoint(QPointF(8, 13.5));
}

void Plus(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 3), QPointF(8, 13));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
}

void Minus(QPainter &p)
{
    p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
}

void Pencil(QPainter &p)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(kYellow);
    p.drawPolygon(QPolygonF({QPointF(3, 13), QPointF(4, 10), QPointF(11, 3), QPointF(13, 5), QPointF(6, 12)}));
}

void Magnifier(QPainter &p)
{
    p.setPen(QPen(kDark, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(6.5, 6.5), 4, 4);
    p.setPen(QPen(kDark, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
}

void Funnel(QPainter &p)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({QPointF(2, 3), QPointF(14, 3), QPointF(9.5, 8.5), QPointF(9.5, 13.5), QPointF(6.5, 12),
                             QPointF(6.5, 8.5)}));
}

void SortArrows(QPainter &p)
{
    p.setPen(QPen(kBlue, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(5, 2.5), QPointF(5, 13.5));
    p.drawPolyline(QPolygonF({QPointF(2.5, 5), QPointF(5, 2.5), QPointF(7.5, 5)}));
    p.drawLine(QPointF(11, 2.5), QPointF(11, 13.5));
    p.drawPolyline(QPolygonF({QPointF(8.5, 11), QPointF(11, 13.5), QPointF(13.5, 11)}));
}

void Printer(QPainter &p)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRectF(1.5, 6.5, 13, 6));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
}

void Folder(QPainter &p)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(kYellow);
    p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5), QPointF(14.5, 5), QPointF(14.5, 13.5),
                             QPointF(1.5, 13.5)}));
}

void Eye(QPainter &p)
{
    p.setPen(QPen(kDark, 1.2));
    p.setBrush(Qt::white);
    QPainterPath path;
    path.moveTo(1.5, 8);
    path.quadTo(8, 1, 14.5, 8);
    path.quadTo(8, 15, 1.5, 8);
    p.drawPath(path);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
}

void Envelope(QPainter &p)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
}

void Disk(QPainter &p)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(kBlue);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.drawRect(QRectF(3.5, 9.5, 9, 5));
}

void Pages(QPainter &p)
{
    p.setPen(QPen(kDark, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 9, 11));
    p.drawRect(QRectF(2.5, 3.5, 9, 11));
    p.setPen(QPen(kBlue, 1));
    for (int y = 6; y <= 12; y += 2)
        p.drawLine(QPointF(4, y + 0.5), QPointF(10, y + 0.5));
}

void Triangle(QPainter &p, bool right, double x)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kDark);
    if (right)
        p.drawPolygon(QPolygonF({QPointF(x, 3), QPointF(x + 6, 8), QPointF(x, 13)}));
    else
        p.drawPolygon(QPolygonF({QPointF(x + 6, 3), QPointF(x, 8), QPointF(x + 6, 13)}));
}

void Bar(QPainter &p, double x)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kDark);
    p.drawRect(QRectF(x, 3, 2, 10));
}

void Refresh(QPainter &p)
{
    p.setPen(QPen(kGreen, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF({QPointF(8, 0.5), QPointF(11.5, 3), QPointF(8, 5.5)}));
}

bool Draw(int number, QPainter &p)
{
    switch (number) {
    case 1: case 51: case 108: Check(p); return true;
    case 2: case 52: case 109: Cross(p); return true;
    case 3: case 53: Exit(p); return true;
    case 4: Question(p); return true;
    case 5: case 105: Plus(p, kGreen); return true;
    case 6: case 106: Minus(p); return true;
    case 7: case 107: Pencil(p); return true;
    case 8: Magnifier(p); return true;
    case 9: Funnel(p); return true;
    case 10: SortArrows(p); return true;
    case 11: Printer(p); return true;
    case 12: Folder(p); return true;
    case 55: Eye(p); return true;
    case 64: Envelope(p); return true;
    case 65: Disk(p); return true;
    case 66: Pages(p); return true;
    case 101: Bar(p, 3); Triangle(p, false, 6); return true;
    case 102: Triangle(p, false, 5); return true;
    case 103: Triangle(p, true, 5); return true;
    case 104: Triangle(p, true, 4); Bar(p, 11); return true;
    case 110: Refresh(p); return true;
    default: return false;
    }
}

} // namespace

extern "C" {

bool OvxResImage(int number, int size, QImage &image)
{
    if (std::find(std::begin(kNumbers), std::end(kNumbers), number) == std::end(kNumbers))
        return false;
    const int side = size > 0 ? size : 16;
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 16.0, side / 16.0);
    const bool drawn = Draw(number, p);
    p.end();
    if (drawn)
        image = out;
    return drawn;
}

const int *OvxResNumbers(int &count)
{
    count = static_cast<int>(std::size(kNumbers));
    return kNumbers;
}

} // extern "C"
