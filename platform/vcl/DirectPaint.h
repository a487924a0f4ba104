#pragma once

#include <QPoint>
#include <QSize>
#include <QtGlobal>

class QImage;
class QRegion;
class QWidget;

// A paint event that only copies opaque images it keeps can write them
// straight into the image the event paints on (the window's backing store,
// or the image a grab renders into): beginning a painter on a widget (its
// font, palette, pen, state and clip set up) and ending it cost more than
// the copies themselves. Valid where a painter begun on the widget would
// paint, unscaled, on a 32-bit image no other painter holds, no painter
// being shared from an enclosing paint; the caller paints as usual when not.
class TDirectPaint {
public:
    TDirectPaint(const QWidget *widget, const QRegion &region);
    TDirectPaint(const TDirectPaint &) = delete;
    TDirectPaint &operator=(const TDirectPaint &) = delete;

    bool IsValid() const { return m_bits != nullptr; }
    // Whether Copy writes `image` as a painter draws it: opaque 32-bit
    // pixels of one device pixel a point, which a painter copies unchanged.
    static bool Copies(const QImage &image);
    // Writes `image` (one that Copies) with its top left at `at`, in the
    // widget's coordinates, within the region being painted.
    void Copy(const QPoint &at, const QImage &image) const;

private:
    const QRegion &m_region;
    unsigned char *m_bits = nullptr;
    qsizetype m_stride = 0;
    QPoint m_offset;   // of the widget's origin in the image
    QSize m_size;      // of the image
};
