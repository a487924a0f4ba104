// Dastrel's procedures: the progress window, row marking, the grid dialogs,
// the grid report, the file list, new file names and the wait window.

#include "Dastrel/Dastrel.h"
#include "Dastrel/EventPump.h"
#include "Dastrel/EMailDialog.h"
#include "Dastrel/MailFolder.h"
#include "Dastrel/GridDialogs.h"
#include "Dastrel/GridReport.h"
#include "Dastrel/Selection.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "Pelmora/Pelmora.h"
#include "rtl/Exception.h"
#include "rtl/LongWork.h"
#include "rtl/SteadyClock.h"
#include "rtl/TempFolder.h"
#include "rtl/UserFolders.h"
#include "vcl/Classes.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"
#include "vcl/testing/WindowChecks.h"
#include "xls/ExcelHooks.h"
#include "xls/Workbook.h"
#include "xls/Worksheet.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

TCustomForm *FindOpenForm(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (TCustomForm *form = FormOfWidget(w); form && form->Name() == name && w->isVisible())
            return form;
    }
    return nullptr;
}

TEST(DastrelProgress, CancelClickMakesTheNextStepAnswerFalse)
{
    TInterfacePtr<IProgress_001> progress;
    GetIProgressEx(progress, QStringLiteral("Загрузка"), QStringLiteral("Загрузка данных..."), 10, 5);
    ASSERT_TRUE(progress);
    TCustomForm *form = FindOpenForm(QStringLiteral("DastrelProgressForm"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("Загрузка"));
    EXPECT_TRUE(progress->Step(QStringLiteral("row 1")));
    progress->Restart(QStringLiteral("Подсчёт"), 3);
    progress->SetText(QStringLiteral("step text"));

    ClickButton(form, QStringLiteral("btnCancel"));
    EXPECT_FALSE(progress->Step(QStringLiteral("row 2")));
    EXPECT_TRUE(progress->Cancelled());

    IInterface *again = progress->QueryInterface(QStringLiteral("{15853ce5-eb9d-4b40-b83d-fbda50f31795}"));
    ASSERT_NE(again, nullptr);
    again->Release();
    progress.reset();
    EXPECT_EQ(FindOpenForm(QStringLiteral("DastrelProgressForm")), nullptr) << "releasing closes the window";
}

// The steady clock stands still for as long as it lives, and moves only when
// told to: a test of gaps and pauses passes them without waiting.
class TGivenClock {
public:
    TGivenClock()
    {
        s_now = SteadyClockMs();
        m_replaced = SetSteadyClockSource([] { return s_now; });
    }
    ~TGivenClock() { SetSteadyClockSource(m_replaced); }
    TGivenClock(const TGivenClock &) = delete;
    TGivenClock &operator=(const TGivenClock &) = delete;

    void Pass(qint64 ms) { s_now += ms; }

private:
    static inline qint64 s_now = 0;
    TSteadyClockSource m_replaced = nullptr;
};

int OpenProgressWindows()
{
    int open = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        TCustomForm *form = FormOfWidget(w);
        open += form && form->Name() == QLatin1String("DastrelProgressForm") && w->isVisible() ? 1 : 0;
    }
    return open;
}

// A progress opened while one is up (a report's counting inside a run) takes
// over the same window; the window, its cancel and the beat of long work last
// until the last holder lets go.
TEST(DastrelProgress, ProgressOpenedWhileOneIsUpSharesItsWindow)
{
    int delivered = 0;
    QObject receiver;
    const auto post = [&] { QMetaObject::invokeMethod(&receiver, [&] { ++delivered; }, Qt::QueuedConnection); };
    TGivenClock clock;

    TInterfacePtr<IProgress_001> run;
    GetIProgressEx(run, QStringLiteral("Загрузка"), QStringLiteral("Загрузка данных..."), 0, 5);
    {
        TInterfacePtr<IProgress_001> counting;
        GetIProgressEx(counting, QStringLiteral("Загрузка"), QStringLiteral("Подсчёт"), 3, 5);
        EXPECT_EQ(OpenProgressWindows(), 1);
        EXPECT_TRUE(counting->Step(QStringLiteral("item 1")));
        // A long statement's beat lets pending events through.
        clock.Pass(TEventPump::kGapMs + 10);
        post();
        LongWorkBeat();
        EXPECT_EQ(delivered, 1);
        // Long work that beats without steps turns the bar busy until the next step.
        auto *bar = FindOpenForm(QStringLiteral("DastrelProgressForm"))->Widget()->findChild<QProgressBar *>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->maximum(), 3);
        clock.Pass(550);
        LongWorkBeat();
        EXPECT_EQ(bar->maximum(), 0);
        EXPECT_TRUE(counting->Step(QStringLiteral("item 2")));
        EXPECT_EQ(bar->maximum(), 3);
        EXPECT_EQ(bar->value(), 2);
        ClickButton(FindOpenForm(QStringLiteral("DastrelProgressForm")), QStringLiteral("btnCancel"));
        EXPECT_FALSE(counting->Step(QStringLiteral("item 3")));
    }
    EXPECT_EQ(OpenProgressWindows(), 1) << "the run still holds the window";
    EXPECT_FALSE(run->Step(QStringLiteral("after"))) << "the cancel holds for the whole run";
    run.reset();
    EXPECT_EQ(OpenProgressWindows(), 0);
    // Without a window a beat does nothing.
    post();
    LongWorkBeat();
    EXPECT_EQ(delivered, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 2);
}

