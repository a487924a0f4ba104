// Client turnover with prize-terminal write-offs: on a demo database the rows,
// totals and counts of both kinds against direct SQL and read back from the
// workbook; on canned cursors the write-off row, the card counts, the service
// table (one line per service name and ID, the gathered row and its height
// limit, hidden rows) and the quantity totals.

#include "AmountReportTestFixture.h"

#include "uEXLQelAmnt_Trn_PrizeTrn_Details.h"

#include "Pelmora/Pelmora.h"
#include "xls/BandReport.h"

#include <QJsonArray>

namespace {

// Checks the prize-turnover report in two ways: against direct SQL over the demo database, with
// the period filter here and the write-off query below, and against canned cursors that Fake puts
// in place of the two package procedures. Each test sets the window options, builds the report for
// the chosen clients and reads its data set, counters and summary rows. It then saves the
// workbook, which a Python openpyxl script reads back as cells, number formats and row heights.
// Fake is called before Run so that the report is built while the fixture holds the replaced
// procedure declarations.
const QString kLinePeriod = QStringLiteral("L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59'");
// Write-offs are bonus moves of kind 2 with no servicing, made on a terminal flagged as a prize
// terminal, for a known card, in the same three days as kLinePeriod; the demo test's counts and
// sums come from this.
const QString kPrizes = QStringLiteral(
    "FROM BONUS_MOVE B JOIN TERMINAL T ON T.ID = B.TERMINAL AND T.IS_PRIZE = 1 JOIN CARD K ON K.NAME = B.CARD "
    "WHERE B.KIND = 2 AND B.ID_SERVICING IS NULL AND B.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59'");

using TReport = TEXLQelAmnt_Trn_PrizeTrn_Details;
using TReportPtr = std::unique_ptr<TReport, TDataModuleFree>;

// A servicing line of a canned cursor.
struct TLine {
    // Goes into the GRAPH_NUM column of the canned row, which is what the card counts read; lines
    // with equal Card count as one card.
    double Card;
    int ServiceId;
    QString Service;
    double Amount;
    // Fills both BEFORE_SUMPRICE and AFTER_SUMPRICE, so every canned line carries no discount.
    double After;
};

// A cursor body giving fixed rows; every row has the columns `columns`.
std::function<void(TOraCall &)> Rows(const QStringList &columns, const QList<QVariantList> &rows)
{
    // The lambda captures the lists by value because it outlives this call inside the
    // declaration's body.
    return [columns, rows](TOraCall &call) { SetCannedCursor(call, columns, rows); };
}

class AmountPrizeTrnTest : public AmountReportTest {
public:
    // The title becomes the report's heading; the fixture's Prepared builds and prepares the
    // report over the given client set.
    TReportPtr Run(TDataSet *objects) { return Prepared<TReport>(objects, QStringLiteral("Оборот с призами")); }

    // SUMAmount switches the quantity totals on and SRVTotal the service table; the procedure test
    // passes mask 0 and then finds the client header without an address row.
    void SetOptions(bool sumAmount, bool srvTotal, int mask = 7)
    {
        m_window.Params.ParamByName(QStringLiteral("SUMAmount"))->SetAsBoolean(sumAmount);
        m_window.Params.ParamByName(QStringLiteral("SRVTotal"))->SetAsBoolean(srvTotal);
        m_window.Mask = mask;
    }

