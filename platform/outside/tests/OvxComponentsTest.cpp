// The component package: date-range scrolling, edit panels, number edits,
// locale formats, sources, the report settings panel and quick search.

#include "OvxComponents/Edits.h"
#include "OvxComponents/LocaleFormats.h"
#include "OvxComponents/MenuOpener.h"
#include "OvxComponents/OvxSources.h"
#include "OvxComponents/QuickSearch.h"
#include "OvxComponents/ReportSettings.h"
#include "OvxComponents/ScrollDateTime.h"
#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "vcl/Classes.h"
#include "vcl/DBGrids.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

// Builds a local date-time; the time parts default to midnight.
QDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, n, s));
}

TEST(ScrollDateTimeTest, RangesMoveByThePeriodKeepingMonthEnds)
{
    struct Case {
        QDateTime begin, end;
        TScrollPeriod period;
        int count;
        QDateTime wantBegin, wantEnd;
    };
    // Month scrolling moves a range that ends on a month's last second to the last second of the
    // target month, so 31 days become 28 and 28 become 31. A mid-month range keeps its day
    // numbers. Quarter, year and day ranges move by whole periods, and the day case crosses into
    // the next year.
    const Case cases[] = {
        {At(2026, 1, 1), At(2026, 1, 31, 23, 59, 59), TScrollPeriod::Month, 1, At(2026, 2, 1), At(2026, 2, 28, 23, 59, 59)},
        {At(2026, 2, 1), At(2026, 2, 28, 23, 59, 59), TScrollPeriod::Month, 1, At(2026, 3, 1), At(2026, 3, 31, 23, 59, 59)},
        {At(2026, 3, 5), At(2026, 3, 20), TScrollPeriod::Month, -1, At(2026, 2, 5), At(2026, 2, 20)},
        {At(2026, 1, 1), At(2026, 3, 31), TScrollPeriod::Quarter, 1, At(2026, 4, 1), At(2026, 6, 30)},
        {At(2024, 1, 1), At(2024, 12, 31), TScrollPeriod::Year, 1, At(2025, 1, 1), At(2025, 12, 31)},
        {At(2026, 12, 31, 8), At(2026, 12, 31, 20), TScrollPeriod::Day, 1, At(2027, 1, 1, 8), At(2027, 1, 1, 20)},
    };
    for (const Case &c : cases) {
        QDateTime b = c.begin, e = c.end;
        // Both ends are changed in place; count is the number of periods and may be negative.
        ScrollRange(b, e, c.period, c.count);
        EXPECT_EQ(b, c.wantBegin) << c.begin.toString().toStdString();
        EXPECT_EQ(e, c.wantEnd) << c.end.toString().toStdString();
    }
}

TEST(ScrollDateTimeTest, ButtonsScrollAndReportTheChange)
{
    TScrollDateTime scroller;
    scroller.SetRange(At(2026, 1, 1), At(2026, 1, 31, 23, 59, 59));
    scroller.SetPeriod(TScrollPeriod::Month);
    int changes = 0;
    scroller.OnChange = TNotifyEvent(&scroller, [&](QObject *) { ++changes; });
    // btnNext moves the range one month on and btnPrior moves it back; each fires OnChange once,
    // hence two changes.
    ClickButton(&scroller, QStringLiteral("btnNext"));
    EXPECT_EQ(scroller.DateTime1(), At(2026, 2, 1));
    EXPECT_EQ(scroller.DateTime2(), At(2026, 2, 28, 23, 59, 59));
    ClickButton(&scroller, QStringLiteral("btnPrior"));
    EXPECT_EQ(scroller.DateTime1(), At(2026, 1, 1));
    EXPECT_EQ(changes, 2);
    // Date is the date part of the first end.
    EXPECT_EQ(scroller.Date(), QDate(2026, 1, 1));
    // The window roots find these by their property names.
    EXPECT_GE(scroller.metaObject()->indexOfProperty("Format"), 0);
    EXPECT_GE(scroller.metaObject()->indexOfProperty("Date"), 0);
    EXPECT_GE(scroller.metaObject()->indexOfProperty("SourceReference"), 0);
}

