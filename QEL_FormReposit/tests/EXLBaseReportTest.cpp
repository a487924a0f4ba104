// The report module without a database: period, print settings, save names,
// no data, show and save errors, the dictionary and its formatted entries,
// bands and the sheet operations on a built report.

#include "EngineTestSupport.h"

#include "uComFunctions.h"
#include "uINIConfig.h"

#include "Pelmora/Pelmora.h"
#include "rtl/Exception.h"
#include "rtl/HostPaths.h"
#include "rtl/ReportedError.h"
#include "rtl/RunFolder.h"
#include "rtl/SafeFile.h"
#include "rtl/ServerRefusal.h"
#include "rtl/UserFolders.h"
#include "vcl/Forms.h"
#include "vcl/WindowDriver.h"
#include "xls/BandReportBands.h"
#include "xls/CellStyle.h"
#include "xls/ExcelHooks.h"
#include "xls/Workbook.h"
#include "xls/Worksheet.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <QDirIterator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TFree {
    void operator()(TComponent *c) const { c->Free(); }
};

QString ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void WriteText(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

} // namespace

class ReportModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sink.SetDefaultAnswer(IDOK);
        m_previousShow = SetShowWorkbookHook([this](const QString &file) { m_shown << file; });
        m_previousPrint = SetPrintWorkbookHook([this](const QString &file, const QString &printer) {
            m_printed << file + u'|' + printer;
        });
        NewModule();
        m_out = m_host.Path() + QStringLiteral("/out");
        QDir().mkpath(m_out);
    }
    void NewModule()
    {
        m_module.reset(Create<TTestBaseReport>(nullptr));
        m_module->SetShowProgress(false);
        m_module->SetTitle(QStringLiteral("Оборот"));
        m_module->SetPeriod(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 1, 31), QTime(23, 59)));
    }
    void TearDown() override
    {
        SetShowWorkbookHook(m_previousShow);
        SetPrintWorkbookHook(m_previousPrint);
    }
    void FillLines()
    {
        AppendLine(m_module->DS, 1, QStringLiteral("Pos A"), QStringLiteral("Diesel"), 10, 500);
        AppendLine(m_module->DS, 1, QStringLiteral("Pos A"), QStringLiteral("Petrol"), 5, 300);
        AppendLine(m_module->DS, 2, QStringLiteral("Pos B"), QStringLiteral("Diesel"), 2, 100);
    }
    TWorksheet &Built()
    {
        FillLines();
        m_module->Prepare();
        m_module->Show();
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(u'\n').toStdString();
        return *m_module->ExlRep->ReportSheet();
    }
    int ErrorBoxes() const
    {
        int n = 0;
        for (const TMessageBoxRequest &b : m_sink.Boxes())
            n += b.Icon == TMsgIcon::Error;
        return n;
    }

    TEngineHostDir m_host;
    TRecordingMessageSink m_sink;
    TMessageSinkScope m_sinkScope{&m_sink};
    std::unique_ptr<TTestBaseReport, TFree> m_module;
    TShowWorkbookHook m_previousShow;
    TPrintWorkbookHook m_previousPrint;
    QStringList m_shown;
    QStringList m_printed;
    QString m_out;
};

TEST_F(ReportModuleTest, InitFindsTheTemplateAndFillsTheStandardFields)
{
    EXPECT_EQ(m_module->ExlRep->Template(), EngineTemplateFolder() + QStringLiteral("/EngineRep.xlsx"));
    EXPECT_EQ(m_module->ExlRep->TemplSheet(), QStringLiteral("Simple"));
    for (const char *name : {"Title", "DT1", "DT2", "DTReport", "DateCaption"})
        EXPECT_TRUE(m_module->ExlRep->Dictionary().Find(QString::fromLatin1(name))) << name;
    EXPECT_EQ(m_module->DictPrefix, QStringLiteral("res"));
    EXPECT_FALSE(m_module->DateTimeFormat.contains(QStringLiteral("tt"), Qt::CaseInsensitive));
}

TEST(ReportModuleInitTest, MissingBuilderIsAnAssertion)
{
    TEngineHostDir host;
    try {
        Create<TEXLBaseReportDM>(nullptr);
        ADD_FAILURE();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TEXLBaseReportDM: EXLReport = nil\r\nSet in OnCreate\r\n")));
    }
}

TEST_F(ReportModuleTest, PeriodIsCheckedAndTheOldOneKept)
{
    const QDateTime day(QDate(2024, 2, 1), QTime(10, 0));
    m_module->SetPeriod(day, day);
    EXPECT_EQ(m_module->DT1(), day);
    EXPECT_THROW(m_module->SetPeriod(day.addSecs(1), day), Exception);
    EXPECT_EQ(m_module->DT1(), day);
    EXPECT_EQ(m_module->DT2(), day);
}

TEST_F(ReportModuleTest, SetPrintTable)
{
    m_module->SetPrint(0, 3);
    EXPECT_FALSE(m_module->Print);
    EXPECT_EQ(m_module->Copies, 1);
    EXPECT_EQ(m_module->PrinterIndex, -1);
    m_module->SetPrint(40000, -1);
    EXPECT_TRUE(m_module->Print);
    EXPECT_EQ(m_module->Copies, 1);
    EXPECT_EQ(m_module->PrinterIndex, -1);
    m_module->SetPrint(3, -1);
    EXPECT_EQ(m_module->Copies, 3);
    // Printing goes through the print hook with the copies and the default printer.
    FillLines();
    m_module->Show();
    EXPECT_EQ(m_printed.size(), 3) << "one print per copy";
    EXPECT_EQ(m_module->ExlRep->Copies(), 3);
    // An index outside the printer list is an error naming it, shown once.
    m_module->SetPrint(1, 9999);
    m_module->Show();
    EXPECT_EQ(ErrorBoxes(), 1);
    EXPECT_TRUE(m_sink.Last().Text.contains(QStringLiteral("9999")));
}

