#include "ReportWindowFixture.h"

#include "uDecoratedMainBaseForm1.h"

#include "FakeConsoleHost.h"
#include "FormServerFixture.h"
#include "QuillorInterface.h"
#include "uFilesForEMail.h"
#include "uINIConfig.h"
#include "uRCheckingObject.h"
#include "uRcheckObjectsDM.h"

#include "OvxComponents/ReportSettings.h"
#include "Pelmora/Pelmora.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include "Dastrel/MailAddress.h"
#include "Dastrel/MailSender.h"
#include "Dastrel/Progress.h"
#include "ora/OraPackage.h"
#include "ora/ProcRegistry.h"
#include "rtl/LongWork.h"
#include "uComFunctions.h"
#include "vcl/WindowDriver.h"

#include "../../../platform/outside/tests/LoopbackSmtp.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QWheelEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QTemporaryFile>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

class ReportWindowTest : public ReportWindowFixture {};

TEST_F(ReportWindowTest, ReportListFromDeclarationsWithPagesAndTitles)
{
    auto *w = Make();
    ASSERT_EQ(w->RepItemBox->Count(), 3);
    EXPECT_EQ(w->Titles(), (QStringList{TranslateRepTextOf(QStringLiteral("Заголовок один")),
                                        TranslateRepTextOf(QStringLiteral("Заголовок два")),
                                        TranslateRepTextOf(QStringLiteral("Заголовок три"))}));
    EXPECT_EQ(w->ReportObject(2)->PageIndex, 2);
    EXPECT_EQ(w->ReportObject(1)->Name, QStringLiteral("{R2}"));
    w->SetReportFormatName(QStringLiteral("F"));
    EXPECT_EQ(w->FormatNames().size(), 3);
    w->Free();
}

TEST_F(ReportWindowTest, WheelWalksTheReportListAndStopsAtItsEnds)
{
    auto *w = Make();
    ASSERT_EQ(w->RepItemBox->Count(), 3);
    ASSERT_EQ(w->RepItemBox->ItemIndex(), 0);
    struct Step {
        int delta;
        int index;
        bool handled;
    };
    // Towards the user (negative) is the next entry; nothing moves past either end.
    const Step steps[] = {{120, 0, false}, {-120, 1, true}, {-120, 2, true}, {-120, 2, false}, {120, 1, true}};
    for (const Step &step : steps) {
        bool handled = false;
        w->RepItemBox->OnMouseWheel(w->RepItemBox, TShiftState(), step.delta, QPoint(), handled);
        EXPECT_EQ(w->RepItemBox->ItemIndex(), step.index) << step.delta;
        EXPECT_EQ(handled, step.handled) << step.delta;
        EXPECT_EQ(w->stSelectedRep->Caption(), w->TranslateText(w->Titles().at(step.index)));
    }
    // A real wheel turn over the list reaches the same handler.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(qobject_cast<QAbstractScrollArea *>(w->RepItemBox->Widget())->viewport(), &wheel);
    EXPECT_EQ(w->RepItemBox->ItemIndex(), 2);
    w->Free();
}

TEST_F(ReportWindowTest, TopStripShowsOnlyWithTheCurrentRecordOption)
{
    for (const bool option : {true, false}) {
        auto *w = Create<TTestReportWindow>(&m_log, false);
        w->ReportSettings1->SetCurrentRecordVisible(option);
        w->Show();
        EXPECT_EQ(w->TopPanel->Visible(), option);
        w->Free();
    }
}

// The top strip's prefix names the list's name field as the user's language
// has it; a move of the list leaves it as it is, and puts it back when
// something else was shown there meanwhile.
TEST_F(ReportWindowTest, TopStripPrefixFollowsTheNameFieldAndTheLanguage)
{
    struct TUserLanguage {
        explicit TUserLanguage(int lang) { SetUserAppLangId(lang); }
        ~TUserLanguage() { SetUserAppLangId(0); }
    };
    const TUserLanguage russianUser(LANG_RUSSIAN);
    auto *w = Create<TTestReportWindow>(&m_log, false);
    w->Show();
    TField *name = w->OraQuery1->FindField(w->GetNameField(w->OraQuery1));
    ASSERT_NE(name, nullptr);
    const QString label = QStringLiteral("Наименование клиента");
    name->SetDisplayLabel(label);
    w->UpdateTopPanel();
    const QString russian = w->TranslateText(label);
    EXPECT_EQ(w->sttxtTopPanelL->Caption(), russian);
    w->sttxtTopPanelL->SetCaption(QStringLiteral("Prefix"));
    w->UpdateTopPanel();
    EXPECT_EQ(w->sttxtTopPanelL->Caption(), russian);
    {
        const TUserLanguage englishUser(LANG_ENGLISH);
        const QString inEnglish = w->TranslateText(label);
        ASSERT_NE(inEnglish, russian);
        w->UpdateTopPanel();
        EXPECT_EQ(w->sttxtTopPanelL->Caption(), inEnglish);
    }
    SetUserAppLangId(LANG_RUSSIAN);
    name->SetDisplayLabel(QStringLiteral("Клиент"));
    w->UpdateTopPanel();
    EXPECT_EQ(w->sttxtTopPanelL->Caption(), w->TranslateText(QStringLiteral("Клиент")));
    w->Free();
}

const TReportDecl kUntranslated[] = {
    {"{R9}", "Список клиентов", "Список клиентов"},
    {nullptr, nullptr, nullptr},
};

// A report window listing a report whose caption the language package does
// not know.
class TUntranslatedReportWindow : public TTestReportWindow {
    Q_OBJECT
public:
    using TTestReportWindow::TTestReportWindow;
    void FormCreate(QObject *sender) override
    {
        TDecoratedMainBaseForm_1::FormCreate(sender);
        SetReportItems(kUntranslated, 1, false);
    }
};

// For an English user an unknown report caption is marked once, by the
// report-text translation; the window's own pass leaves the list alone, and
// the saved file is named after the list text.
TEST_F(ReportWindowTest, UntranslatedReportCaptionIsMarkedOnce)
{
    struct TEnglishUser {
        TEnglishUser() { SetUserAppLangId(LANG_ENGLISH); }
        ~TEnglishUser() { SetUserAppLangId(0); }
    } english;
    auto *w = Create<TUntranslatedReportWindow>(&m_log, false);
    w->Show();
    ASSERT_EQ(w->RepItemBox->Count(), 1);
    EXPECT_EQ(w->RepItemBox->Items()->Strings(0), QStringLiteral("?Список клиентов"));
    QString name;
    w->GetReportFileName(0, name);
    EXPECT_EQ(QFileInfo(name).completeBaseName(), QStringLiteral("_Список_клиентов"));
    w->Free();
}

TEST_F(ReportWindowTest, RightsCheckLeavesOutARefusedReportAndKeepsPositions)
{
    m_session->Execute(QStringLiteral("INSERT INTO SRV_REPORT_RIGHTS (USER_NAME, REPORT_NAME, ACTIVE) VALUES (?, ?, 0)"),
                       {QStringLiteral("QEL"), QStringLiteral("{R2}")});
    auto *w = Make(true);
    m_session->Execute(QStringLiteral("DELETE FROM SRV_REPORT_RIGHTS"), {});
    ASSERT_EQ(w->RepItemBox->Count(), 2);
    EXPECT_EQ(w->ReportObject(1)->Name, QStringLiteral("{R3}"));
    EXPECT_EQ(w->ReportObject(1)->PageIndex, 2);
    w->Free();
}

TEST_F(ReportWindowTest, ActiveParamPageIsClampedToTheLastPage)
{
    auto *w = Make();
    auto *second = new TTabSheet(w);
    second->SetPageControl(w->ParamPageControl);
    w->SetActiveParamPage(5);
    EXPECT_EQ(w->ParamPageControl->ActivePageIndex(), 1);
    w->SetActiveParamPage(-1);
    EXPECT_EQ(w->ParamPageControl->ActivePageIndex(), 1);
    w->Free();
}

TEST_F(ReportWindowTest, SelectionBoxFiltersTheObjects)
{
    auto *w = Make();
    w->SelectionBox->SetItemIndex(0);
    EXPECT_EQ(w->OraQuery1->Filter(), QStringLiteral("RCHECK='+'"));
    EXPECT_TRUE(w->OraQuery1->Filtered());
    w->SelectionBox->SetItemIndex(2);
    EXPECT_TRUE(w->OraQuery1->Filter().isEmpty());
    EXPECT_TRUE(w->OraQuery1->Filtered());
    // Its tool tip says that it filters what the grid shows (marking for the
    // run is the grid's mark column).
    const QString tip = w->SelectionBox->Widget()->toolTip();
    EXPECT_TRUE(tip.contains(IsUserLangRussian() ? QStringLiteral("таблица") : QStringLiteral("grid"))) << tip.toStdString();
    w->Free();
}