// Long work outside a statement (a fill, a build, a save) ends at a cancel of
// the window: its checkpoint raises the user break once, as a statement does.
TEST(DastrelProgress, CancelEndsLongWorkAtItsNextCheckpoint)
{
    TInterfacePtr<IProgress_001> run;
    GetIProgressEx(run, QStringLiteral("Загрузка"), QStringLiteral("Загрузка данных..."), 0, 5);
    int rows = 0;
    const auto fill = [&](int pressAt) {
        for (int row = 1; row <= 100000; ++row) {
            ++rows;
            if (row == pressAt)
                ClickButton(FindOpenForm(QStringLiteral("DastrelProgressForm")), QStringLiteral("btnCancel"));
            if (row % 1000 == 0)
                LongWorkCheckpoint();
        }
    };
    EXPECT_NO_THROW(fill(0)) << "no cancel, no break";
    EXPECT_EQ(rows, 100000);
    rows = 0;
    try {
        fill(2500);
        ADD_FAILURE() << "no user break";
    } catch (const ETerminated &e) {
        EXPECT_EQ(e.message(), QStringLiteral("user break"));
    }
    EXPECT_EQ(rows, 3000) << "ended at the first checkpoint after the press";
    EXPECT_NO_THROW(LongWorkCheckpoint()) << "the stop is taken once";
    EXPECT_FALSE(run->Step(QStringLiteral("after"))) << "the run's steps still see the cancel";
    run.reset();
    EXPECT_NO_THROW(LongWorkCheckpoint()) << "no window, no stop";
}

// Long work under a fake clock: a step of work, then a pump, again and again.
// A pass takes what the queue asks of it: a queue that never empties (a
// window repainting, an event that posts the next) takes the whole allowance.
struct TPumpCase {
    const char *Name;
    qint64 StepMs;       // the work between two pumps
    bool QueueNeverEmpty;
};

void PrintTo(const TPumpCase &c, std::ostream *os)
{
    *os << c.Name;
}

class DastrelEventPump : public ::testing::TestWithParam<TPumpCase> {};

TEST_P(DastrelEventPump, WorkAdvancesAndEventsPassSeveralTimesASecond)
{
    const TPumpCase c = GetParam();
    qint64 clock = 0;
    std::vector<qint64> passStarts, passEnds;
    TEventPump pump([&] { return clock; },
                    [&](int maxMs) {
                        passStarts.push_back(clock);
                        clock += c.QueueNeverEmpty ? maxMs : 0;
                        passEnds.push_back(clock);
                    });
    qint64 work = 0;
    while (clock < 20000) {
        clock += c.StepMs;
        work += c.StepMs;
        pump.Pump(false);
    }
    // At most a third of the time goes to the events...
    EXPECT_GE(double(work) / double(clock), 0.65);
    // ... and the work never runs much longer than the gap without a pass.
    ASSERT_GE(passStarts.size(), 2U);
    qint64 longestWithout = passStarts.front();
    for (size_t i = 1; i < passStarts.size(); ++i)
        longestWithout = std::max(longestWithout, passStarts[i] - passEnds[i - 1]);
    EXPECT_LE(longestWithout, TEventPump::kGapMs + c.StepMs);
    // A pass, the gap and a statement's stretch between two beats stay well
    // under the fifth of a second a window may go without answering.
    EXPECT_LE(longestWithout + TEventPump::kPassMs, 100);
}

INSTANTIATE_TEST_SUITE_P(Steps, DastrelEventPump,
                         ::testing::Values(TPumpCase{"RowStepsFullQueue", 1, true},
                                           TPumpCase{"RowStepsQuietQueue", 1, false},
                                           TPumpCase{"StatementBeatsFullQueue", 25, true},
                                           TPumpCase{"StatementBeatsQuietQueue", 25, false}),
                         [](const ::testing::TestParamInfo<TPumpCase> &info) { return std::string(info.param.Name); });

// A new phase's text is shown at once, however soon after the last pass.
TEST(DastrelEventPumpNow, ANewPhasePassesAtOnce)
{
    qint64 clock = 0;
    int passes = 0;
    TEventPump pump([&] { return clock; }, [&](int) { ++passes; });
    pump.Pump(false);
    pump.Pump(false);
    EXPECT_EQ(passes, 1);
    pump.Pump(true);
    EXPECT_EQ(passes, 2);
    clock += TEventPump::kGapMs;
    pump.Pump(false);
    EXPECT_EQ(passes, 3);
}

