#include "OraTestSchema.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraStoredProc.h"
#include "rtl/LongWork.h"
#include "rtl/testing/UserBreak.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <utility>

class OraQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = db.Open();
        query.SetName("OraQuery1");
        query.SetSession(session.get());
    }
    TestDatabase db;
    std::unique_ptr<TOraSession> session;
    TOraQuery query;
};

TEST_F(OraQueryTest, MacrosAndParametersIncludingTheSpacedForm)
{
    query.SetSQL({"SELECT * FROM &shema.v_group", "where &shema.v_group.Who=: pWHO ", "&ORDER &FIELD"});
    EXPECT_EQ(query.MacroCount(), 3);
    ASSERT_EQ(query.ParamCount(), 1);
    EXPECT_TRUE(query.ParamByName("PWHO").IsNull());
    query.MacroByName("SHEMA").SetValue("QEL");
    query.MacroByName("order").SetValue("ORDER BY");
    query.MacroByName("Field").SetValue("NAME DESC");
    query.ParamByName("pwho").SetAsInteger(10);
    EXPECT_EQ(query.FinalSQL(), QString("SELECT * FROM QEL.v_group\nwhere QEL.v_group.Who=: pWHO \nORDER BY NAME DESC"));
    query.Open();
    ASSERT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.FieldByName("NAME")->AsString(), QString("Beta"));

    // Values kept when the text changes; new text, new macros.
    query.SetSQL({"SELECT COUNT(*) AS N FROM &shema.v_group WHERE WHO = :PWHO"});
    EXPECT_EQ(query.ParamByName("PWHO").AsInteger(), 10);
    EXPECT_EQ(query.MacroByName("shema").Value(), QString("QEL"));
    EXPECT_EQ(query.FindMacro("FIELD"), nullptr);
    EXPECT_THROW(query.MacroByName("FIELD"), EDatabaseError);
    query.MacroByName("shema").SetActive(false);
    EXPECT_EQ(query.FinalSQL(), QString("SELECT COUNT(*) AS N FROM .v_group WHERE WHO = :PWHO"));
}

TEST_F(OraQueryTest, InjectionThroughMacroOrFilterIsRefused)
{
    query.SetSQL({"SELECT ID FROM &shema.CLIENT &ORDER &FIELD"});
    EXPECT_THROW(query.MacroByName("shema").SetValue("QEL.CLIENT; DELETE FROM QEL.CLIENT; --"), EOraError);
    EXPECT_THROW(query.MacroByName("FIELD").SetValue("ID, (SELECT NAME FROM QEL.SETTINGS)"), EOraError);
    EXPECT_THROW(query.SetFilterSQL("1=1; DELETE FROM CLIENT"), EOraError);
    EXPECT_THROW(query.SetFilterSQL("ID IN (SELECT ID FROM SETTINGS)"), EOraError);
    EXPECT_TRUE(query.MacroByName("shema").Value().isEmpty());
    EXPECT_TRUE(query.FilterSQL().isEmpty());

    // A filter value is bound: quotes in it are data, not SQL.
    query.MacroByName("shema").SetValue("QEL");
    query.SetFilterSQL("NAME = :P_NAME");
    query.ParamByName("P_NAME").SetAsString("x' OR '1'='1");
    query.Open();
    EXPECT_EQ(query.RecordCount(), 0);
}

TEST_F(OraQueryTest, ServerSideFilterJoinsTheWhereClause)
{
    query.SetSQL({"SELECT ID, NAME FROM QEL.CLIENT WHERE WHO = :W", "ORDER BY ID"});
    query.ParamByName("W").SetAsInteger(10);
    query.Open();
    EXPECT_EQ(query.RecordCount(), 2);
    query.SetFilterSQL("NAME LIKE :MASK");
    EXPECT_TRUE(query.Active()); // the open set ran again, with a null mask
    EXPECT_EQ(query.RecordCount(), 0);
    query.ParamByName("MASK").SetAsString("B%");
    query.Refresh();
    EXPECT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(query.FieldByName("ID")->AsInteger(), 2);
    query.SetFilterSQL(QString());
    EXPECT_EQ(query.RecordCount(), 2);
}