TEST_F(ReportWindowTest, NothingTickedOrNothingMarkedStopsTheRun)
{
    auto *w = Make();
    Run(w);
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, ResStr(rstr_msg_RepsIsNotSel));
    w->RepItemBox->SetChecked(0, true);
    Run(w);
    EXPECT_EQ(m_sink.Last().Text, ResStr(rstr_msg_RecForRepsIsNotSel));
    EXPECT_TRUE(m_log.Calls.isEmpty());
    w->Free();
}

TEST_F(ReportWindowTest, ShowModeShowsOneAndExecutesSeveral)
{
    auto *w = Make();
    MarkRows(w, 2);
    w->RepItemBox->SetChecked(0, true);
    Run(w);
    EXPECT_EQ(m_log.Calls, QStringList{QStringLiteral("Show")});
    m_log.Calls.clear();
    w->RepItemBox->SetChecked(2, true);
    Run(w);
    EXPECT_EQ(m_log.Calls, (QStringList{QStringLiteral("Execute(1,2)"), QStringLiteral("Execute(2,2)")}));
    EXPECT_FALSE(w->Running());
    w->Free();
}

// A shown report that no viewer could open names its saved workbook in the
// run's summary; a shown report lists nothing.
TEST_F(ReportWindowTest, ShowModeListsAWorkbookThatNoViewerOpened)
{
    auto *w = Make();
    MarkRows(w, 1);
    w->RepItemBox->SetChecked(0, true);
    Run(w);
    EXPECT_EQ(m_summaries, 0) << "a shown report leaves no summary";
    g_unshownWorkbook = QStringLiteral("/tmp/qel-reports/Отчет один-1.xlsx");
    Run(w);
    const QString unshown = g_unshownWorkbook;
    g_unshownWorkbook.clear();
    EXPECT_EQ(m_summaries, 1);
    const int heading = m_summaryText.indexOf(ResStr(rstrSavedReps));
    ASSERT_GE(heading, 0) << m_summaryText.toStdString();
    EXPECT_GT(m_summaryText.indexOf(unshown), heading);
    w->Free();
}

TEST_F(ReportWindowTest, ClickGuardIgnoresQuickClicks)
{
    auto *w = Make();
    MarkRows(w, 1);
    w->RepItemBox->SetChecked(0, true);
    w->Now = [this] { return m_clock; };
    EXPECT_EQ(w->ClickGuardWait(), 0);
    w->RunReports();
    EXPECT_EQ(m_log.Calls.size(), 1);
    EXPECT_FALSE(w->LastClickIgnored());
    EXPECT_EQ(w->ClickGuardWait(), 1000) << "the run ended now";
    m_clock = m_clock.addMSecs(800); // 800 ms after the run ended
    EXPECT_EQ(w->property("clickGuardWait").toInt(), 200);
    w->RunReports();
    EXPECT_TRUE(w->property("lastClickIgnored").toBool());
    m_clock = m_clock.addMSecs(200); // 200 ms after the ignored click
    EXPECT_EQ(w->ClickGuardWait(), 100) << "300 ms after that click";
    w->RunReports();
    EXPECT_EQ(m_log.Calls.size(), 1);
    m_clock = m_clock.addMSecs(1500);
    EXPECT_EQ(w->ClickGuardWait(), 0);
    w->RunReports();
    EXPECT_EQ(m_log.Calls.size(), 2);
    EXPECT_FALSE(w->LastClickIgnored());
    EXPECT_TRUE(w->CloseQuery());
    w->Free();
}

// The run's progress window while it is up.
TCustomForm *RunProgressForm()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        TCustomForm *form = FormOfWidget(widget);
        if (form && form->Name() == QLatin1String("DastrelProgressForm") && widget->isVisible())
            return form;
    }
    return nullptr;
}

// A run's progress window is up from its start, and "Отменить" pressed while
// a slow server procedure runs ends the run: the summary of what was done,
// then the user-break box. The procedure is a double run by each report's
// save, which steps the progress window as a report module does.
TEST_F(ReportWindowTest, ProgressWindowIsUpFromTheStartAndCancelEndsTheRun)
{
    const auto progressForm = RunProgressForm;
    QList<bool> upInDouble;
    TOraProcRegistry::Instance().Register({QStringLiteral("QEL_TEST_PACK"), QStringLiteral("SLOW_STEP"), {},
                                           [&](TOraCall &) {
                                               TCustomForm *form = progressForm();
                                               upInDouble << (form != nullptr);
                                               if (form && upInDouble.size() == 2)
                                                   ClickButton(form, QStringLiteral("btnCancel"));
                                           }});
    TOraPackage pack;
    pack.SetSession(m_session.get());
    pack.SetPackageName(QStringLiteral("QEL_TEST_PACK"));
    // The first save only runs the procedure; the second, like a report
    // module counting, opens its progress window and steps it afterwards.
    int saves = 0;
    auto *w = RunThreeSaves(2, [&pack, &saves] {
        TInterfacePtr<IProgress_001> progress;
        if (++saves == 2)
            GetIProgressEx(progress, ResStr(rstrLoading), ResStr(rstr_act_DataCounting), 1, 5);
        pack.CallProcedure(QStringLiteral("SLOW_STEP"));
        if (progress && !progress->Step(ResStr(rstr_act_DataCounting)))
            RaiseUserBreak();
    });
    EXPECT_EQ(upInDouble, (QList<bool>{true, true}));
    EXPECT_EQ(m_log.Calls.filter(QStringLiteral("Save ")).size(), 2) << "the third report does not start";
    ASSERT_EQ(m_summaries, 1);
    EXPECT_TRUE(m_summaryText.contains(ResStr(rstrSavedReps))) << m_summaryText.toStdString();
    EXPECT_TRUE(m_summaryText.contains(w->RepItemBox->Items()->Strings(0))) << m_summaryText.toStdString();
    ASSERT_GT(m_sink.Count(), 0);
    EXPECT_EQ(m_sink.Last().Text, ResStr(rstr_msg_AbortByUser));
    EXPECT_EQ(progressForm(), nullptr) << "the progress window goes with the run";
    w->Free();
}

// The progress window of a run of several reports says which report of how
// many it builds, above the text each report's own steps show.
TEST_F(ReportWindowTest, ProgressSaysWhichReportOfHowMany)
{
    QStringList lines;
    auto *w = RunThreeSaves(1, [&lines] {
        TCustomForm *form = RunProgressForm();
        ASSERT_NE(form, nullptr);
        auto *line = FindChildAs<TLabel>(form, QStringLiteral("lblRun"));
        lines << (line->Widget()->isVisibleTo(form->Widget()) ? line->Caption() : QString());
    });
    ASSERT_EQ(lines.size(), 3);
    for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(lines[n].contains(QStringLiteral("%1 ").arg(n + 1))) << lines[n].toStdString();
        EXPECT_TRUE(lines[n].contains(QStringLiteral(" 3"))) << lines[n].toStdString();
        EXPECT_TRUE(lines[n].contains(w->RepItemBox->Items()->Strings(n))) << lines[n].toStdString();
    }
    w->Free();
}

// "Отменить" pressed while one long statement runs ends that statement at
// once, and the run with its summary and the user-break box, not an error box.
// The statement, run by the second report's save, counts to three million and
// presses the button itself, through a function of its own, at the thousandth
// number.
TEST_F(ReportWindowTest, CancelEndsALongStatementAndTheRunWithTheUserBreak)
{
    int numbers = 0;
    TOraProcRegistry::Instance().Register(TProcDecl::PureFunction(
        QStringLiteral("QEL_TEST_PACK"), QStringLiteral("PRESS_CANCEL"), TOraDataType::Float,
        {{QStringLiteral("N"), TOraDataType::Float}}, [&](TOraCall &call) {
            if (++numbers == 1000)
                ClickButton(RunProgressForm(), QStringLiteral("btnCancel"));
            call.SetResult(call.In(QStringLiteral("N")));
        }));
    TOraProcRegistry::Instance().Register(
        {QStringLiteral("QEL_TEST_PACK"), QStringLiteral("LONG_STATEMENT"), {}, [](TOraCall &call) {
             call.Query(QStringLiteral("WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < 3000000) "
                                       "SELECT COUNT(*) FROM N WHERE QEL_TEST_PACK.PRESS_CANCEL(X) > 0"));
         }});
    TOraPackage pack;
    pack.SetSession(m_session.get());
    pack.SetPackageName(QStringLiteral("QEL_TEST_PACK"));
    // The first report saves at once; the second runs the statement.
    int saves = 0;
    auto *w = RunThreeSaves(1, [&pack, &saves] {
        if (++saves == 2)
            pack.CallProcedure(QStringLiteral("LONG_STATEMENT"));
    });
    EXPECT_LT(numbers, 100000) << "the statement ended soon after the press";
    EXPECT_EQ(m_log.Calls.filter(QStringLiteral("Save ")).size(), 2) << "the third report does not start";
    ASSERT_EQ(m_summaries, 1);
    EXPECT_TRUE(m_summaryText.contains(w->RepItemBox->Items()->Strings(0))) << m_summaryText.toStdString();
    ASSERT_GT(m_sink.Count(), 0);
    EXPECT_EQ(m_sink.Last().Text, ResStr(rstr_msg_AbortByUser));
    for (const TMessageBoxRequest &box : m_sink.Boxes())
        EXPECT_NE(box.Icon, TMsgIcon::Error) << box.Text.toStdString();
    EXPECT_EQ(RunProgressForm(), nullptr);
    w->Free();
}

