#include "vcl/DirectPaint.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <cstring>

namespace {

// The paint device a painter begun on a widget paints on, and the painter it
// shares, as QPainter asks them (protected members of the widget, reached
// through pointers to them).
struct TWidgetDevice : QWidget {
    static QPaintDevice *Redirected(const QWidget *widget, QPoint *offset)
    {
        return (widget->*(&TWidgetDevice::redirected))(offset);
    }
    static QPainter *Shared(const QWidget *widget) { return (widget->*(&TWidgetDevice::sharedPainter))(); }
};

bool CopiedOnto(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

TDirectPaint::TDirectPaint(const QWidget *widget, const QRegion &region)
    : m_region(region)
{
    if (!widget || TWidgetDevice::Shared(widget))
        return;
    QPoint redirection;
    QPaintDevice *device = TWidgetDevice::Redirected(widget, &redirection);
    if (!device || device->devType() != QInternal::Image || device->paintingActive())
        return;
    auto *image = static_cast<QImage *>(device);
    // A shared image would be copied by the first write, away from the
    // paint engine the repaint set its clip on.
    if (!image->isDetached() || image->devicePixelRatio() != 1.0 || !CopiedOnto(image->format()))
        return;
    m_bits = image->bits();
    m_stride = image->bytesPerLine();
    m_offset = -redirection;
    m_size = image->size();
}

bool TDirectPaint::Copies(const QImage &image)
{
    return image.format() == QImage::Format_RGB32 && image.devicePixelRatio() == 1.0;
}

void TDirectPaint::Copy(const QPoint &at, const QImage &image) const
{
    if (!m_bits)
        return;
    const QRect placed(at, image.size());
    const QRect inImage(-m_offset, m_size);
    const uchar *source = image.constBits();
    const qsizetype sourceStride = image.bytesPerLine();
    for (const QRect &rect : m_region) {
        const QRect part = placed.intersected(rect).intersected(inImage);
        if (part.isEmpty())
            continue;
        const size_t bytes = size_t(part.width()) * sizeof(quint32);
        const uchar *from = source + (part.top() - at.y()) * sourceStride
                            + qsizetype(part.left() - at.x()) * qsizetype(sizeof(quint32));
        uchar *to = m_bits + (part.top() + m_offset.y()) * m_stride
                    + qsizetype(part.left() + m_offset.x()) * qsizetype(sizeof(quint32));
        for (int line = 0; line < part.height(); ++line, from += sourceStride, to += m_stride)
            std::memcpy(to, from, bytes);
    }
}