// A data set with the three kinds of mark column.
class MarkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
        ds.FieldDefs().Add(QStringLiteral("CHK_S"), ftString, 1);
        ds.FieldDefs().Add(QStringLiteral("CHK_N"), ftInteger);
        ds.FieldDefs().Add(QStringLiteral("CHK_B"), ftBoolean);
        ds.CreateDataSet();
        ds.AppendRecord({QStringLiteral("a"), QStringLiteral("+"), 1, true});
        ds.AppendRecord({QStringLiteral("b"), QStringLiteral("-"), 0, false});
        ds.AppendRecord({QStringLiteral("c"), QVariant(), QVariant(), QVariant()});
        ds.SetRecNo(2);
    }
    QStringList Marks(const QString &field)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(field)->AsString();
        return out;
    }
    TClientDataSet ds;
};

TEST_F(MarkTest, AllNoneAndInvertForEachKindOfColumn)
{
    struct Case {
        const char *field;
        QStringList all, none, invertedFromAll;
    };
    const Case cases[] = {
        {"CHK_S", {"+", "+", "+"}, {"-", "-", "-"}, {"-", "-", "-"}},
        {"CHK_N", {"1", "1", "1"}, {"0", "0", "0"}, {"0", "0", "0"}},
        {"CHK_B", {"True", "True", "True"}, {"False", "False", "False"}, {"False", "False", "False"}},
    };
    for (const Case &c : cases) {
        const QString field = QString::fromLatin1(c.field);
        RunSelectDS(&ds, dsmCheckAll, field, true);
        EXPECT_EQ(Marks(field), c.all) << c.field;
        RunSelectDS(&ds, dsmInvert, field, true);
        EXPECT_EQ(Marks(field), c.invertedFromAll) << c.field;
        RunSelectDS(&ds, dsmUnCheckAll, field, true);
        EXPECT_EQ(Marks(field), c.none) << c.field;
    }
}

TEST_F(MarkTest, InvertFlipsEachRowAndKeepsTheCurrentRecord)
{
    RunSelectDS(&ds, dsmInvert, QStringLiteral("CHK_S"), true);
    EXPECT_EQ(ds.RecNo(), 2);
    RunSelectDS(&ds, dsmInvert, QStringLiteral("CHK_N"), true);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(Marks(QStringLiteral("CHK_S")), (QStringList{"-", "+", "+"}));
    EXPECT_EQ(Marks(QStringLiteral("CHK_N")), (QStringList{"0", "1", "1"}));
}

TEST_F(MarkTest, ServerOperationReplacesLocalMarkingAndTheFollowUpRuns)
{
    QStringList calls;
    const TDataSetEvent server(this, [&](TDataSet *) { calls << QStringLiteral("server"); });
    const TDataSetEvent after(this, [&](TDataSet *) { calls << QStringLiteral("after"); }, &calls);
    RunMySelect(&ds, dsmCheckAll, server, after, QStringLiteral("CHK_S"), true);
    EXPECT_EQ(calls, (QStringList{"server", "after"}));
    EXPECT_EQ(Marks(QStringLiteral("CHK_S")), (QStringList{"+", "-", ""})) << "the server operation marks, not Dastrel";
    RunMySelect(&ds, dsmCheckAll, TDataSetEvent(), TDataSetEvent(), QStringLiteral("CHK_S"), true);
    EXPECT_EQ(Marks(QStringLiteral("CHK_S")), (QStringList{"+", "+", "+"}));
}

TEST_F(MarkTest, UnknownFieldOrModeRaises)
{
    EXPECT_THROW(RunSelectDS(&ds, dsmCheckAll, QStringLiteral("NOPE"), true), Exception);
    EXPECT_THROW(RunSelectDS(&ds, 2, QStringLiteral("CHK_S"), true), Exception);
}

// --- grid dialogs ------------------------------------------------------------------

class GridDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
        ds.FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
        ds.FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
        ds.CreateDataSet();
        ds.FieldByName(QStringLiteral("NAME"))->SetDisplayLabel(QStringLiteral("Название"));
        ds.AppendRecord({QStringLiteral("Бензин"), 10.5, QStringLiteral("+")});
        ds.AppendRecord({QStringLiteral("Дизель"), 3.25, QStringLiteral("-")});
        ds.AppendRecord({QStringLiteral("Газ"), 7.0, QStringLiteral("+")});
        ds.AppendRecord({QStringLiteral("O'Neil"), 1.0, QStringLiteral("-")});
        ds.First();
    }
    QStringList Names()
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("NAME"))->AsString();
        return out;
    }
    TClientDataSet ds;
    TRecordingMessageSink sink;
};