// "Отменить" pressed while long work outside a statement runs (a report's
// lines filled, its sheet built or written: a loop that beats at its
// checkpoints) ends that work at its next checkpoint, and the run with its
// summary and the user-break box. The second report's save is the loop; it
// presses the button itself at a row.
TEST_F(ReportWindowTest, CancelEndsLongWorkOutsideAStatementAndTheRunWithTheUserBreak)
{
    int rows = 0;
    int saves = 0;
    auto *w = RunThreeSaves(1, [&rows, &saves] {
        if (++saves != 2)
            return;
        for (int row = 1; row <= 1000000; ++row, ++rows) {
            if (row == 5000)
                ClickButton(RunProgressForm(), QStringLiteral("btnCancel"));
            if (row % 4096 == 0)
                LongWorkCheckpoint();
        }
    });
    EXPECT_LT(rows, 5000 + 4096) << "the work ended at its first checkpoint after the press";
    EXPECT_EQ(m_log.Calls.filter(QStringLiteral("Save ")).size(), 2) << "the third report does not start";
    ASSERT_EQ(m_summaries, 1);
    EXPECT_TRUE(m_summaryText.contains(w->RepItemBox->Items()->Strings(0))) << m_summaryText.toStdString();
    // The summary names the report the run stopped in and the one after it as not built.
    const int notBuilt = m_summaryText.indexOf(ResStr(rstrRepsIsNotCreated));
    ASSERT_GE(notBuilt, 0) << m_summaryText.toStdString();
    for (int entry : {1, 2})
        EXPECT_GT(m_summaryText.indexOf(w->RepItemBox->Items()->Strings(entry)), notBuilt) << m_summaryText.toStdString();
    EXPECT_EQ(m_summaryText.count(ResStr(rstr_msg_AbortByUser)), 2) << m_summaryText.toStdString();
    ASSERT_GT(m_sink.Count(), 0);
    EXPECT_EQ(m_sink.Last().Text, ResStr(rstr_msg_AbortByUser));
    for (const TMessageBoxRequest &box : m_sink.Boxes())
        EXPECT_NE(box.Icon, TMsgIcon::Error) << box.Text.toStdString();
    EXPECT_EQ(RunProgressForm(), nullptr);
    w->Free();
}

// The saved list reads in the order of the numbers within its lines: "[2]"
// before "[10]".
TEST_F(ReportWindowTest, SavedListSortsNumbersByTheirValue)
{
    auto *w = Make();
    for (const char *object : {"[10] АЗС", "[2] АЗС", "[1] АЗС", "[10] Агент"}) {
        TRepCaptionItem item;
        item.Caption = QStringLiteral("Отчет");
        item.ObjectCaption = QString::fromUtf8(object);
        w->AddResult(TRunResultList::Saved, &item, QString());
    }
    QStringList lines;
    for (const QString &line : w->ResultLines(TRunResultList::Saved))
        lines << line.trimmed();
    EXPECT_EQ(lines,
              (QStringList{"Отчет\t[1] АЗС", "Отчет\t[2] АЗС", "Отчет\t[10] Агент", "Отчет\t[10] АЗС"}));
    w->Free();
}

// The record count below the mark filter reads whole, also once the list
// grows to six digits.
TEST_F(ReportWindowTest, TheRecordCountReadsWhole)
{
    auto *w = Make();
    const QString caption = w->labRecCount->Caption();
    ASSERT_FALSE(caption.isEmpty());
    QString widest = caption;
    widest.replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("000000"));
    QWidget *label = w->labRecCount->Widget();
    EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(widest)) << caption.toStdString();
    w->Free();
}

// Summary lines end with their last word: the agent report's caption per
// group ("Отчет агента: <group> ", with a blank of its own) is listed
// without that blank; no blank follows an empty note, no tab an empty
// object, and a header of a per-object list has no blank either.
TEST_F(ReportWindowTest, SummaryLinesEndWithTheirLastWord)
{
    auto *w = Make();
    TRepCaptionItem item;
    item.Caption = QStringLiteral("Отчет агента: [1] Сеть АЗС Тверь ");
    w->AddResult(TRunResultList::Saved, &item, QStringLiteral("/out/agent/Отчет_агента.xlsx"));
    w->AddResult(TRunResultList::NoData, &item, QString());
    item.ObjectCaption = QStringLiteral("Группа ТО №2");
    w->AddResult(TRunResultList::NotCreated, &item, QStringLiteral("  "));
    const QString caption = QStringLiteral("Отчет агента: [1] Сеть АЗС Тверь");
    EXPECT_EQ(w->ResultLines(TRunResultList::Saved),
              QStringList{caption + QStringLiteral("\t </out/agent/Отчет_агента.xlsx>")});
    EXPECT_EQ(w->ResultLines(TRunResultList::NoData), QStringList{caption});
    EXPECT_EQ(w->ResultLines(TRunResultList::NotCreated), QStringList{caption + QStringLiteral("\tГруппа ТО №2")});

    w->ReportSettings1->SetUseCurrentRecord(true);
    w->AddResult(TRunResultList::Refused, &item, QString());
    w->AddResult(TRunResultList::Refused, &item, QString());
    EXPECT_EQ(w->ResultLines(TRunResultList::Refused),
              (QStringList{caption, QStringLiteral("\tГруппа ТО №2"), QStringLiteral("\tГруппа ТО №2")}));
    w->Free();
}

// Every section of the run's summary has its heading: the general notes (an
// act lacking its contract data) too, in the user's language.
TEST_F(ReportWindowTest, EverySummarySectionHasItsHeading)
{
    const auto restore = qScopeGuard([] { SetUserAppLangId(0); });
    for (const int lang : {LANG_RUSSIAN, LANG_ENGLISH}) {
        SetUserAppLangId(lang);
        auto *w = Make();
        TRepCaptionItem item;
        item.Caption = QStringLiteral("Акт сдачи-приема услуг");
        w->AddResult(TRunResultList::General, &item, QStringLiteral("акт группы \"Север\" не полон"));
        w->AddResult(TRunResultList::Saved, &item, QStringLiteral("/out/act.xlsx"));
        w->ShowRunResult(QStringLiteral("Итоги"));
        ASSERT_EQ(m_summaries, lang == LANG_RUSSIAN ? 1 : 2);
        const QStringList lines = m_summaryText.split(QRegularExpression(QStringLiteral("\r?\n")));
        const QString separator = QStringLiteral(" ") + QString(45, u'.') + QStringLiteral("  ");
        QStringList headings;
        for (const QString &line : lines)
            if (line.startsWith(separator))
                headings << line.mid(separator.size());
        EXPECT_EQ(headings, (QStringList{ResStr(rstrRunNotes) + u':', ResStr(rstrSavedReps) + u':'}))
            << m_summaryText.toStdString();
        EXPECT_EQ(ResStr(rstrRunNotes), lang == LANG_RUSSIAN ? QStringLiteral("Замечания") : QStringLiteral("Notes"));
        EXPECT_LT(m_summaryText.indexOf(ResStr(rstrRunNotes)), m_summaryText.indexOf(QStringLiteral("не полон")));
        w->Free();
    }
}