TEST_F(OraQueryTest, OracleDialectAndTypes)
{
    query.SetSQL({"SELECT ID, DECODE(BONUS, NULL, '-', '+') AS RCHECK, NVL(BONUS, 0) AS B, DATEOF,",
                  "       TRUNC(DATEOF) AS D, TO_CHAR(DATEOF, 'DD.MM.YYYY HH24:MI') AS T, QEL.TEST_USER AS U,",
                  "       QEL.TEST_REQUEST('A', NAME) AS R, TRUNC(7.9) AS I",
                  "FROM QEL.CLIENT WHERE DATEOF >= :D1 OR DATEOF IS NULL ORDER BY \"ID\""});
    query.ParamByName("D1").SetAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    query.Open();
    ASSERT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.FieldByName("ID")->AsInteger(), 2);
    EXPECT_EQ(query.FieldByName("RCHECK")->AsString(), QString("-"));
    EXPECT_EQ(query.FieldByName("B")->AsFloat(), 0.0);
    EXPECT_EQ(query.FieldByName("DATEOF")->DataType(), ftDateTime);
    EXPECT_EQ(query.FieldByName("DATEOF")->AsDateTime(), QDateTime(QDate(2024, 3, 2), QTime(0, 0)));
    EXPECT_EQ(query.FieldByName("D")->DataType(), ftDateTime);
    EXPECT_EQ(query.FieldByName("T")->AsString(), QString("02.03.2024 00:00"));
    EXPECT_EQ(query.FieldByName("U")->AsString(), QString("tester"));
    EXPECT_EQ(query.FieldByName("R")->AsString(), QString("A/Beta"));
    EXPECT_EQ(query.FieldByName("I")->AsInteger(), 7);
    query.Next();
    EXPECT_EQ(query.FieldByName("RCHECK")->AsString(), QString("+"));
    EXPECT_TRUE(query.FieldByName("DATEOF")->IsNull());

    TOraQuery dual;
    dual.SetSession(session.get());
    dual.SetSQL({"SELECT '' as X, TRUNC(SYSDATE) AS D FROM sys.dual", "where rownum <=1 "});
    dual.Open();
    EXPECT_EQ(dual.FieldByName("D")->AsDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));

    // Dates kept in plain TEXT columns, as the server's tables keep them.
    session->Execute("CREATE TEMP TABLE T_DATES(D TEXT, EMPTY_DATE TEXT, NOTE TEXT)", {});
    session->Execute("INSERT INTO T_DATES VALUES ('2024-05-06 07:08:09', NULL, '2024-05-06 x')", {});
    TOraQuery dates;
    dates.SetSession(session.get());
    dates.SetSQL({"SELECT * FROM T_DATES"});
    dates.Open();
    EXPECT_EQ(dates.FieldByName("D")->AsDateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    EXPECT_EQ(dates.FieldByName("EMPTY_DATE")->DataType(), ftDateTime);
    EXPECT_EQ(dates.FieldByName("NOTE")->DataType(), ftString);

    TOraQuery big;
    big.SetSession(session.get());
    big.SetSQL({"SELECT NAME FROM QEL.CARD ORDER BY NAME"});
    big.Open();
    EXPECT_EQ(big.FieldByName("NAME")->DataType(), ftLargeint);
    EXPECT_EQ(big.FieldByName("NAME")->AsVariant().toLongLong(), 7000000000001LL);
    EXPECT_EQ(big.RecordCount(), 3);
    big.Close();
    big.SetSQL({"SELECT NAME FROM QEL.CARD WHERE ROWNUM < 3 AND STATE = 'OK'"});
    big.Open();
    EXPECT_EQ(big.RecordCount(), 2);
}

TEST_F(OraQueryTest, ErrorsCarryTheServerTextAndTheComponent)
{
    query.SetSQL({"SELECT * FROM QEL.NO_SUCH_VIEW"});
    try {
        query.Open();
        FAIL();
    } catch (const EOraError &e) {
        EXPECT_TRUE(e.message().startsWith("TOraQuery.Open: OraQuery1: no such table")) << e.message().toStdString();
    }
    EXPECT_FALSE(query.Active());
    EXPECT_THROW(query.Prepare(), EOraError);
    EXPECT_FALSE(query.Prepared());
}

TEST_F(OraQueryTest, PrepareRefreshExecSqlAndPlsqlBlocks)
{
    query.SetSQL({"SELECT ID FROM QEL.CLIENT"});
    query.Prepare();
    EXPECT_TRUE(query.Prepared());
    EXPECT_FALSE(query.IsPLSQL());
    query.Open();
    EXPECT_EQ(query.RecordCount(), 3);

    TOraQuery exec;
    exec.SetSession(session.get());
    exec.SetSQL({"INSERT INTO QEL.CLIENT(ID, NAME, WHO) VALUES (:ID, :NAME, 30)"});
    exec.ParamByName("ID").SetAsInteger(4);
    exec.ParamByName("NAME").SetAsString("Delta");
    exec.ExecSQL();
    EXPECT_EQ(exec.RowsAffected(), 1);
    query.Refresh();
    EXPECT_EQ(query.RecordCount(), 4);

    TOraQuery block;
    block.SetSession(session.get());
    block.SetSQL({"begin", "  QEL.TEST_PACK.LOG(:TEXT);", "end;"});
    EXPECT_TRUE(block.IsPLSQL());
    block.ParamByName("TEXT").SetAsString("from a block");
    block.ExecSQL();
    EXPECT_EQ(session->Select("SELECT TEXT FROM QEL.LOG", {}).Rows.at(0).at(0).toString(), QString("from a block"));
}

