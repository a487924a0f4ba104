// The transaction reports on the demo database: rows against the servicing
// lines of the same cards, period and scope; client detail and its header;
// write-offs among their card's servicings; the percent text under the
// process's decimal separator; workbook totals per card and overall read back.

#include "CardsServerTest.h"

#include "uEXLQelCrdOth_TrnResult.h"
#include "uEXLQelCrd_Trn.h"
#include "uEXLQelCrd_TrnFlat.h"
#include "uEXLQelCrd_TrnNotFlat.h"
#include "uCardRunObjects.h"
#include "uQelCrd_TrnRows.h"

#include "Pelmora/Pelmora.h"
#include "ora/OraPackage.h"
#include "ora/OraStoredProc.h"
#include "ora/ProcRegistry.h"
#include "rtl/FormatSettings.h"
#include "rtl/LongWork.h"
#include "rtl/testing/UserBreak.h"
#include "xls/BandReport.h"
#include "xls/Workbook.h"

#include <QRegularExpression>

#include <map>
#include <utility>
#include <vector>

namespace {

// The lines of the chosen cards in the period, by scope code (the own
// emitent of the demo is 1; a card's emitent and filial follow its number);
// without goods transactions, the goods lines left out.
QString LinesSql(const QString &scope, bool goods = true)
{
    // Joining POS and CARD lets the scope filter compare the card's emitent with the point of
    // service's emitent.
    QString sql = QStringLiteral("FROM SERVICING_LINE L JOIN POS P ON P.ID = L.ID_POS JOIN CARD K ON K.NAME = L.CARD "
                                 "WHERE L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59' "
                                 "AND L.CARD IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = 'card_sel')");
    // Only scope "3" narrows the lines, to points of the card's own emitent; any other code, "1"
    // among them, adds no condition.
    if (scope == QLatin1String("3"))
        sql += QStringLiteral(" AND K.EMITENT_ID = P.EMITENT_ID");
    // Without goods, lines whose service has type 'good' are dropped.
    if (!goods)
        sql += QStringLiteral(" AND L.ID_SERVICE NOT IN (SELECT ID FROM SERVICE WHERE SERVICE_TYPE = 'good')");
    return sql;
}

} // namespace

class CardTrnTest : public CardsServerTest {
public:
    // Sums one column per card over the LinesSql lines. The column name is pasted into the SQL, so
    // it must be a column of SERVICING_LINE.
    std::map<qint64, double> SumsPerCard(const QString &scope, const char *column, bool goods = true) const
    {
        std::map<qint64, double> sums;
        for (const QVariantList &row :
             m_session->Select(QStringLiteral("SELECT L.CARD, SUM(L.%1) %2 GROUP BY L.CARD").arg(QLatin1String(column), LinesSql(scope, goods)), {})
                 .Rows)
            sums[row.at(0).toLongLong()] = row.at(1).toDouble();
        return sums;
    }

    // A transaction report module made, not prepared.
    template <class T>
    TDataModulePtr<TEXLQelCrd_TrnReport> Made()
    {
        // Create builds the module on the test window, objects, schema and session. Nothing is
        // prepared, so only the settings fixed at construction can be read.
        return TDataModulePtr<TEXLQelCrd_TrnReport>(Create<T>(&m_window, &m_objects, kSchema, m_session.get()));
    }
};