TEST_F(ReportModuleTest, SaveNames)
{
    FillLines();
    // A file-name part beginning with a point, or none at all: the exception of Save.
    for (const QString &bad : {m_out + QStringLiteral("/.xlsx"), m_out + u'/', QString()}) {
        try {
            m_module->Save(bad);
            ADD_FAILURE() << bad.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("%1.Save: \"%2\" file is not define").arg(m_module->Name(), bad));
        }
    }
    // A question mark in the name becomes an underscore.
    EXPECT_TRUE(m_module->Save(m_out + QStringLiteral("/a?b.xlsx")));
    EXPECT_EQ(m_module->GetSavedFileName(), m_out + QStringLiteral("/a_b.xlsx"));
    EXPECT_TRUE(QFile::exists(m_out + QStringLiteral("/a_b.xlsx")));
    // Only the saved file is left: the temporary folder holds nothing more.
    EXPECT_TRUE(QDir(GetRepTempFldr()).entryList(QDir::Files).isEmpty());
    // A folder that does not exist: a notification, false, nothing written.
    m_sink.Clear();
    EXPECT_FALSE(m_module->Save(m_out + QStringLiteral("/none/r.xlsx")));
    EXPECT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Icon, TMsgIcon::Information);
    EXPECT_FALSE(QDir(m_out + QStringLiteral("/none")).exists());
}

TEST_F(ReportModuleTest, NoDataBeepsAndNotifiesUnderTheTitle)
{
    const int beeps = Application()->BeepCount();
    m_module->Show();
    EXPECT_EQ(Application()->BeepCount(), beeps + 1);
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Caption, QStringLiteral("Оборот"));
    EXPECT_EQ(m_sink.Last().Text, ResStr(rstrNoDataOnReps));
    EXPECT_TRUE(m_shown.isEmpty());
    // Save: false and no saved file; an existing file goes unless KeepFile.
    const QString target = m_out + QStringLiteral("/r.xlsx");
    WriteText(target, QStringLiteral("old"));
    m_module->SetKeepFile(true);
    EXPECT_FALSE(m_module->Save(target));
    EXPECT_TRUE(m_module->GetSavedFileName().isEmpty());
    EXPECT_EQ(ReadAll(target), QStringLiteral("old"));
    m_module->SetKeepFile(false);
    EXPECT_FALSE(m_module->Save(target));
    EXPECT_FALSE(QFile::exists(target));
    // Silent: the beep, no box.
    m_sink.Clear();
    m_module->SetSilent(true);
    m_module->Show();
    EXPECT_EQ(m_sink.Count(), 0);
}

TEST_F(ReportModuleTest, FailedBuildKeepsTheUsersFile)
{
    FillLines();
    const QString target = m_out + QStringLiteral("/r.xlsx");
    WriteText(target, QStringLiteral("the user's file"));
    m_module->FailBuildWith = QStringLiteral("template broken");
    EXPECT_THROW(m_module->Save(target), Exception);
    EXPECT_EQ(ErrorBoxes(), 1);
    EXPECT_EQ(m_sink.Last().Text, QStringLiteral("template broken"));
    EXPECT_EQ(ReadAll(target), QStringLiteral("the user's file"));
    EXPECT_TRUE(m_module->GetSavedFileName().isEmpty());
    EXPECT_TRUE(QDir(GetRepTempFldr()).entryList(QDir::Files).isEmpty());
    // The finished workbook replaces it.
    m_module->FailBuildWith.clear();
    EXPECT_TRUE(m_module->Save(target));
    EXPECT_NE(ReadAll(target), QStringLiteral("the user's file"));
    EXPECT_TRUE(TWorkbook::Load(target)->FindSheet(QStringLiteral("Simple")));
}

TEST_F(ReportModuleTest, UserBreakInASaveIsPassedOnWithoutABox)
{
    FillLines();
    m_module->BreakBuild = true;
    EXPECT_THROW(m_module->Save(m_out + QStringLiteral("/r.xlsx")), ETerminated);
    EXPECT_EQ(m_sink.Count(), 0);
}

TEST_F(ReportModuleTest, ShowShowsOneErrorBoxAndNothingForAUserBreak)
{
    FillLines();
    m_module->FailBuildWith = QStringLiteral("no printer driver");
    EXPECT_NO_THROW(m_module->Show());
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Icon, TMsgIcon::Error);
    m_sink.Clear();
    m_module->FailBuildWith.clear();
    m_module->BreakBuild = true;
    EXPECT_NO_THROW(m_module->Show());
    EXPECT_EQ(m_sink.Count(), 0);
    EXPECT_TRUE(m_shown.isEmpty());
}

// A server refusal that stops a build reaches the user as its reason in the
// user's language, without the "ORA-20001" prefix and the call stack.
TEST_F(ReportModuleTest, ARefusalShowsTheReasonInTheUsersLanguage)
{
    FillLines();
    m_module->FailBuildWith = QStringLiteral("BuildToFile: ORA-20001: ") +
                              ServerRefusalText(QStringLiteral("Отчет запрещен"), QStringLiteral("The report is refused")) +
                              QStringLiteral("\nORA-06512: at \"QEL.QEL_REPORT_PACK\"");
    const auto restore = qScopeGuard([] { SetUserAppLangId(0); });
    for (const auto &[lang, expected] : {std::pair{LANG_RUSSIAN, "Отчет запрещен"}, std::pair{LANG_ENGLISH, "The report is refused"}}) {
        SetUserAppLangId(lang);
        m_sink.Clear();
        EXPECT_NO_THROW(m_module->Show());
        EXPECT_ANY_THROW(m_module->Save(m_out + QStringLiteral("/r.xlsx")));
        ASSERT_EQ(m_sink.Count(), 2);
        for (const TMessageBoxRequest &box : m_sink.Boxes())
            EXPECT_EQ(box.Text, QString::fromUtf8(expected));
    }
}