TEST_F(OraQueryTest, MasterDetailByParameters)
{
    TOraQuery master;
    master.SetSession(session.get());
    master.SetSQL({"SELECT ID FROM QEL.CLIENT ORDER BY ID"});
    TDataSource source;
    source.SetDataSet(&master);
    query.SetSQL({"SELECT NAME FROM QEL.CARD WHERE CLIENT_ID = :ID ORDER BY NAME"});
    query.SetMasterSource(&source);
    master.Open();
    query.Open();
    EXPECT_EQ(query.RecordCount(), 2);
    master.Next();
    EXPECT_EQ(query.RecordCount(), 0);
    master.Next();
    ASSERT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(query.FieldByName("NAME")->AsVariant().toLongLong(), 7000000000003LL);
}

TEST_F(OraQueryTest, TextsFetchedAgainAreNotCut)
{
    query.SetSQL({"SELECT NAME || :SUFFIX AS N, NAME FROM QEL.CLIENT WHERE ID = 1"});
    query.ParamByName("SUFFIX").SetAsString("");
    query.Open();
    EXPECT_EQ(query.FieldByName("NAME")->Size(), 40); // VARCHAR2(40)
    query.ParamByName("SUFFIX").SetAsString(" with a much longer tail");
    query.Refresh();
    EXPECT_EQ(query.FieldByName("N")->AsString(), QString("Alpha with a much longer tail"));
}

TEST_F(OraQueryTest, NumbersStayInvariantUnderARussianLocale)
{
    const QLocale previous;
    std::setlocale(LC_ALL, "ru_RU.UTF-8");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    query.SetSQL({"SELECT TO_CHAR(BONUS) AS T, BONUS * :K AS B FROM QEL.CLIENT WHERE BONUS > :MIN ORDER BY ID"});
    query.ParamByName("K").SetAsFloat(2.5);
    query.ParamByName("MIN").SetAsString("2.5"); // text compared as a number by the server
    query.Open();
    QLocale::setDefault(previous);
    std::setlocale(LC_ALL, "C");
    ASSERT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(query.FieldByName("T")->AsString(), QString("7.25"));
    EXPECT_DOUBLE_EQ(query.FieldByName("B")->AsFloat(), 18.125);
    TOraParam p("P");
    p.SetAsFloat(1234.5);
    EXPECT_EQ(p.AsString(), QString("1234.5"));
}

namespace {

// A data set whose rows come from a row set the test keeps or lets go of.
class TGivenRowsSet : public TOraDataSet {
public:
    std::shared_ptr<TOraRowSet> Given;
    std::weak_ptr<const TOraRowSet> Handed;

protected:
    TOraRowSetPtr FetchRows() override
    {
        TOraRowSetPtr rows = Given;
        Handed = rows;
        Given.reset();
        return rows;
    }
};

TOraRowSet ThreeRows()
{
    TOraRowSet rows;
    rows.Columns = {{"ID", TOraDataType::Integer, 0}, {"NAME", TOraDataType::String, 10}};
    for (int i = 1; i <= 3; ++i) rows.Rows.append(QVariantList{i, QStringLiteral("row %1").arg(i)});
    return rows;
}

} // namespace

// The rows of a result go into the set's store; a row set someone else still
// holds (a cursor handed on) keeps every row, one nobody holds is gone.
TEST(OraRowsTaken, ASharedRowSetStaysWholeAndAnUnsharedOneIsFreed)
{
    TGivenRowsSet shared;
    const auto kept = std::make_shared<TOraRowSet>(ThreeRows());
    shared.Given = kept;
    shared.Open();
    EXPECT_EQ(shared.RecordCount(), 3);
    ASSERT_EQ(kept->Rows.size(), 3);
    EXPECT_EQ(kept->Rows[2], (QVariantList{3, QStringLiteral("row 3")}));
    shared.Last();
    EXPECT_EQ(shared.FieldByName("NAME")->AsString(), QStringLiteral("row 3"));

    TGivenRowsSet alone;
    alone.Given = std::make_shared<TOraRowSet>(ThreeRows());
    alone.Open();
    EXPECT_TRUE(alone.Handed.expired());
    EXPECT_EQ(alone.RecordCount(), 3);
    alone.Last();
    EXPECT_EQ(alone.FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(alone.FieldByName("NAME")->AsString(), QStringLiteral("row 3"));
}

namespace {

// Rows of every kind of value a fetch keeps: whole numbers of 64 bits, floats,
// texts repeated and distinct (Cyrillic, empty), bytes, dates and nulls.
std::shared_ptr<TOraRowSet> MixedRows(TOraSession &session, int count)
{
    session.Execute("CREATE TEMP TABLE T_MIX(ID INTEGER, BIG INTEGER, AMOUNT NUMBER, NAME VARCHAR2(20), "
                    "NOTE VARCHAR2(5), DATA BLOB, DAY DATE, ANY_DATE TEXT)",
                    {});
    for (int i = 0; i < count; ++i)
        session.Execute("INSERT INTO T_MIX VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                        {i, 5000000000LL + i, i % 3 == 0 ? QVariant() : QVariant(i * 0.5),
                         i % 2 ? QStringLiteral("Мойка") : QStringLiteral("АИ-95 № %1").arg(i),
                         i % 5 == 0 ? QString("") : QStringLiteral("n%1").arg(i), QByteArray("\x00\xff", 2),
                         QDateTime(QDate(2026, 11, 1 + i % 3), QTime(i % 24, 0)),
                         i == 1 ? QStringLiteral("no date") : QStringLiteral("2026-11-02")});
    return std::make_shared<TOraRowSet>(session.Select("SELECT * FROM T_MIX ORDER BY ID", {}));
}

} // namespace