    // Replaces both cursors of the report with canned servicings and
    // write-offs (prize name and bonus).
    void Fake(const QList<TLine> &lines, const QList<QPair<QString, double>> &prizes = {})
    {
        QList<QVariantList> trn;
        // Each line gets its own minute, 10:00, 10:01 and so on, in the order given; the modulo
        // would wrap only past 60 lines, and no test here passes more than 60.
        int minute = 0;
        // Seventeen values in the column order below: terminal 11, price 10, discount 0 with type
        // "%", terminal bonus 1 and current bonus 5 are fixed.
        for (const TLine &l : lines)
            trn << QVariantList{QStringLiteral("2026-11-01 10:%1:00").arg(minute++ % 60, 2, 10, QLatin1Char('0')),
                                l.Card, QStringLiteral("1"), QStringLiteral("АЗС"), 11, l.ServiceId, l.Service, l.Amount,
                                10.0, l.After, 0.0, QStringLiteral("%"), 10.0, l.After, 0.0, 1.0, 5.0};
        QList<QVariantList> prize;
        // Every write-off is on card 11 at terminal 42 with current bonus 3; the write-off test
        // expects its bonus back as the amount and, negated, as the terminal bonus.
        for (const auto &[name, bonus] : prizes)
            prize << QVariantList{QStringLiteral("2026-11-02 12:00:00"), 11.0, QStringLiteral("АЗС"), name, 42, bonus, 3.0};
        auto &registry = TOraProcRegistry::Instance();
        // A copy of the registered declaration in which only the body changes, so the parameter
        // list stays that of the real procedure.
        TProcDecl trnDecl = *registry.Find(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("GET_CLIENT_TRN"));
        trnDecl.Body = Rows({"DATEOF", "GRAPH_NUM", "POS_FIELD_FOR_FIND", "POS_FULLNAME", "TERMINAL", "ID_SERVICE", "SERVICE",
                             "AMOUNT", "BASE_PRICE", "BEFORE_SUMPRICE", "DISCOUNT_PERCENT", "TYPE_DISCOUNT", "AFTER_PRICE",
                             "AFTER_SUMPRICE", "DISCOUNT", "TERMINALBONUS", "CURRENTBONUS"},
                            trn);
        TProcDecl prizeDecl = *registry.Find(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("GET_CLIENT_PRIZETRN"));
        prizeDecl.Body = Rows({"DATEOF", "GRAPH_NUM", "POS_FULLNAME", "PRIZE_NAME", "TERMINAL", "TERMINALBONUS", "CURRENTBONUS"},
                              prize);
        // Emplacing destroys any earlier override first, which the hidden-rows test relies on
        // because it calls Fake once per case.
        m_trn.emplace(trnDecl);
        m_prize.emplace(prizeDecl);
    }

    // Cells, row heights (0 for a hidden row) of the first sheet.
    static QJsonObject ReadSheet(const QString &fileName)
    {
        // Rows with no entry in row_dimensions are absent from "heights", and callers fall back to
        // a default; default=str turns values that JSON cannot hold, such as dates, into text.
        const QString script = QStringLiteral(
            "import json, sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
            "print(json.dumps({'cells': {c.coordinate: c.value for row in ws.iter_rows() for c in row if c.value is not None},"
            " 'formats': {c.coordinate: c.number_format for row in ws.iter_rows() for c in row if c.value is not None},"
            " 'heights': {str(k): 0 if v.hidden else v.height for k, v in ws.row_dimensions.items()}}, default=str))\n");
        return PythonJson(script, {fileName}).object();
    }

    QJsonObject Saved(TReport &report)
    {
        // The counter gives prize1.xlsx, prize2.xlsx and so on, so several saves in one test, as
        // in the case loop, each get their own file.
        const QString fileName = m_out.filePath(QStringLiteral("prize%1.xlsx").arg(++m_saved));
        EXPECT_TRUE(report.Save(fileName));
        return ReadSheet(fileName);
    }

    // The sheet row whose column A shows `label` (0 when none).
    static int RowOf(const QJsonObject &cells, const QString &label)
    {
        // A key such as A27 yields 27; AA27 yields "A27" after mid(1), whose toInt is 0, so
        // columns past Z are skipped. The first match in key order wins.
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.key().startsWith(u'A') && it.key().mid(1).toInt() > 0 && it.value().toString() == label)
                return it.key().mid(1).toInt();
        return 0;
    }