TEST(ScrollDateTimeTest, ChoosingAPeriodShowsTheCalendarPeriodHoldingTheStart)
{
    struct Case {
        TScrollPeriod period;
        QDateTime wantBegin, wantEnd;
    };
    const Case cases[] = {
        {TScrollPeriod::Quarter, At(2026, 4, 1), At(2026, 6, 30, 23, 59, 59)},
        {TScrollPeriod::Year, At(2026, 1, 1), At(2026, 12, 31, 23, 59, 59)},
        {TScrollPeriod::Day, At(2026, 5, 17), At(2026, 5, 17, 23, 59, 59)},
        {TScrollPeriod::Month, At(2026, 5, 1), At(2026, 5, 31, 23, 59, 59)},
    };
    for (const Case &c : cases) {
        TScrollDateTime scroller;
        // The range starts in one month and ends in the next, so each expected period holds the
        // start, not the end: the quarter starting in April, the whole year, the start's own day,
        // or the start's month.
        scroller.SetRange(At(2026, 5, 17, 10), At(2026, 6, 3, 12));
        int changes = 0;
        scroller.OnChange = TNotifyEvent(&scroller, [&](QObject *) { ++changes; });
        auto *box = FindChildAs<TComboBox>(&scroller, QStringLiteral("cbPeriod"));
        auto *combo = qobject_cast<QComboBox *>(box->Widget());
        ASSERT_NE(combo, nullptr);
        // Setting the index alone is not taken as a pick, so activated is emitted by hand; the
        // cast relies on the combo's items being in the enum's order.
        combo->setCurrentIndex(static_cast<int>(c.period));
        emit combo->activated(static_cast<int>(c.period));
        EXPECT_EQ(scroller.Period(), c.period);
        EXPECT_EQ(scroller.DateTime1(), c.wantBegin) << static_cast<int>(c.period);
        EXPECT_EQ(scroller.DateTime2(), c.wantEnd) << static_cast<int>(c.period);
        // Each case uses a fresh scroller, so one pick gives exactly one change.
        EXPECT_EQ(changes, 1);
    }
}

TEST(EditPanelTest, EmptyTextPickAndVetoedClear)
{
    TEditPanel panel;
    panel.SetEmptyText(QStringLiteral("Все"));
    // With no text, the panel displays its empty text.
    EXPECT_EQ(panel.DisplayText(), QStringLiteral("Все"));
    int picks = 0, changes = 0;
    bool allow = false;
    panel.OnClick = TNotifyEvent(&panel, [&](QObject *) { ++picks; });
    panel.OnTextChange = TNotifyEvent(&panel, [&](QObject *) { ++changes; });
    // The handler gets a bool by reference; the panel clears only when the handler leaves it true,
    // and allow steers that here.
    panel.OnDeleteClick = TEvent<QObject *, bool &>(&panel, [&](QObject *, bool &ok) { ok = allow; });
    ClickButton(&panel, QStringLiteral("btnPick"));
    EXPECT_EQ(picks, 1);
    panel.SetText(QStringLiteral("АЗС 1; АЗС 2"));
    panel.SetHint(QStringLiteral("[1] АЗС 1\n[2] АЗС 2"));
    EXPECT_EQ(panel.Memo()->Text(), QStringLiteral("АЗС 1; АЗС 2"));
    EXPECT_EQ(panel.Widget()->toolTip(), QStringLiteral("[1] АЗС 1\n[2] АЗС 2")) << "the names behind the text";
    // The first delete is vetoed: the text stays and no change event fires.
    ClickButton(&panel, QStringLiteral("btnDelete"));
    EXPECT_EQ(panel.Text(), QStringLiteral("АЗС 1; АЗС 2")) << "vetoed";
    allow = true;
    ClickButton(&panel, QStringLiteral("btnDelete"));
    EXPECT_TRUE(panel.IsEmpty());
    EXPECT_TRUE(panel.Widget()->toolTip().isEmpty()) << "no stale names once the text is gone";
    EXPECT_EQ(panel.Memo()->Text(), QStringLiteral("Все"));
    // The two changes are SetText and the allowed delete; the vetoed delete adds none.
    EXPECT_EQ(changes, 2);
}