TEST_F(GridDialogTest, SortByAChosenFieldDescending)
{
    TModalHookScope hook([](TCustomForm &form) {
        EXPECT_EQ(form.Name(), QStringLiteral("DastrelSortForm"));
        FindChildAs<TListBox>(&form, QStringLiteral("lbFields"))->SetItemIndex(1); // AMOUNT
        ClickButton(&form, QStringLiteral("btnAddDesc"));
        ClickButton(&form, QStringLiteral("btnOk"));
        return form.ModalResult();
    });
    _SortDBGridB(&ds, QStringLiteral("Услуги"));
    EXPECT_EQ(Names(), (QStringList{"Бензин", "Газ", "Дизель", "O'Neil"}));
}

TEST_F(GridDialogTest, SortRemoveAndClearActOnlyOnAChosenOrder)
{
    TModalHookScope hook([](TCustomForm &form) {
        auto *remove = FindChildAs<TButton>(&form, QStringLiteral("btnRemove"));
        auto *clear = FindChildAs<TButton>(&form, QStringLiteral("btnClear"));
        EXPECT_FALSE(remove->Enabled()) << "empty order on opening";
        EXPECT_FALSE(clear->Enabled());
        ClickButton(&form, QStringLiteral("btnAdd"));
        EXPECT_TRUE(remove->Enabled());
        EXPECT_TRUE(clear->Enabled());
        ClickButton(&form, QStringLiteral("btnRemove"));
        EXPECT_EQ(FindChildAs<TListBox>(&form, QStringLiteral("lbOrder"))->Items()->Count(), 0)
            << "the field just added is the one removed";
        EXPECT_FALSE(remove->Enabled());
        EXPECT_FALSE(clear->Enabled());
        ClickButton(&form, QStringLiteral("btnCancel"));
        return form.ModalResult();
    });
    _SortDBGridB(&ds, QStringLiteral("Услуги"));
}

TEST_F(GridDialogTest, FieldsAreOfferedByTheirTag)
{
    ds.FieldByName(QStringLiteral("NAME"))->SetTag(0xFF);
    ds.FieldByName(QStringLiteral("AMOUNT"))->SetTag(0xFC);
    ds.FieldByName(QStringLiteral("RCHECK"))->SetTag(0xF9);
    EXPECT_TRUE(FieldOfferedFor(ds.FieldByName(QStringLiteral("NAME")), TGridFieldUse::Sort));
    EXPECT_FALSE(FieldOfferedFor(ds.FieldByName(QStringLiteral("AMOUNT")), TGridFieldUse::Sort));
    EXPECT_TRUE(FieldOfferedFor(ds.FieldByName(QStringLiteral("AMOUNT")), TGridFieldUse::Find));
    EXPECT_FALSE(FieldOfferedFor(ds.FieldByName(QStringLiteral("RCHECK")), TGridFieldUse::Filter));
    ds.FieldByName(QStringLiteral("AMOUNT"))->SetTag(0);
    EXPECT_TRUE(FieldOfferedFor(ds.FieldByName(QStringLiteral("AMOUNT")), TGridFieldUse::Sort));
}

TEST_F(GridDialogTest, FindMovesToTheMatchAndReturnsItsField)
{
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope scope(&sink);
    QString text = QStringLiteral("газ");
    TModalHookScope hook([&](TCustomForm &form) {
        SetEditText(&form, QStringLiteral("edText"), text);
        ClickButton(&form, QStringLiteral("btnOk"));
        return form.ModalResult();
    });
    int fieldIndex = 0;
    _FindByDBGridExB(&ds, QString(), fieldIndex);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Газ"));
    EXPECT_EQ(fieldIndex, 0);
    EXPECT_EQ(sink.Count(), 0);

    text = QStringLiteral("нет такого");
    _FindByDBGridExB(&ds, QString(), fieldIndex);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Газ")) << "not found: no move";
    ASSERT_EQ(sink.Count(), 1);
}

TEST_F(GridDialogTest, FindTakesTheTypedTextAtOnce)
{
    TModalHookScope hook([](TCustomForm &form) {
        form.Widget()->show();
        form.Widget()->activateWindow();
        QApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        EXPECT_EQ(focus, FindChildAs<TEdit>(&form, QStringLiteral("edText"))->Widget())
            << "keys typed right after the dialog opens go into the text field";
        QWidget *target = focus ? focus : form.Widget();
        const auto press = [target](int key, const QString &text) {
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(target, &down);
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(target, &up);
        };
        for (const QChar c : QStringLiteral("газ"))
            press(0, QString(c));
        press(Qt::Key_Return, QStringLiteral("\r"));
        form.Widget()->hide();
        return form.ModalResult();
    });
    int fieldIndex = 0;
    _FindByDBGridExB(&ds, QString(), fieldIndex);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Газ"))
        << "typing and Enter find the row";
}

