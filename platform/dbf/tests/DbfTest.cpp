#include "dbf/Dbf.h"
#include "dbf/OemText.h"
#include "rtl/SafeFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::string;

Bytes readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Bytes();
    const QByteArray data = f.readAll();
    return Bytes(data.constData(), size_t(data.size()));
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Every entry of the folder, hidden ones (temporary files) included.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

Bytes le16(int v)
{
    return Bytes{char(v & 0xFF), char((v >> 8) & 0xFF)};
}

// A 32-byte field descriptor as dBase IV lays it out.
Bytes descriptor(const char *name, char type, int length, int decimals)
{
    Bytes d(name);
    d.resize(11, '\0');            // 0-10: name, zero padded
    d += type;                     // 11: type letter
    d += Bytes(4, '\0');           // 12-15: reserved
    d += char(length);             // 16: width
    d += char(decimals);           // 17: decimals
    d += Bytes(14, '\0');          // 18-31: reserved, work area, index flag
    return d;
}

// The small table of the byte test: NAME C(5), QTY N(6,2), DT D(8), OK L(1).
void defineSmallTable(TDbf &dbf)
{
    dbf.FieldDefs().Add(QStringLiteral("NAME"), TDbfFieldType::String, 5);
    dbf.FieldDefs().Add(QStringLiteral("QTY"), TDbfFieldType::Float, 6, 2);
    dbf.FieldDefs().Add(QStringLiteral("DT"), TDbfFieldType::Date);
    dbf.FieldDefs().Add(QStringLiteral("OK"), TDbfFieldType::Boolean);
}

class DbfTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString folder() const { return m_dir.path(); }
    QString finalPath() const { return m_dir.filePath(QStringLiteral("OUT.DBF")); }
    void pointAt(TDbf &dbf, const QString &name = QStringLiteral("OUT.DBF")) const
    {
        dbf.SetFilePath(folder());
        dbf.SetTableName(name);
        dbf.SetTableLevel(4);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(DbfTable, HeaderAndRecordsByteByByte)
{
    const QDate before = QDate::currentDate();
    {
        TDbf dbf;
        pointAt(dbf);
        dbf.SetCodePage(TCodePage::Cp866);
        defineSmallTable(dbf);
        dbf.CreateTable();
        dbf.Open();
        dbf.Append();
        dbf.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Дом"));
        dbf.FieldByName(QStringLiteral("qty"))->SetAsFloat(3.14159);
        dbf.FieldByName(QStringLiteral("DT"))->SetAsDate(QDate(2026, 12, 31));
        dbf.FieldByName(QStringLiteral("OK"))->SetAsBoolean(true);
        dbf.Post();
        dbf.Append(); // every field left null
        dbf.FieldByName(QStringLiteral("QTY"))->SetAsFloat(-0.005);
        dbf.FieldByName(QStringLiteral("OK"))->SetAsBoolean(false);
        dbf.Post();
        EXPECT_EQ(dbf.RecordCount(), 2u);
        dbf.Close();
    }
    const Bytes file = readFile(finalPath());
    ASSERT_EQ(file.size(), 204u); // 161 header + 2 * 21 + end marker

    Bytes expected;
    expected += '\x03';                                    // 0: dBase IV, no memo
    const Bytes date = file.substr(1, 3);                  // 1-3: last update, YY (from 1900) MM DD
    expected += date;
    expected += Bytes{'\x02', '\0', '\0', '\0'};           // 4-7: 2 records
    expected += le16(32 + 4 * 32 + 1);                     // 8-9: header length 161
    expected += le16(1 + 5 + 6 + 8 + 1);                   // 10-11: record length 21
    expected += Bytes(17, '\0');                           // 12-28
    expected += '\x26';                                    // 29: language driver, CP866 Russian OEM
    expected += Bytes(2, '\0');                            // 30-31
    expected += descriptor("NAME", 'C', 5, 0);
    expected += descriptor("QTY", 'N', 6, 2);
    expected += descriptor("DT", 'D', 8, 0);
    expected += descriptor("OK", 'L', 1, 0);
    expected += '\x0D';                                    // end of the descriptors
    // Record 1: not deleted, "Дом" in CP866 padded, 3.14, 2026-12-31, true.
    expected += ' ';
    expected += Bytes{'\x84', '\xAE', '\xAC', ' ', ' '};
    expected += "  3.14";
    expected += "20261231";
    expected += 'T';
    // Record 2: blank text, -0.005 rounded away from zero, blank date, false.
    expected += ' ';
    expected += "     ";
    expected += " -0.01";
    expected += "        ";
    expected += 'F';
    expected += '\x1A';                                    // end of file
    EXPECT_EQ(file, expected);

    const QDate written(1900 + quint8(date[0]), date[1], date[2]);
    EXPECT_TRUE(written >= before && written <= QDate::currentDate()) << written.toString().toStdString();
    EXPECT_EQ(folderEntries(folder()), QStringList{QStringLiteral("OUT.DBF")});
}

TEST_F(DbfTable, Windows1251TextAndItsLanguageByte)
{
    {
        TDbf dbf;
        pointAt(dbf);
        dbf.FieldDefs().Add(QStringLiteral("NAME"), TDbfFieldType::String, 4);
        dbf.CreateTable();
        dbf.Open();
        dbf.Append();
        dbf.Fields(0)->SetAsString(QStringLiteral("Ёжик в тумане")); // cut to the width, as dBase does
        dbf.Post();
        dbf.Close();
    }
    const Bytes file = readFile(finalPath());
    ASSERT_EQ(file.size(), size_t(32 + 32 + 1 + 5 + 1));
    EXPECT_EQ(file[29], '\xC9'); // Russian Windows, code page 1251
    EXPECT_EQ(file.substr(65, 6), (Bytes{' ', '\xA8', '\xE6', '\xE8', '\xEA', '\x1A'}));
}

TEST_F(DbfTable, DefaultColumnsOfTheFieldKinds)
{
    {
        TDbf dbf;
        pointAt(dbf);
        dbf.FieldDefs().Add(QStringLiteral("C20"), TDbfFieldType::String, 20);
        dbf.FieldDefs().Add(QStringLiteral("BIG"), TDbfFieldType::Largeint);
        dbf.FieldDefs().Add(QStringLiteral("MONEY"), TDbfFieldType::Currency);
        dbf.FieldDefs().Add(QStringLiteral("RATE"), TDbfFieldType::Float);
        dbf.FieldDefs().Add(QStringLiteral("DAY"), TDbfFieldType::Date);
        dbf.FieldDefs().Add(QStringLiteral("SMALL"), TDbfFieldType::Integer);
        dbf.CreateTable();
        dbf.Close();
    }
    const Bytes file = readFile(finalPath());
    ASSERT_EQ(file.size(), size_t(32 + 6 * 32 + 1 + 1));
    EXPECT_EQ(file.substr(32, 32), descriptor("C20", 'C', 20, 0));
    EXPECT_EQ(file.substr(64, 32), descriptor("BIG", 'N', 18, 0));
    EXPECT_EQ(file.substr(96, 32), descriptor("MONEY", 'N', 16, 2));
    EXPECT_EQ(file.substr(128, 32), descriptor("RATE", 'N', 18, 9));
    EXPECT_EQ(file.substr(160, 32), descriptor("DAY", 'D', 8, 0));
    EXPECT_EQ(file.substr(192, 32), descriptor("SMALL", 'N', 11, 0));
    EXPECT_EQ(file.substr(4, 4), Bytes(4, '\0'));
    EXPECT_EQ(file.substr(10, 2), le16(1 + 20 + 18 + 16 + 18 + 8 + 11));
}

TEST_F(DbfTable, TextsGoThroughTheTranslationBeforeTheCodePage)
{
    QStringList seen;
    {
        TDbf dbf;
        pointAt(dbf);
        dbf.SetCodePage(TCodePage::Cp866);
        dbf.FieldDefs().Add(QStringLiteral("NAME"), TDbfFieldType::String, 12);
        dbf.FieldDefs().Add(QStringLiteral("SUM"), TDbfFieldType::Currency);
        dbf.OnTranslate = TEvent<TDbf *, const QString &, QString &, bool>(
            &seen, [&seen](TDbf *, const QString &src, QString &dest, bool toOem) {
                seen << src;
                EXPECT_EQ(dest, src);
                EXPECT_TRUE(toOem);
                dest = CharToOem(src);
            });
        dbf.CreateTable();
        dbf.Open();
        dbf.Append();
        dbf.Fields(0)->SetAsString(QStringLiteral("ООО «Ёлка»"));
        dbf.Fields(1)->SetAsString(QStringLiteral("12,5"));
        dbf.Post();
        dbf.Append();
        dbf.Fields(0)->SetAsString(QString()); // empty: nothing to translate
        dbf.Post();
        dbf.Close();
    }
    EXPECT_EQ(seen, QStringList{QStringLiteral("ООО «Ёлка»")});
    const Bytes file = readFile(finalPath());
    const size_t first = 32 + 2 * 32 + 1;
    EXPECT_EQ(file.substr(first, 1 + 12 + 16),
              Bytes(" \x8E\x8E\x8E \"\xF0\xAB\xAA\xA0\"  ") + "           12.50");
}

// A text given as a view writes the bytes its QString writes: into a
// character column (cut, padded, in the code page; through the translation
// when the table has one), and read as a number or a date by other columns.
TEST_F(DbfTable, TextViewsWriteWhatTheirStringsWrite)
{
    const QString texts[] = {QStringLiteral("ООО «Ёлка» и сыновья"), QStringLiteral("ab"), QString(),
                             QStringLiteral("12,5"), QStringLiteral("2026-11-03")};
    const auto write = [&](const QString &name, bool views, bool translate) {
        TDbf dbf;
        pointAt(dbf, name);
        dbf.SetCodePage(translate ? TCodePage::Cp866 : TCodePage::Windows1251);
        dbf.FieldDefs().Add(QStringLiteral("NAME"), TDbfFieldType::String, 12);
        dbf.FieldDefs().Add(QStringLiteral("SUM"), TDbfFieldType::Currency);
        dbf.FieldDefs().Add(QStringLiteral("DT"), TDbfFieldType::Date);
        if (translate)
            dbf.OnTranslate = TEvent<TDbf *, const QString &, QString &, bool>(
                &dbf, [](TDbf *, const QString &src, QString &dest, bool) { dest = CharToOem(src); });
        dbf.CreateTable();
        dbf.Open();
        for (const QString &text : texts) {
            dbf.Append();
            for (int i = 0; i < dbf.FieldCount(); ++i) {
                const bool fits = i == 0 || text.isEmpty() || (i == 1 && text.contains(u',')) || (i == 2 && text.contains(u'-'));
                if (!fits)
                    continue;
                if (views)
                    dbf.Fields(i)->SetAsText(QStringView(text));
                else
                    dbf.Fields(i)->SetAsString(text);
            }
            dbf.Post();
        }
        dbf.Close();
        return readFile(m_dir.filePath(name));
    };
    for (const bool translate : {false, true}) {
        SCOPED_TRACE(translate ? "translated into CP866" : "Windows-1251");
        const Bytes strings = write(QStringLiteral("S.DBF"), false, translate);
        const Bytes views = write(QStringLiteral("V.DBF"), true, translate);
        ASSERT_GT(strings.size(), size_t(32));
        EXPECT_EQ(views.substr(4), strings.substr(4));
        EXPECT_NE(strings.find("  12.50"), Bytes::npos);
        EXPECT_NE(strings.find("20261103"), Bytes::npos);
    }
}

TEST_F(DbfTable, NumbersIgnoreTheRussianLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr) << "the Russian locale is missing";
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    {
        TDbf dbf;
        pointAt(dbf);
        dbf.FieldDefs().Add(QStringLiteral("A"), TDbfFieldType::Currency);
        dbf.FieldDefs().Add(QStringLiteral("B"), TDbfFieldType::Float);
        dbf.FieldDefs().Add(QStringLiteral("C"), TDbfFieldType::String, 10);
        dbf.CreateTable();
        dbf.Open();
        dbf.Append();
        dbf.Fields(0)->SetAsFloat(1234567.125);
        dbf.Fields(1)->SetAsString(QStringLiteral("1e-3"));
        dbf.Fields(2)->SetAsFloat(-0.25);
        dbf.Post();
        dbf.Close();
    }
    std::setlocale(LC_ALL, saved.c_str());
    QLocale::setDefault(QLocale::c());
    const Bytes file = readFile(finalPath());
    EXPECT_EQ(file.substr(32 + 3 * 32 + 1, 1 + 16 + 18 + 10),
              Bytes(" ") + "      1234567.13" + "       0.001000000" + "-0.25     ");
}