// A template that is no workbook stops a save with one box in the user's
// language, which says what to do, the technical line after it; the error
// passes on marked as told, so the application shows no second box.
TEST_F(ReportModuleTest, ADamagedTemplateStopsASaveWithOneBoxInTheUsersLanguage)
{
    FillLines();
    const QString broken = m_out + QStringLiteral("/Оборот.xlsx");
    WriteText(broken, QStringLiteral("a template overwritten by a text"));
    m_module->ExlRep->SetTemplate(broken);
    const auto restore = qScopeGuard([] { SetUserAppLangId(0); });
    const std::pair<int, QString> languages[] = {
        {LANG_RUSSIAN, QStringLiteral("Файл \"%1\" не читается: он поврежден или не является книгой Excel").arg(broken)},
        {LANG_ENGLISH, QStringLiteral("The file \"%1\" cannot be read: it is damaged").arg(broken)}};
    for (const auto &[lang, expected] : languages) {
        SetUserAppLangId(lang);
        m_sink.Clear();
        try {
            m_module->Save(m_out + QStringLiteral("/r.xlsx"));
            ADD_FAILURE() << "the save went through";
        } catch (const Exception &e) {
            EXPECT_TRUE(IsErrorReported(e));
            Application()->HandleException(e);
        }
        ASSERT_EQ(m_sink.Count(), 1) << m_sink.Texts().join(u'\n').toStdString();
        const QString text = m_sink.Last().Text;
        EXPECT_TRUE(text.startsWith(expected)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n\r\nTXlsxReader.Read: ") + broken)) << text.toStdString();
    }
}

// A report that needs more rows than a sheet holds is refused before the
// build writes a row: one box in the user's language says so and what makes
// it fit; the user's file stays as it was.
TEST_F(ReportModuleTest, AReportLargerThanASheetIsRefusedInTheUsersLanguage)
{
    FillLines();
    // Three records of a 400,000-row detail band.
    m_module->FindBand(QStringLiteral("Detail"))->SetRange(QStringLiteral("A7:D400006"));
    const QString target = m_out + QStringLiteral("/r.xlsx");
    WriteText(target, QStringLiteral("the user's file"));
    const auto restore = qScopeGuard([] { SetUserAppLangId(0); });
    struct TLanguage {
        int Lang;
        const char *Words;
        const char *Rows;   // grouped as the text groups the rows of a sheet
    };
    for (const auto &[lang, words, rows] :
         {TLanguage{LANG_RUSSIAN, "Выберите более короткий период или меньше объектов", "не менее 1 200 011 строк"},
          TLanguage{LANG_ENGLISH, "Choose a shorter period or fewer objects", "at least 1,200,011 rows"}}) {
        SetUserAppLangId(lang);
        m_sink.Clear();
        EXPECT_NO_THROW(m_module->Show());
        EXPECT_THROW(m_module->Save(target), EReportTooLarge);
        ASSERT_EQ(m_sink.Count(), 2);
        for (const TMessageBoxRequest &box : m_sink.Boxes()) {
            EXPECT_EQ(box.Icon, TMsgIcon::Error);
            EXPECT_TRUE(box.Text.contains(QString::fromUtf8(words))) << box.Text.toStdString();
            // Every row the build would write: a header and a footer for each
            // of the two points of service among them.
            EXPECT_TRUE(box.Text.contains(QString::fromUtf8(rows))) << box.Text.toStdString();
            EXPECT_FALSE(box.Text.contains(QStringLiteral("TEXLReport"))) << box.Text.toStdString();
        }
    }
    EXPECT_TRUE(m_shown.isEmpty());
    EXPECT_EQ(ReadAll(target), QStringLiteral("the user's file"));
}

// Without a viewer the built workbook stays saved: one notice in the user's
// language names it, no technical error box, and the module reports the
// file as saved so the run can list it.
TEST_F(ReportModuleTest, ShowWithoutAViewerNamesTheSavedWorkbook)
{
    FillLines();
    QString saved;
    SetShowWorkbookHook([&saved](const QString &file) {
        saved = file;
        throw EWorkbookNotShown(QStringLiteral("ShowWorkbook: xdg-open is not installed"), file);
    });
    EXPECT_NO_THROW(m_module->Show());
    ASSERT_FALSE(saved.isEmpty());
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Icon, TMsgIcon::Information);
    // The workbook moves out of the temporary folder to where the user keeps reports.
    const QString kept = m_module->GetSavedFileName();
    EXPECT_TRUE(kept.startsWith(ReportsDir())) << kept.toStdString();
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_FALSE(QFileInfo::exists(saved));
    const QString notice = ResStr(rstr_fmtmsg_WorkbookNotShown);
    EXPECT_EQ(m_sink.Last().Text, QString(notice).replace(QStringLiteral("%s"), kept));
    EXPECT_FALSE(m_sink.Last().Text.contains(QStringLiteral("xdg-open")));
    QFile::remove(kept);
}

TEST_F(ReportModuleTest, BuildStepsTheProgressWindowAndItsCancelBreaks)
{
    FillLines();
    m_module->SetShowProgress(true);
    {
        TFakeProgressScope progress;
        m_module->Show();
        EXPECT_EQ(progress.Opened, 1);
        EXPECT_GE(progress.Steps, 1);
        EXPECT_EQ(m_shown.size(), 1);
        // The text counts the rows written, up to all three.
        const QString written =
            RusEng(QStringLiteral("Записано строк данных: %1 из %2"), QStringLiteral("Data rows written: %1 of %2"));
        EXPECT_TRUE(progress.Texts.contains(QStringLiteral("Оборот\n") + written.arg(3).arg(3)))
            << progress.Texts.join(u'|').toStdString();
        // After the rows the file is written: a moving bar (no maximum) and
        // a text that says so.
        const QString saving = RusEng(QStringLiteral("Сохранение файла…"), QStringLiteral("Writing the file…"));
        EXPECT_EQ(progress.Texts.value(progress.Texts.size() - 1), QStringLiteral("Оборот\n") + saving)
            << progress.Texts.join(u'|').toStdString();
        EXPECT_EQ(progress.Max, 0);
    }
    TFakeProgressScope cancel(1);
    EXPECT_THROW(m_module->Save(m_out + QStringLiteral("/r.xlsx")), ETerminated);
    EXPECT_EQ(m_sink.Count(), 0);
    EXPECT_FALSE(m_module->ProgressOpen());
}

