// The three data exports on a demo database, driven as the export window drives
// them (folder, file name, report GUID and OEM flag set, then Prepare), with the
// files read back by python3-dbfread: the columns the layout marks, the values
// against direct SQL over the demo tables, the code pages, and the ways an
// export writes nothing or fails without leaving a file.

#include "PythonJson.h"
#include "RegionalTestSupport.h"

#include "uDBFExports_QEL.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraPackage.h"
#include "ora/OraStoredProc.h"
#include "rtl/LongWork.h"
#include "rtl/testing/UserBreak.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

namespace {

// The three GUIDs each pick one report's rows in EXPORT_DATA_FIELD. They are given to a module as
// FReportGuid and also used to query the layout directly, so both sides read the same rows.
const QString kGuidCard = QStringLiteral("E16A2B49-93CC-41C2-8D64-45429C08F20E");
const QString kGuidWrOff = QStringLiteral("9743831E-E61D-4C04-843B-3B58D142F8C3");
const QString kGuidTrn = QStringLiteral("6063A77D-6710-49B2-8C32-47AAA330D0C4");
// The period runs from the start of the first day to the last second of the third. kFromText and
// kToText hold the same two instants as text for SQL on DATEOF, so each pair must be changed
// together.
const QDateTime kFrom(QDate(2026, 11, 1), QTime(0, 0));
const QDateTime kTo(QDate(2026, 11, 3), QTime(23, 59, 59));
const QString kFromText = QStringLiteral("2026-11-01 00:00:00");
const QString kToText = QStringLiteral("2026-11-03 23:59:59");

// The table as dbfread reads it (code page from the language byte): the language
// byte, the columns (name, type, length, decimals) and the records.
QJsonObject ReadDbf(const QString &fileName)
{
    // Byte 29 of the 32-byte DBF header is the language driver byte, read raw here beside what
    // dbfread decodes. default=str lets json.dumps write dates and other non-JSON values as text,
    // so a date field comes back as ISO text.
    const QString script = QStringLiteral(
        "import json, sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], load=True)\n"
        "lang = open(sys.argv[1], 'rb').read(32)[29]\n"
        "print(json.dumps({'lang': lang, 'encoding': t.encoding,"
        " 'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields],"
        " 'records': [dict(r) for r in t.records]}, default=str))\n");
    return PythonJson(script, {fileName}, 120000).object();
}

// Takes element 0, the name, of each [name, type, length, decimals] entry, keeping the order of
// the header.
QStringList ColumnNames(const QJsonObject &table)
{
    QStringList names;
    for (const QJsonValue &field : table.value(QStringLiteral("fields")).toArray())
        names << field.toArray().at(0).toString();
    return names;
}

double ColumnSum(const QJsonObject &table, const QString &column)
{
    double sum = 0;
    for (const QJsonValue &record : table.value(QStringLiteral("records")).toArray())
        sum += record.toObject().value(column).toDouble();
    return sum;
}

// An unreadable or absent file yields an empty array, so a content comparison fails instead of
// throwing.
QByteArray ReadFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets a server session from the base fixture, plus a fake parameter module handed out
// through m_hook.
class DbfExportsTest : public ServerSessionTest {
public:
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        // m_hook is built with the fixture and reads m_fake only when it is called, so the fake
        // made here is what every later request receives.
        m_fake = IParamDMPtr(new TFakeParamDM);
        static_cast<TFakeParamDM &>(*m_fake).AddServerConstants();
    }

    // A module of the export as the window sets it up.
    template <typename T>
    TDataModulePtr<T> Module(const QString &guid, const QString &fileName, bool oem = false)
    {
        // The module is set up as the export window does it. The progress display is off so
        // Prepare runs without a window, and the title set here reappears in the refusal message
        // checked below.
        TDataModulePtr<T> module(Create<T>(&m_window, kSchema, m_session.get()));
        module->SetShowProgress(false);
        module->FExportFolder = m_out.path() + u'/';
        module->FExportFileName = fileName;
        module->FReportGuid = guid;
        module->FInOemCoding = oem;
        module->SetTitle(QStringLiteral("Выгрузка"));
        // These two instants are what the procedure doubles record, and
        // EachExportCallsItsProcedure... compares them unchanged.
        module->SetPeriod(kFrom, kTo);
        return module;
    }

    QString OutFile(const QString &name) const { return m_out.filePath(name); }

    // The names of the marked layout rows of a report, in order.
    QStringList MarkedColumns(const QString &guid) const
    {
        QStringList names;
        for (const QVariantList &row :
             m_session->Select(QStringLiteral("SELECT FIELD_NAME FROM EXPORT_DATA_FIELD WHERE GUID_REPORT = ? "
                                              "AND TO_EXPORT = 1 ORDER BY FIELD_POS"),
                               {guid})
                 .Rows)
            names << row.value(0).toString();
        return names;
    }