TEST_F(CardTrnTest, TurnoverByServicingPerCardAndOverallEqualsTheLinesInEveryScope)
{
    SendCards(AllCards());
    for (const char *scope : {"1", "3"}) {
        SCOPED_TRACE(scope);
        // Client detail and write-offs are off, so DS holds only servicing lines.
        m_window.Set("AllowPOSType", QLatin1String(scope));
        m_window.Set("SUMAmount", true);
        m_window.SetControl("ChBoxClientDetail1", false);
        m_window.SetControl("chkRealizedTurnoverBonus", false);
        // The report asks for its lines without goods transactions.
        const auto report = Prepared<TEXLQelCrd_TrnNotFlat>();
        const int lines = Scalar(QStringLiteral("SELECT COUNT(*) ") + LinesSql(QLatin1String(scope), false)).toInt();
        // Requiring lines keeps the comparisons below from passing on an empty scope.
        ASSERT_GT(lines, 0);
        EXPECT_EQ(report->DS->RecordCount(), lines);
        // The client group header band exists only with client detail.
        EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("GroupHeader2")), nullptr);
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            // Without client detail every row has client id 0 and an empty name.
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("CLIENT_ID"))->AsFloat(), 0.0);
            EXPECT_TRUE(report->DS->FieldByName(QStringLiteral("CLIENT_NAME"))->AsString().isEmpty());
        }
        const auto perCard = SumsPerCard(QLatin1String(scope), "AFTER_SUMPRICE", false);
        double total = 0;
        for (const auto &[card, sum] : perCard)
            total += sum;

        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("trn.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject book = ReadBack(fileName);
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        ExpectAllResolved(cells);
        const QString cardCaption = report->ExlRep->Dictionary().Find(QStringLiteral("resCardGNum"))->Text();
        const QString footer = report->ExlRep->Dictionary().Find(QStringLiteral("resTotalCard"))->Text();
        const QString overall = report->ExlRep->Dictionary().Find(QStringLiteral("resTotalReport"))->Text();
        // Each card's header is followed by its lines and its footer.
        std::map<qint64, double> reported;
        qint64 current = -1;
        double reportedTotal = -1;
        // Column A is walked downward. A caption row sets the current card from B, a footer row
        // stores Q as that card's total, and the overall row stores Q and stops the walk. If no
        // overall row is met, reportedTotal stays -1 and the check below fails.
        for (int row = 1; row < 10000; ++row) {
            const QString a = cells.value(QStringLiteral("A%1").arg(row)).toString();
            if (a == cardCaption)
                current = qint64(cells.value(QStringLiteral("B%1").arg(row)).toDouble());
            else if (a == footer)
                reported[current] = cells.value(QStringLiteral("Q%1").arg(row)).toDouble();
            else if (a == overall) {
                reportedTotal = cells.value(QStringLiteral("Q%1").arg(row)).toDouble();
                break;
            }
        }
        // One footer per card; a footer before any caption would land under key -1 and upset this
        // count.
        ASSERT_EQ(reported.size(), perCard.size());
        for (const auto &[card, sum] : perCard)
            EXPECT_NEAR(reported[card], sum, 0.01) << card;
        EXPECT_NEAR(reportedTotal, total, 0.02);
        // The point-of-service address column is hidden, the markers cleared.
        EXPECT_EQ(book.value(QStringLiteral("widths")).toObject().value(QStringLiteral("H")).toDouble(), 0);
        for (auto it = cells.begin(); it != cells.end(); ++it)
            EXPECT_FALSE(it.key().startsWith(u'U')) << it.key().toStdString();
    }
}

