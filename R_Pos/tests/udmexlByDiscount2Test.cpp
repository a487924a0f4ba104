// Discount report 2: the percent keys and headings; the columns made at build
// time (none, one, three percents) with their headings, references, total
// formulas and band widths; the percents taken from every object of the list,
// marked or not, with only the marked ones counted; turnovers of one key adding up; the
// workbook on the demo database, read back with openpyxl, against direct sums
// over SERVICING_LINE in both modes.

#include "PosReportTestFixture.h"

#include "udmexlByDiscount2.h"

#include "uEXLOperation.h"

#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "xls/BandReport.h"

#include <QMap>

namespace {

using TReport = TdmexlByDiscount2;

// A key pads the integer part to three digits and keeps Round decimals, e.g. 5.25 with one digit
// gives "005.3" and 12.5 with none gives "013". 1000 keeps its four digits as "1000.0". The
// heading drops the padding and appends "%".
TEST(ByDiscount2Keys, KeysAndHeadingsFollowTheRounding)
{
    struct Case {
        double Percent;
        int Round;
        const char *Key;
        const char *Heading;
    };
    // The expected texts are written with a dot and converted to the current decimal separator, so
    // the table holds under any locale.
    const QString sep = FormatSettings().DecimalSeparator;
    const Case cases[] = {{5.25, 0, "005", "5%"},      {5.25, 1, "005.3", "5.3%"},      {5.25, 2, "005.25", "5.25%"},
                          {0, 1, "000.0", "0.0%"},     {1000, 1, "1000.0", "1000.0%"}, {12.5, 0, "013", "13%"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Key);
        const QString key = TReport::PercentKey(c.Percent, c.Round);
        EXPECT_EQ(key, QString::fromLatin1(c.Key).replace(u'.', sep));
        EXPECT_EQ(TReport::PercentHeading(key, c.Round), QString::fromLatin1(c.Heading).replace(u'.', sep));
    }
    // Keys sort as text: a percent of 1000 comes before 999.
    EXPECT_LT(TReport::PercentKey(1000, 1), TReport::PercentKey(999, 1));
    // The padding is what makes 5 sort before 10 as text: "005.0" is less than "010.0".
    EXPECT_LT(TReport::PercentKey(5, 1), TReport::PercentKey(10, 1));
}

class ByDiscount2Test : public PosReportTest {
public:
    // The workbook's cells and its merged ranges.
    static QJsonObject Saved(TReport &report)
    {
        // The temporary directory removes the file when Saved returns, so the cells are read back
        // before that.
        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("discount2.xlsx"));
        EXPECT_TRUE(report.Save(fileName));
        const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
        ExpectFinishedSheet(report, cells);
        return cells;
    }
    // Canned cursor rows (service id, service name, percent, turnover after discount).
    struct TRow {
        int Service;
        const char *Name;
        double Percent;
        double After;
    };
    // The registered declaration of GET_POS_DISCOUNT_BALANSE is copied and given a body that
    // answers one bound SELECT per canned row, joined with UNION ALL. Tests keep the returned
    // object alive until Prepared has run.
    std::unique_ptr<TProcDouble> Canned(const QList<TRow> &rows)
    {
        TProcDecl decl = *TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_PACK"),
                                                              QStringLiteral("GET_POS_DISCOUNT_BALANSE"));
        decl.Body = [rows](TOraCall &call) {
            QStringList selects;
            QVariantList binds;
            for (const TRow &r : rows) {
                selects << QStringLiteral("SELECT ? AS SERVICE_ID, ? AS SERVICE_NAME, ? AS DISCOUNT_PERCENT, ? AS AFTER_SUMPRICE");
                binds << r.Service << QString::fromUtf8(r.Name) << r.Percent << r.After;
            }
            // Without rows, a SELECT filtered by WHERE 0 still yields a cursor with the four
            // columns but no records.
            if (selects.isEmpty())
                selects << QStringLiteral("SELECT 1 AS SERVICE_ID, '' AS SERVICE_NAME, 0 AS DISCOUNT_PERCENT, 0 AS AFTER_SUMPRICE "
                                          "WHERE 0");
            call.SetCursor(QStringLiteral("DATASET"), call.Query(selects.join(QStringLiteral(" UNION ALL ")), binds));
        };
        return std::make_unique<TProcDouble>(decl);
    }
};