    // Held for the fixture's lifetime so that the canned bodies serve every report built in the
    // test.
    std::optional<TProcDouble> m_trn;
    std::optional<TProcDouble> m_prize;
    QTemporaryDir m_out;
    int m_saved = 0;
};

TEST_F(AmountPrizeTrnTest, BothKindsPerClientWithTotalsAndCountsEqualToTheDemoTables)
{
    SetOptions(true, true);
    const auto objects = Clients();
    const auto report = Run(objects.get());
    const QString lines = QStringLiteral("FROM SERVICING_LINE L WHERE %1").arg(kLinePeriod);
    const int lineCount = Scalar(QStringLiteral("SELECT COUNT(*) %1").arg(lines)).toInt();
    const int prizeCount = Scalar(QStringLiteral("SELECT COUNT(*) %1").arg(kPrizes)).toInt();
    ASSERT_GT(lineCount, 0);
    ASSERT_GT(prizeCount, 0) << "the demo data has prize write-offs in the period";
    // The data set has one row per servicing line plus one per write-off.
    EXPECT_EQ(report->DS->RecordCount(), lineCount + prizeCount);
    EXPECT_EQ(report->FTrnCount, lineCount);
    EXPECT_EQ(report->FPrizeTrnCount, prizeCount);
    const int cardCount = Scalar(QStringLiteral("SELECT COUNT(DISTINCT L.CARD) %1").arg(lines)).toInt();
    const int prizeCards = Scalar(QStringLiteral("SELECT COUNT(DISTINCT B.CARD) %1").arg(kPrizes)).toInt();
    EXPECT_EQ(report->FTrnCardCount, cardCount) << "a card belongs to one client";
    EXPECT_EQ(report->FPrizeCardCount, prizeCards);

    // Servicings before write-offs within each client.
    QMap<int, int> lastKind;
    // A client's TypeTrn may only rise, starting from 0, and write-offs carry 1, so all of a
    // client's servicings come before any of its write-offs.
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
        const int client = report->DS->FieldByName(QStringLiteral("ID_CLIENT_CLOB"))->AsInteger();
        const int kind = report->DS->FieldByName(QStringLiteral("TypeTrn"))->AsInteger();
        EXPECT_GE(kind, lastKind.value(client, 0)) << client;
        lastKind[client] = kind;
    }

    const double after = Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) %1").arg(lines)).toDouble();
    const double before = Scalar(QStringLiteral("SELECT SUM(L.BEFORE_SUMPRICE) %1").arg(lines)).toDouble();
    const double accrued = Scalar(QStringLiteral("SELECT SUM(L.BONUS_ACCRUED) %1").arg(lines)).toDouble();
    const double amount = Scalar(QStringLiteral("SELECT SUM(L.AMOUNT) %1").arg(lines)).toDouble();
    const double prized = Scalar(QStringLiteral("SELECT SUM(B.AMOUNT) %1").arg(kPrizes)).toDouble();
    // In the summary rows index 1 is quantity, 3 the sum before, 5 the sum after and 6 the bonus,
    // as the SQL sums compared here show.
    const TReport::TSummaryRow &trn = report->SummaryRow(TReport::kTrnTotals);
    EXPECT_NEAR(trn[1].toDouble(), amount, 0.01);
    EXPECT_NEAR(trn[3].toDouble(), before, 0.01);
    EXPECT_NEAR(trn[5].toDouble(), after, 0.01);
    EXPECT_NEAR(trn[6].toDouble(), accrued, 0.01);
    const TReport::TSummaryRow &prize = report->SummaryRow(TReport::kPrizeTotals);
    // A write-off counts its bonus as quantity and as both sums, and takes it off the bonus: a
    // write-off of 150 gives 150, 150, 150 and -150.
    for (const int col : {1, 3, 5})
        EXPECT_NEAR(prize[size_t(col)].toDouble(), prized, 0.01) << col;
    EXPECT_NEAR(prize[6].toDouble(), -prized, 0.01);

    // The workbook: rows 23 and 27 of the template, the four counts, no
    // marker column and no unresolved name.
    const QJsonObject book = Saved(*report);
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    const int trnRow = RowOf(cells, QStringLiteral("Итого по обслуживаниям"));
    const int prizeRow = RowOf(cells, QStringLiteral("Итого списано на призовых терминалах"));
    ASSERT_GT(trnRow, 0);
    // The prize totals sit four rows under the servicing totals; under each totals row, rows +1
    // and +2 hold the card and line counts read below.
    ASSERT_EQ(prizeRow, trnRow + 4);
    const auto cell = [&cells](const char *col, int row) { return cells.value(QLatin1String(col) + QString::number(row)); };
    EXPECT_NEAR(cell("O", trnRow).toDouble(), after, 0.01);
    EXPECT_NEAR(cell("P", trnRow).toDouble(), accrued, 0.01);
    EXPECT_NEAR(cell("K", trnRow).toDouble(), amount, 0.01);
    EXPECT_NEAR(cell("M", prizeRow).toDouble(), prized, 0.01);
    EXPECT_NEAR(cell("P", prizeRow).toDouble(), -prized, 0.01);
    // Both totals rows read as the lines above them: quantity, sums and bonus
    // with their digits.
    const QJsonObject formats = book.value(QStringLiteral("formats")).toObject();
    // Only written cells are checked, because an empty quantity cell has no format to compare.
    for (const int row : {trnRow, prizeRow})
        for (const char *col : {"K", "M", "N", "O", "P"}) {
            const QString at = QLatin1String(col) + QString::number(row);
            if (cells.contains(at)) {
                EXPECT_NE(formats.value(at).toString(), QStringLiteral("General")) << at.toStdString();
            }
        }
    EXPECT_EQ(cell("E", trnRow + 1).toVariant().toInt(), cardCount);
    EXPECT_EQ(cell("E", trnRow + 2).toVariant().toInt(), lineCount);
    EXPECT_EQ(cell("E", prizeRow + 1).toVariant().toInt(), prizeCards);
    EXPECT_EQ(cell("E", prizeRow + 2).toVariant().toInt(), prizeCount);
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        EXPECT_FALSE(it.key().startsWith(u'T')) << "marker column cleared: " << it.key().toStdString();
        EXPECT_FALSE(it.value().toString().startsWith(u'#')) << it.key().toStdString();
    }
    // Per client and kind: the kind footers (with M) add up to each kind's
    // total, the client footers (P alone) to the bonus gained less spent, one
    // per client with a row.
    const QString footer = report->ExlRep->Dictionary().Find(QStringLiteral("resTotal"))->Text();
    double kindAfter = 0;
    double clientBonus = 0;
    int clientFooters = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (!it.key().startsWith(u'A') || it.value().toString() != footer)
            continue;
        const int row = it.key().mid(1).toInt();
        if (cells.contains(QStringLiteral("M%1").arg(row))) {
            kindAfter += cell("O", row).toDouble();
        } else {
            clientBonus += cell("P", row).toDouble();
            ++clientFooters;
        }
    }
    // Kind footers add the servicing after-sums plus the write-off after-sums, and a write-off's
    // after-sum equals its bonus.
    EXPECT_NEAR(kindAfter, after + prized, 0.01);
    // Client footers net the accrued bonus against the bonus spent on prizes.
    EXPECT_NEAR(clientBonus, accrued - prized, 0.01);
    QSet<int> clients;
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next())
        clients << report->DS->FieldByName(QStringLiteral("ID_CLIENT_CLOB"))->AsInteger();
    EXPECT_EQ(clientFooters, clients.size());
    // The service table's bonus column adds up to the accrued less the prizes.
    double tableBonus = 0;
    // The 15 line rows of the service table start 7 rows below the prize totals, from prizeRow + 7
    // to prizeRow + 21; the gathered row under them is not summed.
    for (int row = prizeRow + 7; row < prizeRow + 22; ++row)
        tableBonus += cell("P", row).toDouble();
    EXPECT_NEAR(tableBonus, accrued - prized, 0.01);
    // The message sink must have collected nothing during the run and the save.
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(AmountPrizeTrnTest, WriteOffRowsAndCardCountsFollowTheCursors)
{
    SetOptions(true, false);
    Fake({{11, 1, QStringLiteral("АИ-95"), 10, 500}, {12, 1, QStringLiteral("АИ-95"), 5, 250},
          {11, 2, QStringLiteral("ДТ"), 2, 100}},
         {{QStringLiteral("Термос"), 150}});
    const auto objects = Clients({1});
    const auto report = Run(objects.get());
    // Three servicings and one write-off.
    ASSERT_EQ(report->DS->RecordCount(), 4);
    QList<int> counts;
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next())
        counts << report->DS->FieldByName(QStringLiteral("CardCount"))->AsInteger();
    EXPECT_EQ(counts, (QList<int>{1, 2, 2, 1})) << "servicings on 11, 12, 11; then the write-off pass anew";
    // Distinct cards per kind: 11 and 12 among the servicings, only 11 for the write-off.
    EXPECT_EQ(report->FTrnCardCount, 2);
    EXPECT_EQ(report->FTrnCount, 3);
    EXPECT_EQ(report->FPrizeCardCount, 1);
    EXPECT_EQ(report->ExlRep->Dictionary().Find(QStringLiteral("AllCardCount"))->Text(), QStringLiteral("2"));
    EXPECT_EQ(report->ExlRep->Dictionary().Find(QStringLiteral("AllTrnCount"))->Text(), QStringLiteral("3"));

    // The write-off is the last row, after every servicing.
    report->DS->Last();
    // Compared as text, so an integer field and a double expectation such as 42.0 match when both
    // print as 42.
    const struct {
        const char *Field;
        QVariant Expected;
    } writeOff[] = {{"TypeTrn", 1},
                    {"TypeTrnName", ResStr(rstr_BonusServicing)},
                    {"ID_SERVICE", 0.0},
                    {"SERVICE", QStringLiteral("Термос")},
                    {"AMOUNT", 150.0},
                    {"BASE_PRICE", 1.0},
                    {"BEFORE_SUMPRICE", 150.0},
                    {"AFTER_SUMPRICE", 150.0},
                    {"DISCOUNT", 0.0},
                    {"TERMINALBONUS", -150.0},
                    {"CURRENTBONUS", 3.0},
                    {"TERMINAL", 42.0}};
    for (const auto &c : writeOff)
        EXPECT_EQ(report->DS->FieldByName(QLatin1String(c.Field))->Value().toString(), c.Expected.toString()) << c.Field;
}