TEST_F(GridDialogTest, FilterTextsEvaluateInTheDataSet)
{
    TField *name = ds.FieldByName(QStringLiteral("NAME"));
    TField *amount = ds.FieldByName(QStringLiteral("AMOUNT"));
    struct Case {
        TField *field;
        TFilterOperator op;
        QString value;
        QString text;
        QStringList rows;
    };
    const Case cases[] = {
        {name, TFilterOperator::Equal, QStringLiteral("O'Neil"), QStringLiteral("[NAME] = 'O''Neil'"), {"O'Neil"}},
        {name, TFilterOperator::BeginsWith, QStringLiteral("Д"), QStringLiteral("[NAME] = 'Д*'"), {"Дизель"}},
        {amount, TFilterOperator::Greater, QStringLiteral("5,5"), QStringLiteral("[AMOUNT] > 5.5"), {"Бензин", "Газ"}},
        {amount, TFilterOperator::LessEqual, QStringLiteral("3.25"), QStringLiteral("[AMOUNT] <= 3.25"), {"Дизель", "O'Neil"}},
        {name, TFilterOperator::IsNotEmpty, QString(), QStringLiteral("[NAME] IS NOT NULL"), {"Бензин", "Дизель", "Газ", "O'Neil"}},
    };
    for (const Case &c : cases) {
        const QString text = BuildFilterText(c.field, c.op, c.value);
        EXPECT_EQ(text, c.text);
        ds.SetFilter(text);
        ds.SetFiltered(true);
        EXPECT_EQ(Names(), c.rows) << text.toStdString();
        ds.SetFiltered(false);
    }
    EXPECT_THROW(BuildFilterText(amount, TFilterOperator::Equal, QStringLiteral("abc")), EConvertError);
}

TEST_F(GridDialogTest, FilterDialogAppliesAndRemoves)
{
    int state = 0;
    TModalHookScope apply([](TCustomForm &form) {
        FindChildAs<TComboBox>(&form, QStringLiteral("cbField"))->SetItemIndex(2); // RCHECK
        SetEditText(&form, QStringLiteral("edValue"), QStringLiteral("+"));
        ClickButton(&form, QStringLiteral("btnOk"));
        return form.ModalResult();
    });
    RunFilterDialog(&ds, state, QString());
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(ds.Filtered());
    EXPECT_EQ(Names(), (QStringList{"Бензин", "Газ"}));

    TModalHookScope remove([](TCustomForm &form) {
        ClickButton(&form, QStringLiteral("btnRemove"));
        return form.ModalResult();
    });
    RunFilterDialog(&ds, state, QString());
    EXPECT_EQ(state, 0);
    EXPECT_FALSE(ds.Filtered());
}

TEST_F(GridDialogTest, GridReportWritesVisibleColumnsAndRowsAndShowsTheWorkbook)
{
    ds.FieldByName(QStringLiteral("RCHECK"))->SetVisible(false);
    ds.SetRecNo(3);
    QString shown;
    const TShowWorkbookHook previous = SetShowWorkbookHook([&](const QString &file) { shown = file; });
    GridReport(&ds, nullptr, QStringLiteral("Услуги"), QString(), QStringLiteral("Отчёт по сетке"));
    SetShowWorkbookHook(previous);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(ds.RecNo(), 3) << "the current row stays";
    std::unique_ptr<TWorkbook> book = TWorkbook::Load(shown);
    TWorksheet *sheet = book->Sheet(0);
    EXPECT_EQ(sheet->Value(1, 1).toString(), QStringLiteral("Отчёт по сетке"));
    EXPECT_EQ(sheet->Value(4, 1).toString(), QStringLiteral("Название"));
    EXPECT_EQ(sheet->Value(4, 2).toString(), QStringLiteral("AMOUNT"));
    EXPECT_TRUE(sheet->Value(4, 3).isNull()) << "the hidden column is left out";
    EXPECT_EQ(sheet->Value(5, 1).toString(), QStringLiteral("Бензин"));
    EXPECT_DOUBLE_EQ(sheet->Value(6, 2).toDouble(), 3.25);
    EXPECT_EQ(sheet->Value(8, 1).toString(), QStringLiteral("O'Neil"));
    // Owner-only, in the private folder, under a name nobody can guess.
    EXPECT_EQ(QFileInfo(shown).absolutePath(), PrivateTempFolder());
    EXPECT_EQ(QFileInfo(shown).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_TRUE(QFileInfo(shown).fileName().startsWith(QStringLiteral("GridReport-"))) << shown.toStdString();
    QFile::remove(shown);
}

// Without a viewer the grid report says, in the user's language, where its
// workbook is saved and that it stays until the next start; no English
// technical text and no "?" of a missing translation.
TEST_F(GridDialogTest, GridReportWithoutAViewerNamesTheSavedWorkbook)
{
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope scope(&sink);
    const TShowWorkbookHook previous = SetShowWorkbookHook([](const QString &file) {
        throw EWorkbookNotShown(QStringLiteral("ShowWorkbook: xdg-open is not installed"), file);
    });
    ForEachUserLanguage([&] {
        sink.Clear();
        QString saved;
        EXPECT_NO_THROW(saved = RunGridReport(&ds, nullptr, QString(), QString(), QStringLiteral("Отчёт")));
        ASSERT_EQ(sink.Count(), 1);
        const QString text = sink.Last().Text;
        EXPECT_TRUE(text.contains(saved)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("xdg-open")));
        EXPECT_FALSE(text.startsWith(u'?'));
        EXPECT_TRUE(saved.startsWith(ReportsDir())) << "kept where the user keeps reports: " << saved.toStdString();
        EXPECT_TRUE(QFileInfo::exists(saved));
        QFile::remove(saved);
    });
    SetShowWorkbookHook(previous);
}