TEST_F(DbfTable, AFinishedTableReplacesAnOldFileOnlyWhenClosed)
{
    writeFile(finalPath(), "old content");
    TDbf dbf;
    pointAt(dbf);
    defineSmallTable(dbf);
    dbf.CreateTable();
    dbf.Open();
    dbf.Append();
    dbf.Post();
    EXPECT_EQ(readFile(finalPath()), "old content");
    // The new table has no name in the folder until it is finished.
    EXPECT_EQ(folderEntries(folder()), QStringList{QStringLiteral("OUT.DBF")});
    dbf.Close();
    EXPECT_EQ(readFile(finalPath()).size(), size_t(161 + 21 + 1));
    EXPECT_EQ(folderEntries(folder()), QStringList{QStringLiteral("OUT.DBF")});
    EXPECT_FALSE(dbf.Active());
    dbf.Close(); // a second close does nothing
}

TEST_F(DbfTable, ATableDestroyedWithoutCloseLeavesNothing)
{
    writeFile(finalPath(), "old content");
    {
        TDbf dbf;
        pointAt(dbf);
        defineSmallTable(dbf);
        dbf.CreateTable();
        dbf.Open();
        for (int i = 0; i < 100000; ++i) { // past the first flush to disk
            dbf.Append();
            dbf.Fields(1)->SetAsInteger(i % 1000);
            dbf.Post();
        }
    }
    EXPECT_EQ(readFile(finalPath()), "old content");
    EXPECT_EQ(folderEntries(folder()), QStringList{QStringLiteral("OUT.DBF")});
}

