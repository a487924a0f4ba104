#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

#include <functional>
#include <string>
#include <vector>

namespace {

// The region a widget was asked to paint, summed over its paint events.
class TPaintRecorder : public QObject {
public:
    QRegion Painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            Painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// The label's pixels as the window shows them (after the repaints its
// changes asked for) and as a repaint of all of it draws them.
QImage Shown(TForm &form, const QLabel *label)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(form.Widget()->winId())
        .toImage()
        .copy(label->geometry())
        .convertToFormat(QImage::Format_RGB32);
}

QImage Whole(TForm &form, const QLabel *label)
{
    return form.Widget()->grab(label->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
}

struct TSeriesCase {
    const char *Name;
    std::function<std::vector<QString>()> Texts;
    bool Italic = false;
    int PointSize = 0;
};

std::ostream &operator<<(std::ostream &out, const TSeriesCase &c) { return out << c.Name; }

// "prefix" followed by the numbers from..to, each `width` digits long.
std::vector<QString> Numbered(const QString &prefix, int from, int to, int width = 0)
{
    std::vector<QString> texts;
    for (int n = from; from <= to ? n <= to : n >= to; n += from <= to ? 1 : -1)
        texts.push_back(prefix + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')));
    return texts;
}

// `pattern` with its '#' replaced by each character of `fill` in turn, over
// a few rounds.
std::vector<QString> Cycled(const QString &pattern, const QString &fill, int rounds = 3)
{
    std::vector<QString> texts;
    for (int round = 0; round < rounds; ++round) {
        for (const QChar c : fill) {
            QString text = pattern;
            texts.push_back(text.replace(QLatin1Char('#'), c));
        }
    }
    return texts;
}

class StaticTextSeries : public ::testing::TestWithParam<TSeriesCase> {};

} // namespace

// A caption that follows a list changes a few characters at each move. Its
// window shows after every change what a repaint of the whole caption shows
// (digits in place, also slanted ones reaching over their neighbours, another
// length, pairs that stand closer, marks and rich text), also when the same
// change comes back in other colours.
TEST_P(StaticTextSeries, ShowsWhatAWholeRepaintShows)
{
    const TSeriesCase &c = GetParam();
    TForm form;
    form.SetClientSize(340, 40);
    auto *strip = new TPanel(&form, &form);
    strip->SetBounds(0, 0, 340, 40);
    strip->SetColor(clMoneyGreen);
    strip->Font()->SetColor(clNavy);
    auto *caption = new TStaticText(&form, strip);
    caption->SetBounds(6, 10, 320, 19);
    auto *label = qobject_cast<QLabel *>(caption->Widget());
    label->setAutoFillBackground(true);
    QFont font = label->font();
    font.setItalic(c.Italic);
    if (c.PointSize > 0)
        font.setPointSize(c.PointSize);
    label->setFont(font);
    caption->SetHeight(label->fontMetrics().height() + 4);
    const std::vector<QString> texts = c.Texts();
    caption->SetCaption(texts.front());
    form.Show();
    QApplication::processEvents();

    // The series again in another text colour, then on another background:
    // the same changes come back drawn in them.
    const std::pair<QColor, QColor> looks[] = {{QColor(0x00, 0x00, 0x80), QColor(0xC0, 0xDC, 0xC0)},
                                               {QColor(0x80, 0x00, 0x00), QColor(0xC0, 0xDC, 0xC0)},
                                               {QColor(0x80, 0x00, 0x00), QColor(0xA6, 0xCA, 0xF0)}};
    for (const auto &[ink, paper] : looks) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ink);
        palette.setColor(QPalette::Window, paper);
        label->setPalette(palette);
        for (const QString &text : texts) {
            SCOPED_TRACE(text.toStdString());
            caption->SetCaption(text);
            QApplication::processEvents();
            ASSERT_EQ(label->text(), StripHotkey(text));
            ASSERT_TRUE(Shown(form, label) == Whole(form, label));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    VclStaticText, StaticTextSeries,
    ::testing::Values(
        TSeriesCase{"CountingCardNumbers", [] { return Numbered(QStringLiteral("Карта 7000"), 0, 130, 4); }},
        TSeriesCase{"FirstStepsOfANumber", [] { return Numbered(QStringLiteral("Карта 7000"), 19, 24, 4); }},
        TSeriesCase{"CountingDown", [] { return Numbered(QStringLiteral("No. "), 9130, 9000); }},
        TSeriesCase{"SlantedDigitsBetweenOverhangs",
                    [] { return Cycled(QStringLiteral("fjf#fjf 1#1"), QStringLiteral("0123456789/")); }, true},
        TSeriesCase{"LargerFont", [] { return Numbered(QStringLiteral("70"), 0, 150, 3); }, false,
                    15},
        TSeriesCase{"GrowingAndShrinking",
                    [] {
                        std::vector<QString> texts = Numbered(QStringLiteral("Карта "), 95, 1005);
                        const std::vector<QString> down = Numbered(QStringLiteral("Карта "), 1005, 8);
                        texts.insert(texts.end(), down.begin(), down.end());
                        return texts;
                    }},
        TSeriesCase{"PairsThatStandCloser",
                    [] { return Cycled(QStringLiteral("LAVA T#Y.V"), QStringLiteral("oaAVWTy.,1")); }},
        TSeriesCase{"MarksAndHotkeys",
                    [] { return Cycled(QStringLiteral("A&&B #"), QStringLiteral("0123456789")); }},
        TSeriesCase{"RichText",
                    [] { return Cycled(QStringLiteral("<b>70#</b>"), QStringLiteral("0123456789")); }},
        TSeriesCase{"TagsComingAndGoing",
                    [] { return Cycled(QStringLiteral("#b>70 1"), QStringLiteral("<a1<b2")); }}),
    [](const ::testing::TestParamInfo<TSeriesCase> &info) { return std::string(info.param.Name); });

// A caption changed while its window holds back repaints leaves them held
// back (a change used to let its label repaint again).
TEST(VclStaticText, ChangeKeepsRepaintsHeldBack)
{
    TForm form;
    form.SetClientSize(300, 40);
    auto *caption = new TStaticText(&form, &form);
    caption->SetBounds(10, 10, 200, 19);
    caption->SetCaption(QStringLiteral("70000019"));
    form.Show();
    QApplication::processEvents();
    form.Widget()->setUpdatesEnabled(false);
    caption->SetCaption(QStringLiteral("70000020"));
    EXPECT_FALSE(caption->Widget()->updatesEnabled());
    form.Widget()->setUpdatesEnabled(true);
    EXPECT_TRUE(caption->Widget()->updatesEnabled());
}

// A caption set again to the text it shows (a list's move that keeps it)
// repaints nothing; a new one is shown at once.
TEST(VclStaticText, TheSameCaptionAgainRepaintsNothing)
{
    TForm form;
    form.SetClientSize(300, 40);
    auto *caption = new TStaticText(&form, &form);
    caption->SetBounds(10, 10, 200, 19);
    auto *label = qobject_cast<QLabel *>(caption->Widget());
    caption->SetCaption(QStringLiteral("Карта 7000&&19"));
    form.Show();
    QApplication::processEvents();
    TPaintRecorder paints;
    label->installEventFilter(&paints);
    caption->SetCaption(QStringLiteral("Карта 7000&&19"));
    QApplication::processEvents();
    EXPECT_TRUE(paints.Painted.isEmpty());
    caption->SetCaption(QStringLiteral("Карта 7000&&20"));
    QApplication::processEvents();
    label->removeEventFilter(&paints);
    EXPECT_EQ(label->text(), QStringLiteral("Карта 7000&20"));
    EXPECT_FALSE(paints.Painted.isEmpty());
    EXPECT_TRUE(Shown(form, label) == Whole(form, label));
}

namespace {

struct TLookChange {
    const char *Name;
    std::function<void(QLabel *)> Change;
};

std::ostream &operator<<(std::ostream &out, const TLookChange &c) { return out << c.Name; }

class StaticTextLookChange : public ::testing::TestWithParam<TLookChange> {};

} // namespace

// A caption that follows a list changes its look between two captions; the
// next captions show what a label given that look first shows.
TEST_P(StaticTextLookChange, NextCaptionsShowWhatALabelOfThatLookShows)
{
    TForm form;
    form.SetClientSize(340, 90);
    const auto make = [&form](int top) {
        auto *caption = new TStaticText(&form, &form);
        caption->SetBounds(6, top, 320, 24);
        caption->Widget()->setAutoFillBackground(true);
        return caption;
    };
    TStaticText *caption = make(6);
    TStaticText *fresh = make(36);
    auto *buddy = new TStaticText(&form, &form);
    buddy->SetBounds(6, 66, 100, 19);
    buddy->Widget()->setObjectName(QStringLiteral("buddy"));
    auto *label = qobject_cast<QLabel *>(caption->Widget());
    auto *freshLabel = qobject_cast<QLabel *>(fresh->Widget());
    const std::vector<QString> texts = Numbered(QStringLiteral("Карта 7000"), 17, 24, 4);
    form.Show();
    // A few captions, until the look changes.
    for (size_t i = 0; i < 3; ++i) {
        caption->SetCaption(texts[i]);
        QApplication::processEvents();
    }
    ASSERT_TRUE(Shown(form, label) == Whole(form, label));
    GetParam().Change(label);
    GetParam().Change(freshLabel);
    QApplication::processEvents();
    for (size_t i = 3; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        caption->SetCaption(texts[i]);
        fresh->SetCaption(texts[i]);
        QApplication::processEvents();
        ASSERT_EQ(label->text(), texts[i]);
        ASSERT_TRUE(Shown(form, label) == Whole(form, freshLabel));
    }
}

INSTANTIATE_TEST_SUITE_P(
    VclStaticText, StaticTextLookChange,
    ::testing::Values(
        TLookChange{"AlignedRight", [](QLabel *l) { l->setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
        TLookChange{"AlignedToTheTop", [](QLabel *l) { l->setAlignment(Qt::AlignLeft | Qt::AlignTop); }},
        TLookChange{"Indented", [](QLabel *l) { l->setIndent(12); }},
        TLookChange{"WithAMargin", [](QLabel *l) { l->setMargin(3); }},
        TLookChange{"Framed", [](QLabel *l) { l->setFrameStyle(QFrame::Box | QFrame::Plain); }},
        TLookChange{"WithContentsMargins", [](QLabel *l) { l->setContentsMargins(9, 2, 0, 0); }},
        TLookChange{"Wrapped", [](QLabel *l) { l->setWordWrap(true); }},
        TLookChange{"RichText", [](QLabel *l) { l->setTextFormat(Qt::RichText); }},
        TLookChange{"Selectable", [](QLabel *l) { l->setTextInteractionFlags(Qt::TextSelectableByMouse); }},
        TLookChange{"WithABuddy",
                    [](QLabel *l) { l->setBuddy(l->window()->findChild<QWidget *>(QStringLiteral("buddy"))); }},
        TLookChange{"Disabled", [](QLabel *l) { l->setEnabled(false); }},
        TLookChange{"RightToLeft", [](QLabel *l) { l->setLayoutDirection(Qt::RightToLeft); }},
        TLookChange{"Narrower", [](QLabel *l) { l->resize(l->width() / 3, l->height()); }},
        TLookChange{"Lower", [](QLabel *l) { l->resize(l->width(), 8); }},
        TLookChange{"LargerFont",
                    [](QLabel *l) {
                        QFont font = l->font();
                        font.setPointSize(font.pointSize() + 4);
                        l->setFont(font);
                    }},
        TLookChange{"Underlined",
                    [](QLabel *l) {
                        QFont font = l->font();
                        font.setUnderline(true);
                        l->setFont(font);
                    }},
        TLookChange{"AnotherStyle",
                    [](QLabel *l) {
                        QStyle *style = QStyleFactory::create(QStringLiteral("Windows"));
                        style->setParent(l->window());
                        l->setStyle(style);
                    }},
        TLookChange{"NoBackgroundFill", [](QLabel *l) { l->setAutoFillBackground(false); }}),
    [](const ::testing::TestParamInfo<TLookChange> &info) { return std::string(info.param.Name); });