// A line per service name and ID: write-offs (ID 0) sorting before the
// services keep their lines, two prizes keep theirs, and two services of one
// name keep their own sums.
TEST_F(AmountPrizeTrnTest, ServiceTableHasOneLinePerServiceNameAndId)
{
    SetOptions(true, true);
    Fake({{11, 3, QStringLiteral("Мойка"), 1, 300}, {11, 4, QStringLiteral("Мойка"), 2, 200},
          {11, 3, QStringLiteral("Мойка"), 1, 300}, {12, 1, QStringLiteral("ДТ"), 5, 250}},
         {{QStringLiteral("Аптечка"), 40}, {QStringLiteral("Аптечка"), 10}, {QStringLiteral("Брелок"), 7}});
    const auto objects = Clients({1});
    const auto report = Run(objects.get());
    const QJsonObject cells = Saved(*report).value(QStringLiteral("cells")).toObject();
    struct Line {
        QString Service;
        double Amount;
        double After;
    };
    // Ordered by name, then ID. The two Аптечка write-offs share ID 0 and merge into 50. Мойка ID
    // 3 sums its two lines to quantity 2 and 600, while ID 4 stays apart at 2 and 200.
    const Line expected[] = {{QStringLiteral("Аптечка"), 50, 50},
                             {QStringLiteral("Брелок"), 7, 7},
                             {QStringLiteral("ДТ"), 5, 250},
                             {QStringLiteral("Мойка"), 2, 600},
                             {QStringLiteral("Мойка"), 2, 200}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TReport::TSummaryRow &row = report->SummaryRow(i);
        EXPECT_EQ(row[0].toString(), expected[i].Service);
        EXPECT_DOUBLE_EQ(row[1].toDouble(), expected[i].Amount);
        EXPECT_DOUBLE_EQ(row[5].toDouble(), expected[i].After);
    }
    // There is no sixth line, and nothing spills into the gathered row.
    EXPECT_FALSE(report->LineSet(5));
    EXPECT_EQ(report->FOverflowCount, 0);
    const int prizeRow = RowOf(cells, QStringLiteral("Итого списано на призовых терминалах"));
    ASSERT_GT(prizeRow, 0);
    // The names appear in column J, from the table's first line row down.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cells.value(QStringLiteral("J%1").arg(prizeRow + 7 + i)).toString(), expected[i].Service);
}