    // Replaces every layout row of the report. Each entry is name, type, length text and the
    // TO_EXPORT flag. Positions are numbered from 1 in list order by the pre-increment, and each
    // row gets the same description text.
    void SetLayout(const QString &guid, const QList<QVariantList> &rows) const
    {
        m_session->Execute(QStringLiteral("DELETE FROM EXPORT_DATA_FIELD WHERE GUID_REPORT = ?"), {guid});
        int pos = 0;
        for (const QVariantList &row : rows)
            m_session->Execute(QStringLiteral("INSERT INTO EXPORT_DATA_FIELD (GUID_REPORT, FIELD_POS, FIELD_NAME, "
                                              "FIELD_TYPE, FIELD_LENGTH, FIELD_DESC, TO_EXPORT) VALUES (?,?,?,?,?,?,?)"),
                               {guid, ++pos, row.at(0), row.at(1), row.at(2), QStringLiteral("описание"), row.at(3)});
    }

    // Puts each id into X$ARRAY under the given data type, with the id's text as FIELD_FOR_FIND.
    // TheListsOfTheWindowRestrictTheRows fills CLIENT and POS this way.
    void AddToList(const QString &dataType, const QList<int> &ids) const
    {
        for (const int id : ids)
            m_session->Execute(QStringLiteral("INSERT INTO X$ARRAY (DATA_TYPE, ID, FIELD_FOR_FIND) VALUES (?, ?, ?)"), {dataType, id, QString::number(id)});
    }

    IParamDMPtr m_fake;
    // For any session and name, the requested parameter module is replaced with the fixture's
    // fake.
    TParamDMHookScope m_hook{[this](IParamDMPtr &module, TOraSession *, const QString &) {
        module = m_fake;
        return true;
    }};
    QObject m_window;
    // Every module writes into this temporary folder, so "writes nothing" can be checked as an
    // empty folder.
    QTemporaryDir m_out;
};

// A double of an export procedure: records its period and answers with the rows
// of `sql` (run on the calling session).
struct TExportProcDouble {
    // Stands in for QEL_EXPORT_DATA_PACK.<name>, which takes two date inputs and one output
    // cursor. Starts and Ends are declared before Double, so they are built before it and
    // destroyed after it.
    TExportProcDouble(const QString &name, const QString &cursor, const QString &sql)
        : Double({QStringLiteral("QEL_EXPORT_DATA_PACK"), name,
                  {{QStringLiteral("P_DATE_OF_START"), TOraDataType::Date},
                   {QStringLiteral("P_DATE_OF_END"), TOraDataType::Date},
                   {cursor, TOraDataType::Cursor, TParamDirection::Out}},
                  [this, cursor, sql](TOraCall &call) {
                      // Each call appends its period, so the size of Starts is the number of
                      // calls.
                      Starts << call.In(QStringLiteral("P_DATE_OF_START")).toDateTime();
                      Ends << call.In(QStringLiteral("P_DATE_OF_END")).toDateTime();
                      // The query runs on the calling session, so it sees the demo tables and any
                      // layout changes made by the test.
                      call.SetCursor(cursor, call.Query(sql));
                  }})
    {
    }
    QList<QDateTime> Starts;
    QList<QDateTime> Ends;
    TProcDouble Double;
};

// --- values against the demo tables ---

struct TExportCase {
    const char *Name;
    QString Guid;
    // Builds the matching module subclass for a file name and OEM flag and returns it as the base
    // export type.
    std::function<TDataModulePtr<TDBFExport_QEL>(DbfExportsTest &, const QString &, bool)> Make;
    QString CountSql; // rows the export must write
    QString Column;   // a column whose sum is checked
    QString SumSql;
};