TEST_F(ByDiscount2Test, ColumnsAreMadePerPercentWithATotalColumnAndWideBands)
{
    struct Case {
        QList<TRow> Rows;
        QStringList Headings;
    };
    const QString sep = FormatSettings().DecimalSeparator;
    const auto h = [&sep](const char *text) { return QString::fromLatin1(text).replace(u'.', sep); };
    // The second case gives percents 10, 2.5 and 5. Their keys "002.5" < "005.0" < "010.0" put the
    // headings in that order, not the order of the rows.
    const Case cases[] = {
        {{{1, "Бензин", 3, 100}}, {h("3.0%")}},
        {{{1, "Бензин", 10, 100}, {1, "Бензин", 2.5, 50}, {2, "Масло", 5, 30.5}}, {h("2.5%"), h("5.0%"), h("10.0%")}},
    };
    for (const Case &c : cases) {
        const int n = c.Headings.size();
        SCOPED_TRACE(n);
        const auto canned = Canned(c.Rows);
        const auto objects = PosList({1});
        const auto report = Prepared<TReport>(objects.get(), QStringLiteral("Отчет по скидкам-2"));
        EXPECT_EQ(report->FPercentCount, n);
        // Seven fixed fields plus a pair per percent, e.g. three percents give 13.
        EXPECT_EQ(report->DS->FieldCount(), 7 + 2 * n);
        const QJsonObject cells = Saved(*report);
        ASSERT_FALSE(cells.isEmpty());
        const auto at = [&cells](int col, int row) { return cells.value(ColumnToStr(col) + QString::number(row)); };
        // Percent headings sit in row 7 from column E (5), and the total column follows the last
        // of them.
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(at(5 + i, 7).toString(), c.Headings.at(i));
        EXPECT_EQ(at(5 + n, 7).toString(), report->ExlRep->Dictionary().Find(QStringLiteral("resTotal"))->Text());
        // One object: header row 8, its services from row 9, the footer, the summary.
        const int services = n == 1 ? 1 : 2;
        const int footer = 9 + services;
        const int summary = footer + 1;
        EXPECT_EQ(at(1, summary).toString(), report->ExlRep->Dictionary().Find(QStringLiteral("resTotalReport"))->Text());
        for (int i = 0; i < n; ++i) {
            double expected = 0;
            // The key is rebuilt from the heading by dropping "%" and parsing the number. The
            // matching rows' turnovers are then summed, e.g. "10.0%" gives 100 and "2.5%" gives
            // 50.
            const QString key = TReport::PercentKey(StrToFloat(c.Headings.at(i).chopped(1)), 1);
            for (const TRow &r : c.Rows)
                expected += TReport::PercentKey(r.Percent, 1) == key ? r.After : 0;
            EXPECT_NEAR(at(5 + i, summary).toDouble(), expected, 0.001) << i;
            EXPECT_NEAR(at(5 + i, footer).toDouble(), expected, 0.001) << i;
        }
        // The total column sums from E to the last percent column on its own row. With three
        // percents the last is G, so row 9 holds "=SUM(E9:G9)".
        for (const int row : {9, footer, summary})
            EXPECT_EQ(at(5 + n, row).toString(),
                      QStringLiteral("=SUM(E%1:%2%3)").arg(row).arg(ColumnToStr(4 + n)).arg(row)) << row;
        for (const char *band : {"Title", "GroupHeader1", "MasterData", "GroupFooter1", "Summary"})
            EXPECT_TRUE(report->ExlRep->Bands().FindBand(QLatin1String(band))->Range().contains(u':' + ColumnToStr(8 + n)))
                << band;
        // Building and saving must leave no message in the sink; any that arrive are printed with
        // the failure.
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    }
}

