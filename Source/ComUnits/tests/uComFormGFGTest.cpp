#include "uComFormGFG.h"

#include "CoreATestSupport.h"
#include "uComFuncOfServices.h"
#include "uINIConfig.h"

#include "Pelmora/Pelmora.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/HostPaths.h"
#include "rtl/IniFile.h"
#include "rtl/Variant.h"
#include "vcl/Classes.h"
#include "vcl/Dialogs.h"
#include "vcl/WindowDriver.h"
#include "OvxComponents/ReportSettings.h"

#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

const QString kForm = QStringLiteral("Frm_Pos");

class ComFormGFGTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FinalizeComFormGFG();
        FinalizeINIConfig();
    }
    void TearDown() override
    {
        FinalizeComFormGFG();
        FinalizeINIConfig();
    }
    TIniFile Raw() const { return TIniFile(m_host.Path() + QStringLiteral("/ComFormGFG.INI")); }
    QString PeriodSection() const { return GetFormSection(kForm, fskPeriod); }
    // Points the host folder below a plain file, so the settings folder cannot be
    // made (as a full or read-only folder fails); the fixture's host scope restores it.
    void MakeSettingsUnwritable()
    {
        {
            QFile blocker(m_host.Path() + QStringLiteral("/blocker"));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        qputenv("QEL_HOST_DIR", (m_host.Path() + QStringLiteral("/blocker/host")).toUtf8());
        FinalizeComFormGFG();
    }

    THostDirScope m_host;
};

TEST_F(ComFormGFGTest, Sections)
{
    EXPECT_EQ(GetFormSection(kForm, fskPeriod, QStringLiteral("Qel_Pos.so")), QStringLiteral("FRM_POS/Qel_Pos.so/Period"));
    EXPECT_EQ(OwnModuleFileName(), ExtractFileName(GetModuleName()));
    EXPECT_FALSE(OwnModuleFileName().isEmpty());
    EXPECT_EQ(GetFormSection(kForm, fskOrderBy), QStringLiteral("FRM_POS/") + OwnModuleFileName() + QStringLiteral("/OrderBy"));
    EXPECT_EQ(ComFormGFGIni().FileName(), m_host.Path() + QStringLiteral("/ComFormGFG.INI"));
}

TEST_F(ComFormGFGTest, OrderBy)
{
    EXPECT_TRUE(IsOrderBySaved(kForm));
    Raw().WriteBool(QStringLiteral("FRM_POS_ORDERBY"), QStringLiteral("SAVE"), false);
    EXPECT_FALSE(IsOrderBySaved(kForm));

    QString value = QStringLiteral("stale");
    EXPECT_FALSE(GetOrderBy(kForm, QStringLiteral("Grid"), value));
    EXPECT_EQ(value, QString());
    SetOrderBy(kForm, QStringLiteral("Grid"), QStringLiteral("NAME DESC"));
    SetOrderByDefault(kForm, QStringLiteral("Grid"), QStringLiteral("ID"));
    EXPECT_TRUE(GetOrderBy(kForm, QStringLiteral("Grid"), value));
    EXPECT_EQ(value, QStringLiteral("NAME DESC"));
    EXPECT_TRUE(GetOrderByDefault(kForm, QStringLiteral("Grid"), value));
    EXPECT_EQ(value, QStringLiteral("ID"));
    EXPECT_EQ(Raw().ReadString(GetFormSection(kForm, fskOrderBy), QStringLiteral("Grid_def"), QString()),
              QStringLiteral("ID"));
    DeleteOrderBy(kForm, QStringLiteral("Grid"));
    DeleteOrderByDefault(kForm, QStringLiteral("Grid"));
    EXPECT_FALSE(GetOrderBy(kForm, QStringLiteral("Grid"), value));
    EXPECT_FALSE(GetOrderByDefault(kForm, QStringLiteral("Grid"), value));
}

TEST_F(ComFormGFGTest, PeriodSurvivesAChangeOfTheProcessDateFormat)
{
    const QDateTime start(QDate(2024, 3, 1), QTime(0, 0));
    const QDateTime end(QDate(2024, 3, 31), QTime(23, 59, 59, 999));
    {
        TFormatSettings english = EnglishFormatSettings();
        english.ShortDateFormat = QStringLiteral("M/d/yy");
        TFormatSettingsScope scope(english);
        SetStartingDate(kForm, start);
        SetEndingDate(kForm, end);
        SetClosingDate(kForm, QDate(2024, 4, 2));
    }
    EXPECT_EQ(Raw().ReadString(PeriodSection(), QStringLiteral("STARTING"), QString()),
              QStringLiteral("2024-03-01 00:00:00.000"));
    EXPECT_EQ(Raw().ReadString(PeriodSection(), QStringLiteral("CLOSING"), QString()), QStringLiteral("2024-04-02"));
    TFormatSettings russian = RussianFormatSettings();
    russian.ShortDateFormat = QStringLiteral("DD.MM.YYYY");
    TFormatSettingsScope scope(russian);
    EXPECT_EQ(GetStartingDate(kForm), start);
    EXPECT_EQ(GetEndingDate(kForm), end);
    EXPECT_EQ(GetClosingDate(kForm), QDate(2024, 4, 2));
}