TEST_F(ReportModuleTest, FolderFileNameKeepsTheTitleABareName)
{
    m_module->SetTitle(QStringLiteral("Оборот 1/2: точки?"));
    EXPECT_EQ(m_module->FolderFileName(m_out + u'/', QStringLiteral(".xlsx")),
              m_out + QStringLiteral("/Оборот_1_2__точки_.xlsx"));
}

TEST_F(ReportModuleTest, FormattedEntryTakesTheValueIntoItsFirstPercentS)
{
    TWorksheet &sheet = Built();
    EXPECT_EQ(m_module->FormatEntryCount(), 1);
    EXPECT_EQ(sheet.Value(6, 2).toString(), QStringLiteral("Точка Pos A (100%d)"));
    EXPECT_EQ(sheet.Value(10, 2).toString(), QStringLiteral("Точка Pos B (100%d)"));
    EXPECT_EQ(sheet.Value(1, 1).toString(), QStringLiteral("Оборот"));
}

TEST_F(ReportModuleTest, FillDictTwiceDispatchesOnce)
{
    int calls = 0;
    m_module->ExlRep->OnGetDictValue =
        TEvent<TEXLReport *, const QString &, QVariant &, bool &>(this, [&calls](TEXLReport *, const QString &, QVariant &, bool &) { ++calls; });
    FillLines();
    m_module->Prepare();
    m_module->Show();
    const int once = calls;
    EXPECT_GT(once, 0);
    calls = 0;
    m_module->FillDict();
    m_module->FillDict();
    m_module->Show();
    EXPECT_EQ(calls, once);
    EXPECT_EQ(m_module->FormatEntryCount(), 1);
    // An entry without "%" and one without a field are left alone.
    m_module->AddResField(QStringLiteral("fmtPlain"), QStringLiteral("plain"));
    m_module->AddResField(QStringLiteral("fmtNoField"), QStringLiteral("no %s field"));
    m_module->FillDict();
    EXPECT_EQ(m_module->FormatEntryCount(), 1);
    EXPECT_EQ(m_module->ExlRep->Dictionary().Find(QStringLiteral("resfmtNoField"))->Text(), QStringLiteral("no %s field"));
}

// The footer caption names the build's date and time, once however often the
// dictionary is filled.
TEST_F(ReportModuleTest, FormedCaptionNamesTheBuildTime)
{
    m_module->AddResField(QStringLiteral("Formed"), QStringLiteral("Сформировано"));
    m_module->FillDict();
    m_module->FillDict();
    const QString stamp = m_module->ExlRep->Dictionary().Find(QStringLiteral("DTReport"))->Text();
    ASSERT_FALSE(stamp.isEmpty());
    EXPECT_EQ(m_module->ExlRep->Dictionary().Find(QStringLiteral("resFormed"))->Text(), QStringLiteral("Сформировано: ") + stamp);
}

TEST_F(ReportModuleTest, DictionaryFieldsAddUpdateAndDelete)
{
    m_module->AddResField(QStringLiteral("X"), QStringLiteral("1"));
    const int count = m_module->ExlRep->Dictionary().Count();
    m_module->AddResField(QStringLiteral("X"), QStringLiteral("2"));
    EXPECT_EQ(m_module->ExlRep->Dictionary().Count(), count);
    EXPECT_EQ(m_module->ExlRep->Dictionary().Find(QStringLiteral("resX"))->Text(), QStringLiteral("2"));
    m_module->DelResField(QStringLiteral("X"));
    m_module->DelResField(QStringLiteral("X"));
    EXPECT_FALSE(m_module->ExlRep->Dictionary().Find(QStringLiteral("resX")));
    EXPECT_THROW(m_module->AddFieldToDict(nullptr, QStringLiteral("A"), QString()), EAssertionFailed);
    EXPECT_THROW(m_module->AddFieldToDict(QString(), QString()), EAssertionFailed);
    EXPECT_THROW(m_module->DelFieldToDict(QString()), EAssertionFailed);
}

TEST_F(ReportModuleTest, SetRangeValueBothWays)
{
    Built();
    const QVariantList five{1.0, 2.0, 3.0, 4.0, 5.0};
    m_module->SetRangeValue(QStringLiteral("F2:G3"), five, false);
    TWorksheet &sheet = *m_module->ExlRep->ReportSheet();
    EXPECT_EQ(sheet.Value(2, 6).toDouble(), 1);
    EXPECT_EQ(sheet.Value(2, 7).toDouble(), 2);
    EXPECT_EQ(sheet.Value(3, 6).toDouble(), 3);
    EXPECT_EQ(sheet.Value(3, 7).toDouble(), 4);
    EXPECT_FALSE(sheet.Value(4, 6).isValid());
    m_module->SetRangeValue(QStringLiteral("I2:J3"), five, true);
    EXPECT_EQ(sheet.Value(2, 9).toDouble(), 1);
    EXPECT_EQ(sheet.Value(3, 9).toDouble(), 2);
    EXPECT_EQ(sheet.Value(2, 10).toDouble(), 3);
    EXPECT_EQ(sheet.Value(3, 10).toDouble(), 4);
    m_module->SetRangeValue(QStringLiteral("L2:L2"), QStringLiteral("one"), false);
    EXPECT_EQ(sheet.Value(2, 12).toString(), QStringLiteral("one"));
}