// With two objects and an empty cursor, no percent columns are made and only the seven fixed
// fields remain.
TEST_F(ByDiscount2Test, NoRowsGiveNoColumnsAndAnEmptyReport)
{
    const auto canned = Canned({});
    const auto objects = PosList({1, 2});
    const auto report = Prepared<TReport>(objects.get(), QStringLiteral("Отчет по скидкам-2"));
    EXPECT_EQ(report->FPercentCount, 0);
    EXPECT_EQ(report->DS->FieldCount(), 7);
    EXPECT_TRUE(report->DS->IsEmpty());
    EXPECT_TRUE(report->IsEmpty());
}

TEST_F(ByDiscount2Test, TurnoversOfOneKeyAddUpAndAServiceHasOneRow)
{
    // 5.04 and 4.96 both give the key of 5.0 with one digit.
    const auto canned = Canned({{1, "Бензин", 5.04, 100}, {1, "Бензин", 4.96, 20}, {1, "Бензин", 7, 3}, {2, "Масло", 5, 1}});
    const auto objects = PosList({1});
    const auto report = Prepared<TReport>(objects.get(), QStringLiteral("Отчет по скидкам-2"));
    // Rounded to one digit, the four lines give two keys, 5.0 and 7.0, and the dataset keeps one
    // record per service.
    ASSERT_EQ(report->FPercentCount, 2);
    ASSERT_EQ(report->DS->RecordCount(), 2);
    report->DS->First();
    EXPECT_EQ(report->DS->FieldByName(QStringLiteral("SERVICE_ID"))->AsInteger(), 1);
    // Service 1's lines at 5.04 (100) and 4.96 (20) share a column: 100 + 20 = 120.
    EXPECT_DOUBLE_EQ(report->DS->FieldByName(QStringLiteral("SUMPRICE_1"))->AsFloat(), 120);
    EXPECT_DOUBLE_EQ(report->DS->FieldByName(QStringLiteral("SUMPRICE_2"))->AsFloat(), 3);
    report->DS->Next();
    EXPECT_DOUBLE_EQ(report->DS->FieldByName(QStringLiteral("SUMPRICE_1"))->AsFloat(), 1);
    // Service 2 has no line at 7, so its second column stays null rather than zero.
    EXPECT_TRUE(report->DS->FieldByName(QStringLiteral("SUMPRICE_2"))->IsNull());
}