TEST_F(ReportWindowTest, SaveModeListsSavedAndFailedSavesApart)
{
    auto *w = Make();
    MarkRows(w, 1);
    w->ReportSettings1->SetMode(rmdSave);
    w->ReportSettings1->SetSaveFolder(m_host_dir.path());
    w->ReportSettings1->SetNewFileName(false);
    w->RepItemBox->SetChecked(0, true);
    TStringList summary;
    Run(w);
    ASSERT_EQ(m_summaries, 1);
    const QStringList saved = QDir(m_host_dir.path()).entryList({QStringLiteral("*.xls*")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1) << m_log.Calls.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(QFileInfo(saved.first()).completeBaseName(),
              QFileInfo(SanitizeFileName(QStringLiteral("/") + w->RepItemBox->Items()->Strings(0))).completeBaseName());
    // The workbook is an .xlsx package and is named so.
    EXPECT_EQ(QFileInfo(saved.first()).suffix(), QStringLiteral("xlsx"));
    EXPECT_TRUE(m_summaryText.contains(ResStr(rstrSavedReps)));
    m_log.SaveOk = false;
    Run(w);
    EXPECT_EQ(m_summaries, 2);
    // The failed save goes under "not saved" with the name it tried.
    ASSERT_TRUE(m_log.Calls.last().startsWith(QStringLiteral("Save ")));
    const QString tried = m_log.Calls.last().mid(5);
    EXPECT_FALSE(m_summaryText.contains(ResStr(rstrSavedReps) + QStringLiteral(":")));
    const int notSaved = m_summaryText.indexOf(ResStr(rstrNotSaved));
    ASSERT_GE(notSaved, 0) << m_summaryText.toStdString();
    EXPECT_GT(m_summaryText.indexOf(QStringLiteral("<") + tried + QStringLiteral(">")), notSaved);
    w->Free();
}

// Two runs save one report under new names into one folder; the second runs
// whole between the first one's choice of a name and its save. Each keeps a
// file of its own, and the older report stays.
TEST_F(ReportWindowTest, InterleavedSavesUnderNewNamesEachKeepTheirOwnFile)
{
    const QString folder = m_host_dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    TReportLog otherLog;
    otherLog.Content = "second";
    m_log.Content = "first";
    auto *first = Make();
    auto *second = Create<TTestReportWindow>(&otherLog, false);
    second->Show();
    for (TTestReportWindow *w : {first, second}) {
        MarkRows(w, 1);
        w->ReportSettings1->SetMode(rmdSave);
        w->ReportSettings1->SetSaveFolder(folder);
        w->ReportSettings1->SetNewFileName(true);
        w->RepItemBox->SetChecked(0, true);
    }
    QString older;
    first->GetReportFileName(0, older);
    older = QDir(folder).filePath(QFileInfo(older).fileName());
    QFile file(older);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("older");
    file.close();
    const auto contents = [&] {
        QStringList out;
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            QFile f(QDir(folder).filePath(name));
            out << (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString());
        }
        out.sort();
        return out.join(u'|').toStdString();
    };

    int names = 0;
    const TReportNameHook previous = SetReportNameHook([&](const QString &) {
        if (++names == 1)
            Run(second);
    });
    Run(first);
    SetReportNameHook(previous);
    EXPECT_EQ(names, 2);
    EXPECT_EQ(contents(), "first|older|second");

    // A save that fails or raises leaves no claimed empty file behind.
    m_log.SaveOk = false;
    Run(first);
    m_log.SaveOk = true;
    m_log.SaveThrows = true;
    EXPECT_THROW(Run(first), Exception);
    EXPECT_EQ(contents(), "first|older|second");
    second->Free();
    first->Free();
}

namespace {
// The report engine's refusal of a report too large for a sheet, as the run
// loop knows it: by its class name.
QEL_EXCEPTION_CLASS(EReportTooLarge, Exception);
} // namespace

// A report too large for a sheet was told to the user by its module: the run
// lists it as not saved and goes on, with no second box.
TEST_F(ReportWindowTest, AReportTooLargeForASheetIsListedNotSavedAndTheRunGoesOn)
{
    int saves = 0;
    TTestReportWindow *w = nullptr;
    EXPECT_NO_THROW(w = RunThreeSaves(1, [&saves] {
        if (++saves == 1)
            throw EReportTooLarge(QStringLiteral("TEXLReport.Build: the report needs 1048577 rows"));
    }));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(u'\n').toStdString();
    EXPECT_EQ(m_summaries, 1);
    EXPECT_FALSE(m_summaryText.contains(QStringLiteral("TEXLReport"))) << m_summaryText.toStdString();
    EXPECT_EQ(QDir(m_host_dir.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files).size(), 2);
    w->Free();
}

// "Save under a new name" passes every name something is under: older
// reports whose time a DOS date-time cannot hold (1970, 2110) and a folder.
// They keep their content; the report takes the first free name.
TEST_F(ReportWindowTest, NewNamesPassOlderReportsOfAnyTimeAndFolders)
{
    const QString folder = m_host_dir.filePath(QStringLiteral("times"));
    ASSERT_TRUE(QDir().mkpath(folder));
    auto *w = Make();
    MarkRows(w, 1);
    w->ReportSettings1->SetMode(rmdSave);
    w->ReportSettings1->SetSaveFolder(folder);
    w->ReportSettings1->SetNewFileName(true);
    w->RepItemBox->SetChecked(0, true);
    QString name;
    w->GetReportFileName(0, name);
    const QFileInfo wanted(QDir(folder).filePath(QFileInfo(name).fileName()));
    const QString stem = wanted.absolutePath() + u'/' + wanted.completeBaseName();
    const QString ext = u'.' + wanted.suffix();
    const std::pair<QString, time_t> older[] = {{stem + ext, 0}, {stem + u'0' + ext, 4417977600}};
    for (const auto &[file, seconds] : older) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older");
        f.close();
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    }
    ASSERT_TRUE(QDir().mkdir(stem + u'1' + ext));
    m_log.Content = "new";
    Run(w);
    for (const auto &[file, seconds] : older) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("older")) << file.toStdString();
    }
    QFile saved(stem + u'2' + ext);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("new"));
    w->Free();
}