// "Оборот по обслуживанию" offers no goods choice: its detail form asks for
// the lines without goods, and its totals form leaves them out too, so that
// the two forms give one total per card and overall.
TEST_F(CardTrnTest, BothFormsOfTurnoverByServicingGiveOneTotalWithoutTheGoodsLines)
{
    // The goods lines must exist, or leaving them out would show nothing.
    SendCards(AllCards());
    ASSERT_GT(Scalar(QStringLiteral("SELECT COUNT(*) ") + LinesSql(QStringLiteral("1"))
                     + QStringLiteral(" AND L.ID_SERVICE IN (SELECT ID FROM SERVICE WHERE SERVICE_TYPE = 'good')"))
                  .toInt(),
              0)
        << "the chosen cards have no goods line in the period";
    m_window.Set("AllowPOSType", QStringLiteral("1"));
    m_window.Set("SUMAmount", true);
    m_window.SetControl("ChBoxClientDetail1", false);
    m_window.SetControl("chkRealizedTurnoverBonus", false);
    // Both forms are prepared once under the same settings and compared for each summed field.
    const auto details = Prepared<TEXLQelCrd_TrnNotFlat>();
    const auto totals = Prepared<TEXLQelCrdOth_TrnResult>();
    for (const char *field : {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE"}) {
        SCOPED_TRACE(field);
        // Sums the field per GRAPH_NUM over all rows. The detail form's many rows per card and the
        // totals form's fewer rows then add up alike.
        const auto perCard = [field](TDataSet *ds) {
            std::map<qint64, double> sums;
            for (ds->First(); !ds->Eof(); ds->Next())
                sums[ds->FieldByName(QStringLiteral("GRAPH_NUM"))->AsLargeInt()] += ds->FieldByName(QLatin1String(field))->AsFloat();
            return sums;
        };
        const auto fromDetails = perCard(details->DS);
        const auto fromTotals = perCard(totals->DS);
        const auto fromLines = SumsPerCard(QStringLiteral("1"), field, false);
        // Both forms must cover the same cards as the lines; at() throws for a card missing from a
        // form.
        ASSERT_EQ(fromTotals.size(), fromLines.size());
        ASSERT_EQ(fromDetails.size(), fromLines.size());
        double overall = 0;
        for (const auto &[card, sum] : fromLines) {
            EXPECT_NEAR(fromTotals.at(card), sum, 0.006) << card;
            EXPECT_NEAR(fromDetails.at(card), sum, 0.006) << card;
            overall += sum;
        }
        double totalsOverall = 0;
        for (const auto &[card, sum] : fromTotals)
            totalsOverall += sum;
        EXPECT_NEAR(totalsOverall, overall, 0.02);
    }
}

TEST_F(CardTrnTest, ClientDetailWriteOffsAndThePercentText)
{
    const qint64 card = AddWriteOffs();
    SendCards(AllCards());
    // Client detail and write-offs are on and holders are shown, so the client header band must
    // appear.
    m_window.SetControl("ChBoxClientDetail1", true);
    m_window.SetControl("chkRealizedTurnoverBonus", true);
    const auto report = Prepared<TEXLQelCrd_TrnNotFlat>([](TEXLQelCrd_TrnNotFlat &r) { r.FShowHolders = true; });
    EXPECT_NE(report->ExlRep->Bands().FindBand(QStringLiteral("GroupHeader2")), nullptr);
    // Write-offs are BONUS_MOVE rows of KIND 2 in the report period. DS holds the non-goods lines
    // plus one row per write-off.
    const int allWriteOffs = Scalar(QStringLiteral("SELECT COUNT(*) FROM BONUS_MOVE WHERE KIND = 2 AND DATEOF BETWEEN ? AND ?"),
                                    {kReportFromText, kReportToText})
                                 .toInt();
    EXPECT_EQ(report->DS->RecordCount(),
              Scalar(QStringLiteral("SELECT COUNT(*) ") + LinesSql(QStringLiteral("1"), false)).toInt() + allWriteOffs);
    const QChar point = FormatSettings().DecimalSeparator;
    // Rows in card and date order; the write-offs (no service) among their card's.
    double previousCard = -1;
    QDateTime previousDate;
    int writeOffs = 0;
    int ownWriteOffs = 0;
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
        const auto field = [&](const char *name) { return report->DS->FieldByName(QLatin1String(name)); };
        const double number = field("GRAPH_NUM")->AsFloat();
        const QDateTime date = field("DATEOF")->AsDateTime();
        // Rows ascend by card and, within a card, do not go back in date. The -1 start lets the
        // first row pass on its number alone.
        EXPECT_TRUE(number > previousCard || (number == previousCard && date >= previousDate));
        EXPECT_GT(field("CLIENT_ID")->AsFloat(), 0);
        // A row without a service is a write-off: its bonus is negative and it has no
        // AFTER_SUMPRICE.
        if (field("ID_SERVICE")->IsNull()) {
            ++writeOffs;
            EXPECT_LT(field("bonus")->AsFloat(), 0);
            EXPECT_TRUE(field("AFTER_SUMPRICE")->IsNull());
            // Counts the AddWriteOffs card's rows with a bonus of exactly -120; two are expected.
            ownWriteOffs += number == double(card) && field("bonus")->AsFloat() == -120.0 ? 1 : 0;
        } else {
            const QString type = field("TYPE_DISCOUNT")->AsString();
            EXPECT_TRUE(type.contains(point)) << type.toStdString();
            // The discount text starts with digits, and its first non-digit is the decimal
            // separator, e.g. "12" then the separator with a comma locale.
            EXPECT_EQ(type.indexOf(point), type.indexOf(QRegularExpression(QStringLiteral("[^0-9]"))));
        }
        previousCard = number;
        previousDate = date;
    }
    EXPECT_EQ(writeOffs, allWriteOffs);
    EXPECT_EQ(ownWriteOffs, 2);
    EXPECT_TRUE(report->LegendFlags & lgBonusMinusPlus);
}

