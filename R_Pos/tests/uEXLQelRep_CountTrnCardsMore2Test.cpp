// Card transactions 2: the day count and the day and month headings (one day;
// 28 December to 3 January; 31 January to 1 March, a heading per calendar
// month), the pivot of the collected rows grouped by card and by point of
// service (rows dated outside the period's days left out), the empty report,
// and a run on the demo database with repeated servicings against a direct
// count over SERVICING. Workbooks are read back with openpyxl.

#include "PosReportTestFixture.h"

#include "uEXLQelRep_CountTrnCardsMore2.h"
#include "uEXLOperation.h"

#include "ora/OraSession.h"
#include "xls/BandReport.h"

#include <QJsonArray>

namespace {

using TReport = TEXLQelRep_CountTrnCardsMore2;

// Fixture that replaces the GET_POS_CARD_TRN_MORE2 procedure with canned rows and runs the
// card-transactions report over a chosen period and grouping.
class CountTrnCardsMore2Test : public PosReportTest {
public:
    // Canned cursor rows: point of service, card, day (from the period's first, 1-based), count.
    struct TRow {
        // Point of service the row belongs to; it is compared with the call's PID_POS.
        int Pos;
        const char *Card;
        // Day number within the period, 1-based. Day 3 from 2026-11-01 becomes "2026-11-03
        // 00:00:00".
        int Day;
        int Count;
    };
    // Copies the registered declaration and swaps its Body. Each call gets back only the rows for
    // its own PID_POS. The caller keeps the result in a local for the duration of the run.
    std::unique_ptr<TProcDouble> Canned(const QList<TRow> &rows, const QDate &first)
    {
        TProcDecl decl =
            *TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("GET_POS_CARD_TRN_MORE2"));
        decl.Body = [rows, first](TOraCall &call) {
            // The first select has WHERE 0, so it returns no rows. It still names the columns, so
            // an empty rows list yields a cursor with GRAPH_NUM, DATEOF and CNT_PER_DAY.
            QStringList selects{QStringLiteral("SELECT '' AS GRAPH_NUM, '' AS DATEOF, 0 AS CNT_PER_DAY WHERE 0")};
            QVariantList binds;
            for (const TRow &r : rows) {
                if (r.Pos != call.In(QStringLiteral("PID_POS")).toInt())
                    continue;
                selects << QStringLiteral("SELECT ?, ?, ?");
                binds << QString::fromLatin1(r.Card) << first.addDays(r.Day - 1).toString(Qt::ISODate) + QStringLiteral(" 00:00:00")
                      << r.Count;
            }
            call.SetCursor(QStringLiteral("DATASET"), call.Query(selects.join(QStringLiteral(" UNION ALL ")), binds));
        };
        return std::make_unique<TProcDouble>(decl);
    }

    // The period runs from 00:00 on from to 23:59:59 on to. groupBy is narrowed to a byte, and
    // Prepare runs the procedure for each object.
    std::unique_ptr<TReport, TDataModuleFree> Run(TDataSet *objects, const QDate &from, const QDate &to, int groupBy)
    {
        std::unique_ptr<TReport, TDataModuleFree> report(Create<TReport>(&m_window, objects, kSchema, m_session.get()));
        report->ReportParams = &m_window.Params;
        report->SetShowProgress(false);
        report->SetPeriod(QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(23, 59, 59)));
        report->SetTitle(QStringLiteral("Транзакции карт - 2"));
        report->FGroupBy = quint8(groupBy);
        report->Prepare();
        return report;
    }

    // Collects the merges whose first cell ends in "6" and is not in column A, leaving only the
    // day-column month headings. For example, "E6:H6" is kept and "A6:A7" is dropped.
    static QStringList Row6Merges(const QJsonObject &book)
    {
        QStringList merges;
        for (const QJsonValue &m : book.value(QStringLiteral("merges")).toArray()) {
            const QString range = m.toString();
            const int colon = range.indexOf(u':');
            if (range.mid(0, colon).endsWith(QLatin1String("6")) && !range.startsWith(u'A'))
                merges << range;
        }
        return merges;
    }
};