TEST_F(ReportWindowTest, EMailModeQueuesPerAddressAndRefusesRowsWithoutOne)
{
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET E_MAIL = NULL"), {});
    // "/" and "|" may stand in an address, but not in a folder name.
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET E_MAIL = 'a/b|c@x' WHERE ID = (SELECT MIN(ID) FROM CLIENT)"), {});
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET E_MAIL = '..' WHERE ID = (SELECT MAX(ID) FROM CLIENT)"), {});
    auto *w = MakeEMailWindow();
    w->OraQuery1->First();
    MarkRows(w, 3);
    w->OraQuery1->Last();
    w->OraQuery1->Edit();
    w->OraQuery1->FieldByName(QStringLiteral("RCHECK"))->SetAsString(QStringLiteral("+"));
    w->OraQuery1->Post();
    w->RepItemBox->SetChecked(0, true);
    Run(w);
    TFilesForEMail &queue = FilesForEMail();
    ASSERT_EQ(queue.Count(), 1);
    // The job carries the address; its folder's name is made from it.
    EXPECT_EQ(queue.GetAddress(0), QStringLiteral("a/b|c@x"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(QDir(m_host_dir.filePath(QStringLiteral("send/a(2F)b(7C)c@x/") + today)).exists());
    for (int i = 0; i < queue.Count(); ++i)
        for (const QString &file : queue.FileList(i))
            EXPECT_TRUE(file.startsWith(m_host_dir.filePath(QStringLiteral("send")) + QStringLiteral("/")))
                << file.toStdString();
    EXPECT_EQ(m_summaries, 1);
    // The rows without an address, or with one that cannot be an address, are
    // refused with the reason; the others still get their reports.
    EXPECT_TRUE(m_summaryText.contains(ResStr(rstrRefusedRepsCreation)));
    EXPECT_TRUE(m_summaryText.contains(QStringLiteral("<") + ResStr(rstrNoEMail) + QStringLiteral(">")));
    EXPECT_TRUE(m_summaryText.contains(QStringLiteral("<") + MailAddressFault(QStringLiteral("..")) + QStringLiteral(">")));
    w->Free();
}

// The narrow button beside "Send" opens the e-mail menu: it shows an arrow.
TEST_F(ReportWindowTest, TheEMailMenuButtonShowsAnArrow)
{
    auto *w = MakeEMailWindow();
    const auto *button = qobject_cast<QAbstractButton *>(w->btnByEmailOperation->Widget());
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->icon().isNull());
    w->Free();
}

// An address from the database that holds a line break is refused for its
// client before anything is queued; a fixed address holding one stops the run.
TEST_F(ReportWindowTest, EMailAddressWithALineBreakIsRefusedAndNeverQueued)
{
    const QString evil = QStringLiteral("evil@qel.example>\r\nRSET");
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET E_MAIL = 'good@qel.example'"), {});
    const QVariant id = m_session->Select(QStringLiteral("SELECT MIN(ID) FROM CLIENT"), {}).Rows.value(0).value(0);
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET E_MAIL = ? WHERE ID = ?"), {evil, id});
    const QString client =
        m_session->Select(QStringLiteral("SELECT NAME FROM CLIENT WHERE ID = ?"), {id}).Rows.value(0).value(0).toString();
    auto *w = MakeEMailWindow();
    MarkRows(w, 2);
    w->RepItemBox->SetChecked(0, true);
    Run(w);
    TFilesForEMail &queue = FilesForEMail();
    ASSERT_EQ(queue.Count(), 1);
    EXPECT_EQ(queue.GetAddress(0), QStringLiteral("good@qel.example"));
    const QStringList refused = m_summaryText.section(ResStr(rstrRefusedRepsCreation), 1).split(QLatin1Char('\n'));
    EXPECT_TRUE(refused.join(QLatin1Char('\n')).contains(QStringLiteral("control character")) ||
                refused.join(QLatin1Char('\n')).contains(QStringLiteral("управляющий символ")))
        << m_summaryText.toStdString();
    EXPECT_TRUE(std::any_of(refused.cbegin(), refused.cend(), [&](const QString &l) { return l.trimmed() == client; }))
        << "the refused client is named: " << m_summaryText.toStdString();
    for (const QString &entry : QDir(m_host_dir.filePath(QStringLiteral("send"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        EXPECT_FALSE(std::any_of(entry.cbegin(), entry.cend(), [](QChar c) { return c.unicode() < 32; })) << entry.toStdString();

    queue.Clear();
    w->ReportSettings1->SetUseCurrentAddress(false);
    w->ReportSettings1->EMailList()->Clear();
    w->ReportSettings1->EMailList()->Add(evil);
    w->ReportSettings1->SetEMailIndex(0);
    m_log.Calls.clear();
    Run(w);
    EXPECT_TRUE(m_log.Calls.isEmpty()) << "no report is made for a fixed address with a line break";
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_TRUE(m_sink.Last().Text.contains(QStringLiteral("control character")) ||
                m_sink.Last().Text.contains(QStringLiteral("управляющий символ")))
        << m_sink.Last().Text.toStdString();
    w->Free();
}

// A stored address that cannot be one ("abc") is refused for its client, by
// the check the address dialogs use; a fixed one stops the run.
TEST_F(ReportWindowTest, AStoredAddressThatCannotBeOneIsRefusedForItsClient)
{
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET E_MAIL = 'good@qel.example'"), {});
    const QVariant id = m_session->Select(QStringLiteral("SELECT MIN(ID) FROM CLIENT"), {}).Rows.value(0).value(0);
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET E_MAIL = 'abc' WHERE ID = ?"), {id});
    const QString client =
        m_session->Select(QStringLiteral("SELECT NAME FROM CLIENT WHERE ID = ?"), {id}).Rows.value(0).value(0).toString();
    auto *w = MakeEMailWindow();
    MarkRows(w, 2);
    w->RepItemBox->SetChecked(0, true);
    Run(w);
    TFilesForEMail &queue = FilesForEMail();
    ASSERT_EQ(queue.Count(), 1);
    EXPECT_EQ(queue.GetAddress(0), QStringLiteral("good@qel.example"));
    const QString refused = m_summaryText.section(ResStr(rstrRefusedRepsCreation), 1);
    EXPECT_TRUE(refused.contains(MailAddressFault(QStringLiteral("abc")))) << m_summaryText.toStdString();
    const QStringList lines = refused.split(QLatin1Char('\n'));
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.trimmed() == client; }))
        << "the refused client is named: " << m_summaryText.toStdString();

    queue.Clear();
    w->ReportSettings1->SetUseCurrentAddress(false);
    w->ReportSettings1->EMailList()->Clear();
    w->ReportSettings1->EMailList()->Add(QStringLiteral("abc"));
    w->ReportSettings1->SetEMailIndex(0);
    m_log.Calls.clear();
    Run(w);
    EXPECT_TRUE(m_log.Calls.isEmpty()) << "no report is made for a fixed address that cannot be one";
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(m_sink.Last().Text, MailAddressFault(QStringLiteral("abc")));
    w->Free();
}

TEST_F(ReportWindowTest, ClosingWithQueuedJobsAsksYesNoCancel)
{
    auto *w = Make();
    const QString file = m_host_dir.filePath(QStringLiteral("r.xls"));
    QFile(file).open(QIODevice::WriteOnly);
    for (const char *address : {"a@x", "b@x", "c@x"})
        FilesForEMail().Add(QString::fromLatin1(address), file);
    m_sink.Answer(IDCANCEL);
    EXPECT_FALSE(w->CloseQuery());
    EXPECT_TRUE(m_sink.Last().Text.contains(QStringLiteral("3")));
    m_sink.Answer(IDNO);
    EXPECT_TRUE(w->CloseQuery());
    EXPECT_EQ(FilesForEMail().Count(), 3);
    m_sink.Answer(IDYES);
    EXPECT_TRUE(w->CloseQuery());
    EXPECT_EQ(FilesForEMail().Count(), 0);
    EXPECT_FALSE(QFile::exists(file));
    w->Free();
}

// Enter on the closing question neither closes the window nor deletes the
// prepared reports: Cancel is its default button, as Escape gives.
TEST_F(ReportWindowTest, EnterOnTheClosingQuestionKeepsTheWindowAndTheReports)
{
    auto *w = Make();
    const QString file = m_host_dir.filePath(QStringLiteral("r.xls"));
    QFile(file).open(QIODevice::WriteOnly);
    FilesForEMail().Add(QStringLiteral("a@x.ru"), file);
    TQtMessageSink boxes;
    TMessageSinkScope scope(&boxes);
    bool asked = false;
    QTimer::singleShot(0, [&asked] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        asked = true;
        QWidget *target = box->focusWidget() ? box->focusWidget() : box;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        if (box->isVisible())
            box->close();
    });
    EXPECT_FALSE(w->CloseQuery());
    EXPECT_TRUE(asked);
    EXPECT_EQ(FilesForEMail().Count(), 1);
    EXPECT_TRUE(QFile::exists(file));
    w->Free();
}

TEST_F(ReportWindowTest, RunningWindowRefusesToClose)
{
    auto *w = Make();
    w->SetRunning(true);
    EXPECT_FALSE(w->CloseQuery());
    EXPECT_FALSE(w->OkBtn->Enabled());
    w->SetRunning(false);
    EXPECT_TRUE(w->CloseQuery());
    w->Free();
}

TEST_F(ReportWindowTest, IdlePruningDropsAddressesWhoseFilesAreGone)
{
    auto *w = Make();
    const QString kept = m_host_dir.filePath(QStringLiteral("kept.xls"));
    QFile(kept).open(QIODevice::WriteOnly);
    FilesForEMail().Add(QStringLiteral("a@x"), kept);
    FilesForEMail().Add(QStringLiteral("z@x"), m_host_dir.filePath(QStringLiteral("gone1.xls")));
    FilesForEMail().Add(QStringLiteral("z@x"), m_host_dir.filePath(QStringLiteral("gone2.xls")));
    w->PruneQueue();
    ASSERT_EQ(FilesForEMail().Count(), 1);
    EXPECT_EQ(FilesForEMail().GetAddress(0), QStringLiteral("a@x"));
    EXPECT_TRUE(w->pnlEmailOperation->Visible());
    w->Free();
}

TEST_F(ReportWindowTest, SendingWithEveryFileGoneSaysNothingToSendAndEmptiesTheQueue)
{
    auto *w = Make();
    FilesForEMail().Add(QStringLiteral("a@x"), m_host_dir.filePath(QStringLiteral("gone.xls")));
    w->SendPreparedReports();
    EXPECT_EQ(m_sink.Last().Text, ResStr(rstrNothingToSend));
    EXPECT_EQ(FilesForEMail().Count(), 0);
    EXPECT_FALSE(w->EMailRecordsPrepared());
    w->Free();
}

TEST_F(ReportWindowTest, UnsentAddressesStayQueuedWhenTheServerIsDown)
{
    auto *w = Make();
    const QString file = m_host_dir.filePath(QStringLiteral("r.xls"));
    QFile(file).open(QIODevice::WriteOnly);
    FilesForEMail().Add(QStringLiteral("a@x"), file);
    SetRepTempFldr(m_host_dir.filePath(QStringLiteral("tmp")));
    w->ReportSettings1->SetSendFolder(m_host_dir.path());
    w->SendPreparedReports(); // no SMTP host configured: nothing is sent
    EXPECT_EQ(FilesForEMail().Count(), 1);
    w->Free();
}

// A window whose objects are the clients of one issuer, with server marks.
class TServerMarkWindow : public TDecoratedMainBaseForm_1 {
    Q_OBJECT
public:
    TServerMarkWindow() : TDecoratedMainBaseForm_1(QStringLiteral("1"), nullptr, "{SERVICE}", "ICON1") {}
    TDBGrid *Grid = nullptr;

protected:
    void CreateComponents() override
    {
        TDecoratedMainBaseForm_1::CreateComponents();
        OraQuery1->SetSQL({QStringLiteral("SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, CL.ID, CL.NAME,"),
                           QStringLiteral("       CL.ROWID_QUERY"),
                           QStringLiteral("  FROM &Shema.V_QEL_CLIENT CL LEFT JOIN &Shema.X$ORDER_LINES_REPORT X"),
                           QStringLiteral("    ON &GUID_SERVICE = X.GUID_SERVICE AND &NAME_QUERY = X.NAME_QUERY"),
                           QStringLiteral("   AND CL.ROWID_QUERY = X.ROWID_QUERY"),
                           QStringLiteral(" WHERE CL.WHO = 777 AND CL.ID <= :PMAX"), QStringLiteral("&ORDER &FIELD")});
        OraQuery1->MacroByName(QStringLiteral("GUID_SERVICE"));
        OraQuery1->MacroByName(QStringLiteral("NAME_QUERY"));
        OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
        OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("CL.ID"));
        auto *source = new TDataSource(this);
        source->SetDataSet(OraQuery1);
        Grid = new TDBGrid(this, TabSheet1);
        Grid->SetName(QStringLiteral("ObjectsGrid"));
        Grid->SetHint(QStringLiteral("Clients"));
        Grid->SetAlign(alClient);
        Grid->SetDataSource(source);
    }
    void FormCreate(QObject *sender) override
    {
        TDecoratedMainBaseForm_1::FormCreate(sender);
        SetServerMarking(true);
    }
};