// A cancel of the run (the progress window's stop) pressed while the
// write-offs go into the report ends the preparation with the user break.
// The press comes from inside that loop: at a beat while the write-off
// cursor stands past its first row.
TEST_F(CardTrnTest, ACancelEndsTheWriteOffsOfALongPeriod)
{
    const qint64 card = AddWriteOffs();
    // Enough write-offs for the loop to beat.
    m_session->Execute(QStringLiteral("WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < 700) "
                                      "INSERT INTO BONUS_MOVE (CARD, DATEOF, KIND, AMOUNT, ID_SERVICING) "
                                      "SELECT B.CARD, B.DATEOF, 2, 1, B.ID_SERVICING FROM BONUS_MOVE B, N "
                                      "WHERE B.KIND = 2 AND B.CARD = ?"),
                       {card});
    SendCards(AllCards());
    m_window.SetControl("ChBoxClientDetail1", false);
    m_window.SetControl("chkRealizedTurnoverBonus", true);
    TOraStoredProc *writeOffs = nullptr;
    bool pressed = false;
    // The handler presses stop once, and only after the preparation callback has handed over the
    // write-off procedure and that cursor is open past its first record. SetLongWorkBeat returns
    // the handler it replaces, which is put back afterwards.
    const TLongWorkBeat kept = SetLongWorkBeat([&] {
        if (!pressed && writeOffs && writeOffs->Active() && writeOffs->RecNo() > 1) {
            pressed = true;
            AskLongWorkStop(true);
        }
    });
    EXPECT_TRUE(EndsWithUserBreak([&] {
        Prepared<TEXLQelCrd_TrnNotFlat>([&writeOffs](TEXLQelCrd_TrnNotFlat &r) { writeOffs = r.SP_WrittenBonus_Trn; });
    })) << "the report was prepared whole";
    // The old beat is restored and the stop request cleared, so later work is not broken off.
    SetLongWorkBeat(kept);
    AskLongWorkStop(false);
    // The press must really have happened; otherwise the break came from somewhere else.
    EXPECT_TRUE(pressed);
}

// A cancel of the run pressed while the cards of a run are made into the
// server's list ends the gathering before the list is sent: while the list is
// sized (its first beat) and while its items are filled (its third beat: the
// sizing of 9,000 items beats twice before). The press comes from inside the
// work; a double of the list's procedure counts its calls.
TEST_F(CardTrnTest, ACancelEndsTheGatheringBeforeTheCardsAreSent)
{
    auto &registry = TOraProcRegistry::Instance();
    // The list procedure's declaration is copied and its body wrapped to count calls. TProcDouble
    // holds the counting double while proc is in scope.
    TProcDecl counted = *registry.Find(QStringLiteral("QEL_REPORT_TEMP_PACK"), QStringLiteral("INS_X$ARRAY_LIST"));
    int sent = 0;
    counted.Body = [&sent, body = counted.Body](TOraCall &call) {
        ++sent;
        body(call);
    };
    const TProcDouble proc(counted);
    // The package through which Finish sends the list lives on the test session under the QEL
    // schema.
    TOraPackage package;
    package.SetSession(m_session.get());
    package.SetPackageName(QStringLiteral("QEL.QEL_REPORT_TEMP_PACK"));
    // 9,000 shown cards numbered 1 to 9000 form the list to gather.
    TClientDataSet shown;
    shown.FieldDefs().Add(QStringLiteral("NAME"), ftFloat);
    shown.CreateDataSet();
    for (int card = 1; card <= 9000; ++card)
        shown.AppendRecord({double(card)});
    for (const int pressAt : {1, 3}) {
        SCOPED_TRACE(pressAt);
        // Each pass builds a fresh table and run objects, so the second pass does not see the
        // first's state.
        TCardObjectsTable table;
        table.FieldDefs().Add(QStringLiteral("NAME"), ftFloat);
        table.CreateDataSet();
        TCardRunObjects objects(&table);
        objects.AddShown(&shown);
        int beats = 0;
        const TLongWorkBeat kept = SetLongWorkBeat([&] {
            // Stop is asked for exactly at the chosen beat; beats counted after it would show the
            // work went on.
            if (++beats == pressAt)
                AskLongWorkStop(true);
        });
        EXPECT_TRUE(EndsWithUserBreak([&] {
            objects.Finish(&package, kSchema, QStringLiteral("card_sel"));
        })) << "the list was sent";
        SetLongWorkBeat(kept);
        AskLongWorkStop(false);
        EXPECT_EQ(beats, pressAt) << "ended at the beat of the press";
        // sent is never reset, so zero here covers both passes: the list was never sent.
        EXPECT_EQ(sent, 0);
    }
}