// A fetched result stays column by column until someone reads its rows as a
// list; a data set takes its values from the columns without making that list,
// with the same field types and values as from the list.
TEST_F(OraQueryTest, AFetchedResultGoesIntoTheStoreFromItsColumns)
{
    const auto fetched = MixedRows(*session, 40);
    ASSERT_TRUE(fetched->Rows.IsColumnWise());
    const auto asList = std::make_shared<TOraRowSet>(*fetched);
    ASSERT_EQ(asList->Rows.List().size(), 40); // this copy is made a list
    EXPECT_FALSE(asList->Rows.IsColumnWise());
    EXPECT_TRUE(fetched->Rows.IsColumnWise());

    TGivenRowsSet fromColumns, fromList;
    fromColumns.Given = fetched;
    fromList.Given = asList;
    fromColumns.Open();
    fromList.Open();
    EXPECT_TRUE(fetched->Rows.IsColumnWise()) << "a row set held elsewhere keeps its columns";
    ASSERT_EQ(fromColumns.RecordCount(), 40);
    ASSERT_EQ(fromColumns.FieldCount(), fromList.FieldCount());
    for (int f = 0; f < fromList.FieldCount(); ++f) {
        EXPECT_EQ(fromColumns.Fields()[f]->DataType(), fromList.Fields()[f]->DataType()) << f;
        EXPECT_EQ(fromColumns.Fields()[f]->Size(), fromList.Fields()[f]->Size()) << f;
    }
    EXPECT_EQ(fromColumns.FieldByName("BIG")->DataType(), ftLargeint);
    EXPECT_EQ(fromColumns.FieldByName("ANY_DATE")->DataType(), ftString); // one text is no date
    for (fromColumns.First(), fromList.First(); !fromList.Eof(); fromColumns.Next(), fromList.Next())
        for (int f = 0; f < fromList.FieldCount(); ++f)
            EXPECT_EQ(fromColumns.Fields()[f]->AsVariant(), fromList.Fields()[f]->AsVariant())
                << fromList.RecNo() << " " << fromList.Fields()[f]->FieldName().toStdString();
    fromColumns.First();
    EXPECT_EQ(fromColumns.FieldByName("NAME")->AsString(), QStringLiteral("АИ-95 № 0"));
    EXPECT_EQ(fromColumns.FieldByName("DAY")->AsDateTime(), QDateTime(QDate(2026, 11, 1), QTime(0, 0)));

    TGivenRowsSet alone;
    alone.Given = std::make_shared<TOraRowSet>(session->Select("SELECT * FROM T_MIX ORDER BY ID", {}));
    alone.Open();
    EXPECT_TRUE(alone.Handed.expired()) << "an unshared row set is let go of";
    EXPECT_EQ(alone.RecordCount(), 40);
}