TEST_F(ByDiscount2Test, PercentsComeFromEveryObjectOfTheListWhileOnlyTheMarkedAreCounted)
{
    // Each point of service answers one line at its own percent (its ID + 0.5),
    // so each column tells whose run gave it.
    TProcDecl decl = *TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_PACK"),
                                                          QStringLiteral("GET_POS_DISCOUNT_BALANSE"));
    QList<QVariantMap> calls;
    // Each call records its four inputs and answers one line whose percent is the object's ID plus
    // 0.5, e.g. object 2 gives 2.5.
    decl.Body = [&calls](TOraCall &call) {
        QVariantMap args;
        for (const char *name : {"PID_POS", "PID_POS_EMT", "PROUND", "IS_DETAILSERVICE"})
            args.insert(QLatin1String(name), call.In(QLatin1String(name)));
        calls << args;
        call.SetCursor(QStringLiteral("DATASET"),
                       call.Query(QStringLiteral("SELECT 1 AS SERVICE_ID, 'Бензин' AS SERVICE_NAME, ? + 0.5 AS DISCOUNT_PERCENT, "
                                                 "10 AS AFTER_SUMPRICE"),
                                  {call.In(QStringLiteral("PID_POS"))}));
    };
    const TProcDouble canned(decl);
    const auto objects = PosList({1, 3});
    const int listRows = objects->RecordCount();
    ASSERT_GT(listRows, 3);
    // The current row is moved to the second list row before the build so the check below can show
    // it is put back.
    objects->First();
    objects->Next();
    const double current = objects->FieldByName(QStringLiteral("ID"))->AsFloat();
    const auto report = Prepared<TReport>(objects.get(), QStringLiteral("Отчет по скидкам-2"));
    // Every row of the list once for its percents, then the two marked ones for their rows.
    ASSERT_EQ(calls.size(), listRows + 2);
    for (const QVariantMap &call : calls) {
        EXPECT_EQ(call.value(QStringLiteral("IS_DETAILSERVICE")).toInt(), 1);
        EXPECT_EQ(call.value(QStringLiteral("PROUND")).toInt(), 1);
    }
    // The second call serves list row 2: its ID and its emitent from V_QEL_POS are both passed.
    EXPECT_EQ(calls.at(1).value(QStringLiteral("PID_POS")).toInt(), 2);
    EXPECT_EQ(calls.at(1).value(QStringLiteral("PID_POS_EMT")).toDouble(),
              Scalar(QStringLiteral("SELECT EMITENT_ID FROM V_QEL_POS WHERE ID = 2")).toDouble());
    EXPECT_EQ(objects->FieldByName(QStringLiteral("ID"))->AsFloat(), current);
    // Each list row yields its own percent, so there is one column per row, and the second key is
    // 2.5.
    ASSERT_EQ(report->FPercentCount, listRows);
    EXPECT_EQ(report->FPercents.at(1), TReport::PercentKey(2.5, 1));
    // The marked objects' rows: each its own column; the columns of the objects
    // not marked stay empty.
    ASSERT_EQ(report->DS->RecordCount(), 2);
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
        const int id = report->DS->FieldByName(QStringLiteral("ID"))->AsInteger();
        // An object's turnover of 10 falls only in the column of its own percent, e.g. object 3 at
        // 3.5 fills SUMPRICE_3. Every other column of its record must be null.
        for (int k = 1; k <= listRows; ++k) {
            const TField *sum = report->DS->FieldByName(QStringLiteral("SUMPRICE_%1").arg(k));
            if (k == id)
                EXPECT_DOUBLE_EQ(sum->AsFloat(), 10) << id;
            else
                EXPECT_TRUE(sum->IsNull()) << id << " " << k;
        }
    }
    // A second Prepare starts afresh: the same columns, no zeros left over.
    m_window.Set("DSCNTRound", 2);
    report->Prepare();
    // The rebuild uses DSCNTRound 2, and the zeros of the key follow it: two zeros for two
    // decimals.
    EXPECT_EQ(report->FKeyZeros, QStringLiteral("00"));
    EXPECT_EQ(report->FPercentCount, listRows);

    // During a run the list comes filtered to its marked rows, the current row
    // on one of them: the percents still come from every row, and the filter
    // and the current row are as they were when the module is done.
    calls.clear();
    // The filter keeps only the marked rows. Last leaves the current row on the second of them.
    const QString runFilter = QStringLiteral("RCHECK='+'");
    objects->SetFilter(runFilter);
    objects->SetFiltered(true);
    objects->Last();
    ASSERT_EQ(objects->RecordCount(), 2);
    const double marked = objects->FieldByName(QStringLiteral("ID"))->AsFloat();
    const auto run = Prepared<TReport>(objects.get(), QStringLiteral("Отчет по скидкам-2"));
    // The call count is the same as unfiltered, so the percent pass still walks the whole list
    // despite the filter.
    EXPECT_EQ(calls.size(), listRows + 2);
    EXPECT_EQ(run->FPercentCount, listRows);
    EXPECT_EQ(run->DS->RecordCount(), 2);
    EXPECT_EQ(objects->Filter(), runFilter);
    EXPECT_TRUE(objects->Filtered());
    EXPECT_EQ(objects->RecordCount(), 2);
    EXPECT_EQ(objects->FieldByName(QStringLiteral("ID"))->AsFloat(), marked);
}