TEST_F(ComFormGFGTest, PeriodWrittenInTheOldFormIsStillRead)
{
    TFormatSettingsScope scope(RussianFormatSettings());
    Raw().WriteString(PeriodSection(), QStringLiteral("STARTING"), QStringLiteral("01.02.2024 10:30:00"));
    Raw().WriteString(PeriodSection(), QStringLiteral("CLOSING"), QStringLiteral("05.02.2024"));
    Raw().WriteString(PeriodSection(), QStringLiteral("ENDING"), QStringLiteral("garbage"));
    EXPECT_EQ(GetStartingDate(kForm), QDateTime(QDate(2024, 2, 1), QTime(10, 30)));
    EXPECT_EQ(GetClosingDate(kForm), QDate(2024, 2, 5));
    EXPECT_FALSE(GetEndingDate(kForm).isValid()); // unreadable: absent
}

TEST_F(ComFormGFGTest, DefaultPeriod)
{
    QDateTime start, end;
    DefaultPeriodOn(0, QDate(2024, 1, 15), start, end);
    EXPECT_EQ(start, QDateTime(QDate(2023, 12, 1), QTime(0, 0)));
    EXPECT_EQ(end, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999)));
    DefaultPeriodOn(1, QDate(2024, 2, 10), start, end);
    EXPECT_EQ(start, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    EXPECT_EQ(end, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));

    SetDefRepPeriod(1);
    GetDefaultPeriod(start, end);
    EXPECT_EQ(start.date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
}

TEST_F(ComFormGFGTest, FormPeriod)
{
    QDateTime defStart, defEnd, start, end;
    GetDefaultPeriod(defStart, defEnd);
    const QDateTime storedStart(QDate(2020, 5, 1), QTime(0, 0));
    const QDateTime storedEnd(QDate(2020, 5, 2), QTime(0, 0));

    SetCurrDay(true);
    SetClosingDate(kForm, QDate::currentDate().addDays(-1));
    SetStartingDate(kForm, storedStart);
    SetEndingDate(kForm, storedEnd);
    GetFormPeriod(start, end, kForm);
    EXPECT_EQ(start, defStart);

    SetClosingDate(kForm, QDate::currentDate());
    GetFormPeriod(start, end, kForm);
    EXPECT_EQ(start, storedStart);
    EXPECT_EQ(end, storedEnd);

    ComFormGFGIni().DeleteKey(PeriodSection(), QStringLiteral("STARTING"));
    GetFormPeriod(start, end, kForm);
    EXPECT_EQ(start, defStart);
    EXPECT_EQ(end, defEnd);

    // Debug switches: the stored period whatever the closing day.
    SetStartingDate(kForm, storedStart);
    SetClosingDate(kForm, QDate(2001, 1, 1));
    TIniFile(SettingsIniFileName()).WriteBool(QStringLiteral("Trelby_SETTINGS"), QStringLiteral("CAN"), true);
    SetDebugApply(true);
    SetDebugLastPeriod(true);
    GetFormPeriod(start, end, kForm);
    EXPECT_EQ(start, storedStart);
    SetDebugLastPeriod(false);
    SetClosingDate(kForm, QDate::currentDate());
    GetFormPeriod(start, end, kForm);
    EXPECT_EQ(start, defStart);
}