TEST_F(DbfExportsTest, EachExportWritesTheMarkedColumnsAndTheDemoTotalsInBothCodePages)
{
    // Quoted bounds for a BETWEEN clause. Both ends are inclusive, matching the 23:59:59 end time.
    const QString period = QStringLiteral("'%1' AND '%2'").arg(kFromText, kToText);
    const QList<TExportCase> cases = {
        {"bonuses on cards", kGuidCard,
         [](DbfExportsTest &t, const QString &f, bool oem) {
             // release() followed by wrapping converts the derived pointer into the base smart
             // pointer without a second owner.
             return TDataModulePtr<TDBFExport_QEL>(t.Module<TDBFCardClient_QEL>(kGuidCard, f, oem).release());
         },
         QStringLiteral("SELECT COUNT(*) FROM (SELECT CARD FROM BONUS_MOVE WHERE DATEOF <= '%1' GROUP BY CARD "
                        "HAVING ROUND(SUM(CASE WHEN DATEOF < '%2' THEN (CASE KIND WHEN 2 THEN -AMOUNT ELSE AMOUNT END) "
                        "ELSE 0 END), 2) <> 0 OR SUM(DATEOF >= '%2') > 0)")
             .arg(kToText, kFromText),
         QStringLiteral("BONUS_END"),
         QStringLiteral("SELECT SUM(CASE KIND WHEN 2 THEN -AMOUNT ELSE AMOUNT END) FROM BONUS_MOVE WHERE DATEOF <= '%1'")
             .arg(kToText)},
        {"written-off bonuses", kGuidWrOff,
         [](DbfExportsTest &t, const QString &f, bool oem) {
             return TDataModulePtr<TDBFExport_QEL>(t.Module<TDBFCardBonusWrOff>(kGuidWrOff, f, oem).release());
         },
         // Every write-off move, the cancellations of returned sales included.
         QStringLiteral("SELECT COUNT(*) FROM BONUS_MOVE WHERE KIND = 2 AND DATEOF BETWEEN %1").arg(period),
         QStringLiteral("BNS_WROFF"),
         QStringLiteral("SELECT SUM(AMOUNT) FROM BONUS_MOVE WHERE KIND = 2 AND DATEOF BETWEEN %1").arg(period)},
        {"transactions and bonuses", kGuidTrn,
         [](DbfExportsTest &t, const QString &f, bool oem) {
             return TDataModulePtr<TDBFExport_QEL>(t.Module<TDBFCardBonusTrn>(kGuidTrn, f, oem).release());
         },
         QStringLiteral("SELECT COUNT(*) FROM SERVICING_LINE WHERE DATEOF BETWEEN %1").arg(period),
         QStringLiteral("SUMPRICE"),
         QStringLiteral("SELECT SUM(AFTER_SUMPRICE) FROM SERVICING_LINE WHERE DATEOF BETWEEN %1").arg(period)},
    };
    // The demo has prize write-offs in the period, beside those of servicing lines.
    ASSERT_GT(Scalar(QStringLiteral("SELECT COUNT(*) FROM BONUS_MOVE WHERE TERMINAL IS NOT NULL AND DATEOF BETWEEN %1")
                         .arg(period))
                  .toInt(),
              0);
    // Inside this loop, the bonus-card CountSql keeps a card that has moves up to the period end
    // if its opening balance is nonzero or it has a move in the period. The balance counts moves
    // before the start, with KIND 2 negative, and is rounded. SUM(DATEOF >= start) counts the
    // in-period moves. A card at 0.00 with no moves in the period is left out, and its closing
    // balance is then about 0, so the BONUS_END sum over all cards still matches within 0.01.
    for (const TExportCase &c : cases) {
        for (const bool oem : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (oem ? ", OEM" : ", ANSI"));
            // The name differs per checked column and per flag, so the ANSI and OEM runs of one
            // export never overwrite each other.
            const QString name = QStringLiteral("%1_%2.dbf").arg(c.Column).arg(oem);
            // The module is a temporary. It writes the file in Prepare and is destroyed at the end
            // of this statement, before the file is read.
            c.Make(*this, name, oem)->Prepare();
            const QJsonObject table = ReadDbf(OutFile(name));
            // The expected language byte is 0x26 for OEM and 0xC9 for ANSI, matching the code
            // pages named in the end-to-end test.
            EXPECT_EQ(table.value(QStringLiteral("lang")).toInt(), oem ? 0x26 : 0xC9);
            EXPECT_EQ(ColumnNames(table), MarkedColumns(c.Guid));
            EXPECT_EQ(table.value(QStringLiteral("records")).toArray().size(), Scalar(c.CountSql).toInt());
            EXPECT_NEAR(ColumnSum(table, c.Column), Scalar(c.SumSql).toDouble(), 0.01);
        }
    }
}

// A card's write-offs in the write-off file add up to its BNS_WROFF in the
// bonus file of the same period, also for the bonus of a returned sale that
// its cancellation wrote off.
TEST_F(DbfExportsTest, TheWriteOffFileAddsUpToTheWriteOffsOfTheBonusFile)
{
    // Requires at least one write-off in the period that belongs to a servicing with ID_OPERATION
    // = 2, the case named above. Without one, the comparison below could pass without covering it.
    ASSERT_GT(Scalar(QStringLiteral("SELECT COUNT(*) FROM BONUS_MOVE B JOIN SERVICING S ON S.ID = B.ID_SERVICING "
                                    "WHERE B.KIND = 2 AND S.ID_OPERATION = 2 AND B.DATEOF BETWEEN ? AND ?"),
                     {kFromText, kToText})
                  .toInt(),
              0);
    Module<TDBFCardClient_QEL>(kGuidCard, QStringLiteral("bonus.dbf"))->Prepare();
    Module<TDBFCardBonusWrOff>(kGuidWrOff, QStringLiteral("wroff.dbf"))->Prepare();
    // Adds up BNS_WROFF per CARD_NUM, so the several rows a card has in the write-off file add
    // into one total. Card numbers are read as 64-bit because they can exceed int.
    const auto perCard = [](const QJsonObject &table) {
        QMap<qint64, double> sums;
        for (const QJsonValue &record : table.value(QStringLiteral("records")).toArray()) {
            const QJsonObject r = record.toObject();
            sums[r.value(QStringLiteral("CARD_NUM")).toVariant().toLongLong()] += r.value(QStringLiteral("BNS_WROFF")).toDouble();
        }
        return sums;
    };
    const QMap<qint64, double> bonus = perCard(ReadDbf(OutFile(QStringLiteral("bonus.dbf"))));
    const QMap<qint64, double> wroff = perCard(ReadDbf(OutFile(QStringLiteral("wroff.dbf"))));
    ASSERT_FALSE(wroff.isEmpty());
    int differing = 0;
    // value() returns 0 for a card with no write-off rows, so a bonus-file card with BNS_WROFF 0
    // matches. The 0.005 tolerance is half of the last of two decimals.
    for (auto it = bonus.cbegin(); it != bonus.cend(); ++it) {
        const double written = wroff.value(it.key());
        if (std::abs(written - it.value()) > 0.005) {
            ++differing;
            ADD_FAILURE() << "card " << it.key() << ": " << written << " written off, BNS_WROFF " << it.value();
        }
    }
    // The converse check: a card with write-offs must also appear in the bonus file.
    for (auto it = wroff.cbegin(); it != wroff.cend(); ++it)
        EXPECT_TRUE(bonus.contains(it.key())) << "card " << it.key() << " is not in the bonus file";
    // Gives one summary failure beside the per-card messages above.
    EXPECT_EQ(differing, 0);
}

