#pragma once
// The image library's own drawings: the last resort when neither the icon
// theme nor the application style has an image. Each draws on a 16 x 16 grid.

class QPainter;

namespace OvxResDrawings {

using TDraw = void (*)(QPainter &);

void Magnifier(QPainter &p);
void SortArrows(QPainter &p);
void Sheet(QPainter &p);
void Funnel(QPainter &p);
void First(QPainter &p);
void Prior(QPainter &p);
void Next(QPainter &p);
void Last(QPainter &p);
void Refresh(QPainter &p);
void BoxChecked(QPainter &p);
void BoxEmpty(QPainter &p);
void BoxInverted(QPainter &p);
void Check(QPainter &p);
void Cross(QPainter &p);
void Exit(QPainter &p);
void Eye(QPainter &p);
void Envelope(QPainter &p);
void Disk(QPainter &p);
void Pages(QPainter &p);
void Plus(QPainter &p);
void Minus(QPainter &p);
void Pencil(QPainter &p);

} // namespace OvxResDrawings