TEST(NumberEditTest, DisplayPictureLimitsAndTypedText)
{
    TNumberEdit edit;
    edit.SetDisplayFormat(QStringLiteral("0.00 %"));
    edit.SetMaxValue(100);
    edit.SetValue(12.5);
    // The decimal separator follows the locale, so both comma and dot are stripped before
    // comparing; 12.5 with two decimals shows as 1250 % either way.
    EXPECT_EQ(edit.Text().remove(QLatin1Char(',')).remove(QLatin1Char('.')), QStringLiteral("1250 %"));
    edit.SetValue(250);
    // Here a value above the maximum is clamped to it: 250 becomes 100.
    EXPECT_DOUBLE_EQ(edit.Value(), 100);
    edit.SetText(QStringLiteral("7,25"));
    edit.CommitText();
    // A comma as the decimal separator is accepted on commit, so 7,25 gives 7.25.
    EXPECT_DOUBLE_EQ(edit.Value(), 7.25);
    edit.SetText(QStringLiteral("abc"));
    edit.CommitText();
    EXPECT_DOUBLE_EQ(edit.Value(), 7.25) << "a text that is no number keeps the value";
    EXPECT_TRUE(edit.AcceptsChar(QLatin1Char('5')));
    EXPECT_FALSE(edit.AcceptsChar(QLatin1Char('x')));
    EXPECT_FALSE(edit.AcceptsChar(QLatin1Char('-'))) << "no minus while the minimum is 0";
}

TEST(NumberEditTest, WithoutClampingAValueAboveTheMaximumIsKeptAndFlagged)
{
    TNumberEdit edit;
    // With clamping off, the order matters: 500 is set before the maximum, to show that a new
    // maximum leaves an existing value alone.
    edit.SetClampToMaximum(false);
    edit.SetValue(500);
    edit.SetMaxValue(100);
    EXPECT_DOUBLE_EQ(edit.Value(), 500) << "a new maximum leaves the value alone";
    EXPECT_TRUE(edit.AboveMaximum());
    edit.SetText(QStringLiteral("150"));
    edit.CommitText();
    EXPECT_DOUBLE_EQ(edit.Value(), 150) << "a typed value is kept";
    EXPECT_TRUE(edit.AboveMaximum());
    edit.SetValue(100);
    EXPECT_FALSE(edit.AboveMaximum());
    edit.SetValue(150);
    // A maximum of 0 means no maximum, so 150 is no longer flagged.
    edit.SetMaxValue(0);
    EXPECT_FALSE(edit.AboveMaximum()) << "no maximum";
    // Turning clamping off affects only the maximum: -3 is still raised to the minimum of 0.
    edit.SetValue(-3);
    EXPECT_DOUBLE_EQ(edit.Value(), 0) << "the minimum still holds";
}