struct FailingExport {
    const char *title;
    const char *message;           // the start of the error text
    QStringList mention;           // what else the text names
    std::function<void(TDbf &)> run;
};

TEST_F(DbfTable, ErrorsNameTheFieldAndTheRecordAndLeaveNoFile)
{
    auto firstRecordThen = [](std::function<void(TDbf &)> second) {
        return [second](TDbf &dbf) {
            dbf.SetCodePage(TCodePage::Cp866);
            defineSmallTable(dbf);
            dbf.CreateTable();
            dbf.Open();
            dbf.Append();
            dbf.Fields(0)->SetAsString(QStringLiteral("ok"));
            dbf.Post();
            dbf.Append();
            second(dbf);
            dbf.Post();
            dbf.Close();
        };
    };
    const FailingExport cases[] = {
        {"float too wide", "TDbf.SetAsFloat: field \"QTY\", record 2: the value 1234.5 does not fit the column N(6,2)",
         {}, firstRecordThen([](TDbf &d) { d.FieldByName(QStringLiteral("QTY"))->SetAsFloat(1234.5); })},
        {"rounding carry too wide", "TDbf.SetAsFloat: field \"QTY\", record 2:", {QStringLiteral("999.995")},
         firstRecordThen([](TDbf &d) { d.FieldByName(QStringLiteral("QTY"))->SetAsFloat(999.995); })},
        {"number text too wide", "TDbf.SetAsString: field \"QTY\", record 2:", {QStringLiteral("12345.678")},
         firstRecordThen([](TDbf &d) { d.FieldByName(QStringLiteral("QTY"))->SetAsString(QStringLiteral("12345.678")); })},
        {"integer too wide", "TDbf.SetAsInteger: field \"QTY\", record 2:", {QStringLiteral("10000")},
         firstRecordThen([](TDbf &d) { d.FieldByName(QStringLiteral("QTY"))->SetAsInteger(10000); })},
        {"not a number", "TDbf.SetAsString: field \"QTY\", record 2: \"12 руб\" is not a number", {},
         firstRecordThen([](TDbf &d) { d.FieldByName(QStringLiteral("QTY"))->SetAsString(QStringLiteral("12 руб")); })},
        {"NaN", "TDbf.SetAsFloat: field \"QTY\", record 2:", {QStringLiteral("not a number")},
         firstRecordThen([](TDbf &d) { d.FieldByName(QStringLiteral("QTY"))->SetAsFloat(std::nan("")); })},
        {"character CP866 lacks", "TDbf.SetAsString: field \"NAME\", record 2: the code page IBM866 has no character 'Ђ' (U+0402)",
         {}, firstRecordThen([](TDbf &d) { d.Fields(0)->SetAsString(QStringLiteral("Ђак")); })},
        {"quote CP866 lacks", "TDbf.SetAsString: field \"NAME\", record 2:", {QStringLiteral("U+00AB")},
         firstRecordThen([](TDbf &d) { d.Fields(0)->SetAsString(QStringLiteral("«a»")); })},
        {"not a date", "TDbf.SetAsString: field \"DT\", record 2: \"31/12/2026\" is not a date", {},
         firstRecordThen([](TDbf &d) { d.Fields(2)->SetAsString(QStringLiteral("31/12/2026")); })},
        {"date in a number column", "TDbf.SetAsDate: field \"QTY\", record 2:", {QStringLiteral("N(6,2)")},
         firstRecordThen([](TDbf &d) { d.Fields(1)->SetAsDate(QDate(2026, 1, 1)); })},
        {"not a logical", "TDbf.SetAsString: field \"OK\", record 2: \"maybe\" is not a logical value", {},
         firstRecordThen([](TDbf &d) { d.Fields(3)->SetAsString(QStringLiteral("maybe")); })},
        {"unknown field", "TDbf.FieldByName: field \"NOPE\" not found", {},
         firstRecordThen([](TDbf &d) { d.FieldByName(QStringLiteral("NOPE")); })},
        {"name over 10 characters", "TDbf.CreateTable: field \"CARD_NUMBER\": the name is longer than 10 characters", {},
         [](TDbf &d) {
             d.FieldDefs().Add(QStringLiteral("CARD_NUMBER"), TDbfFieldType::String, 20);
             d.CreateTable();
         }},
        {"repeated name", "TDbf.CreateTable: field \"Qty\": the name is repeated", {},
         [](TDbf &d) {
             defineSmallTable(d);
             d.FieldDefs().Add(QStringLiteral("Qty"), TDbfFieldType::Currency);
             d.CreateTable();
         }},
        {"non-Latin name", "TDbf.CreateTable: field \"СУММА\":", {}, [](TDbf &d) {
             d.FieldDefs().Add(QStringLiteral("СУММА"), TDbfFieldType::Currency);
             d.CreateTable();
         }},
        {"text too wide for dBase", "TDbf.CreateTable: field \"NOTE\":", {QStringLiteral("255")}, [](TDbf &d) {
             d.FieldDefs().Add(QStringLiteral("NOTE"), TDbfFieldType::String, 255);
             d.CreateTable();
         }},
        {"no fields", "TDbf.CreateTable: the table \"OUT.DBF\" has no fields", {}, [](TDbf &d) { d.CreateTable(); }},
        {"level 7", "TDbf.CreateTable: table level 7", {}, [](TDbf &d) {
             defineSmallTable(d);
             d.SetTableLevel(7);
             d.CreateTable();
         }},
        {"path in the name", "TDbf.CreateTable: \"../OUT.DBF\" is not a file name", {}, [](TDbf &d) {
             defineSmallTable(d);
             d.SetTableName(QStringLiteral("../OUT.DBF"));
             d.CreateTable();
         }},
        {"value outside a record", "TDbf.SetAsFloat: field \"QTY\": the table is not appending", {}, [](TDbf &d) {
             defineSmallTable(d);
             d.CreateTable();
             d.Open();
             d.Fields(1)->SetAsFloat(1);
         }},
        {"open before create", "TDbf.Open: the table \"OUT.DBF\" has not been created", {}, [](TDbf &d) { d.Open(); }},
        {"missing folder", "TDbf.CreateTable: cannot create a file in", {QStringLiteral("no-such-folder")},
         [](TDbf &d) {
             defineSmallTable(d);
             d.SetFilePath(d.FilePath() + QStringLiteral("/no-such-folder"));
             d.CreateTable();
         }},
    };
    for (const FailingExport &c : cases) {
        SCOPED_TRACE(c.title);
        QFile::remove(finalPath());
        QString message;
        {
            TDbf dbf;
            pointAt(dbf);
            try {
                c.run(dbf);
                ADD_FAILURE() << "no error";
            } catch (const EDbfError &e) {
                message = e.message();
            }
            EXPECT_FALSE(QFile::exists(finalPath()));
        }
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << message.toStdString();
        for (const QString &m : c.mention)
            EXPECT_TRUE(message.contains(m)) << message.toStdString();
        EXPECT_TRUE(folderEntries(folder()).isEmpty()) << folderEntries(folder()).join(u' ').toStdString();
    }
}