TEST_F(ComFormGFGTest, ReportSettings)
{
    EnsureTestApplication();
    TReportSettings panel;
    panel.EMailList()->Assign(QStringList{QStringLiteral("a@x.ru"), QStringLiteral("Boss <b@x.ru>")});
    panel.SetEMailIndex(1);
    panel.SetShortStyle(true);
    panel.SetUseCurrentAddress(false);
    SaveReportSettings(kForm, &panel);
    const QString section = GetFormSection(kForm, fskReportSettings);
    EXPECT_EQ(Raw().ReadInteger(section, QStringLiteral("Shrt"), 0), 1);
    EXPECT_EQ(Raw().ReadInteger(section, QStringLiteral("EInd"), 0), 1);
    EXPECT_FALSE(Raw().ValueExists(section, QStringLiteral("AtAdr")));

    TReportSettings restored;
    restored.SetUseCurrentAddress(true); // absent key: kept
    RestoreReportSettings(kForm, &restored);
    EXPECT_EQ(restored.EMailList()->ToStringList(), panel.EMailList()->ToStringList());
    EXPECT_EQ(restored.EMailIndex(), 1);
    EXPECT_TRUE(restored.ShortStyle());
    EXPECT_TRUE(restored.UseCurrentAddress());

    TReportSettings empty;
    SaveReportSettings(kForm, &empty);
    EXPECT_FALSE(Raw().ValueExists(section, QStringLiteral("ELst")));
    EXPECT_FALSE(Raw().ValueExists(section, QStringLiteral("EInd")));
    EXPECT_FALSE(Raw().ValueExists(section, QStringLiteral("Shrt")));
    TReportSettings after;
    after.EMailList()->Assign(QStringList{QStringLiteral("kept")});
    after.SetEMailIndex(0);
    RestoreReportSettings(kForm, &after);
    EXPECT_EQ(after.EMailIndex(), -1);
    EXPECT_EQ(after.EMailList()->ToStringList(), QStringList{QStringLiteral("kept")});
}

TEST_F(ComFormGFGTest, FreeFormSettings)
{
    TFormatSettingsScope scope(RussianFormatSettings()); // decimal comma
    SetSetting(kForm, QStringLiteral("Sub"), QStringLiteral("Rate"), QString(), VarDouble(1.5));
    EXPECT_EQ(Raw().ReadString(GetFormSection(kForm, fskSettings), QStringLiteral("Sub/Rate"), QString()),
              QStringLiteral("1.5"));
    QVariant value;
    GetSetting(kForm, QStringLiteral("Sub"), QStringLiteral("Rate"), value, QString(), gvtFloat, VarDouble(0));
    EXPECT_EQ(value.toDouble(), 1.5);
    EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char(',')); // restored

    SetSetting(kForm, QString(), QStringLiteral("Flag"), QStringLiteral("Other.so"), VarBoolean(true));
    GetSetting(kForm, QString(), QStringLiteral("Flag"), value, QStringLiteral("Other.so"), gvtBoolean, false);
    EXPECT_TRUE(value.toBool());
    const QDateTime when(QDate(2024, 6, 1), QTime(8, 15));
    SetSetting(kForm, QString(), QStringLiteral("When"), QString(), VarDate(when));
    GetSetting(kForm, QString(), QStringLiteral("When"), value, QString(), gvtDateTime, Null());
    EXPECT_EQ(value.toDateTime(), when);
    GetSetting(kForm, QString(), QStringLiteral("When"), value, QString(), gvtTime, Null());
    EXPECT_EQ(value.toTime(), QTime(8, 15));
    SetSetting(kForm, QString(), QStringLiteral("Big"), QString(), VarInt64(1234567890123LL));
    GetSetting(kForm, QString(), QStringLiteral("Big"), value, QString(), gvtInt64, 0);
    EXPECT_EQ(value.toLongLong(), 1234567890123LL);

    // Absent keys: the default, converted.
    GetSetting(kForm, QString(), QStringLiteral("None"), value, QString(), gvtFloat, VarDouble(2.25));
    EXPECT_EQ(value.toDouble(), 2.25);
    GetSetting(kForm, QString(), QStringLiteral("None"), value, QString(), gvtInteger, VarOleStr(QStringLiteral("7")));
    EXPECT_EQ(value.toInt(), 7);
    GetSetting(kForm, QString(), QStringLiteral("None"), value, QString(), gvtBoolean, VarBoolean(true));
    EXPECT_TRUE(value.toBool());

    SetSetting(kForm, QString(), QStringLiteral("Word"), QString(), VarOleStr(QStringLiteral("abc")));
    try {
        GetSetting(kForm, QString(), QStringLiteral("Word"), value, QString(), gvtInteger, 0);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("uComFormGFG.GetSetting\nсекция: ")
                                           + GetFormSection(kForm, fskSettings)
                                           + QStringLiteral("\nключ: Word\nНеверный тип считываемого значения: <abc>\nОшибка:")))
            << e.message().toStdString();
    }
    EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char(','));

    TRecordingMessageSink sink;
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope sinkScope(&sink);
    SetSetting(kForm, QStringLiteral("S"), QStringLiteral("K"), QString(), Null());
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Caption, QStringLiteral("Error"));
    EXPECT_EQ(sink.Last().Text, QStringLiteral("uComFormGFG.SetSetting:\nSection: ") + GetFormSection(kForm, fskSettings)
                                    + QStringLiteral("\nKey: S/K\nIncorrect type of written value"));
    EXPECT_FALSE(Raw().ValueExists(GetFormSection(kForm, fskSettings), QStringLiteral("S/K")));
}