TEST_F(ByDiscount2Test, WorkbookTotalsPerPercentEqualTheLinesInBothModes)
{
    // Both modes run on one fixture, switching the window between groups and points of service.
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "group" : "pos");
        m_window.SetGroup(group);
        const auto objects = group ? GroupList({1, 2}) : PosList({1, 2, 3, 4, 5, 6});
        const auto report = Prepared<TReport>(objects.get(), QStringLiteral("Отчет по скидкам-2"));
        // In group mode the lines are joined to the items of groups 1 and 2. Otherwise they are
        // limited to points 1 to 6, the objects marked in the list.
        const QString lines = group ? QStringLiteral("FROM SERVICING_LINE L JOIN POS_GROUP_ITEM G ON G.ID_POS = L.ID_POS "
                                                     "AND G.ID_GROUP IN (1, 2) WHERE")
                                    : QStringLiteral("FROM SERVICING_LINE L WHERE L.ID_POS <= 6 AND");
        // The columns: the percents of every object of the list; the sums: those of the marked ones.
        const QString listLines = group ? QStringLiteral("FROM SERVICING_LINE L WHERE L.ID_POS IN (SELECT ID_POS FROM POS_GROUP_ITEM "
                                                         "WHERE ID_GROUP IN (SELECT ID FROM V_QEL_POSGROUP)) AND")
                                        : QStringLiteral("FROM SERVICING_LINE L WHERE L.ID_POS IN (SELECT ID FROM V_QEL_POS) AND");
        // The distinct percents of every object the list can hold, rounded to one digit and
        // sorted, must match the report's columns one to one.
        const TOraRowSet percents = m_session->Select(
            QStringLiteral("SELECT DISTINCT ROUND(L.DISCOUNT_PERCENT, 1) %1 %2 ORDER BY 1").arg(listLines, kReportPeriodSql), {});
        // The expected sums come only from the marked objects, grouped by rounded percent.
        const TOraRowSet marked = m_session->Select(
            QStringLiteral("SELECT ROUND(L.DISCOUNT_PERCENT, 1), SUM(L.AFTER_SUMPRICE) %1 %2 GROUP BY 1 ORDER BY 1")
                .arg(lines, kReportPeriodSql),
            {});
        QMap<double, double> markedSums;
        for (const QVariantList &row : marked.Rows)
            markedSums.insert(row.at(0).toDouble(), row.at(1).toDouble());
        // At least two percents are required so that more than one column is compared.
        ASSERT_GT(markedSums.size(), 1);
        ASSERT_EQ(report->FPercentCount, percents.Rows.size());
        const QJsonObject cells = Saved(*report);
        const auto dict = [&report](const char *key) { return report->ExlRep->Dictionary().Find(QLatin1String(key))->Text(); };
        int summary = 0;
        // The summary row is found by scanning column A for the report-total label.
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.key().startsWith(u'A') && it.value().toString() == dict("resTotalReport"))
                summary = it.key().mid(1).toInt();
        ASSERT_GT(summary, 0);
        // The object heading in C7 depends on the mode.
        EXPECT_EQ(cells.value(QStringLiteral("C7")).toString(), dict(group ? "resPOSGrp" : "resabrPOS"));
        for (int i = 0; i < int(percents.Rows.size()); ++i) {
            const QString col = ColumnToStr(5 + i);
            const double percent = percents.Rows.at(i).at(0).toDouble();
            EXPECT_EQ(cells.value(col + QStringLiteral("7")).toString(), TReport::PercentHeading(TReport::PercentKey(percent, 1), 1));
            // Sums are compared to within 0.02.
            EXPECT_NEAR(cells.value(col + QString::number(summary)).toDouble(), markedSums.value(percent), 0.02) << i;
        }
        // Object footers: one per object with servicings.
        const QList<double> footers = RowsLabelled(cells, dict("resTotal"), QStringLiteral("E"));
        const QString object = group ? QStringLiteral("G.ID_GROUP") : QStringLiteral("L.ID_POS");
        // There must be one footer per object that has lines in the period, counted directly from
        // SERVICING_LINE.
        EXPECT_EQ(footers.size(),
                  Scalar(QStringLiteral("SELECT COUNT(DISTINCT %1) %2 %3").arg(object, lines, kReportPeriodSql)).toInt());
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    }
}

} // namespace