struct ServerMarkCase {
    const char *Name; // the case's name in the test list
    int Rows;
    int ServerMarks;
};

class ServerMarkAll : public ReportWindowTest, public ::testing::WithParamInterface<ServerMarkCase> {};

TEST_P(ServerMarkAll, FiftyRowsAreMarkedOnTheServerFewerOnTheClient)
{
    SetStoreSelect(false); // client marks stay on the client
    m_session->Execute(QStringLiteral("DELETE FROM CLIENT WHERE WHO = 777"), {});
    for (int i = 1; i <= 60; ++i)
        m_session->Execute(QStringLiteral("INSERT INTO CLIENT (ID, WHO, NAME) VALUES (?, 777, ?)"),
                           {100000 + i, QStringLiteral("Client %1").arg(i)});
    m_session->Execute(QStringLiteral("DELETE FROM X$ORDER_LINES_REPORT"), {});
    auto *w = Create<TServerMarkWindow>();
    w->OraQuery1->ParamByName(QStringLiteral("PMAX")).SetValue(100000 + GetParam().Rows);
    w->Show();
    w->OraQuery1->Close();
    w->OraQuery1->Open();
    ASSERT_EQ(w->OraQuery1->RecordCount(), GetParam().Rows);
    w->CheckAllRecords(w->Grid);
    const int serverMarks =
        m_session->Select(QStringLiteral("SELECT COUNT(*) FROM X$ORDER_LINES_REPORT WHERE NAME_QUERY = 'OraQuery1'"), {})
            .Rows.value(0)
            .value(0)
            .toInt();
    EXPECT_EQ(serverMarks, GetParam().ServerMarks);
    int marked = 0;
    for (w->OraQuery1->First(); !w->OraQuery1->Eof(); w->OraQuery1->Next())
        marked += w->OraQuery1->FieldByName(QStringLiteral("RCHECK"))->AsString() == QLatin1String("+");
    EXPECT_EQ(marked, GetParam().Rows) << "every row shows its mark";
    w->Free();
    m_session->Execute(QStringLiteral("DELETE FROM CLIENT WHERE WHO = 777"), {});
    m_session->Execute(QStringLiteral("DELETE FROM X$ORDER_LINES_REPORT"), {});
    m_session->Commit();
}

INSTANTIATE_TEST_SUITE_P(Threshold, ServerMarkAll,
                         ::testing::Values(ServerMarkCase{"Rows49StayOnTheClient", 49, 0},
                                           ServerMarkCase{"Rows50GoToTheServer", 50, 50}),
                         [](const ::testing::TestParamInfo<ServerMarkCase> &info) { return std::string(info.param.Name); });

// A window whose mail records point at the loopback server.
class TMailingWindow : public TTestReportWindow {
    Q_OBJECT
public:
    TMailingWindow(TReportLog *log, int port) : TTestReportWindow(log, false), m_port(port) {}
    void PrepareByEmail() override
    {
        TTestReportWindow::PrepareByEmail();
        SMTPConnectInfo().Host = QStringLiteral("127.0.0.1");
        SMTPConnectInfo().Port = m_port;
        EMailMessageComInfo().FromAddress = QStringLiteral("reports@qel.example");
        EMailMessageToInfo().Subject = QStringLiteral("Reports");
    }

private:
    int m_port;
};

TEST_F(ReportWindowTest, SendingDropsOnlyTheAddressesThatWereSent)
{
    TLoopbackSmtp server;
    ASSERT_GT(server.Port(), 0) << "the loopback SMTP server did not start";
    auto *w = Create<TMailingWindow>(&m_log, server.Port());
    SetRepTempFldr(m_host_dir.filePath(QStringLiteral("tmp")));
    // With no run since opening, the archive goes to the panel's send folder.
    QDir().mkpath(m_host_dir.filePath(QStringLiteral("send")));
    w->ReportSettings1->SetSendFolder(m_host_dir.filePath(QStringLiteral("send")));
    const QString file = m_host_dir.filePath(QStringLiteral("report.xls"));
    QFile(file).open(QIODevice::WriteOnly);
    FilesForEMail().Add(QStringLiteral("client@qel.example"), file);
    FilesForEMail().Add(QStringLiteral(";"), file); // no recipient in it: not sent
    TMailReportHook previous = SetMailReportHook([](const TMailSendReport &) {});
    w->SendPreparedReports();
    SetMailReportHook(previous);
    EXPECT_EQ(server.MessageCount(), 1);
    ASSERT_EQ(FilesForEMail().Count(), 1);
    EXPECT_EQ(FilesForEMail().GetAddress(0), QStringLiteral(";"));
    w->Free();
}

// Without a mail server the user is told once, in the user's language, where
// the server is set: the settings file in use and its key. Nothing is tried
// and the queue stays for a send once the server is set.
TEST_F(ReportWindowTest, AMissingMailServerIsSaidOnceWithTheSettingsFileAndItsKey)
{
    auto *w = Make();
    SetRepTempFldr(m_host_dir.filePath(QStringLiteral("tmp")));
    w->ReportSettings1->SetSendFolder(m_host_dir.path());
    const QString file = m_host_dir.filePath(QStringLiteral("r.xls"));
    QFile(file).open(QIODevice::WriteOnly);
    for (const char *address : {"a@x.ru", "b@x.ru", "c@x.ru"})
        FilesForEMail().Add(QString::fromLatin1(address), file);
    for (const auto &[lang, word] : {std::pair{LANG_RUSSIAN, QStringLiteral("не задан")},
                                     std::pair{LANG_ENGLISH, QStringLiteral("not set")}}) {
        SetUserAppLangId(lang);
        m_sink.Clear();
        w->SendPreparedReports();
        SetUserAppLangId(0);
        ASSERT_EQ(m_sink.Count(), 1);
        const QString text = m_sink.Last().Text;
        EXPECT_TRUE(text.contains(word)) << text.toStdString();
        EXPECT_TRUE(text.contains(SettingsIniFileName())) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("[E-MAIL]")) && text.contains(QStringLiteral("Srv"))) << text.toStdString();
        EXPECT_EQ(m_summaries, 0) << "no send result listing every address";
        EXPECT_EQ(FilesForEMail().Count(), 3);
        EXPECT_FALSE(w->EMailRecordsPrepared());
    }
    w->Free();
}

// A server that refuses one recipient, or drops the connection at it: the user
// sees the sender's result after the send, and the address that was not sent
// stays queued, named in the result.
struct SendFaultCase {
    const char *Name;
    bool Drop;
};

void PrintTo(const SendFaultCase &c, std::ostream *os) { *os << c.Name; }