TEST_F(CardTrnTest, ServicingsListCarriesTheClientsAndTheGoodsSwitchAddsTheGoodsLines)
{
    SendCards(AllCards());
    // With write-offs off, DS holds only the servicing lines.
    m_window.SetControl("chkRealizedTurnoverBonus0", false);
    for (const bool goods : {false, true}) {
        SCOPED_TRACE(goods);
        // FUseIBSTrn decides whether goods lines are included, matched by the goods flag of
        // LinesSql.
        const auto report = Prepared<TEXLQelCrd_Trn>([goods](TEXLQelCrd_Trn &r) { r.FUseIBSTrn = goods; });
        const QString sql = QStringLiteral("SELECT COUNT(*) ") + LinesSql(QStringLiteral("1"), goods);
        EXPECT_EQ(report->DS->RecordCount(), Scalar(sql).toInt());
        // This form has no card holder field.
        EXPECT_EQ(report->DS->FindField(QStringLiteral("card_holder")), nullptr);
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next())
            EXPECT_GT(report->DS->FieldByName(QStringLiteral("CLIENT_ID"))->AsFloat(), 0);
        QTemporaryDir out;
        ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("trn0.xlsx"))));
        const QJsonObject cells = ReadBack(out.filePath(QStringLiteral("trn0.xlsx"))).value(QStringLiteral("cells")).toObject();
        ExpectAllResolved(cells);
        // The total reuses the count query from its FROM on and is compared with column Q of the
        // report row that RowInReport gives for template row 14.
        const double total = Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) ") + sql.mid(sql.indexOf(QLatin1String("FROM")))).toDouble();
        const int summary = report->ExlRep->RowInReport(14);
        EXPECT_NEAR(cells.value(QStringLiteral("Q%1").arg(summary)).toDouble(), total, 0.02);
    }
}

