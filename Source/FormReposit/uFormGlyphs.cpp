/*
 * Turns an image-library picture into a two-glyph button image and puts it on a bit-button.
 */
#include "uFormGlyphs.h"

#include "uOvxResLib.h"
#include "vcl/Buttons.h"

#include <QImage>
#include <QPainter>

QPixmap ResourceGlyph(int number)
{
    const QImage image = uOvxResLib::OvxResImage(number);
    if (image.isNull())
        return {};
    // The grey copy keeps each pixel's alpha and replaces its colour with its qGray value.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            const QColor c = grey.pixelColor(x, y);
            const int g = qGray(c.rgb());
            grey.setPixelColor(x, y, QColor(g, g, g, c.alpha()));
        }
    // The glyph is twice as wide: a 16×16 image gives 32×16, with the normal image on the left and
    // the grey one on the right.
    QImage glyph(image.width() * 2, image.height(), QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.drawImage(0, 0, image);
    painter.drawImage(image.width(), 0, grey);
    painter.end();
    return QPixmap::fromImage(glyph);
}

void LoadButtonGlyph(TBitBtn *button, int number)
{
    if (!button)
        return;
    button->SetGlyph(QPixmap());
    button->SetNumGlyphs(2);
    button->SetGlyph(ResourceGlyph(number));
}