class SendResultShown : public ReportWindowTest, public ::testing::WithParamInterface<SendFaultCase> {};

TEST_P(SendResultShown, UserSeesTheResultAndTheUnsentAddressStaysQueued)
{
    const QString bad = QStringLiteral("bad@qel.example");
    const QString good = QStringLiteral("good@qel.example");
    TLoopbackSmtpFaults faults;
    (GetParam().Drop ? faults.Dropped : faults.Refused) << bad;
    TLoopbackSmtp server({}, false, faults);
    ASSERT_GT(server.Port(), 0) << "the loopback SMTP server did not start";
    auto *w = Create<TMailingWindow>(&m_log, server.Port());
    w->Show();
    SetRepTempFldr(m_host_dir.filePath(QStringLiteral("tmp")));
    QDir().mkpath(m_host_dir.filePath(QStringLiteral("send")));
    w->ReportSettings1->SetSendFolder(m_host_dir.filePath(QStringLiteral("send")));
    const QString file = m_host_dir.filePath(QStringLiteral("report.xls"));
    QFile(file).open(QIODevice::WriteOnly);
    FilesForEMail().Add(good, file);
    FilesForEMail().Add(bad, file);
    m_sink.Answer(IDYES);
    w->PruneQueue(); // the idle update enables the action
    w->actSendReports->Execute();

    EXPECT_EQ(server.MessageCount(), 1);
    EXPECT_EQ(server.Recipients(), QStringList{good});
    ASSERT_EQ(FilesForEMail().Count(), 1);
    EXPECT_EQ(FilesForEMail().GetAddress(0), bad);
    ASSERT_EQ(m_summaries, 1) << "the result of the send is shown";
    const QStringList lines = m_summaryText.split(QLatin1Char('\n'));
    const auto lineOf = [&lines](const QString &start) {
        const auto it = std::find_if(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.startsWith(start); });
        return it == lines.cend() ? -1 : static_cast<int>(it - lines.cbegin());
    };
    const TMailSendResult sent{good, {}, true, {}};
    const TMailSendResult failed{bad, {}, false, QStringLiteral("x")};
    EXPECT_GE(lineOf(TMailSendReport{{sent}, {}, {}, {}}.Lines().value(0).section(QLatin1Char('('), 0, 0)), 0) << m_summaryText.toStdString();
    EXPECT_GE(lineOf(TMailSendReport{{failed}, {}, {}, {}}.Lines().value(0).chopped(1)), 0) << m_summaryText.toStdString();
    const QString queuedHeading = TMailSendReport{{}, {bad}, {}, {}}.Lines().value(0);
    const int queued = lineOf(queuedHeading);
    ASSERT_GE(queued, 0) << m_summaryText.toStdString();
    EXPECT_EQ(lines.value(queued + 1).trimmed(), bad);
    EXPECT_EQ(lines.size(), queued + 2) << "only the unsent address is listed as queued";
    w->Free();
}

INSTANTIATE_TEST_SUITE_P(Faults, SendResultShown,
                         ::testing::Values(SendFaultCase{"RecipientRefused", false}, SendFaultCase{"ConnectionDropped", true}),
                         [](const ::testing::TestParamInfo<SendFaultCase> &info) { return std::string(info.param.Name); });

// --- Mail to the right mailbox, once --------------------------------------------------------

class MailboxTest : public ReportWindowTest {
protected:
    // The window's first clients (in its order) get these addresses, every
    // other client none; a report saved for a client holds the client's name.
    TMailingWindow *MakeMailingWindow(const TLoopbackSmtp &server, const QStringList &addresses)
    {
        m_session->Execute(QStringLiteral("UPDATE CLIENT SET E_MAIL = NULL"), {});
        const auto rows = m_session->Select(QStringLiteral("SELECT ID FROM V_QEL_CLIENT ORDER BY ID"), {}).Rows;
        for (int i = 0; i < addresses.size(); ++i)
            m_session->Execute(QStringLiteral("UPDATE CLIENT SET E_MAIL = ? WHERE ID = ?"),
                               {addresses.at(i), rows.value(i).value(0)});
        auto *w = Create<TMailingWindow>(&m_log, server.Port());
        w->Show();
        w->SetEMailModeAllowed(true);
        w->ReportSettings1->SetMode(rmdByEmail);
        // The menu's sending item is enabled when the folder named exists.
        QDir().mkpath(SendFolder());
        w->ReportSettings1->SetSendFolder(SendFolder());
        w->ReportSettings1->SetUseCurrentAddress(true);
        w->ReportSettings1->SetNewFileName(false);
        m_log.SaveWork = [this, w] { m_log.Content = w->OraQuery1->FieldByName(QStringLiteral("NAME"))->AsString().toUtf8(); };
        SetRepTempFldr(m_host_dir.filePath(QStringLiteral("tmp")));
        return w;
    }
    QString SendFolder() const { return m_host_dir.filePath(QStringLiteral("send")); }
    // The names of the window's first clients.
    QStringList ClientNames(TDecoratedMainBaseForm_1 *w, int count)
    {
        QStringList names;
        TOraQuery *q = w->OraQuery1;
        for (q->First(); !q->Eof() && names.size() < count; q->Next())
            names << q->FieldByName(QStringLiteral("NAME"))->AsString();
        return names;
    }
    // Prepares report 0 for the first `count` clients.
    void Prepare(TMailingWindow *w, int count)
    {
        MarkRows(w, count);
        w->RepItemBox->SetChecked(0, true);
        Run(w);
    }
    // Sends the queue ("Отправить"); the sender's report.
    TMailSendReport SendQueue(TMailingWindow *w)
    {
        TMailSendReport report;
        const TMailReportHook previous = SetMailReportHook([&report](const TMailSendReport &r) { report = r; });
        w->SendPreparedReports();
        SetMailReportHook(previous);
        return report;
    }
    // Sends the send folder through its menu's "Отправка по e-mail"; the text
    // of the dialog's job list and the sender's report.
    QString SendFolderDialog(TMailingWindow *w, TMailSendReport &report)
    {
        QString jobs;
        TModalHookScope hook([&jobs](TCustomForm &form) {
            if (QObject *memo = FindComponentDeep(&form, QStringLiteral("memoJobs")))
                jobs = GetPropText(memo, QStringLiteral("Text"));
            return form.objectName() == QLatin1String("DastrelEMailForm") ? mrOk : mrCancel;
        });
        const TMailReportHook previous = SetMailReportHook([&report](const TMailSendReport &r) { report = r; });
        TMenuItem *menu = w->ReportSettings1->SendFolderMenu()->Items();
        TMenuItem *sending = nullptr;
        for (int i = 0; i < menu->Count() && !sending; ++i)
            if (menu->Items(i)->Caption() == ResStr(rstrSendingEMail))
                sending = menu->Items(i);
        EXPECT_NE(sending, nullptr);
        if (sending)
            sending->Click();
        SetMailReportHook(previous);
        return jobs;
    }
    // What each recipient received: the texts of the reports in its
    // messages, sorted.
    static QMap<QString, QStringList> Received(const TLoopbackSmtp &server)
    {
        QMap<QString, QStringList> got;
        for (int n = 1; n <= server.MessageCount(); ++n) {
            QTemporaryDir unpacked;
            QStringList texts;
            for (const QString &line : ReadMail(server.Message(n), unpacked.path())) {
                if (!line.startsWith(QStringLiteral("zip:")))
                    continue;
                QFile report(unpacked.filePath(line.mid(4)));
                EXPECT_TRUE(report.open(QIODevice::ReadOnly)) << line.toStdString();
                texts << QString::fromUtf8(report.readAll());
            }
            for (const QString &to : server.Recipients(n))
                got[to] << texts;
        }
        for (QStringList &texts : got)
            texts.sort();
        return got;
    }
    // The files under the send folder, relative to it, sorted.
    QStringList SendFolderFiles() const
    {
        QStringList files;
        QDirIterator it(SendFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(SendFolder()).relativeFilePath(it.next());
        files.sort();
        return files;
    }
    static QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
};

// Addresses that differ only in characters a folder name cannot hold: each
// client's report goes to the client's own address, in a folder of its own.
TEST_F(MailboxTest, AddressesDifferingOnlyInFolderCharactersEachGetTheirOwnReport)
{
    TLoopbackSmtp server;
    ASSERT_GT(server.Port(), 0) << "the loopback SMTP server did not start";
    const QStringList addresses{QStringLiteral("anna/petrova@example.ru"), QStringLiteral("anna_petrova@example.ru"),
                                QStringLiteral("anna*petrova@example.ru")};
    auto *w = MakeMailingWindow(server, addresses);
    const QStringList names = ClientNames(w, 3);
    Prepare(w, 3);
    ASSERT_EQ(FilesForEMail().Count(), 3) << m_summaryText.toStdString();
    EXPECT_EQ(QDir(SendFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("anna(2A)petrova@example.ru"), QStringLiteral("anna(2F)petrova@example.ru"),
                           QStringLiteral("anna_petrova@example.ru")}));
    const TMailSendReport report = SendQueue(w);
    EXPECT_EQ(report.SentCount(), 3);
    const QMap<QString, QStringList> got = Received(server);
    ASSERT_EQ(got.size(), 3) << "one message per address";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(got.value(addresses.at(i)), QStringList{names.at(i)}) << addresses.at(i).toStdString();
    w->Free();
}