// --- small windows and helpers ---------------------------------------------------

TEST(DastrelWindows, FileListShowsTheLinesUnderTheCaption)
{
    TStringList list(QStringList{QStringLiteral("/r/a.xlsx"), QStringLiteral("/r/b.xlsx")});
    QStringList seen;
    QString caption;
    TModalHookScope hook([&](TCustomForm &form) {
        caption = form.Caption();
        seen = FindChildAs<TMemo>(&form, QStringLiteral("memoList"))->LinesList();
        ClickButton(&form, QStringLiteral("btnClose"));
        return form.ModalResult();
    });
    ShowFileList1(&list, QStringLiteral("Подготовлено к отправке"));
    EXPECT_EQ(caption, QStringLiteral("Подготовлено к отправке"));
    EXPECT_EQ(seen, list.ToStringList());
}

// A result line names a whole path: the list opens wide enough to show it
// whole, and a line longer than the screen can be scrolled to sideways.
TEST(DastrelWindows, FileListShowsWholePaths)
{
    const QString line =
        QStringLiteral("Оборот\t<") + QStringLiteral("/home/operator/Отчеты/2026-11-03/Отчет_по_обслуживаниям_клиента.xlsx>");
    const auto open = [](const QStringList &lines) {
        TStringList list(lines);
        std::tuple<bool, int, int> seen{true, -1, 0};
        TModalHookScope hook([&](TCustomForm &form) {
            auto *memo = qobject_cast<QPlainTextEdit *>(FindChildAs<TMemo>(&form, QStringLiteral("memoList"))->Widget());
            seen = {memo->lineWrapMode() != QPlainTextEdit::NoWrap, memo->horizontalScrollBar()->maximum(),
                    memo->fontMetrics().horizontalAdvance(lines.first())};
            ClickButton(&form, QStringLiteral("btnClose"));
            return form.ModalResult();
        });
        ShowFileList1(&list, QStringLiteral("Результаты"));
        return seen;
    };
    const auto [wraps, hidden, width] = open({line});
    EXPECT_FALSE(wraps);
    ASSERT_GT(width, 560) << "a line wider than the list's first width";
    EXPECT_EQ(hidden, 0) << "the path line is shown whole";
    EXPECT_GT(std::get<1>(open({line, QString(400, u'x')})), 0) << "an overlong line scrolls sideways";
}

TEST(DastrelWindows, WaitWindowIsShownUntilFreed)
{
    std::unique_ptr<QObject> wait(ShowGIFEx(QStringLiteral("Отметка записей..."), -1, false));
    EXPECT_NE(FindOpenForm(QStringLiteral("DastrelWaitForm")), nullptr);
    wait.reset();
    EXPECT_EQ(FindOpenForm(QStringLiteral("DastrelWaitForm")), nullptr);
}

TEST(DastrelFiles, NewFileNameIsTheFirstFreeOne)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Отчёт.xlsx"));
    EXPECT_EQ(GetFileName(name), name);
    QFile(name).open(QIODevice::WriteOnly);
    QFile(dir.filePath(QStringLiteral("Отчёт_1.xlsx"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(GetFileName(name), dir.filePath(QStringLiteral("Отчёт_2.xlsx")));
}

TEST(DastrelFiles, FolderJobsByKind)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("a@x.ru/2026-12-01"));
    QFile(dir.filePath(QStringLiteral("a@x.ru/2026-12-01/r1.xlsx"))).open(QIODevice::WriteOnly);
    QFile(dir.filePath(QStringLiteral("top.xlsx"))).open(QIODevice::WriteOnly);
    QFile(dir.filePath(QStringLiteral("Reports.zip"))).open(QIODevice::WriteOnly);

    const QList<TMailJob> byAddress = CollectFolderJobs(dir.path(), 1);
    ASSERT_EQ(byAddress.size(), 1);
    EXPECT_EQ(byAddress[0].Address, QStringLiteral("a@x.ru"));
    EXPECT_EQ(byAddress[0].Files.size(), 1);

    // The send folder: its own files for the typed address first, then each
    // address folder's.
    const QList<TMailJob> plain = CollectFolderJobs(dir.path(), 0);
    ASSERT_EQ(plain.size(), 2);
    EXPECT_TRUE(plain[0].Address.isEmpty());
    EXPECT_EQ(plain[0].Files, QStringList{dir.filePath(QStringLiteral("top.xlsx"))}) << "the archive is not sent on";
    EXPECT_EQ(plain[1].Address, QStringLiteral("a@x.ru"));
    EXPECT_EQ(plain[1].Files, QStringList{dir.filePath(QStringLiteral("a@x.ru/2026-12-01/r1.xlsx"))});
}