TEST_F(ReportModuleTest, BandsInTheBuiltReport)
{
    // Before a build: a message and -1; only the summary band is supported.
    TEXLReportBand *summary = m_module->FindBandByType(xlrbtSummary, 1);
    ASSERT_TRUE(summary);
    EXPECT_EQ(m_module->GetRowInReport(10, summary), -1);
    EXPECT_EQ(m_module->GetRowInReport(7, m_module->FindBand(QStringLiteral("Detail"))), -1);
    EXPECT_EQ(m_sink.Count(), 2);
    EXPECT_THROW(m_module->GetRowInReport(1, nullptr), EAssertionFailed);
    m_sink.Clear();
    TWorksheet &sheet = Built();
    // Title 5 rows, two groups of (header, lines, footer): 5 + 4 + 3 = 12; summary rows 13 and 14.
    EXPECT_EQ(m_module->RowCount, 14);
    EXPECT_EQ(m_module->GetRowInReport(10, summary), 14);
    EXPECT_EQ(sheet.Value(13, 1).toString(), QStringLiteral("Всего"));
    EXPECT_TRUE(m_module->Built);
}

TEST_F(ReportModuleTest, DeleteGroupTakesItsFooterAlong)
{
    m_module->DeleteGroup(QStringLiteral("GroupHeader1"));
    EXPECT_FALSE(m_module->FindBand(QStringLiteral("GroupHeader1")));
    EXPECT_FALSE(m_module->FindBand(QStringLiteral("GroupFooter1")));
    EXPECT_TRUE(m_module->FindBand(QStringLiteral("Detail")));
    try {
        m_module->DeleteGroup(QStringLiteral("GroupHeader1"));
        ADD_FAILURE();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TEXLBaseReportDM.DeleteGroup: \"GroupHeader1\" is not exists")));
    }
    m_module->DeleteBand(QStringLiteral("Detail"));
    EXPECT_THROW(m_module->DeleteBand(QStringLiteral("Detail")), EAssertionFailed);
}