namespace {

// A result given column by column, with values of every kind, some in
// columns of another type: whole numbers in a float column, floats (halves
// rounded to even) in an integer column, numbers, moments and bytes in a text
// column (the same moment local and in UTC), a moment in another time zone, a
// null moment, empty and Cyrillic
// texts repeated and distinct.
std::shared_ptr<TOraRowSet> ColumnsOfEveryKind()
{
    constexpr int kRows = 2100; // more than two beats of long work
    std::vector<TOraColumnValues> columns(8);
    const QDateTime local(QDate(2026, 11, 2), QTime(10, 30, 15, 250));
    for (int i = 0; i < kRows; ++i) {
        TOraColumnValues &id = columns[0], &big = columns[1], &amount = columns[2], &count = columns[3];
        TOraColumnValues &name = columns[4], &note = columns[5], &any = columns[6], &day = columns[7];
        i % 7 == 3 ? id.AppendNull() : id.AppendInteger(i - 50);
        big.AppendInteger(i == 5 ? -5000000000LL : 5000000000LL + i);
        switch (i % 4) {
        case 0: amount.AppendInteger(i); break;
        case 1: amount.AppendFloat(i * 0.25); break;
        case 2: amount.AppendNull(); break;
        default: amount.AppendFloat(-0.0); break;
        }
        i % 5 == 4 ? count.AppendNull() : count.AppendFloat(i * 0.5 - 3);
        const QByteArray text = (i % 3 == 0 ? QStringLiteral("АИ-95 № %1").arg(i % 11)
                                 : i % 3 == 1 ? QStringLiteral("Мойка")
                                              : QString())
                                    .toUtf8();
        i % 13 == 12 ? name.AppendNull() : name.AppendUtf8(text.constData(), text.size());
        const QByteArray short_ = QStringLiteral("n%1").arg(i % 17).toUtf8();
        note.AppendUtf8(short_.constData(), short_.size());
        switch (i % 6) {
        case 0: any.AppendUtf8("text", 4); break;
        case 1: any.AppendInteger(i * 1000); break;
        case 2: any.AppendFloat(i + 0.125); break;
        case 3: // the same moments, now and then in UTC
            any.AppendDateTime(i % 4 == 3 ? local.addDays(i % 3) : local.addDays(i % 3).toUTC());
            break;
        case 4: any.AppendBytes("\x01\xfe", 2); break;
        default: any.AppendNull(); break;
        }
        switch (i % 5) {
        case 0: day.AppendDateTime(local.addSecs(i)); break;
        case 1: day.AppendDateTime(QDateTime(QDate(2026, 11, 3), QTime(23, 59), Qt::UTC)); break;
        case 2: day.AppendDateTime(QDateTime()); break;
        case 3: day.AppendNull(); break;
        default: day.AppendDateTime(QDateTime(QDate(2026, 11, 1 + i % 3), QTime(0, 0))); break;
        }
    }
    auto rows = std::make_shared<TOraRowSet>();
    rows->Columns = {{"ID", TOraDataType::Integer, 0},   {"BIG", TOraDataType::Integer, 0},
                     {"AMOUNT", TOraDataType::Float, 0}, {"COUNT", TOraDataType::Integer, 0},
                     {"NAME", TOraDataType::String, 4},  {"NOTE", TOraDataType::String, 0},
                     {"ANY", TOraDataType::String, 0},   {"DAY", TOraDataType::DateTime, 0}};
    rows->Rows = TOraRows(std::move(columns), kRows);
    return rows;
}

// Opens ColumnsOfEveryKind's rows three ways: from the list (record by
// record), from columns nobody else holds (let go of once the store holds them) and
// from columns held elsewhere (kept whole); the column fill beats at least as
// often as the list.
void OpenThreeWays(TGivenRowsSet &fromList, TGivenRowsSet &taken, TGivenRowsSet &shared)
{
    const auto asList = ColumnsOfEveryKind();
    ASSERT_EQ(asList->Rows.List().size(), 2100);
    const auto kept = ColumnsOfEveryKind();
    fromList.Given = asList;
    taken.Given = ColumnsOfEveryKind();
    shared.Given = kept;
    int beats = 0;
    const TLongWorkBeat previous = SetLongWorkBeat([&] { ++beats; });
    fromList.Open();
    const int listBeats = std::exchange(beats, 0);
    taken.Open();
    SetLongWorkBeat(previous);
    shared.Open();
    EXPECT_TRUE(taken.Handed.expired());
    EXPECT_TRUE(kept->Rows.IsColumnWise()) << "a row set held elsewhere keeps its columns";
    EXPECT_GE(beats, listBeats) << "the windows are painted as often as record by record";
}

// Every field of every record of `got` as `want` has it: null mark, type,
// value and a moment's time zone.
void ExpectSameRecords(TDataSet &got, TDataSet &want)
{
    ASSERT_EQ(got.RecordCount(), want.RecordCount());
    ASSERT_EQ(got.FieldCount(), want.FieldCount());
    for (got.First(), want.First(); !want.Eof(); got.Next(), want.Next())
        for (int f = 0; f < want.FieldCount(); ++f) {
            const TField *wanted = want.Fields()[f];
            const TField *field = got.Fields()[f];
            const QString where = QStringLiteral("%1 %2").arg(want.RecNo()).arg(wanted->FieldName());
            ASSERT_EQ(field->IsNull(), wanted->IsNull()) << where.toStdString();
            const QVariant a = field->AsVariant();
            const QVariant b = wanted->AsVariant();
            ASSERT_EQ(a.typeId(), b.typeId()) << where.toStdString();
            ASSERT_TRUE(a == b) << where.toStdString() << ": " << a.toString().toStdString() << " against "
                                << b.toString().toStdString();
            if (b.typeId() == QMetaType::QDateTime) {
                ASSERT_EQ(a.toDateTime().timeSpec(), b.toDateTime().timeSpec()) << where.toStdString();
            }
        }
}

} // namespace