// Each address folder's files go to the address its name was made from; a
// folder whose name no address gives, or gives no address that can be one, is
// left out and named; a report still being written (a hidden file) is not sent.
TEST(DastrelFiles, FolderJobsTakeTheAddressFromTheFolderNameOrLeaveTheFolderOut)
{
    QTemporaryDir dir;
    const auto write = [&dir](const QString &relative) {
        const QString file = dir.filePath(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile(file).open(QIODevice::WriteOnly);
        return file;
    };
    const QString slash = write(QStringLiteral("anna(2F)petrova@example.ru/2026-12-01/A.xlsx"));
    const QString underscore = write(QStringLiteral("anna_petrova@example.ru/2026-12-01/B.xlsx"));
    write(QStringLiteral("anna_petrova@example.ru/2026-12-01/.B.xlsx.1a2b.part"));
    write(QStringLiteral("anna(2f)petrova@example.ru/2026-12-01/C.xlsx"));
    write(QStringLiteral("2026-12-01/D.xlsx"));
    write(QStringLiteral("(2E)(2E)/E.xlsx"));
    QDir().mkpath(dir.filePath(QStringLiteral("empty(/2026-12-01")));
    for (const int kind : {0, 1}) {
        const TFolderJobs found = CollectFolderMailJobs(dir.path(), kind);
        ASSERT_EQ(found.Jobs.size(), 2) << kind;
        EXPECT_EQ(found.Jobs[0].Address, QStringLiteral("anna/petrova@example.ru"));
        EXPECT_EQ(found.Jobs[0].Files, QStringList{slash});
        EXPECT_EQ(found.Jobs[1].Address, QStringLiteral("anna_petrova@example.ru"));
        EXPECT_EQ(found.Jobs[1].Files, QStringList{underscore});
        EXPECT_EQ(found.Folders, (QStringList{dir.filePath(QStringLiteral("anna(2F)petrova@example.ru")),
                                              dir.filePath(QStringLiteral("anna_petrova@example.ru"))}));
        EXPECT_EQ(found.Skipped, (QStringList{QStringLiteral("(2E)(2E)"), QStringLiteral("2026-12-01"),
                                              QStringLiteral("anna(2f)petrova@example.ru")}))
            << "an empty folder is not worth naming";
    }
}

// A folder name is made from its address so that no two addresses share one,
// an address without the characters a file name cannot hold keeps its text as
// the name, and the address reads back from the name.
TEST(MailFolderNames, EveryAddressHasAFolderOfItsOwn)
{
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("anna_petrova@example.ru"), QStringLiteral("anna_petrova@example.ru")},
        {QStringLiteral("anna/petrova@example.ru"), QStringLiteral("anna(2F)petrova@example.ru")},
        {QStringLiteral("anna*petrova@example.ru"), QStringLiteral("anna(2A)petrova@example.ru")},
        {QStringLiteral("anna(2F)petrova@example.ru"), QStringLiteral("anna(28)2F)petrova@example.ru")},
        {QStringLiteral("a\"b*c/d:e<f>g?h[i\\j]k|l@x"), QStringLiteral("a(22)b(2A)c(2F)d(3A)e(3C)f(3E)g(3F)h(5B)i(5C)j(5D)k(7C)l@x")},
        {QStringLiteral("a@x.ru>\r\nRSET"), QStringLiteral("a@x.ru(3E)(0D)(0A)RSET")},
        {QStringLiteral("a@x.ru, b@y.ru"), QStringLiteral("a@x.ru, b@y.ru")},
        {QStringLiteral("иван@почта.рф"), QStringLiteral("иван@почта.рф")},
        {QStringLiteral("a)b@x"), QStringLiteral("a)b@x")},
        {QStringLiteral("."), QStringLiteral("(2E)")},
        {QStringLiteral(".."), QStringLiteral("(2E)(2E)")},
        {QStringLiteral("../up@x.ru"), QStringLiteral("..(2F)up@x.ru")},
        {QString(), QString()},
    };
    QSet<QString> names;
    for (const auto &[address, name] : cases) {
        EXPECT_EQ(MailFolderName(address), name) << address.toStdString();
        names.insert(MailFolderName(address));
        QString back;
        EXPECT_TRUE(MailFolderAddress(name, back)) << name.toStdString();
        EXPECT_EQ(back, address) << name.toStdString();
    }
    EXPECT_EQ(names.size(), cases.size()) << "no two addresses share a folder";
    // Names no address gives: never read as some address.
    for (const char *name : {"anna(2f)petrova@x", "a(41)b@x", "a(2F", "a(2Fb@x", "a(G0)@x", "(2E)x", "x(2E)", ".", "..",
                             "a(+F)b", "a(-1)b"}) {
        QString back = QStringLiteral("unchanged");
        EXPECT_FALSE(MailFolderAddress(QString::fromUtf8(name), back)) << name;
        EXPECT_TRUE(back.isEmpty()) << name;
    }
}

} // namespace