TEST(ComFuncOfServicesTest, ServiceGUIDNeedsTheExport)
{
    // A library of the platform without the export.
    const QString library = ModuleFilePath(reinterpret_cast<const void *>(&HostExeDir));
    ASSERT_FALSE(library.isEmpty());
    EXPECT_THROW(GetServiceGUID(library), EAssertionFailed);

    const QString stub = ExtractFilePath(GetModuleName()) + QStringLiteral("ComUnits_coreA_service_stub.so");
    ASSERT_TRUE(QFile::exists(stub)) << "the stand-in deliverable, a build dependency of the tests, is missing";
    EXPECT_EQ(GetServiceGUID(stub), QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
}

} // namespace

// A settings file that cannot be written (here its folder would have to be
// made under a plain file, as a full or read-only folder fails) stops no
// window: each window is warned once, with the file and the reason.
TEST_F(ComFormGFGTest, AnUnwritableSettingsFileWarnsOncePerWindowAndGoesOn)
{
    EnsureTestApplication();
    ASSERT_NO_FATAL_FAILURE(MakeSettingsUnwritable());
    TRecordingMessageSink sink;
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope sinkScope(&sink);
    const QString window = QStringLiteral("Frm_Unsaved");
    TReportSettings panel;
    panel.EMailList()->Assign(QStringList{QStringLiteral("a@x.ru")});
    EXPECT_NO_THROW({
        SetOrderByDefault(window, QStringLiteral("Grid"), QStringLiteral("ID"));
        SetOrderBy(window, QStringLiteral("Grid"), QStringLiteral("NAME"));
        DeleteOrderBy(window, QStringLiteral("Grid"));
        SetStartingDate(window, QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
        SetEndingDate(window, QDateTime(QDate(2024, 6, 30), QTime(0, 0)));
        SetClosingDate(window, QDate::currentDate());
        SetSetting(window, QString(), QStringLiteral("Flag"), QString(), VarBoolean(true));
        SaveReportSettings(window, &panel);
    });
    ASSERT_EQ(sink.Count(), 1) << sink.Texts().join('\n').toStdString();
    EXPECT_EQ(sink.Last().Icon, TMsgIcon::Warning);
    EXPECT_TRUE(sink.Last().Text.contains(ComFormGFGIni().FileName())) << sink.Last().Text.toStdString();
    EXPECT_TRUE(sink.Last().Text.contains(QStringLiteral("cannot create the folder"))) << sink.Last().Text.toStdString();
    EXPECT_TRUE(sink.Last().Text.contains(window)) << sink.Last().Text.toStdString();
    QString value;
    EXPECT_FALSE(GetOrderBy(window, QStringLiteral("Grid"), value));

    SetOrderBy(QStringLiteral("Frm_AlsoUnsaved"), QStringLiteral("Grid"), QStringLiteral("NAME"));
    EXPECT_EQ(sink.Count(), 2);
}

// The settings warning is in the user's language, says what to do, and only
// then gives the system's technical line.
TEST_F(ComFormGFGTest, TheSettingsWarningIsInTheUsersLanguage)
{
    EnsureTestApplication();
    ASSERT_NO_FATAL_FAILURE(MakeSettingsUnwritable());
    TRecordingMessageSink sink;
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope sinkScope(&sink);
    const auto restore = qScopeGuard([] { SetUserAppLangId(0); });
    const std::pair<int, const char *> languages[] = {
        {LANG_RUSSIAN, "Настройки окна Frm_Lang%1 не сохранены в файл \"%2\". Проверьте, что у вас есть право записи"},
        {LANG_ENGLISH, "The settings of the window Frm_Lang%1 were not saved to the file \"%2\". Check that you may write"}};
    for (const auto &[lang, expected] : languages) {
        SetUserAppLangId(lang);
        sink.Clear();
        SetOrderBy(QStringLiteral("Frm_Lang%1").arg(lang), QStringLiteral("Grid"), QStringLiteral("NAME"));
        ASSERT_EQ(sink.Count(), 1);
        const QString text = sink.Last().Text;
        const QString start = QString::fromUtf8(expected).arg(lang).arg(ComFormGFGIni().FileName());
        EXPECT_TRUE(text.startsWith(start)) << text.toStdString();
        const qsizetype technical = text.indexOf(QStringLiteral("TIniFile."));
        EXPECT_GT(technical, text.indexOf(QStringLiteral("\r\n\r\n"))) << text.toStdString();
        EXPECT_EQ(sink.Last().Icon, TMsgIcon::Warning);
    }
}