TEST_F(DbfExportsTest, CyrillicClientNamesReadBackInEitherCodePage)
{
    for (const bool oem : {false, true}) {
        const QString name = oem ? QStringLiteral("oem.dbf") : QStringLiteral("ansi.dbf");
        // In each code page, the first record's CLIENT must read back as the name the demo stores
        // for the card whose NAME equals CARD_NUM. This shows the text was converted into the
        // chosen code page and back.
        Module<TDBFCardClient_QEL>(kGuidCard, name, oem)->Prepare();
        const QJsonArray records = ReadDbf(OutFile(name)).value(QStringLiteral("records")).toArray();
        ASSERT_FALSE(records.isEmpty());
        const QJsonObject first = records.first().toObject();
        EXPECT_EQ(first.value(QStringLiteral("CLIENT")).toString(),
                  Scalar(QStringLiteral("SELECT C.NAME FROM CARD K JOIN CLIENT C ON C.ID = K.CLIENT_ID WHERE K.NAME = ?"),
                         {first.value(QStringLiteral("CARD_NUM")).toVariant().toLongLong()})
                      .toString());
    }
}

TEST_F(DbfExportsTest, TheListsOfTheWindowRestrictTheRows)
{
    // With clients 1–3 and points of sale 1 and 2 in the lists, the export must write exactly the
    // servicing lines that pass both filters in the period.
    const QList<int> clients = {1, 2, 3};
    AddToList(QStringLiteral("CLIENT"), clients);
    AddToList(QStringLiteral("POS"), {1, 2});
    Module<TDBFCardBonusTrn>(kGuidTrn, QStringLiteral("trn.dbf"))->Prepare();
    const QJsonObject table = ReadDbf(OutFile(QStringLiteral("trn.dbf")));
    EXPECT_EQ(table.value(QStringLiteral("records")).toArray().size(),
              Scalar(QStringLiteral("SELECT COUNT(*) FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD "
                                    "WHERE K.CLIENT_ID IN (1, 2, 3) AND L.ID_POS IN (1, 2) AND L.DATEOF BETWEEN ? AND ?"),
                     {kFromText, kToText})
                  .toInt());
    // Each written row must also carry one of the listed POS values, not just the right number of
    // rows.
    for (const QJsonValue &record : table.value(QStringLiteral("records")).toArray())
        EXPECT_TRUE(QList<int>({1, 2}).contains(record.toObject().value(QStringLiteral("POS")).toInt()));
}

// --- the layout ---

