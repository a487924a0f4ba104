#pragma once
// Colours, fonts and image lists. Colours keep Delphi's TColor encoding: a
// plain colour is 0x00BBGGRR; a system colour has the high byte 0xFF and the
// system colour index in the low byte, and maps to the application palette.

#include "vcl/Component.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QPixmap>

#include <cstdint>
#include <functional>

using TColor = std::int32_t;

constexpr TColor RGBToColor(int r, int g, int b) { return (b << 16) | (g << 8) | r; }

// Plain colours.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours (0xFF000000 | system colour index).
constexpr TColor clScrollBar = static_cast<TColor>(0xFF000000u);
constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);
constexpr TColor clHighlight = static_cast<TColor>(0xFF00000Du);
constexpr TColor clHighlightText = static_cast<TColor>(0xFF00000Eu);
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);
constexpr TColor clBtnShadow = static_cast<TColor>(0xFF000010u);
constexpr TColor clGrayText = static_cast<TColor>(0xFF000011u);
constexpr TColor clBtnText = static_cast<TColor>(0xFF000012u);
constexpr TColor clBtnHighlight = static_cast<TColor>(0xFF000014u);
constexpr TColor clInfoBk = static_cast<TColor>(0xFF000018u);

// The outside colour set of the system's component package.
constexpr TColor clDisabled = 0xE8E8E8;       // background of a disabled edit
constexpr TColor clMainBackground = 0xF4EDE6; // row-mark column background
constexpr TColor clNotRecord = 0xE6F8FF;      // cells of an empty data set
constexpr TColor clHotCaption = 0x0000C8;     // caption of an active filter choice
constexpr TColor clPaleBackground = 0xFBF8F5; // pale panel background

QColor ColorToQColor(TColor color);
TColor QColorToColor(const QColor &color);

enum class TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int; // a set of TFontStyle bits

// A control's font: colour, style, name and size. Changes reach the control
// through the change callback.
class TFont {
public:
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style);
    bool HasStyle(TFontStyle style) const { return (m_style & static_cast<int>(style)) != 0; }
    QString Name() const { return m_name; }
    void SetName(const QString &name);
    int Size() const { return m_size; }
    void SetSize(int size);

    // The QFont on top of a base font (name and size only when set).
    QFont ToQFont(const QFont &base) const;
    void SetOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

private:
    void changed();

    TColor m_color = clWindowText;
    TFontStyles m_style = 0;
    QString m_name;
    int m_size = 0;
    std::function<void()> m_onChange;
};

// A list of equally sized images, drawn by index (tool buttons, menus,
// actions, list boxes).
class TImageList : public TComponent {
    Q_OBJECT
public:
    explicit TImageList(QObject *owner = nullptr);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetSize(int width, int height);
    int Count() const { return static_cast<int>(m_images.size()); }

    int Add(const QPixmap &image);
    // Adds the image with every pixel of `transparent` made transparent.
    int AddMasked(const QPixmap &image, TColor transparent);
    void Replace(int index, const QPixmap &image);
    void Delete(int index);
    void Clear();

    QPixmap Image(int index) const;
    QIcon Icon(int index) const;
    // Draws image `index` with its top-left corner at (x, y).
    void Draw(QPainter *painter, int x, int y, int index) const;

    TNotifyEvent OnChange;

signals:
    // Every change of the images, for the controls that draw from the list
    // (OnChange stays the owner's).
    void Changed();

private:
    void changed();

    int m_width = 16;
    int m_height = 16;
    QList<QPixmap> m_images;
};