// A cancel of the run (the progress window's stop) pressed while a fetched
// result goes into the set, column by column, ends the open with the user
// break at the fill's next beat: the set stays closed without records, and the
// next open takes the whole result. The press comes from inside the fill.
TEST(OraColumnFill, ACancelPressedDuringTheFillEndsTheOpen)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "columns held elsewhere" : "columns let go of");
        const auto kept = ColumnsOfEveryKind();
        TGivenRowsSet set;
        set.Given = held ? kept : ColumnsOfEveryKind();
        int beats = 0;
        const TLongWorkBeat previous = SetLongWorkBeat([&beats] {
            if (++beats == 1)
                AskLongWorkStop(true);
        });
        EXPECT_TRUE(EndsWithUserBreak([&] { set.Open(); })) << "the fill ran to its end after " << beats << " beats";
        SetLongWorkBeat(previous);
        AskLongWorkStop(false);
        EXPECT_FALSE(set.Active());
        EXPECT_EQ(set.RecordCount(), 0);
        set.Given = ColumnsOfEveryKind();
        set.Open();
        EXPECT_EQ(set.RecordCount(), 2100);
    }
}

// Typed columns go straight into the store's columns: the same fields and the
// same values, nulls and moments as the same rows taken one by one, whether
// the set lets go of the columns as it goes or someone else keeps them.
TEST_F(OraQueryTest, TypedColumnsGiveTheStoreTheRecordPathGives)
{
    TGivenRowsSet fromList, taken, shared;
    OpenThreeWays(fromList, taken, shared);
    EXPECT_EQ(taken.FieldByName("COUNT")->DataType(), ftInteger);
    EXPECT_EQ(taken.FieldByName("BIG")->DataType(), ftLargeint);
    EXPECT_EQ(taken.FieldByName("NAME")->Size(), 10); // widened to the longest text
    for (TGivenRowsSet *set : {&taken, &shared}) {
        ASSERT_EQ(set->RecordCount(), fromList.RecordCount());
        ASSERT_EQ(set->FieldCount(), fromList.FieldCount());
        for (int f = 0; f < fromList.FieldCount(); ++f) {
            EXPECT_EQ(set->Fields()[f]->DataType(), fromList.Fields()[f]->DataType()) << f;
            EXPECT_EQ(set->Fields()[f]->Size(), fromList.Fields()[f]->Size()) << f;
        }
        ExpectSameRecords(*set, fromList);
    }
    taken.First();
    EXPECT_FALSE(taken.FieldByName("DAY")->IsNull());
    taken.MoveBy(2);
    EXPECT_TRUE(taken.FieldByName("DAY")->IsNull()) << "a null moment is null";
    taken.First();
    taken.MoveBy(3);
    EXPECT_EQ(taken.FieldByName("COUNT")->AsInteger(), -2) << "-1.5 rounds half to even";
    EXPECT_EQ(taken.FieldByName("AMOUNT")->AsFloat(), 0.0);
    taken.MoveBy(2);
    EXPECT_EQ(taken.FieldByName("COUNT")->AsInteger(), 0) << "0 from -0.0";
}