TEST_F(DbfTable, AfterAValueErrorTheRecordCanStillBeFinished)
{
    TDbf dbf;
    pointAt(dbf);
    defineSmallTable(dbf);
    dbf.CreateTable();
    dbf.Open();
    dbf.Append();
    dbf.Fields(1)->SetAsFloat(1.5);
    EXPECT_THROW(dbf.Fields(1)->SetAsFloat(12345.0), EDbfError);
    dbf.Post();
    dbf.Close();
    EXPECT_EQ(readFile(finalPath()).substr(161 + 6, 6), "  1.50"); // the refused value changed nothing
}

TEST_F(DbfTable, AFailedCloseRaisesAndRemovesTheNewFile)
{
    // A folder in the way of the final name makes the last rename fail.
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("OUT.DBF/inside")));
    TDbf dbf;
    pointAt(dbf);
    defineSmallTable(dbf);
    dbf.CreateTable();
    dbf.Open();
    dbf.Append();
    dbf.Post();
    try {
        dbf.Close();
        ADD_FAILURE() << "no error";
    } catch (const EDbfError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TDbf.Close: table \"OUT.DBF\": cannot rename")))
            << e.message().toStdString();
    }
    EXPECT_FALSE(dbf.Active());
    EXPECT_EQ(folderEntries(folder()), QStringList());
    EXPECT_TRUE(QFileInfo(finalPath()).isDir());
}