TEST_F(DbfExportsTest, LayoutRowsMapOntoTheDbfColumns)
{
    // Only the C column keeps its layout width. Numeric columns get the width of their mapped
    // type: "12" becomes N(18,0), "12, 2" and "10, 0" become N(16,2), and "12, 4" and the
    // unreadable "10, x" become N(18,9). The unmarked BONUS_ACC is absent from the header.
    const QString c = QStringLiteral("C");
    const QString n = QStringLiteral("N");
    SetLayout(kGuidTrn, {{QStringLiteral("SERVICE"), c, QStringLiteral("20"), 1},
                         {QStringLiteral("CARD_NUM"), n, QStringLiteral("12"), 1},
                         {QStringLiteral("PRICE"), n, QStringLiteral("12, 2"), 1},
                         {QStringLiteral("AMOUNT"), n, QStringLiteral("12, 4"), 1},
                         {QStringLiteral("DATEOF"), QStringLiteral("D"), QStringLiteral("8"), 1},
                         {QStringLiteral("POS"), n, QStringLiteral("10, 0"), 1},
                         {QStringLiteral("DISCOUNT"), n, QStringLiteral("10, x"), 1},
                         {QStringLiteral("BONUS_ACC"), n, QStringLiteral("12, 2"), 0}});
    Module<TDBFCardBonusTrn>(kGuidTrn, QStringLiteral("map.dbf"))->Prepare();
    const QJsonObject table = ReadDbf(OutFile(QStringLiteral("map.dbf")));
    const QJsonArray expected = QJsonDocument::fromJson(R"([["SERVICE","C",20,0],["CARD_NUM","N",18,0],
        ["PRICE","N",16,2],["AMOUNT","N",18,9],["DATEOF","D",8,0],["POS","N",16,2],["DISCOUNT","N",18,9]])")
                                    .array();
    EXPECT_EQ(table.value(QStringLiteral("fields")).toArray(), expected);

    // The comparison takes the first servicing line by DATEOF and then ID. SERVICE is cut to its
    // 20 characters, PRICE is checked to two decimals and AMOUNT to nine, and only the date part
    // of DATEOF is compared.
    const TOraRowSet first = m_session->Select(
        QStringLiteral("SELECT S.NAME, L.CARD, L.BASE_PRICE, L.AMOUNT, L.DATEOF FROM SERVICING_LINE L "
                       "JOIN SERVICE S ON S.ID = L.ID_SERVICE WHERE L.DATEOF BETWEEN ? AND ? ORDER BY L.DATEOF, L.ID"),
        {kFromText, kToText});
    const QJsonObject record = table.value(QStringLiteral("records")).toArray().first().toObject();
    EXPECT_EQ(record.value(QStringLiteral("SERVICE")).toString(), first.Rows.first().at(0).toString().left(20));
    EXPECT_EQ(record.value(QStringLiteral("CARD_NUM")).toVariant().toLongLong(), first.Rows.first().at(1).toLongLong());
    EXPECT_NEAR(record.value(QStringLiteral("PRICE")).toDouble(), first.Rows.first().at(2).toDouble(), 0.005);
    EXPECT_NEAR(record.value(QStringLiteral("AMOUNT")).toDouble(), first.Rows.first().at(3).toDouble(), 1e-9);
    EXPECT_EQ(record.value(QStringLiteral("DATEOF")).toString(), first.Rows.first().at(4).toDateTime().date().toString(Qt::ISODate));
}

TEST_F(DbfExportsTest, FieldTypesOfTheLayoutTexts)
{
    // The length text decides the numeric type. With no comma the type depends on FUseLargeint
    // (Largeint or Integer). Zero to two decimals give Currency, with or without a space after the
    // comma. Three, four or an unreadable count give Float. D gives Date, and an unknown type
    // letter falls back to String.
    const auto module = Module<TDBFCardBonusTrn>(kGuidTrn, QStringLiteral("x.dbf"));
    struct TCase {
        const char *Type;
        const char *Length;
        bool Largeint;
        TFieldType Expected;
    };
    const TCase cases[] = {{"C", "20", true, ftString},     {"N", "12", true, ftLargeint},   {"N", "12", false, ftInteger},
                           {"N", "12, 2", true, ftCurrency}, {"N", "12,1", true, ftCurrency}, {"N", "10, 0", true, ftCurrency},
                           {"N", "12, 4", true, ftFloat},    {"N", "12, 3", true, ftFloat},   {"N", "10, x", true, ftFloat},
                           {"D", "8", true, ftDate},         {"X", "5", true, ftString}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Type) + " " + c.Length);
        module->FUseLargeint = c.Largeint;
        EXPECT_EQ(module->ExportFieldDataType(QLatin1String(c.Type), QLatin1String(c.Length)), c.Expected);
    }
}

// --- writing nothing ---

TEST_F(DbfExportsTest, EachExportCallsItsProcedureWithThePeriodAndWritesNothingWithoutRows)
{
    // Each export calls its own procedure, and the output cursor is named P_DATA_SET or DATASET.
    struct TCase {
        const char *Proc;
        const char *Cursor;
        QString Guid;
    };
    const TCase cases[] = {{"BONUS_CARD", "P_DATA_SET", kGuidCard},
                           {"BONUS_CARD_WR_OFF", "P_DATA_SET", kGuidWrOff},
                           {"GET_BONUS_TRN", "DATASET", kGuidTrn}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Proc);
        // "WHERE 0" is false, so the cursor opens with no rows.
        TExportProcDouble proc(QLatin1String(c.Proc), QLatin1String(c.Cursor), QStringLiteral("SELECT 1 AS X WHERE 0"));
        TDataModulePtr<TDBFExport_QEL> module;
        // The GUID picks which module subclass the case builds.
        if (c.Guid == kGuidCard)
            module.reset(Module<TDBFCardClient_QEL>(c.Guid, QStringLiteral("none.dbf")).release());
        else if (c.Guid == kGuidWrOff)
            module.reset(Module<TDBFCardBonusWrOff>(c.Guid, QStringLiteral("none.dbf")).release());
        else
            module.reset(Module<TDBFCardBonusTrn>(c.Guid, QStringLiteral("none.dbf")).release());
        module->Prepare();
        ASSERT_EQ(proc.Starts.size(), 1);
        EXPECT_EQ(proc.Starts.first(), kFrom);
        EXPECT_EQ(proc.Ends.first(), kTo);
        // With no rows, the export clears FExportFileName and reports IsEmpty, and no file
        // appears, not even an empty table.
        EXPECT_TRUE(module->FExportFileName.isEmpty());
        EXPECT_TRUE(module->IsEmpty());
        EXPECT_TRUE(QDir(m_out.path()).isEmpty());
    }
}