// The lines go into DS in one bulk load; the same lines posted one by one
// into a set with the same index (the write-offs after them, as the report
// adds them) give the same rows in the same order, lines of one servicing
// (equal card, client and date) among them in the cursor's order.
TEST_F(CardTrnTest, LinesLoadedInBulkEqualLinesPostedOneByOneEqualKeysInTheirOrder)
{
    AddWriteOffs();
    SendCards(AllCards());
    for (const bool sorted : {true, false}) {
        SCOPED_TRACE(sorted ? "with the write-offs, sorted" : "lines only");
        // With write-offs on, DS is indexed and the write-offs are merged; with them off, DS keeps
        // its load order and has no index (checked at the end).
        m_window.SetControl("chkRealizedTurnoverBonus0", sorted);
        const auto report = Prepared<TEXLQelCrd_Trn>();
        TClientDataSet posted;
        // The comparison set gets the report's field definitions and DS's index fields, so posting
        // one by one sorts as DS does.
        QelCardsTrn::AddFieldDefs(&posted, 400, false);
        posted.CreateDataSet();
        posted.SetIndexFieldNames(report->DS->IndexFieldNames());
        const QString where = QStringLiteral("test");
        // The report's own line cursor is reopened and each row posted with AppendLine, then the
        // write-offs with AppendWriteOff, in the order the report adds them.
        TOraStoredProc *lines = report->SP_Card_Trn;
        for (lines->Open(); !lines->Eof(); lines->Next())
            QelCardsTrn::AppendLine(&posted, lines, true, false, where);
        lines->Close();
        if (sorted) {
            TOraStoredProc *w = report->SP_WrittenBonus_Trn;
            for (w->Open(); !w->Eof(); w->Next())
                QelCardsTrn::AppendWriteOff(&posted, w, true, false, where);
            w->Close();
        }
        TDataSet *bulk = report->DS;
        ASSERT_EQ(bulk->RecordCount(), posted.RecordCount());
        // More than 20 rows keeps the comparison from being trivial.
        ASSERT_GT(bulk->RecordCount(), 20);
        // Card, client and date form a servicing's key. Consecutive rows with equal keys are lines
        // of one servicing, and their order must match the cursor's.
        const auto key = [](TDataSet *ds) {
            return QVariantList{ds->FieldByName(QStringLiteral("GRAPH_NUM"))->Value(),
                                ds->FieldByName(QStringLiteral("CLNT_FIELD_FOR_FIND"))->Value(),
                                ds->FieldByName(QStringLiteral("DATEOF"))->Value()};
        };
        int equalKeys = 0;
        QVariantList previous;
        for (bulk->First(), posted.First(); !bulk->Eof(); bulk->Next(), posted.Next()) {
            // Every field of the posted set is compared by name, stopping at the first difference
            // with its record number.
            for (int f = 0; f < posted.FieldCount(); ++f) {
                const TField *field = posted.Fields().at(f);
                ASSERT_EQ(bulk->FieldByName(field->FieldName())->Value(), field->Value())
                    << field->FieldName().toStdString() << " of record " << bulk->RecNo();
            }
            equalKeys += key(bulk) == previous ? 1 : 0;
            previous = key(bulk);
        }
        // More than two ties are required, so the order within a servicing is really exercised.
        EXPECT_GT(equalKeys, 2) << "no lines of one servicing to keep in order";
        EXPECT_EQ(report->DS->IndexFieldNames().isEmpty(), !sorted);
    }
}

TEST_F(CardTrnTest, TotalsPerCardAndTheColumnsHiddenByOptions)
{
    const qint64 card = AddWriteOffs();
    SendCards(AllCards());
    const struct {
        const char *Name;
        bool Clients, Written, SumAmount, Holders;
    } cases[] = {{"all on", true, true, true, true}, {"all off", false, false, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        m_window.SetControl("ChBoxClientDetail1", c.Clients);
        m_window.SetControl("chkRealizedTurnoverBonus", c.Written);
        m_window.Set("SUMAmount", c.SumAmount);
        const auto report = Prepared<TEXLQelCrdOth_TrnResult>([&c](TEXLQelCrdOth_TrnResult &r) { r.FShowHolders = c.Holders; });
        const auto perCard = SumsPerCard(QStringLiteral("1"), "AFTER_SUMPRICE", false);
        const int writtenCards = Scalar(QStringLiteral("SELECT COUNT(DISTINCT CARD) FROM BONUS_MOVE WHERE KIND = 2 AND DATEOF BETWEEN ? AND ?"),
                                        {kReportFromText, kReportToText})
                                     .toInt();
        // There is one row per card with lines and, with write-offs on, one more per card that has
        // write-offs.
        EXPECT_EQ(report->DS->RecordCount(), int(perCard.size()) + (c.Written ? writtenCards : 0));
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            const auto f = [&](const char *name) { return report->DS->FieldByName(QLatin1String(name)); };
            const qint64 number = qint64(f("GRAPH_NUM")->AsFloat());
            EXPECT_EQ(f("CLIENT_ID")->AsFloat() > 0, c.Clients);
            // A row without AFTER_SUMPRICE is a card's write-off row. Its BONUS is minus the sum
            // of that card's KIND 2 amounts, TRN_COUNT their number, and the AddWriteOffs card has
            // at least two.
            if (f("AFTER_SUMPRICE")->IsNull()) {
                const QVariantList bonus = m_session->Select(QStringLiteral("SELECT COUNT(*), SUM(AMOUNT) FROM BONUS_MOVE WHERE KIND = 2 "
                                                                            "AND CARD = ? AND DATEOF BETWEEN ? AND ?"),
                                                             {number, kReportFromText, kReportToText})
                                               .Rows.at(0);
                EXPECT_NEAR(f("BONUS")->AsFloat(), -bonus.at(1).toDouble(), 0.005);
                EXPECT_EQ(f("TRN_COUNT")->AsInteger(), bonus.at(0).toInt());
                EXPECT_TRUE(number != card || bonus.at(0).toInt() >= 2);
            } else {
                // at() throws for a card that has no lines.
                EXPECT_NEAR(f("AFTER_SUMPRICE")->AsFloat(), perCard.at(number), 0.01);
            }
        }
        QTemporaryDir out;
        ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("res.xlsx"))));
        const QJsonObject book = ReadBack(out.filePath(QStringLiteral("res.xlsx")));
        ExpectAllResolved(book.value(QStringLiteral("cells")).toObject());
        const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
        // Columns D, F, H and L are hidden only when all four options are off; any one option on
        // shows them.
        for (const char *col : {"D", "F", "H", "L"})
            EXPECT_EQ(widths.value(QLatin1String(col)).toDouble() == 0, !c.Clients && !c.Holders && !c.SumAmount && !c.Written) << col;
    }
}

