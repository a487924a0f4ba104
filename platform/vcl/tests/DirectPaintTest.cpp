#include "vcl/DirectPaint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <string>

namespace {

// A widget that shows a kept picture: copied without a painter where it can
// be, drawn with one where not, as the grid's row indicator and the static
// text label do.
class TPictureWidget : public QWidget {
public:
    explicit TPictureWidget(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(40, 30);
        Picture = QImage(size(), QImage::Format_RGB32);
        for (int y = 0; y < Picture.height(); ++y) {
            for (int x = 0; x < Picture.width(); ++x)
                Picture.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) % 256));
        }
    }

    QImage Picture;
    bool Copied = false;
    bool Painted = false;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        Painted = true;
        const TDirectPaint direct(this, event->region());
        Copied = direct.IsValid() && TDirectPaint::Copies(Picture);
        if (Copied) {
            direct.Copy(QPoint(0, 0), Picture);
            return;
        }
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), Picture);
    }
};

// A rendering of the widget by a painter (a grab, a render on an image or on
// a painter of the caller's) is drawn by a painter, not copied: the painter
// shares its transform and clip with the paint.
TEST(VclDirectPaint, RenderingsAreDrawnByAPainter)
{
    TPictureWidget widget;
    QPixmap pixmap(widget.size());
    widget.render(&pixmap);
    EXPECT_FALSE(widget.Copied) << "a pixmap";
    EXPECT_TRUE(pixmap.toImage().convertToFormat(QImage::Format_RGB32) == widget.Picture);

    widget.Painted = false;
    QImage image(widget.size(), QImage::Format_RGB32);
    widget.render(&image);
    EXPECT_TRUE(widget.Painted);
    EXPECT_FALSE(widget.Copied) << "an image";
    EXPECT_TRUE(image == widget.Picture);

    QImage larger(widget.size() * 2, QImage::Format_RGB32);
    larger.fill(Qt::gray);
    QPainter painter(&larger);
    painter.translate(7, 3);
    widget.render(&painter);
    painter.end();
    EXPECT_FALSE(widget.Copied) << "a painter of the caller's";
    EXPECT_TRUE(larger.copy(7, 3, 40, 30) == widget.Picture);
}

// Only opaque 32-bit pictures of one device pixel a point are copied.
TEST(VclDirectPaint, CopiesOpaqueUnscaledPicturesAlone)
{
    QImage opaque(4, 4, QImage::Format_RGB32);
    EXPECT_TRUE(TDirectPaint::Copies(opaque));
    QImage scaled = opaque;
    scaled.setDevicePixelRatio(2);
    EXPECT_FALSE(TDirectPaint::Copies(scaled));
    EXPECT_FALSE(TDirectPaint::Copies(QImage(4, 4, QImage::Format_ARGB32_Premultiplied)));
    EXPECT_FALSE(TDirectPaint::Copies(QImage(4, 4, QImage::Format_RGB16)));
}

QImage ShownWindow(const QWidget &window)
{
    return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

struct TPartCase {
    const char *Name;
    QRegion Part;          // of the widget, repainted
    QPoint Place;          // of the widget in its parent
    QSize ParentSize;      // of the widget's parent, at (5, 4) in the window
    bool Effect = false;   // a graphics effect on the parent
    bool Copied = true;
};

void PrintTo(const TPartCase &c, std::ostream *os) { *os << c.Name; }

class VclDirectPaintPart : public testing::TestWithParam<TPartCase> {};

// In a shown window, a repaint of a part of the widget shows the new picture
// within that part, at the widget's place and within its parent, and leaves
// every other pixel of the window as it was: copied into the window's backing
// store where the widget paints on it, drawn by a painter under an effect.
TEST_P(VclDirectPaintPart, ShowsTheNewPictureInThePartAlone)
{
    const TPartCase &c = GetParam();
    QWidget window;
    window.resize(120, 90);
    auto *parent = new QWidget(&window);
    parent->setGeometry(QRect(QPoint(5, 4), c.ParentSize));
    if (c.Effect) {
        auto *effect = new QGraphicsOpacityEffect(parent);
        effect->setOpacity(1.0);   // the picture as drawn, through the effect's painter
        parent->setGraphicsEffect(effect);
    }
    auto *widget = new TPictureWidget(parent);
    widget->move(c.Place);
    window.show();
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    const QImage before = ShownWindow(window);

    widget->Picture = widget->Picture.mirrored(true, true);
    widget->Copied = false;
    widget->Painted = false;
    widget->update(c.Part);
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();

    EXPECT_TRUE(widget->Painted);
    EXPECT_EQ(widget->Copied, c.Copied);
    QImage expected = before;
    QPainter painter(&expected);
    const QPoint at = widget->mapTo(&window, QPoint(0, 0));
    painter.setClipRegion(c.Part.translated(at) & QRegion(parent->geometry()));
    painter.drawImage(at, widget->Picture);
    painter.end();
    EXPECT_TRUE(ShownWindow(window) == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, VclDirectPaintPart,
    testing::Values(TPartCase{"Whole", QRegion(0, 0, 40, 30), QPoint(28, 17), QSize(100, 80)},
                    TPartCase{"OneRectangle", QRegion(2, 3, 9, 4), QPoint(28, 17), QSize(100, 80)},
                    TPartCase{"TwoRectangles", QRegion(2, 3, 9, 4) + QRegion(25, 10, 15, 20), QPoint(28, 17),
                              QSize(100, 80)},
                    TPartCase{"CutByItsParent", QRegion(0, 0, 40, 30), QPoint(-6, 50), QSize(100, 70)},
                    TPartCase{"UnderAnEffect", QRegion(2, 3, 30, 20), QPoint(28, 17), QSize(100, 80), true, false}),
    [](const testing::TestParamInfo<TPartCase> &info) { return std::string(info.param.Name); });

} // namespace