TEST_F(CountTrnCardsMore2Test, DaysAndOneHeadingPerCalendarMonth)
{
    struct Case {
        QDate From;
        QDate To;
        int Days;
        QStringList Merges; // row 6, sorted as openpyxl gives them
        QList<QPair<QString, QString>> Headings; // cell, date shown
        QList<QPair<QString, QString>> DayCells; // cell, day text
    };
    // 28 December to 3 January is seven days. December fills E..H and January fills I..K. 31
    // January to 1 March is 1+28+1 = 30 days, and only February, F..AG (28 columns), is merged. A
    // month with a single column has no merge.
    const Case cases[] = {
        {QDate(2026, 11, 5), QDate(2026, 11, 5), 1, {}, {{"E6", "2026-11-05"}}, {{"E7", "05"}}},
        {QDate(2026, 12, 28), QDate(2027, 1, 3), 7, {"E6:H6", "I6:K6"},
         {{"E6", "2026-12-28"}, {"I6", "2027-01-03"}}, {{"E7", "28"}, {"H7", "31"}, {"I7", "01"}, {"K7", "03"}}},
        {QDate(2027, 1, 31), QDate(2027, 3, 1), 30, {"F6:AG6"},
         {{"E6", "2027-01-31"}, {"F6", "2027-02-01"}, {"AH6", "2027-03-01"}}, {{"E7", "31"}, {"F7", "01"}, {"AG7", "28"}, {"AH7", "01"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.From.toString(Qt::ISODate).toStdString());
        const auto canned = Canned({{1, "1001", 1, 3}}, c.From);
        const auto objects = PosList({1});
        const auto report = Run(objects.get(), c.From, c.To, 0);
        EXPECT_EQ(report->DayCount(), c.Days);
        // Three fixed fields plus two per day, a DATEOF_n and a CNT_n.
        EXPECT_EQ(report->DS->FieldCount(), 3 + 2 * c.Days);
        const QJsonObject book = SavedBook(*report);
        ExpectFinishedSheet(*report, book.value(QStringLiteral("cells")).toObject());
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        ASSERT_FALSE(cells.isEmpty());
        EXPECT_EQ(Row6Merges(book), c.Merges);
        for (const auto &[cell, date] : c.Headings)
            EXPECT_TRUE(cells.value(cell).toString().startsWith(date)) << cell.toStdString() << ' '
                                                                         << cells.value(cell).toString().toStdString();
        for (const auto &[cell, day] : c.DayCells)
            EXPECT_EQ(cells.value(cell).toString(), day) << cell.toStdString();
        // The first day's count stands in column E; nothing beyond the last day column but F and G.
        EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("MasterData"))->Range(),
                  QStringLiteral("A10:%1").arg(ColumnToStr(c.Days + 6)) + QStringLiteral("10"));
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(CountTrnCardsMore2Test, PivotGroupsByCardOrByPointOfService)
{
    const QDate from(2026, 11, 1);
    // Card 111 at points of service 1 and 2, card 222 at 1; a row dated after the period.
    const QList<TRow> rows = {{1, "111", 1, 3}, {1, "111", 2, 4}, {1, "222", 3, 5}, {2, "111", 1, 6}, {2, "222", 5, 9}};
    struct Case {
        int GroupBy;
        QStringList Lines; // pos/card in DS order
        QStringList Headers; // column A of the group header rows
    };
    const auto objects = PosList({1, 2});
    QString pos1, pos2;
    for (objects->First(); !objects->Eof(); objects->Next()) {
        const int id = objects->FieldByName(QStringLiteral("ID"))->AsInteger();
        if (id == 1)
            pos1 = objects->FieldByName(QStringLiteral("FULLNAME"))->AsString();
        if (id == 2)
            pos2 = objects->FieldByName(QStringLiteral("FULLNAME"))->AsString();
    }
    // Grouping by card (0) orders the lines by card and then by point; grouping by point (1)
    // orders them by point and then by card.
    const Case cases[] = {{0, {"1/111", "2/111", "1/222"}, {"111", "222"}}, {1, {"1/111", "1/222", "2/111"}, {pos1, pos2}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.GroupBy);
        const auto canned = Canned(rows, from);
        const auto report = Run(objects.get(), from, from.addDays(2), c.GroupBy);
        // Before the build DS holds one placeholder per object with rows.
        EXPECT_EQ(report->DS->RecordCount(), 2);
        const QJsonObject cells = SavedBook(*report).value(QStringLiteral("cells")).toObject();
        ExpectFinishedSheet(*report, cells);
        ASSERT_FALSE(cells.isEmpty());
        QStringList lines;
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next())
            lines << QStringLiteral("%1/%2")
                         .arg(report->DS->FieldByName(QStringLiteral("ID"))->AsInteger())
                         .arg(report->DS->FieldByName(QStringLiteral("GRAPH_NUM"))->AsString());
        EXPECT_EQ(lines, c.Lines);
        report->DS->First();
        // In both orders the first line is 1/111, with 3 on day 1, 4 on day 2 and nothing on day
        // 3.
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("CNT_1"))->AsInteger(), 3);
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("CNT_2"))->AsInteger(), 4);
        EXPECT_TRUE(report->DS->FieldByName(QStringLiteral("CNT_3"))->IsNull());
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("DATEOF_2"))->AsDateTime().date(), from.addDays(1));
        // The kept header shows the card or the point of service; the footers add up the days.
        const QString total = report->ExlRep->Dictionary().Find(QStringLiteral("resTotal"))->Text();
        QStringList headers;
        double footers = 0;
        // Scans rows 9 to 39. E, F and G are the three day columns of a three-day period.
        for (int row = 9; row < 40; ++row) {
            const QString a = cells.value(QStringLiteral("A%1").arg(row)).toString();
            if (a == total) {
                for (const char *col : {"E", "F", "G"})
                    footers += cells.value(QLatin1String(col) + QString::number(row)).toDouble();
            } else if (headers.size() < 2 && (a == c.Headers.value(0) || a == c.Headers.value(1))) {
                headers << a;
            }
        }
        EXPECT_EQ(headers, c.Headers);
        // 3+4+5+6 = 18. The 9 dated day 5 is left out.
        EXPECT_EQ(footers, 3 + 4 + 5 + 6);
    }
}