// Each of the three transaction report classes is the one servicing report
// under its two settings: its sheet, its main procedure, its rows' fields.
TEST_F(CardTrnTest, EachTransactionReportIsTheServicingReportUnderItsTwoSettings)
{
    // Each case gives the module name, its maker, the expected Form flags, the template sheet, the
    // main procedure's name and whether a card holder field exists.
    const struct {
        const char *Module;
        TDataModulePtr<TEXLQelCrd_TrnReport> (CardTrnTest::*Make)();
        bool Turnover, Totals;
        const char *Sheet, *Proc;
        bool Holder;
    } cases[] = {
        {"TEXLQelCrd_Trn", &CardTrnTest::Made<TEXLQelCrd_Trn>, false, false, "TrnDetail_Flat", "GET_CARD_TRN", false},
        {"TEXLQelCrd_TrnNotFlat", &CardTrnTest::Made<TEXLQelCrd_TrnNotFlat>, true, false, "TrnDetail", "GET_CARD_TRN", true},
        {"TEXLQelCrdOth_TrnResult", &CardTrnTest::Made<TEXLQelCrdOth_TrnResult>, true, true, "TrnResult", "GET_CARD_BALANSE",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Module);
        // Made builds the module unprepared, so these checks read what construction alone sets.
        const auto report = (this->*c.Make)();
        EXPECT_STREQ(report->metaObject()->className(), c.Module);
        EXPECT_EQ(report->Form().Turnover, c.Turnover);
        EXPECT_EQ(report->Form().Totals, c.Totals);
        EXPECT_EQ(report->ExlRep->TemplSheet(), QLatin1String(c.Sheet));
        ASSERT_NE(report->GetMainProc(), nullptr);
        // Only the procedure name's end is compared, from the QEL_CARD_PACK package on; the schema
        // before it is not.
        const QString proc = static_cast<TOraStoredProc *>(report->GetMainProc())->StoredProcName();
        EXPECT_TRUE(proc.endsWith(QStringLiteral(".QEL_CARD_PACK.") + QLatin1String(c.Proc))) << proc.toStdString();
        EXPECT_EQ(report->DS->FieldDefs().Find(QStringLiteral("card_holder")) != nullptr, c.Holder);
        // TRN_COUNT exists only in the totals form.
        EXPECT_EQ(report->DS->FieldDefs().Find(QStringLiteral("TRN_COUNT")) != nullptr, c.Totals);
    }
}