namespace {

// Records the commit steps (flushes and renames) the table's file takes.
class TCommitSteps {
public:
    TCommitSteps()
    {
        m_previous = SetFileFaultHook([this](TFileStep step, const QString &) {
            if (step == TFileStep::Sync)
                m_steps.push_back("Sync");
            else if (step == TFileStep::Rename)
                m_steps.push_back("Rename");
            else if (step == TFileStep::SyncFolder)
                m_steps.push_back("SyncFolder");
            return 0;
        });
    }
    ~TCommitSteps() { SetFileFaultHook(m_previous); }
    TCommitSteps(const TCommitSteps &) = delete;
    TCommitSteps &operator=(const TCommitSteps &) = delete;
    const std::vector<std::string> &Steps() const { return m_steps; }

private:
    std::vector<std::string> m_steps;
    TFileFaultHook m_previous;
};

void writeSmallTable(TDbf &dbf)
{
    defineSmallTable(dbf);
    dbf.CreateTable();
    dbf.Open();
    dbf.Append();
    dbf.Fields(0)->SetAsString(QStringLiteral("abc"));
    dbf.Post();
}

} // namespace

// A power cut after the export must find the whole table under its name: the
// file is flushed before it is named, and the folder after.
TEST_F(DbfTable, CloseFlushesTheTableBeforeItsNameAndTheFolderAfter)
{
    writeFile(finalPath(), "old content");
    TCommitSteps steps;
    TDbf dbf;
    pointAt(dbf);
    writeSmallTable(dbf);
    dbf.Close();
    EXPECT_EQ(steps.Steps(), (std::vector<std::string>{"Sync", "Rename", "SyncFolder"}));
    EXPECT_EQ(readFile(finalPath()).size(), size_t(161 + 21 + 1));
}

