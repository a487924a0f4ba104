/*
 * Converts the TColor encoding to Qt colours and back, and implements the font and image-list
 * types that controls draw with. ColorToQColor sorts a value three ways: clNone and clDefault
 * become an invalid QColor, values whose high byte is 0xFF are looked up in the application
 * palette, and the rest are unpacked from 0x00BBGGRR. TFont and TImageList keep their state in
 * fields and report each change through their private changed(): TFont to one callback, TImageList
 * to its OnChange event and then its Changed signal.
 */
#include "vcl/Graphics.h"

#include <QApplication>
#include <QBitmap>
#include <QPainter>
#include <QPalette>

namespace {

// Only a widgets application has an application palette. Under a bare QCoreApplication, or before
// any application exists, the qobject_cast yields null and a default QPalette is used.
QPalette currentPalette()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QApplication::palette();
    return QPalette();
}

// An index without a case, such as clScrollBar's 0, falls back to the palette's Window colour.
QColor systemColor(unsigned index)
{
    const QPalette palette = currentPalette();
    switch (index) {
    case 0x05: return palette.color(QPalette::Base);
    case 0x08: return palette.color(QPalette::Text);
    case 0x0D: return palette.color(QPalette::Highlight);
    case 0x0E: return palette.color(QPalette::HighlightedText);
    case 0x0F: return palette.color(QPalette::Button);
    case 0x10: return palette.color(QPalette::Dark);
    case 0x11: return palette.color(QPalette::Disabled, QPalette::Text);
    case 0x12: return palette.color(QPalette::ButtonText);
    case 0x14: return palette.color(QPalette::Light);
    case 0x18: return palette.color(QPalette::ToolTipBase);
    default: return palette.color(QPalette::Window);
    }
}

} // namespace

QColor ColorToQColor(TColor color)
{
    const auto value = static_cast<std::uint32_t>(color);
    // Neither of these has the high byte 0xFF, so they must be caught here or they would be
    // unpacked as RGB.
    if (color == clNone || color == clDefault)
        return QColor();
    if ((value & 0xFF000000u) == 0xFF000000u)
        return systemColor(value & 0xFFu);
    // Red is the low byte: clRed 0x0000FF gives QColor(255, 0, 0), and clNavy 0x800000 gives
    // QColor(0, 0, 128).
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// Alpha is dropped, and a palette colour comes back as a plain RGB value. For example,
// QColor(0x12, 0x34, 0x56) gives 0x563412.
TColor QColorToColor(const QColor &color) { return RGBToColor(color.red(), color.green(), color.blue()); }

void TFont::SetColor(TColor color)
{
    // Setting the current value again returns without calling the callback, so the callback sees
    // only real changes; the other setters do the same.
    if (color == m_color)
        return;
    m_color = color;
    changed();
}

void TFont::SetStyle(TFontStyles style)
{
    if (style == m_style)
        return;
    m_style = style;
    changed();
}

void TFont::SetName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    changed();
}

void TFont::SetSize(int size)
{
    if (size == m_size)
        return;
    m_size = size;
    changed();
}

QFont TFont::ToQFont(const QFont &base) const
{
    QFont font = base;
    if (!m_name.isEmpty())
        font.setFamily(m_name);
    // An empty name, or a size of 0 or less, keeps the base font's family or size, but the four
    // style flags always override the base.
    if (m_size > 0)
        font.setPointSize(m_size);
    font.setBold(HasStyle(TFontStyle::fsBold));
    font.setItalic(HasStyle(TFontStyle::fsItalic));
    font.setUnderline(HasStyle(TFontStyle::fsUnderline));
    font.setStrikeOut(HasStyle(TFontStyle::fsStrikeOut));
    return font;
}

void TFont::changed()
{
    if (m_onChange)
        m_onChange();
}

TImageList::TImageList(QObject *owner)
    : TComponent(owner)
{
}

void TImageList::SetSize(int width, int height)
{
    // The size is stored and a change is reported even when the values are the same; the images
    // already held are not rescaled.
    m_width = width;
    m_height = height;
    changed();
}

int TImageList::Add(const QPixmap &image)
{
    m_images.push_back(image);
    changed();
    // Returns the new image's index, which is the last one.
    return Count() - 1;
}

int TImageList::AddMasked(const QPixmap &image, TColor transparent)
{
    QPixmap masked = image;
    // The mask makes transparent the pixels that match the colour exactly.
    masked.setMask(image.createMaskFromColor(ColorToQColor(transparent), Qt::MaskInColor));
    return Add(masked);
}

void TImageList::Replace(int index, const QPixmap &image)
{
    QEL_ASSERT(index >= 0 && index < Count(), QStringLiteral("TImageList.Replace: index %1 out of range").arg(index));
    m_images[index] = image;
    changed();
}

void TImageList::Delete(int index)
{
    QEL_ASSERT(index >= 0 && index < Count(), QStringLiteral("TImageList.Delete: index %1 out of range").arg(index));
    m_images.removeAt(index);
    changed();
}

void TImageList::Clear()
{
    m_images.clear();
    changed();
}

QPixmap TImageList::Image(int index) const
{
    // An index out of range gives a null pixmap, which Icon turns into an empty icon and Draw
    // skips.
    if (index < 0 || index >= Count())
        return {};
    return m_images[index];
}

QIcon TImageList::Icon(int index) const
{
    const QPixmap image = Image(index);
    return image.isNull() ? QIcon() : QIcon(image);
}

void TImageList::Draw(QPainter *painter, int x, int y, int index) const
{
    const QPixmap image = Image(index);
    if (painter && !image.isNull())
        painter->drawPixmap(x, y, image);
}

void TImageList::changed()
{
    // The owner's OnChange runs before the Changed signal reaches the controls that draw from the
    // list.
    OnChange(this);
    emit Changed();
}