namespace {

// A set with computed fields over ColumnsOfEveryKind's columns: its own
// persistent fields (some of another type than fetched), calculated and
// lookup fields, and what its OnCalcFields read, call by call.
struct TCalcCase {
    const char *Name;
    void (*Define)(TDataSet &set, TDataSet &titles, QStringList &seen);
};

// What a calculation reads of field `name`: its type and value as text.
QString Seen(TDataSet *set, const char *name)
{
    const TField *field = set->FieldByName(QLatin1String(name));
    const QVariant value = field->AsVariant();
    QString text = QStringLiteral("%1=%2:%3").arg(QLatin1String(name), QLatin1String(value.typeName()), value.toString());
    if (value.typeId() == QMetaType::QDateTime)
        text += QString::number(int(value.toDateTime().timeSpec()));
    return text;
}

const TCalcCase kCalcCases[] = {
    {"CaptionOfIdAndName",
     [](TDataSet &set, TDataSet &, QStringList &seen) {
         set.AddField(QStringLiteral("ID"), ftFloat);
         set.AddField(QStringLiteral("NAME"), ftString, 6); // cut to six
         set.AddField(QStringLiteral("Caption"), ftString, 12, fkCalculated); // cut as well
         set.OnCalcFields = TEvent<TDataSet *>(nullptr, [&seen](TDataSet *s) {
             seen << Seen(s, "ID") + Seen(s, "NAME");
             s->FieldByName(QStringLiteral("Caption"))
                 ->SetAsString(QStringLiteral("[") + s->FieldByName(QStringLiteral("ID"))->AsString() + QStringLiteral("] ")
                               + s->FieldByName(QStringLiteral("NAME"))->AsString());
         });
     }},
    {"SumOfNumbersWithNulls",
     [](TDataSet &set, TDataSet &, QStringList &seen) {
         set.AddField(QStringLiteral("AMOUNT"), ftFloat);
         set.AddField(QStringLiteral("COUNT"), ftInteger); // floats rounded half to even
         set.AddField(QStringLiteral("BIG"), ftLargeint);
         set.AddField(QStringLiteral("Total"), ftFloat, 0, fkCalculated);
         set.OnCalcFields = TEvent<TDataSet *>(nullptr, [&seen](TDataSet *s) {
             seen << Seen(s, "AMOUNT") + Seen(s, "COUNT") + Seen(s, "BIG");
             const TField *amount = s->FieldByName(QStringLiteral("AMOUNT"));
             const TField *count = s->FieldByName(QStringLiteral("COUNT"));
             if (!amount->IsNull() || !count->IsNull())
                 s->FieldByName(QStringLiteral("Total"))->SetAsFloat(amount->AsFloat() + count->AsInteger());
         });
     }},
    {"MomentsAndValuesOfAnyKind",
     [](TDataSet &set, TDataSet &, QStringList &seen) {
         set.AddField(QStringLiteral("DAY"), ftDateTime);
         set.AddField(QStringLiteral("ANY"), ftString, 30);
         set.AddField(QStringLiteral("Shown"), ftString, 60, fkCalculated);
         set.AddField(QStringLiteral("Later"), ftDateTime, 0, fkCalculated);
         set.OnCalcFields = TEvent<TDataSet *>(nullptr, [&seen](TDataSet *s) {
             seen << Seen(s, "DAY") + Seen(s, "ANY");
             const TField *day = s->FieldByName(QStringLiteral("DAY"));
             s->FieldByName(QStringLiteral("Shown"))->SetAsString(day->AsString() + u'|' + s->FieldByName(QStringLiteral("ANY"))->AsString());
             if (!day->IsNull())
                 s->FieldByName(QStringLiteral("Later"))->SetAsDateTime(day->AsDateTime().addDays(1));
         });
     }},
    {"LookupAndACalculationOfIt",
     [](TDataSet &set, TDataSet &titles, QStringList &seen) {
         set.AddField(QStringLiteral("NOTE"), ftString, 5);
         TField *title = set.AddField(QStringLiteral("Title"), ftString, 8, fkLookup);
         title->SetLookupDataSet(&titles);
         title->SetKeyFields(QStringLiteral("NOTE"));
         title->SetLookupKeyFields(QStringLiteral("CODE"));
         title->SetLookupResultField(QStringLiteral("TITLE"));
         set.AddField(QStringLiteral("Both"), ftString, 20, fkCalculated);
         set.OnCalcFields = TEvent<TDataSet *>(nullptr, [&seen](TDataSet *s) {
             seen << Seen(s, "NOTE") + Seen(s, "Title");
             s->FieldByName(QStringLiteral("Both"))
                 ->SetAsString(s->FieldByName(QStringLiteral("NOTE"))->AsString() + u'='
                               + s->FieldByName(QStringLiteral("Title"))->AsString());
         });
     }},
    {"CalculatedFieldWithoutHandler",
     [](TDataSet &set, TDataSet &, QStringList &) {
         set.AddField(QStringLiteral("ID"), ftInteger);
         set.AddField(QStringLiteral("Empty"), ftString, 10, fkCalculated);
     }},
};

void PrintTo(const TCalcCase &calcCase, std::ostream *out)
{
    *out << calcCase.Name;
}

class OraCalcFill : public ::testing::TestWithParam<TCalcCase> {};

} // namespace

// A set with calculated or lookup fields takes a fetched result column by
// column and computes its fields afterwards: the same records, and its
// OnCalcFields called once a record in order and reading the same values, as
// the same rows taken one by one.
TEST_P(OraCalcFill, ColumnsGiveWhatTheRecordPathGives)
{
    TClientDataSet titles;
    titles.FieldDefs().Add(QStringLiteral("CODE"), ftString, 5);
    titles.FieldDefs().Add(QStringLiteral("TITLE"), ftString, 20);
    titles.CreateDataSet();
    for (int i = 0; i < 17; i += 2)
        titles.AppendRecord({QStringLiteral("n%1").arg(i), QStringLiteral("Заголовок %1").arg(i)});

    QStringList seenByList, seenByColumns, seenShared;
    TGivenRowsSet fromList, taken, shared;
    GetParam().Define(fromList, titles, seenByList);
    GetParam().Define(taken, titles, seenByColumns);
    GetParam().Define(shared, titles, seenShared);
    OpenThreeWays(fromList, taken, shared);
    ASSERT_EQ(seenByList.size(), fromList.OnCalcFields ? 2100 : 0);
    for (const QStringList *seen : {&seenByColumns, &seenShared}) {
        ASSERT_EQ(seen->size(), seenByList.size());
        for (qsizetype i = 0; i < seen->size(); ++i)
            ASSERT_EQ(seen->at(i).toStdString(), seenByList.at(i).toStdString()) << "call " << i;
    }
    ExpectSameRecords(taken, fromList);
    ExpectSameRecords(shared, fromList);
}