TEST_F(CardTrnTest, TurnoverTwoCountsEachCardOnceForItsScheme)
{
    SendCards(AllCards());
    // The discount range is opened from 0 to 100 for the flat report.
    m_window.SetControl("numedtDscntRangeB12", 0.0);
    m_window.SetControl("numedtDscntRangeE12", 100.0);
    const auto report = Prepared<TEXLQelCrd_TrnFlat>();
    // The flat report keeps the goods lines, so the reference count includes them.
    EXPECT_EQ(report->DS->RecordCount(), Scalar(QStringLiteral("SELECT COUNT(*) ") + LinesSql(QStringLiteral("1"))).toInt());
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next())
        EXPECT_TRUE(report->DS->FieldByName(QStringLiteral("TYPE_DISCOUNT"))->AsString().endsWith(QStringLiteral("  %")));
    // Cards per scheme: every served card once.
    const TOraRowSet schemes = m_session->Select(
        QStringLiteral("SELECT K.QEL_TYPE, COUNT(DISTINCT L.CARD) ") + LinesSql(QStringLiteral("1")) + QStringLiteral(" GROUP BY K.QEL_TYPE"), {});
    // DS2 has one row per scheme (QEL_TYPE), with COUNT giving that scheme's distinct served
    // cards.
    ASSERT_EQ(report->DS2->RecordCount(), schemes.Rows.size());
    for (const QVariantList &row : schemes.Rows) {
        ASSERT_TRUE(report->DS2->Locate(QStringLiteral("QEL_TYPE"), row.at(0).toDouble()));
        EXPECT_EQ(report->DS2->FieldByName(QStringLiteral("COUNT"))->AsFloat(), row.at(1).toDouble());
    }
    // A card whose rows are not consecutive still counts once.
    report->DS2->Close();
    report->DS2->CreateDataSet();
    report->CountCard(1, 7.0, QStringLiteral("A"));
    report->CountCard(2, 7.0, QStringLiteral("A"));
    report->CountCard(1, 7.0, QStringLiteral("A"));
    EXPECT_EQ(report->DS2->RecordCount(), 1);
    EXPECT_EQ(report->DS2->FieldByName(QStringLiteral("COUNT"))->AsFloat(), 2.0);
}

TEST_F(CardTrnTest, TheSchemeCountsStandUnderTheTotalsOfTheWorkbook)
{
    SendCards(AllCards());
    m_window.SetControl("numedtDscntRangeB12", 0.0);
    m_window.SetControl("numedtDscntRangeE12", 100.0);
    const auto report = Prepared<TEXLQelCrd_TrnFlat>();
    QTemporaryDir out;
    ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("flat.xlsx"))));
    const QJsonObject cells = ReadBack(out.filePath(QStringLiteral("flat.xlsx"))).value(QStringLiteral("cells")).toObject();
    ExpectAllResolved(cells);
    // The scheme counts stand in column D from two rows below the totals row that RowInReport
    // gives for template row 13, one row per DS2 record. Their sum is the number of distinct
    // served cards.
    const int totals = report->ExlRep->RowInReport(13);
    double counted = 0;
    for (int row = totals + 2; row < totals + 2 + report->DS2->RecordCount(); ++row)
        counted += cells.value(QStringLiteral("D%1").arg(row)).toDouble();
    EXPECT_EQ(counted, Scalar(QStringLiteral("SELECT COUNT(DISTINCT L.CARD) ") + LinesSql(QStringLiteral("1"))).toDouble());
}

// The template's marker beside a row chooses the digits of its quantity (K):
// "1" the cost's, anything else the amount's; other cells keep their format.
TEST(QelCardsTrnQuantityFormat, TheMarkerChoosesTheDigits)
{
    // The string "1" and the number 1.0 both choose the cost's digits. "0", a null and "11" choose
    // the amount's, so "11" does not count as "1".
    const std::vector<std::pair<QVariant, const char *>> cases = {
        {QStringLiteral("1"), "cost"}, {1.0, "cost"}, {QStringLiteral("0"), "amount"},
        {QVariant(), "amount"}, {QStringLiteral("11"), "amount"}};
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Lines"));
    for (size_t i = 0; i < cases.size(); ++i) {
        const int row = int(i) + 3;
        // Column 11 is K. Column 12 also gets a value but must keep General, showing that
        // FormatQuantity formats K alone.
        sheet->SetValue(row, 11, 12.5);
        sheet->SetValue(row, 12, 7.25);
        // The cost's format is passed first, then the amount's.
        QelCardsTrn::FormatQuantity(*sheet, row, cases[i].first, QStringLiteral("#,##0.00"), QStringLiteral("#,##0.000"));
        EXPECT_EQ(sheet->NumberFormat(row, 11),
                  QLatin1String(cases[i].second) == QLatin1String("cost") ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0.000"))
            << cases[i].first.toString().toStdString();
        EXPECT_EQ(sheet->NumberFormat(row, 12), QStringLiteral("General"));
    }
}