TEST_F(AmountPrizeTrnTest, ServiceTableRowsHiddenGatheredAndCapped)
{
    // Overflow is the number of services past the 15 line rows; for example, 20 services give 5.
    struct Case {
        int Services;
        bool SrvTotal;
        int Overflow;
        int HiddenFrom;  // first hidden line (template row - 34), -1: none
        double Height49; // -1: hidden
    };
    // Assumed height for rows absent from the heights map, and the height of each gathered line.
    const double h = 12.75;
    // Fifteen services fill every line row and hide the gathered row. Sixty services gather 45
    // lines, and 45 × 12.75 = 573.75, so the height stops at 409, the largest row height Excel
    // allows. Without the table the whole block is hidden.
    const Case cases[] = {{3, true, 0, 3, 0},       {15, true, 0, 15, 0},      {16, true, 1, -1, h},
                          {20, true, 5, -1, 5 * h}, {60, true, 45, -1, 409.0}, {3, false, 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 services, table %2").arg(c.Services).arg(c.SrvTotal).toStdString());
        SetOptions(true, c.SrvTotal);
        QList<TLine> lines;
        for (int s = 1; s <= c.Services; ++s)
            lines << TLine{11, s, QStringLiteral("Услуга %1").arg(s, 2, 10, QLatin1Char('0')), 1, 1000.5};
        Fake(lines);
        const auto objects = Clients({1});
        const auto report = Run(objects.get());
        const QJsonObject book = Saved(*report);
        EXPECT_EQ(report->FOverflowCount, c.Overflow);
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        const QJsonObject heights = book.value(QStringLiteral("heights")).toObject();
        const int prizeRow = RowOf(cells, QStringLiteral("Итого списано на призовых терминалах"));
        ASSERT_GT(prizeRow, 0);
        const int tableRow = prizeRow + 5; // template row 32
        const auto height = [&heights, h](int row) {
            return heights.contains(QString::number(row)) ? heights.value(QString::number(row)).toDouble() : h;
        };
        if (!c.SrvTotal) {
            // Without the table, all 19 rows from tableRow to tableRow + 18 are hidden, and the
            // service lines are never marked done.
            for (int row = tableRow; row < tableRow + 19; ++row)
                EXPECT_EQ(height(row), 0) << row;
            EXPECT_FALSE(report->FServiceLinesDone);
            continue;
        }
        for (int line = 0; line < 15; ++line)
            EXPECT_EQ(height(tableRow + 2 + line) == 0, c.HiddenFrom >= 0 && line >= c.HiddenFrom) << line;
        EXPECT_DOUBLE_EQ(height(tableRow + 17), c.Height49);
        if (c.Overflow > 0) {
            const QString gathered = cells.value(QStringLiteral("J%1").arg(tableRow + 17)).toString();
            // One newline per gathered service: 20 services give 5.
            EXPECT_EQ(gathered.count(u'\n'), c.Overflow);
            EXPECT_TRUE(gathered.startsWith(QStringLiteral("Услуга 16\n")));
            // The sums column gathers in the same way, with 1000.5 shown as 1,000.50.
            EXPECT_TRUE(cells.value(QStringLiteral("O%1").arg(tableRow + 17)).toString().startsWith(QStringLiteral("1,000.50\n")));
        }
    }
}

TEST_F(AmountPrizeTrnTest, WithoutQuantityTotalsTheKindFooterAndTotalsRowsShowNoQuantity)
{
    SetOptions(false, true);
    Fake({{11, 1, QStringLiteral("ДТ"), 5, 250}}, {{QStringLiteral("Термос"), 20}});
    const auto objects = Clients({1});
    const auto report = Run(objects.get());
    // Without SUMAmount, the quantity of both totals rows is null rather than 0.
    EXPECT_TRUE(report->SummaryRow(TReport::kTrnTotals)[1].isNull());
    EXPECT_TRUE(report->SummaryRow(TReport::kPrizeTotals)[1].isNull());
    const QJsonObject cells = Saved(*report).value(QStringLiteral("cells")).toObject();
    const QString footer = report->ExlRep->Dictionary().Find(QStringLiteral("resTotal"))->Text();
    int footers = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (!it.key().startsWith(u'A') || it.value().toString() != footer)
            continue;
        const int row = it.key().mid(1).toInt();
        ++footers;
        // Kind footers are the ones with both P and M; client footers carry only P.
        if (cells.contains(QStringLiteral("P%1").arg(row)) && cells.contains(QStringLiteral("M%1").arg(row))) {
            EXPECT_FALSE(cells.contains(QStringLiteral("K%1").arg(row))) << "kind footer " << row;
        }
    }
    // At least one kind footer and one client footer.
    EXPECT_GE(footers, 2);
    const int trnRow = RowOf(cells, QStringLiteral("Итого по обслуживаниям"));
    EXPECT_FALSE(cells.contains(QStringLiteral("K%1").arg(trnRow)));
    EXPECT_FALSE(cells.contains(QStringLiteral("K%1").arg(trnRow + 4)));
    EXPECT_DOUBLE_EQ(report->SummaryRow(0)[1].toDouble(), 5) << "the service lines still sum the quantity";
}