INSTANTIATE_TEST_SUITE_P(Cases, OraCalcFill, ::testing::ValuesIn(kCalcCases),
                         [](const ::testing::TestParamInfo<TCalcCase> &info) { return std::string(info.param.Name); });

// A result large enough that its columns grow into mapped memory (texts
// distinct, repeated, empty, Cyrillic and long; numbers; nulls; dates) gives
// the rows its small pieces give.
TEST_F(OraQueryTest, ALargeResultGivesWhatItsPiecesGive)
{
    session->Execute("CREATE TEMP TABLE T_BIG(ID INTEGER, NAME VARCHAR2(40), AMOUNT NUMBER, NOTE VARCHAR2(600), "
                     "DAY DATE, ANY_VALUE)",
                     {});
    session->Execute("INSERT INTO T_BIG WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 30000) "
                     "SELECT I, 'Карта № ' || I, CASE WHEN I % 4 = 0 THEN NULL ELSE I * 0.25 END, "
                     "CASE I % 3 WHEN 0 THEN '' WHEN 1 THEN 'Мойка' ELSE printf('%0*d', 300 + I % 200, I) END, "
                     "'2026-11-0' || (1 + I % 3) || ' 10:30:00', CASE WHEN I % 2 = 0 THEN I ELSE 'x' || I END FROM N",
                     {});
    const QString sql = QStringLiteral("SELECT * FROM T_BIG WHERE ID BETWEEN ? AND ? ORDER BY ID");
    const TOraRowSet whole = session->Select(sql, {1, 30000});
    ASSERT_EQ(whole.Rows.size(), 30000);
    for (int from = 1; from <= 30000; from += 1000) {
        const TOraRowSet piece = session->Select(sql, {from, from + 999});
        ASSERT_EQ(piece.Columns.size(), whole.Columns.size());
        for (int c = 0; c < piece.Columns.size(); ++c)
            ASSERT_EQ(piece.Columns[c].DataType, whole.Columns[c].DataType) << c;
        for (int r = 0; r < piece.Rows.size(); ++r)
            ASSERT_EQ(piece.Rows[r], whole.Rows[from - 1 + r]) << "row " << from + r;
    }
}

// Rows changed through the list (a procedure that rewrites a column of its
// cursor before handing it on) reach the data set as changed.
TEST_F(OraQueryTest, RowsChangedThroughTheListReachTheDataSet)
{
    auto rows = MixedRows(*session, 3);
    const int name = rows->ColumnIndex(QStringLiteral("NAME"));
    for (QVariantList &row : rows->Rows) row[name] = row.at(name).toString().toUpper() + u'!';
    EXPECT_FALSE(rows->Rows.IsColumnWise());
    TGivenRowsSet set;
    set.Given = rows;
    set.Open();
    ASSERT_EQ(set.RecordCount(), 3);
    set.Last();
    EXPECT_EQ(set.FieldByName("NAME")->AsString(), QStringLiteral("АИ-95 № 2!"));
}

TEST(OraClasses, ClassNamesAsComponentCodeAsksForThem)
{
    TOraQuery query;
    TSmartQuery smart;
    TOraStoredProc proc;
    EXPECT_TRUE(query.inherits("TCustomOraQuery"));
    EXPECT_TRUE(proc.inherits("TCustomOraQuery"));
    EXPECT_TRUE(proc.inherits("TOraDataSet"));
    EXPECT_FALSE(smart.inherits("TOraQuery"));
    EXPECT_FALSE(proc.inherits("TOraQuery"));
}

// A macro is found by its name in any case of its letters, and by nothing else
// of that length (signs that differ from a letter by the case bit included).
TEST(OraMacros, AreFoundByTheirNameWithoutCase)
{
    TOraMacros macros;
    for (const char *name : {"Shema", "GUID_SERVICE", "A@1", "Макрос", "B[C"})
        macros.Add(QString::fromUtf8(name)).SetValue(u'\'' + QString::fromUtf8(name) + u'\''); // a literal: its own name
    const struct {
        const char *asked;
        const char *found; // null: none
    } cases[] = {
        {"Shema", "Shema"},   {"SHEMA", "Shema"},   {"shema", "Shema"},         {"sHeMa", "Shema"},
        {"Shem", nullptr},    {"Shemb", nullptr},   {"guid_service", "GUID_SERVICE"}, {"GUID\x7fSERVICE", nullptr},
        {"a@1", "A@1"},       {"A`1", nullptr},     {"МАКРОС", "Макрос"},        {"макрос", "Макрос"},
        {"b[c", "B[C"},       {"B{C", nullptr},     {"", nullptr},
    };
    for (const auto &c : cases) {
        const TOraMacro *macro = macros.FindMacro(QString::fromUtf8(c.asked));
        EXPECT_EQ(macro ? macro->Value().toStdString() : std::string("<none>"),
                  c.found ? "'" + std::string(c.found) + "'" : std::string("<none>"))
            << c.asked;
    }
}