// The first row is all NULL and the second holds zeros, an empty text and a date. This separates a
// blank cell from a written zero.
TEST_F(DbfExportsTest, NullsStayBlankAndZerosAreWritten)
{
    SetLayout(kGuidTrn, {{QStringLiteral("CARD_NUM"), QStringLiteral("N"), QStringLiteral("12"), 1},
                         {QStringLiteral("DATEOF"), QStringLiteral("D"), QStringLiteral("8"), 1},
                         {QStringLiteral("SERVICE"), QStringLiteral("C"), QStringLiteral("10"), 1},
                         {QStringLiteral("PRICE"), QStringLiteral("N"), QStringLiteral("12, 2"), 1},
                         {QStringLiteral("AMOUNT"), QStringLiteral("N"), QStringLiteral("12, 3"), 1}});
    TExportProcDouble proc(QStringLiteral("GET_BONUS_TRN"), QStringLiteral("DATASET"),
                           QStringLiteral("SELECT NULL AS CARD_NUM, NULL AS DATEOF, NULL AS SERVICE, NULL AS PRICE, "
                                          "NULL AS AMOUNT UNION ALL SELECT 0, '2026-11-02 10:00:00', '', 0, 0"));
    Module<TDBFCardBonusTrn>(kGuidTrn, QStringLiteral("nulls.dbf"))->Prepare();
    const QJsonArray records = ReadDbf(OutFile(QStringLiteral("nulls.dbf"))).value(QStringLiteral("records")).toArray();
    ASSERT_EQ(records.size(), 2);
    const QJsonObject blank = records.at(0).toObject();
    const QJsonObject zero = records.at(1).toObject();
    for (const char *column : {"CARD_NUM", "DATEOF", "PRICE", "AMOUNT"}) {
        SCOPED_TRACE(column);
        // dbfread returns None for a blank N or D cell, while a blank C cell reads as empty text,
        // checked below.
        EXPECT_TRUE(blank.value(QLatin1String(column)).isNull());
    }
    EXPECT_EQ(blank.value(QStringLiteral("SERVICE")).toString(), QString());
    // The -1 defaults would show up if a zero had been left blank.
    EXPECT_EQ(zero.value(QStringLiteral("CARD_NUM")).toInt(-1), 0);
    EXPECT_EQ(zero.value(QStringLiteral("PRICE")).toDouble(-1), 0.0);
    EXPECT_EQ(zero.value(QStringLiteral("AMOUNT")).toDouble(-1), 0.0);
    // Only the date part of the 10:00 time is kept in the D column.
    EXPECT_EQ(zero.value(QStringLiteral("DATEOF")).toString(), QStringLiteral("2026-11-02"));
}