TEST(ReportModuleSheetTest, ColumnsAndReferences)
{
    const struct {
        const char *letters;
        int index;
    } cases[] = {{"Z", 26}, {"a", 1}, {"IV", 256}, {"IW", 256}, {"ZZ", 256}, {"1A", 0}, {"", 0}, {"ABC", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(TEXLBaseReportDM::ColumnIndex(QString::fromLatin1(c.letters)), c.index) << c.letters;
    for (const auto &[col, letters] : std::initializer_list<std::pair<int, const char *>>{{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {256, "IV"}})
        EXPECT_EQ(TEXLBaseReportDM::ColumnLetters(col), QString::fromLatin1(letters)) << col;
    EXPECT_EQ(TEXLBaseReportDM::CellReference(5, 28, true, false), QStringLiteral("$AB5"));
    EXPECT_EQ(TEXLBaseReportDM::CellReference(5, 28, false, true), QStringLiteral("AB$5"));
}

namespace {

TClientDataSet *MakeX(QObject *owner, bool withId)
{
    auto *x = new TClientDataSet(owner);
    x->SetName(QStringLiteral("X"));
    if (withId)
        x->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    x->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    x->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
    x->CreateDataSet();
    return x;
}

} // namespace

TEST_F(ReportModuleTest, FillRangeFromDataSetOverThreeRecordsFramed)
{
    TClientDataSet *x = MakeX(m_module.get(), false);
    x->AppendRecord({QStringLiteral("a"), 1.5});
    x->AppendRecord({QStringLiteral("b"), 2.0});
    x->AppendRecord({QStringLiteral("c"), QVariant()});
    TWorksheet &sheet = Built();
    const int row = m_module->GetRowInReport(10, m_module->FindBandByType(xlrbtSummary, 1));
    m_module->FillRangeFromDataSet(x, QStringLiteral("A%1:C%1").arg(row), false);
    EXPECT_EQ(sheet.Value(row, 1).toString(), QStringLiteral("a"));
    EXPECT_EQ(sheet.Value(row, 2).toDouble(), 1.5);
    EXPECT_EQ(sheet.Value(row, 3).toString(), QStringLiteral(" 1.5 kg"));
    EXPECT_EQ(sheet.Value(row + 1, 1).toString(), QStringLiteral("b"));
    EXPECT_EQ(sheet.Value(row + 2, 1).toString(), QStringLiteral("c"));
    EXPECT_EQ(sheet.Value(row + 2, 2).toString(), QString());
    EXPECT_FALSE(sheet.Value(row + 3, 1).isValid());
    // Top edge from the left border of the top-left cell, bottom edge from the right border of the top-right one.
    EXPECT_EQ(sheet.Border(row, 2, 8).weight, -4138);
    EXPECT_EQ(sheet.Border(row + 2, 2, 9).weight, 2);
    EXPECT_NE(sheet.Border(row + 1, 2, 8).lineStyle, 1) << "no edge inside the framed rows";
    EXPECT_EQ(sheet.Border(row, 2, 8).lineStyle, 1);
}

// A text read from the data is written as a text, whatever it begins with;
// the block's template formula stays a formula on every copy.
TEST_F(ReportModuleTest, FillRangeFromDataSetKeepsDataTextsAndTemplateFormulas)
{
    TClientDataSet *x = MakeX(m_module.get(), false);
    const QStringList names{QStringLiteral("=2+3"), QStringLiteral("=HYPERLINK(\"a\";\"b\")"),
                            QStringLiteral("@SUM(1)")};
    for (const QString &name : names)
        x->AppendRecord({name, 1.5});
    TWorksheet &sheet = Built();
    const int row = m_module->GetRowInReport(10, m_module->FindBandByType(xlrbtSummary, 1));
    m_module->FillRangeFromDataSet(x, QStringLiteral("A%1:D%1").arg(row), false);
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(sheet.Kind(row + i, 1), TCellKind::Text) << names[i].toStdString();
        EXPECT_EQ(sheet.Value(row + i, 1).toString(), names[i]);
        EXPECT_EQ(sheet.Kind(row + i, 4), TCellKind::Formula);
        EXPECT_EQ(sheet.Formula(row + i, 4), QStringLiteral("=B%1*2").arg(row + i));
    }
}

TEST_F(ReportModuleTest, FillRangeFromDataSetExFormatsTheKeyRows)
{
    TClientDataSet *x = MakeX(m_module.get(), true);
    x->AppendRecord({1, QStringLiteral("Рубли"), 10.0});
    x->AppendRecord({2, QStringLiteral("Литры"), 20.0});
    m_module->DigitsAmount = 2;
    m_module->DigitsCost = 3;
    TWorksheet &sheet = Built();
    const int row = m_module->GetRowInReport(10, m_module->FindBandByType(xlrbtSummary, 1));
    m_module->FillRangeFromDataSetEx(x, QStringLiteral("A%1:C%1").arg(row), false);
    EXPECT_EQ(sheet.NumberFormat(row, 2), QStringLiteral("#,##0.00"));
    EXPECT_EQ(sheet.NumberFormat(row + 1, 2), QStringLiteral("#,##0.000"));
}

TEST_F(ReportModuleTest, NumberFormatsAreInvariant)
{
    m_module->DigitsAmount = 3;
    EXPECT_EQ(m_module->NumberFormatOf(nfkAmount), QStringLiteral("#,##0.000"));
    EXPECT_EQ(m_module->NumberFormatOf(nfkCost), QStringLiteral("#,##0"));
    EXPECT_EQ(m_module->NumberFormatOf(nfkGeneral), QString());
    TWorksheet &sheet = Built();
    m_module->SetNumberFormat(QStringLiteral("C7;D7"), QVariant(), nfkAmount);
    EXPECT_EQ(sheet.NumberFormat(7, 3), QStringLiteral("#,##0.000"));
    EXPECT_EQ(sheet.NumberFormat(7, 4), QStringLiteral("#,##0.000"));
    // A bad range is swallowed.
    EXPECT_NO_THROW(m_module->SetNumberFormat(QStringLiteral("??"), QVariant(), nfkAmount));
}

TEST(ReportModuleSheetTest, TemplateFormatKinds)
{
    const std::pair<const char *, int> cases[] = {
        {"#,##0.00", nfkCost},      {"#,##0.000", nfkCost},    {"#,##0.00#", nfkAmount}, {"#,##0.0##", nfkAmount},
        {"0.00", nfkGeneral},       {"#,##0", nfkGeneral},     {"0", nfkGeneral},        {"dd.mm.yyyy", nfkGeneral},
        {"General", nfkGeneral},    {"", nfkGeneral},          {"#,##0.00%", nfkGeneral}, {"#,##0.00;-#,##0.00", nfkGeneral}};
    for (const auto &[format, kind] : cases)
        EXPECT_EQ(TEXLBaseReportDM::TemplateFormatKind(QString::fromLatin1(format)), kind) << format;
}

// The template's money code ("#,##0.00") and quantity code ("#,##0.00#") stand
// for the cost and the amount format of the server's digit settings; a
// module's own SetNumberFormat before the build has the last word, and the
// values stay as they were. Without the server's digits the template's codes
// stay.
TEST_F(ReportModuleTest, TemplateMoneyAndQuantityCellsTakeTheServersDigits)
{
    struct TCase {
        bool FromServer;
        const char *Quantity;
        const char *Money;
    };
    for (const TCase &c : {TCase{true, "#,##0.000", "#,##0.0"}, TCase{false, "#,##0.00#", "#,##0.00"}}) {
        SCOPED_TRACE(c.FromServer ? "digits from the server" : "no digits read");
        NewModule();
        m_module->DigitsFromServer = c.FromServer;
        m_module->DigitsAmount = 3;
        m_module->DigitsCost = 1;
        m_module->DigitsCurrency = 0;
        // The module formats the first summary sum by itself.
        m_module->OnBuild = [this] { m_module->SetNumberFormat(QStringLiteral("D9"), QVariant(), nfkCurrency); };
        AppendLine(m_module->DS, 3, QStringLiteral("Pos C"), QStringLiteral("Gas"), 325857.113, 1633.07);
        TWorksheet &sheet = Built();
        int line = 0;
        for (int row = 1; row <= sheet.RowCount() && !line; ++row)
            line = sheet.Value(row, 2).toString() == QStringLiteral("Gas") ? row : 0;
        ASSERT_GT(line, 0);
        EXPECT_EQ(sheet.NumberFormat(line, 3), QString::fromLatin1(c.Quantity));
        EXPECT_EQ(sheet.NumberFormat(line, 4), QString::fromLatin1(c.Money));
        EXPECT_EQ(sheet.NumberFormat(line + 1, 3), QString::fromLatin1(c.Quantity)) << "the group's total";
        EXPECT_EQ(sheet.Value(line, 3).toDouble(), 325857.113);
        EXPECT_EQ(sheet.Value(line, 4).toDouble(), 1633.07);
        int summary = 0;
        for (int row = 1; row <= sheet.RowCount() && !summary; ++row)
            summary = sheet.Value(row, 1).toString() == QStringLiteral("Всего") ? row : 0;
        ASSERT_GT(summary, 0);
        EXPECT_EQ(sheet.NumberFormat(summary, 4), QStringLiteral("#,##0")) << "the module's currency format";
    }
}

// A Russian report's dates carry the Russian locale, so that a month heading
// reads in Russian in an English spreadsheet; an English report's keep theirs.
TEST_F(ReportModuleTest, RussianReportsGiveTheirDatesTheirLocale)
{
    const auto restore = qScopeGuard([] { SetUserAppLangId(0); });
    for (const auto &[lang, expected] : {std::pair{LANG_RUSSIAN, "[$-419]"}, std::pair{LANG_ENGLISH, ""}}) {
        SetUserAppLangId(lang);
        NewModule();
        Built();
        EXPECT_EQ(m_module->ExlRep->ReportSheet()->Workbook()->DateFormatLocale(), QString::fromLatin1(expected));
    }
}

TEST_F(ReportModuleTest, DeleteRowAndAutoFit)
{
    TWorksheet &sheet = Built();
    const QString second = sheet.Value(2, 1).toString();
    m_module->DeleteRow(1);
    EXPECT_EQ(sheet.Value(1, 1).toString(), second);
    EXPECT_NO_THROW(m_module->AutoFitRow(1));
    EXPECT_NO_THROW(m_module->AutoFitColumn(QStringLiteral("B")));
}

// The save folder on another file system (a share, another disk), and that
// disk full: the older report stays, nothing is left behind, and the box
// gives the system's reason.
TEST_F(ReportModuleTest, FullDiskAcrossFileSystemsKeepsTheOlderReport)
{
    FillLines();
    const QString target = m_out + QStringLiteral("/Оборот_по_обслуживанию_(итоги).xlsx");
    WriteText(target, QStringLiteral("the older report"));
    int renames = 0;
    const TFileFaultHook previous = SetFileFaultHook([&](TFileStep step, const QString &path) {
        // The move of the built file to the target finds another file system.
        if (step == TFileStep::Rename && path == target && ++renames == 1)
            return EXDEV;
        return step == TFileStep::Write ? ENOSPC : 0;
    });
    EXPECT_THROW(m_module->Save(target), EInOutError);
    SetFileFaultHook(previous);
    EXPECT_EQ(ReadAll(target), QStringLiteral("the older report"));
    EXPECT_EQ(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList{ExtractFileName(target)});
    EXPECT_TRUE(QDir(GetRepTempFldr()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(m_module->GetSavedFileName().isEmpty());
    ASSERT_EQ(ErrorBoxes(), 1);
    // The user's words on the folder first, the technical line after them.
    EXPECT_TRUE(m_sink.Last().Text.startsWith(RusEng(QStringLiteral("Отчет не сохранен в папку \"%1\"."),
                                                     QStringLiteral("The report was not saved in the folder \"%1\"."))
                                                  .arg(m_out)))
        << m_sink.Last().Text.toStdString();
    EXPECT_TRUE(m_sink.Last().Text.contains(QStringLiteral("\r\n\r\nBuildToFile: cannot move"))) << m_sink.Last().Text.toStdString();
    EXPECT_TRUE(m_sink.Last().Text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << m_sink.Last().Text.toStdString();
}

// Another console removes a day's mail folder that its sent reports left
// empty while this one builds a report for it: the folder is made again and
// the report saved, under its name or a new one.
TEST_F(ReportModuleTest, AFolderRemovedWhileTheReportIsBuiltIsMadeAgain)
{
    for (const bool newName : {false, true}) {
        SCOPED_TRACE(newName);
        FillLines();
        const QString day = m_out + QStringLiteral("/a@x.ru/2026-12-01");
        ASSERT_TRUE(QDir().mkpath(day));
        const QString target = day + QStringLiteral("/r.xlsx");
        bool removed = false;
        const TFileFaultHook previous = SetFileFaultHook([&](TFileStep step, const QString &) {
            if (step == TFileStep::Create && !removed)
                removed = QDir().rmdir(day) && QDir().rmdir(m_out + QStringLiteral("/a@x.ru"));
            return 0;
        });
        const bool saved = newName ? m_module->SaveNew([&] { return target; }) : m_module->Save(target);
        SetFileFaultHook(previous);
        EXPECT_TRUE(removed);
        EXPECT_TRUE(saved);
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(u'\n').toStdString();
        EXPECT_TRUE(ReadAll(target).startsWith(QStringLiteral("PK")));
        QDir(m_out + QStringLiteral("/a@x.ru")).removeRecursively();
        NewModule();
    }
}

TEST_F(ReportModuleTest, FailedMoveIsAnErrorNamingBothFiles)
{
    FillLines();
    // A folder in the target's place: the finished file cannot be moved there.
    const QString target = m_out + QStringLiteral("/taken.xlsx");
    ASSERT_TRUE(QDir().mkpath(target));
    try {
        m_module->Save(target);
        ADD_FAILURE() << "a failed move was reported as a save";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(target)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(GetRepTempFldr())) << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QString::fromLocal8Bit(std::strerror(EISDIR)))) << e.message().toStdString();
    }
    EXPECT_TRUE(m_module->GetSavedFileName().isEmpty());
    EXPECT_EQ(ErrorBoxes(), 1);
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_TRUE(QDir(GetRepTempFldr()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "the built file is removed";
}

TEST_F(ReportModuleTest, ProgressOnlyWhenShownAndOpened)
{
    TFakeProgressScope progress;
    m_module->SetShowProgress(false);
    m_module->StartProgress(QStringLiteral("x"), 3);
    EXPECT_TRUE(m_module->StepProgress(QStringLiteral("x")));
    EXPECT_EQ(progress.Opened, 0);
    m_module->SetShowProgress(true);
    try {
        m_module->StepProgress(QStringLiteral("x"));
        ADD_FAILURE();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TOvxBaseDM: FIProgresss is not created")));
    }
    EXPECT_THROW(m_module->SetProgressText(QStringLiteral("x")), EAssertionFailed);
    m_module->StartProgress(QStringLiteral("x"), 3);
    EXPECT_EQ(progress.Opened, 1);
    EXPECT_TRUE(m_module->StepProgress(QStringLiteral("x")));
    m_module->CloseProgress();
    m_module->CloseProgress();
    EXPECT_FALSE(m_module->ProgressOpen());
}

// "Отменить" pressed while a report is built or while its workbook is written
// ends the save with the user break and no box; the file under the name stays
// as it was and no part of the new one is left beside it. The builder's
// events press the progress window's button.
TEST_F(ReportModuleTest, CancelInTheBuildOrTheSaveLeavesNoFile)
{
    const auto pressCancel = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (TCustomForm *form = FormOfWidget(w); form && form->Name() == QLatin1String("DastrelProgressForm"))
                ClickButton(form, QStringLiteral("btnCancel"));
    };
    FillLines();
    m_module->SetShowProgress(true);
    const QString target = m_out + QStringLiteral("/r.xlsx");
    // Open files already removed: the writer's temporary row files (the
    // fonts and sockets the windows open on the way are not counted).
    const auto openFiles = [] {
        const QDir fds(QStringLiteral("/proc/self/fd"));
        qsizetype removed = 0;
        for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            removed += QFileInfo(fds.filePath(fd)).symLinkTarget().endsWith(QLatin1String(" (deleted)"));
        return removed;
    };
    ASSERT_TRUE(m_module->Save(target)) << "a whole save first: what stays open after it is not the cancel's";
    const qsizetype filesBefore = openFiles();
    for (const bool inTheSave : {false, true}) {
        SCOPED_TRACE(inTheSave ? "in the save" : "in the build");
        WriteText(target, QStringLiteral("old"));
        m_module->ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(nullptr, [&](TEXLReport *) {
            if (!inTheSave)
                pressCancel();
        });
        m_module->ExlRep->OnAfterBuild = TEvent<TEXLReport *, TWorksheet *, int, int>(
            nullptr, [&](TEXLReport *, TWorksheet *, int, int) {
                if (inTheSave)
                    pressCancel();
            });
        try {
            m_module->Save(target);
            ADD_FAILURE() << "no user break";
        } catch (const Exception &e) {
            EXPECT_TRUE(IsUserBreak(e)) << e.message().toStdString();
        }
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(u'\n').toStdString();
        EXPECT_FALSE(m_module->ProgressOpen());
        EXPECT_EQ(ReadAll(target), QStringLiteral("old"));
        EXPECT_EQ(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r.xlsx")});
    }
    EXPECT_EQ(openFiles(), filesBefore) << "the unwritten workbook's temporary files are closed";
}

// "Save under a new name": the finished workbook takes the first name nothing
// is under; an older report of a time a DOS date-time cannot hold keeps its
// name. A name that stays taken fails the save with the reason and replaces
// nothing.
TEST_F(ReportModuleTest, SaveUnderANewNameReplacesNothing)
{
    FillLines();
    const QString older = m_out + QStringLiteral("/r.xlsx");
    WriteText(older, QStringLiteral("the older report"));
    const struct timespec in1970[2] = {{0, 0}, {0, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(older).constData(), in1970, 0), 0);
    const QString next = m_out + QStringLiteral("/r0.xlsx");
    int asked = 0;
    EXPECT_TRUE(m_module->SaveNew([&] { return asked++ == 0 ? older : next; }));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(m_module->GetSavedFileName(), next);
    EXPECT_EQ(ReadAll(older), QStringLiteral("the older report"));
    EXPECT_TRUE(ReadAll(next).startsWith(QStringLiteral("PK")));
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(next).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, NewFileMode()) << "a saved report has the mode of any new file";

    EXPECT_THROW(m_module->SaveNew([&] { return older; }), EInOutError);
    EXPECT_EQ(ReadAll(older), QStringLiteral("the older report"));
    ASSERT_EQ(ErrorBoxes(), 1);
    EXPECT_TRUE(m_sink.Last().Text.contains(QString::fromLocal8Bit(std::strerror(EEXIST))))
        << m_sink.Last().Text.toStdString();
    EXPECT_EQ(QDir(m_out).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A kill while a report is saved under a new name leaves the user's folder
// as it was: no empty or partial report. The files of the build are the
// user's own meanwhile, in the run's own folder, which the next start
// removes.
TEST_F(ReportModuleTest, AKillDuringASaveLeavesNoReportAndOnlyOwnerOnlyBuildFiles)
{
    FillLines();
    const QString target = m_out + QStringLiteral("/killed.xlsx");
    const QString temp = GetRepTempFldr();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool checked = false;
        SetFileFaultHook([&](TFileStep step, const QString &path) {
            // The workbook's flush in the build folder: every build file is owner-only.
            const bool workbookFlush = path.startsWith(temp) && path.endsWith(QStringLiteral(".part"));
            if (step == TFileStep::Sync && workbookFlush) {
                QDirIterator files(temp, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
                while (files.hasNext()) {
                    struct stat info{};
                    const QString file = files.next();
                    if (::stat(QFile::encodeName(file).constData(), &info) != 0 || (info.st_mode & 077) != 0) {
                        std::fprintf(stderr, "not owner-only: %s %o\n", qPrintable(file), unsigned(info.st_mode));
                        ::_exit(5);
                    }
                    checked = true;
                }
            }
            if (step == TFileStep::Rename && path == target) {
                if (!checked)
                    ::_exit(6);
                ::kill(::getpid(), SIGKILL);
            }
            return 0;
        });
        m_module->SaveNew([&] { return target; });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_TRUE(QDir(m_out).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    const QStringList left = QDir(temp).entryList({QStringLiteral("run-*")}, QDir::Dirs);
    EXPECT_EQ(left.size(), 1);
    RemoveEndedRunFolders(temp);
    EXPECT_TRUE(QDir(temp).entryList({QStringLiteral("run-*")}, QDir::Dirs).isEmpty());
}