// Two clients sharing one address with new names off: the second report takes
// a name of its own instead of replacing the first, and the address receives
// both, in one message.
TEST_F(MailboxTest, TwoClientsSharingAnAddressEachKeepTheirReport)
{
    TLoopbackSmtp server;
    ASSERT_GT(server.Port(), 0) << "the loopback SMTP server did not start";
    const QString shared = QStringLiteral("buh@group.example");
    auto *w = MakeMailingWindow(server, {shared, shared});
    const QStringList names = ClientNames(w, 2);
    // A report of an earlier run under the name is replaced, as new names are off.
    const QString folder = QDir(SendFolder()).filePath(shared + QLatin1Char('/') + Today());
    QDir().mkpath(folder);
    QFile older(QDir(folder).filePath(QStringLiteral("Отчет_один.xlsx")));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older");
    older.close();
    Prepare(w, 2);
    ASSERT_EQ(FilesForEMail().Count(), 1);
    const QStringList files = FilesForEMail().FileList(0);
    ASSERT_EQ(files.size(), 2) << m_summaryText.toStdString();
    QStringList contents;
    for (const QString &file : files) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        contents << QString::fromUtf8(f.readAll());
    }
    contents.sort();
    QStringList expected = names;
    expected.sort();
    EXPECT_EQ(contents, expected);
    SendQueue(w);
    EXPECT_EQ(server.MessageCount(), 1);
    EXPECT_EQ(Received(server).value(shared), expected);
    w->Free();
}

// A restart between preparing and sending: the send folder's "Отправка по
// e-mail" finds what was prepared in <address folder>/<date>/ and sends each
// folder to its own address; a folder whose name tells no address is named
// and left alone. With RecyClear (the default) what went out is removed, so a
// second send of the folder mails nothing again.
TEST_F(MailboxTest, AfterARestartTheSendFolderSendsWhatWasPreparedOnce)
{
    TLoopbackSmtp server;
    ASSERT_GT(server.Port(), 0) << "the loopback SMTP server did not start";
    const QStringList addresses{QStringLiteral("anna/petrova@example.ru"), QStringLiteral("anna_petrova@example.ru")};
    auto *w = MakeMailingWindow(server, addresses);
    const QStringList names = ClientNames(w, 2);
    Prepare(w, 2);
    ASSERT_EQ(FilesForEMail().Count(), 2);
    // A folder of old reports whose name cannot be read back as an address.
    const QString unknown = QDir(SendFolder()).filePath(QStringLiteral("anna(2f)petrova@example.ru/") + Today());
    QDir().mkpath(unknown);
    QFile(QDir(unknown).filePath(QStringLiteral("old.xlsx"))).open(QIODevice::WriteOnly);
    w->Free();
    FinalizeFilesForEMail(); // the program ends, leaving the jobs, and starts again

    w = Create<TMailingWindow>(&m_log, server.Port());
    w->Show();
    w->ReportSettings1->SetSendFolder(SendFolder());
    TMailSendReport report;
    const QString jobs = SendFolderDialog(w, report);
    EXPECT_FALSE(jobs.contains(ResStr(rstrNothingToSend))) << jobs.toStdString();
    EXPECT_TRUE(jobs.contains(SkippedMailFolderText(QStringLiteral("anna(2f)petrova@example.ru")))) << jobs.toStdString();
    EXPECT_EQ(report.SentCount(), 2);
    EXPECT_EQ(report.Skipped, QStringList{QStringLiteral("anna(2f)petrova@example.ru")});
    const QMap<QString, QStringList> got = Received(server);
    ASSERT_EQ(got.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(got.value(addresses.at(i)), QStringList{names.at(i)}) << addresses.at(i).toStdString();
    EXPECT_EQ(SendFolderFiles(), QStringList{QStringLiteral("anna(2f)petrova@example.ru/") + Today() + QStringLiteral("/old.xlsx")})
        << "the sent reports are removed, the folder left out is not";

    const QString again = SendFolderDialog(w, report);
    EXPECT_TRUE(again.contains(ResStr(rstrNothingToSend))) << again.toStdString();
    EXPECT_EQ(server.MessageCount(), 2) << "nothing is mailed twice";
    w->Free();
}

// "Отправить" removes what it delivered from the send folder with RecyClear,
// so that a later send of the folder does not mail it again; without
// RecyClear the reports stay, as the user chose.
TEST_F(MailboxTest, SendingTheQueueRemovesWhatWentOutWithRecyClear)
{
    for (const bool recyClear : {true, false}) {
        SCOPED_TRACE(recyClear);
        TLoopbackSmtp server;
        ASSERT_GT(server.Port(), 0) << "the loopback SMTP server did not start";
        QDir(SendFolder()).removeRecursively();
        SetRecyClear(recyClear);
        auto *w = MakeMailingWindow(server, {QStringLiteral("a@example.ru"), QStringLiteral("b/c@example.ru")});
        Prepare(w, 2);
        const QStringList prepared = SendFolderFiles();
        ASSERT_EQ(prepared.size(), 2);
        EXPECT_EQ(SendQueue(w).SentCount(), 2);
        EXPECT_EQ(FilesForEMail().Count(), 0);
        if (recyClear) {
            EXPECT_TRUE(SendFolderFiles().isEmpty());
            EXPECT_TRUE(QDir(SendFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
                << "the address and day folders emptied are removed too";
            EXPECT_TRUE(QDir(SendFolder()).exists());
        } else {
            EXPECT_EQ(SendFolderFiles(), prepared);
        }
        TMailSendReport report;
        const QString jobs = SendFolderDialog(w, report);
        EXPECT_EQ(server.MessageCount(), recyClear ? 2 : 4) << jobs.toStdString() << report.Lines().join(u'\n').toStdString();
        w->Free();
        FinalizeFilesForEMail();
    }
    SetRecyClear(true);
}

// "Да" to deleting the prepared reports removes the reports and the folders
// they leave empty: the day's folder and the address's folder, never a folder
// that still holds something, nor the send folder.
TEST_F(MailboxTest, DeletingTheQueueRemovesTheFoldersItEmptied)
{
    auto *w = Make();
    const QString send = SendFolder();
    const auto write = [&send](const QString &relative) {
        const QString file = QDir(send).filePath(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile(file).open(QIODevice::WriteOnly);
        return file;
    };
    const QString day = QStringLiteral("2026-12-01");
    FilesForEMail().Add(QStringLiteral("a/b@x.ru"), write(QStringLiteral("a(2F)b@x.ru/%1/r.xlsx").arg(day)));
    FilesForEMail().Add(QStringLiteral("c@x.ru"), write(QStringLiteral("c@x.ru/%1/r.xlsx").arg(day)));
    write(QStringLiteral("c@x.ru/%1/kept.xlsx").arg(day));
    FilesForEMail().Add(QStringLiteral("d@x.ru"), write(QStringLiteral("d@x.ru/%1/r.xlsx").arg(day)));
    write(QStringLiteral("d@x.ru/2026-11-30/kept.xlsx"));
    FilesForEMail().Add(QStringLiteral("e@x.ru"), write(QStringLiteral("e@x.ru/export.dbf")));
    m_sink.Answer(IDYES);
    w->pmenuEMailItemDelReports->Click();
    EXPECT_EQ(FilesForEMail().Count(), 0);
    QStringList left;
    QDirIterator it(send, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        left << QDir(send).relativeFilePath(it.next());
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("c@x.ru"), QStringLiteral("c@x.ru/%1").arg(day),
                                 QStringLiteral("c@x.ru/%1/kept.xlsx").arg(day), QStringLiteral("d@x.ru"),
                                 QStringLiteral("d@x.ru/2026-11-30"), QStringLiteral("d@x.ru/2026-11-30/kept.xlsx")}));
    EXPECT_TRUE(QDir(send).exists());
    w->Free();
}


} // namespace

#include "uDecoratedMainBaseForm1Test.moc"