// Whole numbers reach a number column as they read: right-aligned, a sign,
// no decimals; a character column takes their text.
TEST_F(DbfExportsTest, WholeNumbersAreWrittenAsTheirText)
{
    // By the mapping above, "12" gives an N(18,0) column. POS is text of width 6, so each record
    // is 1 deletion byte + 18 + 6 = 25 bytes.
    SetLayout(kGuidTrn, {{QStringLiteral("CARD_NUM"), QStringLiteral("N"), QStringLiteral("12"), 1},
                         {QStringLiteral("POS"), QStringLiteral("C"), QStringLiteral("6"), 1}});
    TExportProcDouble proc(QStringLiteral("GET_BONUS_TRN"), QStringLiteral("DATASET"),
                           QStringLiteral("SELECT -42 AS CARD_NUM, 7 AS POS UNION ALL SELECT 999999999999999999, 1234567 "
                                          "UNION ALL SELECT 0, -5"));
    Module<TDBFCardBonusTrn>(kGuidTrn, QStringLiteral("whole.dbf"))->Prepare();
    QFile file(OutFile(QStringLiteral("whole.dbf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 97 = a 32-byte file header, two 32-byte field descriptors and one terminator byte.
    const int header = 32 + 32 * 2 + 1;
    // Numbers are right-aligned in 18: -42 is 15 spaces then "-42", and 0 is 17 spaces then "0".
    // The 18-digit value fills the column exactly. Text is left-aligned and space-padded to 6: "7
    // ", "-5    ", and 1234567 cut to "123456".
    const QByteArray expected = QByteArray(" ") + QByteArray(15, ' ') + "-42" + "7     " // deletion flag, N(18,0), C(6)
                                + " " + "999999999999999999" + "123456"              // a longer text is cut
                                + " " + QByteArray(17, ' ') + "0" + "-5    ";
    EXPECT_EQ(bytes.mid(header, 3 * 25), expected);
}

// --- failures ---

TEST_F(DbfExportsTest, AFailedExportLeavesNoFileAndAnOlderFileIntact)
{
    const QString name = QStringLiteral("trn.dbf");
    const QByteArray older("an older export");
    struct TCase {
        const char *Name;
        QString Sql;      // the cursor of GET_BONUS_TRN
        QString Length;   // the length of the SERVICE column
        const char *Error;
    };
    // Each case must fail with a message naming the column, or the unreadable length text.
    const TCase cases[] = {
        {"a cursor column missing", QStringLiteral("SELECT 1 AS CARD_NUM UNION ALL SELECT 2"), QStringLiteral("10"),
         "SERVICE"},
        {"a value the column cannot hold in the second row",
         QStringLiteral("SELECT 1 AS CARD_NUM, 'a' AS SERVICE UNION ALL SELECT 1e20, 'b'"), QStringLiteral("10"),
         "CARD_NUM"},
        {"a character length that is no number", QStringLiteral("SELECT 1 AS CARD_NUM, 'a' AS SERVICE"),
         QStringLiteral("ten"), "ten"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case runs once into an empty folder and once over an older file of the same name.
        for (const bool olderFile : {false, true}) {
            // The folder is emptied and recreated each round, so files from an earlier round
            // cannot affect the listing.
            QDir(m_out.path()).removeRecursively();
            QDir().mkpath(m_out.path());
            if (olderFile) {
                QFile file(OutFile(name));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(older);
            }
            SetLayout(kGuidTrn, {{QStringLiteral("CARD_NUM"), QStringLiteral("N"), QStringLiteral("12"), 1},
                                 {QStringLiteral("SERVICE"), QStringLiteral("C"), c.Length, 1}});
            TExportProcDouble proc(QStringLiteral("GET_BONUS_TRN"), QStringLiteral("DATASET"), c.Sql);
            auto module = Module<TDBFCardBonusTrn>(kGuidTrn, name);
            try {
                module->Prepare();
                ADD_FAILURE() << "no error";
            } catch (const Exception &e) {
                EXPECT_TRUE(e.message().contains(QLatin1String(c.Error))) << e.message().toStdString();
            }
            // The module is destroyed before the folder is listed, so whatever its destruction
            // leaves or removes is what gets checked.
            module.reset();
            const QStringList left = QDir(m_out.path()).entryList(QDir::Files);
            // Either nothing is left, or only the older file, byte for byte unchanged.
            EXPECT_EQ(left, olderFile ? QStringList{name} : QStringList{});
            if (olderFile) {
                EXPECT_EQ(ReadFile(OutFile(name)), older);
            }
        }
    }
}

// A cancel of the run (the progress window's stop) pressed while the table
// is written ends the export with the user break: the table is never
// finished, and an older file of the name stays as it was. The press comes
// from inside the writing: at a beat while the cursor stands past its first row.
TEST_F(DbfExportsTest, ACancelWhileTheTableIsWrittenLeavesNoFileAndTheOlderFileIntact)
{
    const QString name = QStringLiteral("trn.dbf");
    const QByteArray older("an older export");
    {
        QFile file(OutFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(older);
    }
    SetLayout(kGuidTrn, {{QStringLiteral("CARD_NUM"), QStringLiteral("N"), QStringLiteral("12"), 1},
                         {QStringLiteral("SERVICE"), QStringLiteral("C"), QStringLiteral("10"), 1}});
    // 6000 rows keep the writing going over several beats, so the stop lands mid-table.
    TExportProcDouble proc(QStringLiteral("GET_BONUS_TRN"), QStringLiteral("DATASET"),
                           QStringLiteral("WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < 6000) "
                                          "SELECT X AS CARD_NUM, 'a' AS SERVICE FROM N"));
    auto module = Module<TDBFCardBonusTrn>(kGuidTrn, name);
    bool pressed = false;
    const TLongWorkBeat kept = SetLongWorkBeat([&] {
        // The cursor may be null before Prepare opens it, so it is checked each beat. pressed
        // makes the stop happen only once.
        TOraStoredProc *cursor = module->ExportProc;
        if (!pressed && cursor && cursor->Active() && cursor->RecNo() > 1) {
            pressed = true;
            AskLongWorkStop(true);
        }
    });
    // The previous beat handler is restored and the stop request cleared afterwards, so later
    // tests run with neither.
    EXPECT_TRUE(EndsWithUserBreak([&] { module->Prepare(); })) << "the table was written whole";
    SetLongWorkBeat(kept);
    AskLongWorkStop(false);
    EXPECT_TRUE(pressed);
    module.reset();
    // Hidden files are listed too, so a leftover temporary file would also be caught.
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    EXPECT_EQ(ReadFile(OutFile(name)), older);
}

TEST_F(DbfExportsTest, ALayoutWithoutMarkedRowsIsRefusedBeforeTheProcedure)
{
    // The first round unmarks every row; the second deletes them all.
    for (const bool noRows : {false, true}) {
        SCOPED_TRACE(noRows ? "no layout rows" : "no row marked");
        if (noRows)
            m_session->Execute(QStringLiteral("DELETE FROM EXPORT_DATA_FIELD WHERE GUID_REPORT = ?"), {kGuidWrOff});
        else
            m_session->Execute(QStringLiteral("UPDATE EXPORT_DATA_FIELD SET TO_EXPORT = 0 WHERE GUID_REPORT = ?"),
                               {kGuidWrOff});
        TExportProcDouble proc(QStringLiteral("BONUS_CARD_WR_OFF"), QStringLiteral("P_DATA_SET"),
                               QStringLiteral("SELECT 1 AS CARD_NUM"));
        auto module = Module<TDBFCardBonusWrOff>(kGuidWrOff, QStringLiteral("wroff.dbf"));
        try {
            module->Prepare();
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            // The refusal names the caller, the module title set in Module ("Выгрузка") and the
            // report GUID.
            EXPECT_TRUE(e.message().startsWith(QLatin1String("TEXLBaseExport_QEL.Prepare: ")));
            EXPECT_TRUE(e.message().contains(QStringLiteral("Выгрузка"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(kGuidWrOff));
        }
        // The refusal comes before the procedure runs, so the double records no call and no file
        // exists.
        EXPECT_TRUE(proc.Starts.isEmpty());
        EXPECT_TRUE(QDir(m_out.path()).isEmpty());
    }
}

// --- the layout writers of the package ---

TEST_F(DbfExportsTest, TheLayoutWritersUpdateOneRowAndRefuseWhatTheyCannotName)
{
    // The package is called directly to exercise the layout writers themselves.
    TOraPackage pack;
    pack.SetSession(m_session.get());
    pack.SetPackageName(kSchema + QStringLiteral(".QEL_EXPORT_DATA_PACK"));
    const auto row = [this](int pos) {
        return m_session->Select(QStringLiteral("SELECT FIELD_TYPE, FIELD_LENGTH, FIELD_DESC, TO_EXPORT FROM V_VDQEL_EXPORT_DATA "
                                                "WHERE GUID_REPORT = ? AND FIELD_POS = ?"),
                                 {kGuidTrn, pos})
            .Rows.value(0);
    };
    // SET_TO_EXPORT takes GUID, position and flag. Here it marks position 10.
    pack.CallProcedure(QStringLiteral("SET_TO_EXPORT"), {kGuidTrn, 10, 1});
    EXPECT_EQ(row(10).at(3).toInt(), 1);
    // UPD_FIELD_EXPORT_DATA_FILE takes GUID, position, type, length, description and flag. The
    // numeric arguments are passed as doubles.
    pack.CallProcedure(QStringLiteral("UPD_FIELD_EXPORT_DATA_FILE"),
                       {kGuidTrn, 5.0, QStringLiteral("N"), QStringLiteral("12, 4"), QStringLiteral("Объём"), 0.0});
    EXPECT_EQ(row(5), (QVariantList{QStringLiteral("N"), QStringLiteral("12, 4"), QStringLiteral("Объём"), 0}));
    // Position 4 keeps its mark, so the update changed only position 5.
    EXPECT_EQ(row(4).at(3).toInt(), 1);

    struct TCase {
        const char *Proc;
        QVariantList Args;
        const char *Named;
    };
    // Each refused call must name the unknown position or GUID, or quote the invalid flag or type
    // it was given.
    const TCase cases[] = {
        {"SET_TO_EXPORT", {kGuidTrn, 99, 1}, "99"},
        {"SET_TO_EXPORT", {QStringLiteral("NO-SUCH-GUID"), 1, 1}, "NO-SUCH-GUID"},
        {"SET_TO_EXPORT", {kGuidTrn, 1, 2}, "\"2\""},
        {"UPD_FIELD_EXPORT_DATA_FILE", {kGuidTrn, 1.0, QStringLiteral("X"), QStringLiteral("5"), QStringLiteral("d"), 1.0},
         "\"X\""},
        {"UPD_FIELD_EXPORT_DATA_FILE", {kGuidTrn, 1.0, QStringLiteral("N"), QStringLiteral("5"), QStringLiteral("d"), 3.0},
         "\"3\""},
        {"UPD_FIELD_EXPORT_DATA_FILE", {kGuidTrn, 42.0, QStringLiteral("C"), QStringLiteral("5"), QStringLiteral("d"), 1.0},
         "42"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Proc) + " " + c.Named);
        try {
            pack.CallProcedure(QLatin1String(c.Proc), c.Args);
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.Named))) << e.message().toStdString();
        }
    }
    // The refused calls at position 1 left that row as it was.
    EXPECT_EQ(row(1), (QVariantList{QStringLiteral("N"), QStringLiteral("12"), QStringLiteral("Графический номер карты"), 1}));
}

} // namespace