TEST(LocaleFormatsTest, WindowsPicturesOfRussianAndEnglishLocales)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    // The Russian pictures are day.month.year with a 24-hour clock; for English only a four-digit
    // year and the tt marker are required.
    EXPECT_EQ(GetLocaleDateFormat(ru), QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(GetLocaleTimeFormat(ru), QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(GetLocaleDateTimeFormat(ru), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_TRUE(GetLocaleDateFormat(us).contains(QLatin1String("yyyy")));
    EXPECT_TRUE(GetLocaleTimeFormat(us).contains(QLatin1String("tt"))) << GetLocaleTimeFormat(us).toStdString();
}

TEST(OvxSourcesTest, NumberedEntriesWithFallback)
{
    TOvxDefSources sources;
    TOvxSourcesReference reference;
    // With no sources attached, the reference returns the default it is given.
    EXPECT_EQ(reference.Text(139, QStringLiteral("Day")), QStringLiteral("Day"));
    reference.SetSources(&sources);
    sources.SetEntry(139, QStringLiteral("День"));
    EXPECT_EQ(reference.Text(139, QStringLiteral("Day")), QStringLiteral("День"));
    // Entry 140 was never set, so it falls back to its default even with sources attached.
    EXPECT_EQ(reference.Text(140, QStringLiteral("Month")), QStringLiteral("Month"));
}

TEST(ReportSettingsTest, ModesEventsAndAddresses)
{
    TReportSettings panel;
    int modeChanges = 0, recChanges = 0;
    panel.OnChangeMode = TNotifyEvent(&panel, [&](QObject *) { ++modeChanges; });
    panel.OnCurrentRecChange = TNotifyEvent(&panel, [&](QObject *) { ++recChanges; });
    // Preview is the initial mode; clicking the e-mail radio button fires OnChangeMode once.
    EXPECT_EQ(panel.Mode(), rmdPreview);
    ClickButton(&panel, QStringLiteral("rbEMail"));
    EXPECT_EQ(panel.Mode(), rmdByEmail);
    EXPECT_EQ(modeChanges, 1);

    // Disallowing the current mode moves to the first allowed one, and SetMode to a disallowed
    // mode has no effect until that mode is allowed again.
    panel.SetModeAllowed(rmdByEmail, false);
    EXPECT_FALSE(panel.ModeAllowed(rmdByEmail));
    EXPECT_EQ(panel.Mode(), rmdPreview) << "a mode no longer offered falls back to the first one offered";
    panel.SetMode(rmdByEmail);
    EXPECT_EQ(panel.Mode(), rmdPreview);
    panel.SetModeAllowed(rmdByEmail, true);
    panel.SetMode(rmdByEmail);
    EXPECT_EQ(panel.Mode(), rmdByEmail);

    panel.SetUseCurrentRecord(true);
    EXPECT_TRUE(panel.UseCurrentRecord());
    EXPECT_EQ(recChanges, 1);

    panel.EMailList()->Add(QStringLiteral("a@x.ru"));
    panel.EMailList()->Add(QStringLiteral("b@x.ru"));
    // Choosing index 1 turns on the fixed address and makes it the list's second entry; asking for
    // the current address turns the fixed one off.
    panel.SetEMailIndex(1);
    EXPECT_TRUE(panel.UseFixedAddress());
    EXPECT_EQ(panel.FixedAddress(), QStringLiteral("b@x.ru"));
    panel.SetUseCurrentAddress(true);
    EXPECT_FALSE(panel.UseFixedAddress());

    panel.SetSendFolder(QStringLiteral("/tmp/send"));
    EXPECT_EQ(panel.SendFolder(), QStringLiteral("/tmp/send"));
    // The handler supplies an extra height of 32, which ExtraHeight reports back; the full style
    // must come out taller than the short one.
    panel.OnCanReDeltaHeight = TEvent<QObject *, int &>(&panel, [](QObject *, int &d) { d = 32; });
    panel.SetShortStyle(true);
    const int shortHeight = panel.Height();
    panel.SetShortStyle(false);
    EXPECT_GT(panel.Height(), shortHeight);
    EXPECT_EQ(panel.ExtraHeight(), 32);
    // With a null menu, OpenMenuBelow returns false.
    EXPECT_FALSE(OpenMenuBelow(nullptr, &panel));
}

TEST(QuickSearchTest, TypingMovesToTheFirstRowThatBeginsWithTheText)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    ds.CreateDataSet();
    for (const char *name : {"Бензин", "Газ", "Дизель"})
        ds.AppendRecord({QString::fromUtf8(name)});
    ds.First();
    TDataSource source;
    source.SetDataSet(&ds);
    TDBGrid grid;
    grid.SetDataSource(&source);
    TQuickSearchFrame frame;
    frame.SetGrid(&grid);
    // A lower-case prefix typed into edSearch moves the data set to the row it begins, so the
    // match ignores case.
    SetEditText(&frame, QStringLiteral("edSearch"), QStringLiteral("диз"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Дизель"));
    // No row begins with this text, so Search returns false.
    EXPECT_FALSE(frame.Search(QStringLiteral("Керосин")));

    TRecordingMessageSink sink;
    // The sink answers IDOK to the notice, so nothing waits for a user; on a closed data set
    // Search fails and shows exactly one message.
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope scope(&sink);
    ds.Close();
    EXPECT_FALSE(frame.Search(QStringLiteral("Газ")));
    EXPECT_EQ(sink.Count(), 1) << "a closed data set gets a notice";
}

} // namespace