TEST_F(AmountPrizeTrnTest, BothProceduresReceiveTheClientAndPeriod)
{
    // Every option is off and the mask is 0.
    SetOptions(false, false, 0);
    TProcSpy trn(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("GET_CLIENT_TRN"));
    TProcSpy prize(QStringLiteral("QEL_CLIENT_PACK"), QStringLiteral("GET_CLIENT_PRIZETRN"));
    // The lowest client ID with WHO = 0, so the expected PWHO below is known.
    const int client = m_session->Select(QStringLiteral("SELECT MIN(ID) FROM CLIENT WHERE WHO = 0"), {}).Rows.value(0).value(0).toInt();
    const auto objects = Clients({client});
    const auto report = Run(objects.get());
    ASSERT_EQ(trn.Calls.size(), 1);
    ASSERT_EQ(prize.Calls.size(), 1);
    // Bonus information is requested even with every option off.
    EXPECT_EQ(trn.Calls.first().value(QStringLiteral("PBONUS_INFO")).toInt(), 1);
    for (const QVariantMap &args : {trn.Calls.first(), prize.Calls.first()}) {
        EXPECT_EQ(args.value(QStringLiteral("PID_CLIENT")).toInt(), client);
        EXPECT_EQ(args.value(QStringLiteral("PWHO")).toInt(), 0);
        EXPECT_EQ(args.value(QStringLiteral("PDATEOFEND")).toDateTime(), kReportTo);
    }
    EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("GroupHeader1"))->Range(), QStringLiteral("A9:T9"))
        << "no address row without the address";
}

} // namespace