TEST_F(CountTrnCardsMore2Test, NoRowsLeaveTheReportEmpty)
{
    const auto canned = Canned({}, QDate(2026, 11, 1));
    const auto objects = PosList({1, 2});
    const auto report = Run(objects.get(), QDate(2026, 11, 1), QDate(2026, 11, 3), 0);
    EXPECT_TRUE(report->DS->IsEmpty());
    EXPECT_TRUE(report->IsEmpty());
}

TEST_F(CountTrnCardsMore2Test, RepeatedServicingsOnTheDemoDatabaseAreCountedAboveTheThreshold)
{
    // Three more servicings of one card at point of service 1 on one day.
    m_session->StartTransaction();
    // Copies the earliest servicing at point 1 in the period three times, each shifted by i
    // minutes and with check number plus i. This pushes that card's daily count above the
    // threshold.
    for (int i = 1; i <= 3; ++i)
        m_session->Execute(QStringLiteral("INSERT INTO SERVICING (DATEOF, CARD, CLIENT_ID, ID_POS, TERMINAL, ID_WORKLINE, "
                                          "  SHIFT_NUM, CHECK_NUM, ID_OPERATION, ID_PAYMENT, ID_CAUSE) "
                                          "SELECT datetime(DATEOF, '+%1 minutes'), CARD, CLIENT_ID, ID_POS, TERMINAL, ID_WORKLINE, "
                                          "  SHIFT_NUM, CHECK_NUM + %1, ID_OPERATION, ID_PAYMENT, ID_CAUSE FROM SERVICING "
                                          " WHERE ID = (SELECT MIN(ID) FROM SERVICING WHERE ID_POS = 1 "
                                          "   AND DATEOF BETWEEN '2026-11-01' AND '2026-11-03 23:59:59')")
                               .arg(i),
                           {});
    // Records the arguments of each procedure call made during Prepare.
    TProcSpy spy(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("GET_POS_CARD_TRN_MORE2"));
    const auto objects = PosList({1, 2, 3});
    std::unique_ptr<TReport, TDataModuleFree> report(Create<TReport>(&m_window, objects.get(), kSchema, m_session.get()));
    report->ReportParams = &m_window.Params;
    report->SetShowProgress(false);
    report->SetPeriod(QDateTime(QDate(2026, 11, 1), QTime(0, 0)), QDateTime(QDate(2026, 11, 3), QTime(23, 59, 59)));
    report->FGroupBy = 1;
    report->FCntDif = 2;
    report->Prepare();
    // One call per object in the list, so three calls.
    ASSERT_EQ(spy.Calls.size(), 3);
    EXPECT_EQ(spy.Calls.first().value(QStringLiteral("PGRP_BY")).toInt(), 1);
    EXPECT_EQ(spy.Calls.first().value(QStringLiteral("PCNT_DIF")).toInt(), 2);
    // Direct count: the (point, card, day) groups with more than 2 servicings, matching FCntDif 2.
    // It returns their distinct point/card pairs and the sum of their counts.
    const QVariantList direct =
        m_session
            ->Select(QStringLiteral("SELECT COUNT(DISTINCT ID_POS || '/' || CARD), SUM(N) FROM (SELECT ID_POS, CARD, COUNT(*) AS N "
                                    "  FROM SERVICING WHERE ID_POS IN (1, 2, 3) "
                                    "   AND DATEOF BETWEEN '2026-11-01' AND '2026-11-03 23:59:59' "
                                    " GROUP BY ID_POS, CARD, date(DATEOF) HAVING COUNT(*) > 2)"),
                     {})
            .Rows.first();
    ASSERT_GT(direct.value(1).toInt(), 0);
    const QJsonObject cells = SavedBook(*report).value(QStringLiteral("cells")).toObject();
    ExpectFinishedSheet(*report, cells);
    EXPECT_EQ(report->DS->RecordCount(), direct.value(0).toInt());
    const QString total = report->ExlRep->Dictionary().Find(QStringLiteral("resTotal"))->Text();
    double footers = 0;
    // Adds E, F and G on every row whose column A holds the total label, and compares the sum with
    // the direct sum.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.key().startsWith(u'A') && it.value().toString() == total)
            for (const char *col : {"E", "F", "G"})
                footers += cells.value(QLatin1String(col) + it.key().mid(1)).toDouble();
    EXPECT_EQ(footers, direct.value(1).toDouble());
}

} // namespace