namespace {

// The least IDBGrid a window could hand out: a data set and nothing more.
class TDataSetOnlyGrid : public TInterfacedObject, public IDBGrid {
public:
    explicit TDataSetOnlyGrid(TDataSet *dataSet) : m_dataSet(dataSet) {}
    int GetColumnCount() override { return m_dataSet->FieldCount(); }
    QString GetColumnTitle(int index) override { return m_dataSet->Fields().at(index)->DisplayLabel(); }
    int GetColumnWidth(int) override { return 64; }
    TField *GetColumnField(int index) override { return m_dataSet->Fields().at(index); }
    TDBGridOptions GetOptions() override { return 0; }
    void SetOptions(TDBGridOptions) override {}
    TDBGridDrawCellEvent GetOnDrawCell() override { return {}; }
    void SetOnDrawCell(const TDBGridDrawCellEvent &) override {}
    TFont *GetFont() override { return nullptr; }
    TDBGridCellClickEvent GetOnCellClick() override { return {}; }
    void SetOnCellClick(const TDBGridCellClickEvent &) override {}
    TKeyEvent GetOnKeyDown() override { return {}; }
    void SetOnKeyDown(const TKeyEvent &) override {}
    TDataSet *GetDataSet() override { return m_dataSet; }
    TCustomDBGrid *GetGrid() override { return nullptr; }
    QString GetRCheckFieldName() override { return QStringLiteral("RCHECK"); }
    void SetRCheckFieldName(const QString &) override {}
    bool HasRCheckField() override { return true; }
    bool GetRCheck() override { return false; }
    bool GetColumnVisible(int) override { return true; }
    void SetRCheck(bool) override {}
    void CheckAll() override { RunSelectGrid(this, dsmCheckAll, GetRCheckFieldName(), true); }
    void UnCheckAll() override { RunSelectGrid(this, dsmUnCheckAll, GetRCheckFieldName(), true); }
    void InvertCheck() override { RunSelectGrid(this, dsmInvert, GetRCheckFieldName(), true); }
    void CheckAllEx(const TDataSetEvent &, const TDataSetEvent &) override {}
    void UnCheckAllEx(const TDataSetEvent &, const TDataSetEvent &) override {}
    void InvertCheckEx(const TDataSetEvent &, const TDataSetEvent &) override {}
    TDataSource *GetDataSource() override { return nullptr; }
    void SetDataSource(TDataSource *) override {}
    void SetDataSet(TDataSet *dataSet) override { m_dataSet = dataSet; }
    TWndMethod GetWindowProc() override { return {}; }
    void SetWindowProc(const TWndMethod &) override {}
    TDBGridDataSetChangeEvent GetOnDataSetChange() override { return {}; }
    void SetOnDataSetChange(const TDBGridDataSetChangeEvent &) override {}
    TDBGridDataSourceChangeEvent GetOnDataSourceChange() override { return {}; }
    void SetOnDataSourceChange(const TDBGridDataSourceChangeEvent &) override {}
    void StretchLastColumn(int) override {}
    void StretchColumn(int, int) override {}
    TNotifyEvent GetOnResize() override { return {}; }
    void SetOnResize(const TNotifyEvent &) override {}

private:
    TDataSet *m_dataSet;
};

TEST_F(GridDialogTest, SelectionGridMarksThroughTheGridInterface)
{
    TInterfacePtr<TDataSetOnlyGrid> grid(new TDataSetOnlyGrid(&ds));
    grid->CheckAll();
    QStringList marks;
    for (ds.First(); !ds.Eof(); ds.Next())
        marks << ds.FieldByName(QStringLiteral("RCHECK"))->AsString();
    EXPECT_EQ(marks, (QStringList{"+", "+", "+", "+"}));
    grid->InvertCheck();
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("RCHECK"))->AsString(), QStringLiteral("-"));
    int state = 0;
    TModalHookScope hook([](TCustomForm &form) {
        ClickButton(&form, QStringLiteral("btnCancel"));
        return form.ModalResult();
    });
    _FilterByDBGridD(state, grid.get(), QString());
    EXPECT_EQ(state, 0) << "a cancelled filter dialog changes nothing";
    EXPECT_FALSE(ds.Filtered());
}

} // namespace