// A kill while the table is written or flushed leaves the folder as it was:
// the older file, and nothing beside it.
TEST_F(DbfTable, AKillBeforeCloseEndsLeavesNothingBehind)
{
    writeFile(finalPath(), "old content");
    for (const TFileStep killAt : {TFileStep::Sync, TFileStep::Rename}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetFileFaultHook([killAt](TFileStep step, const QString &) {
                if (step == killAt)
                    ::kill(::getpid(), SIGKILL);
                return 0;
            });
            TDbf dbf;
            pointAt(dbf);
            writeSmallTable(dbf);
            dbf.Close();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(folderEntries(folder()), QStringList{QStringLiteral("OUT.DBF")});
        EXPECT_EQ(readFile(finalPath()), "old content");
    }
}

// A new table takes only a name nothing exists under (an older file of 1970,
// a folder), and TableName tells which; a name that stays taken fails Close
// with the reason and replaces nothing.
TEST_F(DbfTable, ANewTableNeverReplacesAnything)
{
    writeFile(finalPath(), "old content");
    const struct timespec in1970[2] = {{0, 0}, {0, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(finalPath()).constData(), in1970, 0), 0);
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("OUT0.DBF")));
    int asked = 0;
    {
        TDbf dbf;
        pointAt(dbf);
        dbf.SetNextNewName([&] { return m_dir.filePath(QStringLiteral("OUT%1.DBF").arg(asked++)); });
        writeSmallTable(dbf);
        dbf.Close();
        EXPECT_EQ(dbf.TableName(), QStringLiteral("OUT1.DBF"));
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(readFile(finalPath()), "old content");
    EXPECT_EQ(readFile(m_dir.filePath(QStringLiteral("OUT1.DBF"))).size(), size_t(161 + 21 + 1));

    TDbf dbf;
    pointAt(dbf);
    dbf.SetNextNewName([&] { return finalPath(); });
    writeSmallTable(dbf);
    try {
        dbf.Close();
        ADD_FAILURE() << "a taken name was reported as saved";
    } catch (const EDbfError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(std::strerror(EEXIST)))) << e.message().toStdString();
    }
    EXPECT_EQ(readFile(finalPath()), "old content");
    EXPECT_EQ(folderEntries(folder()), (QStringList{QStringLiteral("OUT.DBF"), QStringLiteral("OUT1.DBF")}));
}
