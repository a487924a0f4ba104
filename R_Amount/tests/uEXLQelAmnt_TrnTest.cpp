// Client turnover, in detail and in totals, on a demo database through a
// stand-in main window: the lines and totals per client and overall against
// direct sums over the servicing lines (read back with openpyxl), the client
// information texts, the address row, the quantity totals, the discount text
// under a Russian locale and the procedure parameters.

#include "AmountReportTestFixture.h"

#include "uEXLQelAmnt_TrnDetails.h"
#include "uEXLQelAmnt_TrnResult.h"

#include "Pelmora/Pelmora.h"
#include "rtl/FormatSettings.h"
#include "xls/BandReport.h"

#include <QSet>

#include <numeric>

namespace {

const QString kClientLines = QStringLiteral(
    "FROM SERVICING_LINE L JOIN SERVICING SV ON SV.ID = L.ID_SERVICING WHERE %1").arg(kReportPeriodSql);

// An empty subclass that gives these tests their own suite name over the shared fixture.
class AmountTrnTest : public AmountReportTest {};

TEST_F(AmountTrnTest, DetailsListEveryLineAndTheWorkbookTotalsEqualTheLines)
{
    m_window.Params.ParamByName(QStringLiteral("SUMAmount"))->SetAsBoolean(true);
    m_window.Mask = 7;
    const auto objects = Clients();
    const auto report = Prepared<TEXLQelAmnt_TrnDetails>(objects.get(), QStringLiteral("Отчет по обслуживаниям клиента"));
    const double total = Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) %1").arg(kClientLines)).toDouble();
    const double amount = Scalar(QStringLiteral("SELECT SUM(L.AMOUNT) %1").arg(kClientLines)).toDouble();
    const int lines = Scalar(QStringLiteral("SELECT COUNT(*) %1").arg(kClientLines)).toInt();
    ASSERT_GT(lines, 0);
    EXPECT_EQ(report->DS->RecordCount(), lines);
    EXPECT_NEAR(DsSum(report->DS, "AFTER_SUMPRICE"), total, 0.01);

    // Per client: the footer of each client equals its lines.
    QTemporaryDir out;
    const QString fileName = out.filePath(QStringLiteral("details.xlsx"));
    ASSERT_TRUE(report->Save(fileName));
    const QJsonObject book = ReadBack(fileName);
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    ASSERT_FALSE(cells.isEmpty());
    EXPECT_EQ(cells.value(QStringLiteral("A1")).toString(), QStringLiteral("Отчет по обслуживаниям клиента"));
    const QString footer = report->ExlRep->Dictionary().Find(QStringLiteral("resTotal"))->Text();
    const QString overall = report->ExlRep->Dictionary().Find(QStringLiteral("resTotalReport"))->Text();
    // One P value per client footer; the count is compared with the clients that have lines, so
    // clients without servicings get no footer here.
    const QList<double> footers = RowsLabelled(cells, footer, QStringLiteral("P"));
    const int served = Scalar(QStringLiteral("SELECT COUNT(DISTINCT SV.CLIENT_ID) %1").arg(kClientLines)).toInt();
    EXPECT_EQ(footers.size(), served);
    EXPECT_NEAR(std::accumulate(footers.begin(), footers.end(), 0.0), total, 0.01);
    // Column J of the client footers holds the quantity, which SUMAmount turns on above.
    const QList<double> perClient = RowsLabelled(cells, footer, QStringLiteral("J"));
    EXPECT_NEAR(std::accumulate(perClient.begin(), perClient.end(), 0.0), amount, 0.01);
    ASSERT_EQ(RowsLabelled(cells, overall, QStringLiteral("P")).size(), 1);
    EXPECT_NEAR(RowsLabelled(cells, overall, QStringLiteral("P")).first(), total, 0.01);
    EXPECT_NEAR(RowsLabelled(cells, overall, QStringLiteral("J")).first(), amount, 0.01);
    // Column R is the marker column; any key starting with R means it was left filled.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        EXPECT_FALSE(it.key().startsWith(u'R')) << "the marker column is cleared: " << it.key().toStdString();
    // A zero width on F means the point-of-service address column is hidden.
    EXPECT_EQ(book.value(QStringLiteral("widths")).toObject().value(QStringLiteral("F")).toDouble(), 0)
        << "no point-of-service address without the option";
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();

    // The first client's figures from its own lines.
    const int first = Scalar(QStringLiteral("SELECT MIN(SV.CLIENT_ID) %1").arg(kClientLines)).toInt();
    const double firstTotal =
        Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) %1 AND SV.CLIENT_ID = %2").arg(kClientLines).arg(first)).toDouble();
    double dsFirst = 0;
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next())
        if (report->DS->FieldByName(QStringLiteral("ID_CLIENT_CLOB"))->AsInteger() == first)
            dsFirst += report->DS->FieldByName(QStringLiteral("AFTER_SUMPRICE"))->AsFloat();
    EXPECT_NEAR(dsFirst, firstTotal, 0.01);
}

// The totals form has no goods choice: it leaves the goods lines out, as the
// detail form does with "Учитывать товарные транзакции" unticked (the window
// shows that box unticked and disabled for the totals), so that both forms
// give one total; ticked, the details count the goods lines too.
TEST_F(AmountTrnTest, BothFormsGiveOneTotalWithoutTheGoodsLines)
{
    // Requires goods lines in the period; otherwise the two totals below could not differ and the
    // test would prove nothing.
    ASSERT_GT(Scalar(QStringLiteral("SELECT COUNT(*) %1 AND L.ID_SERVICE IN (SELECT ID FROM SERVICE WHERE SERVICE_TYPE = 'good')")
                         .arg(kClientLines))
                  .toInt(),
              0)
        << "the demo period holds no goods line";
    const auto objects = Clients();
    const auto totals = Prepared<TEXLQelAmnt_TrnResult>(objects.get(), QStringLiteral("Итоги"));
    // With FUseIBSTrn false, the details should leave out the goods lines just as the totals form
    // does.
    const auto details = Prepared<TEXLQelAmnt_TrnDetails>(objects.get(), QStringLiteral("Подробно"),
                                                          [](TEXLQelAmnt_TrnDetails &r) { r.FUseIBSTrn = false; });
    // Left as Prepared sets it; the sums below show that this run includes the goods lines.
    const auto withGoods = Prepared<TEXLQelAmnt_TrnDetails>(objects.get(), QStringLiteral("С товарами"));
    for (const char *field : {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE"}) {
        SCOPED_TRACE(field);
        const double lines = Scalar(QStringLiteral("SELECT SUM(L.%1) %2 %3").arg(QLatin1String(field), kClientLines, kNotGoodsSql)).toDouble();
        EXPECT_NEAR(DsSum(totals->DS, field), lines, 0.01);
        EXPECT_NEAR(DsSum(details->DS, field), lines, 0.01);
        EXPECT_NEAR(DsSum(withGoods->DS, field),
                    Scalar(QStringLiteral("SELECT SUM(L.%1) %2").arg(QLatin1String(field), kClientLines)).toDouble(), 0.01);
    }
    // The margin of 0.005 keeps a rounding difference from passing as the goods lines' share.
    EXPECT_GT(DsSum(withGoods->DS, "AFTER_SUMPRICE"), DsSum(totals->DS, "AFTER_SUMPRICE") + 0.005);
}

TEST_F(AmountTrnTest, TotalsGiveOneLinePerClientEqualToItsLines)
{
    for (const bool sumAmount : {true, false}) {
        SCOPED_TRACE(sumAmount);
        m_window.Params.ParamByName(QStringLiteral("SUMAmount"))->SetAsBoolean(sumAmount);
        // Mask 1 when sumAmount is set, else 0, so the address and quantity columns below are
        // shown or hidden together.
        m_window.Mask = sumAmount ? 1 : 0;
        const auto objects = Clients();
        const auto report = Prepared<TEXLQelAmnt_TrnResult>(objects.get(), QStringLiteral("Итоги по клиентам"));
        // Clients without servicings still get a row, so the count equals the client set, not the
        // served clients.
        EXPECT_EQ(report->DS->RecordCount(), objects->RecordCount()) << "one totals row per client, served or not";
        const double total = Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) %1 %2").arg(kClientLines, kNotGoodsSql)).toDouble();
        EXPECT_NEAR(DsSum(report->DS, "AFTER_SUMPRICE"), total, 0.01);
        const int servicings =
            Scalar(QStringLiteral("SELECT COUNT(DISTINCT L.ID_SERVICING) %1 %2").arg(kClientLines, kNotGoodsSql)).toInt();
        // AMOUNT_TRN adds up to the number of distinct servicings; qRound absorbs any floating
        // error in the sum.
        EXPECT_EQ(qRound(DsSum(report->DS, "AMOUNT_TRN")), servicings);

        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("result.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject book = ReadBack(fileName);
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        const QString overall = report->ExlRep->Dictionary().Find(QStringLiteral("resTotalReport"))->Text();
        ASSERT_EQ(RowsLabelled(cells, overall, QStringLiteral("I")).size(), 1);
        EXPECT_NEAR(RowsLabelled(cells, overall, QStringLiteral("I")).first(), total, 0.01);
        // The totals row lies in the ranges the module formats: quantity and costs
        // read as the client rows above them do.
        const QJsonObject formats = book.value(QStringLiteral("formats")).toObject();
        // Only the row labelled with the overall total is checked, in its four figure columns.
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            if (!it.key().startsWith(u'A') || it.value().toString() != overall)
                continue;
            for (const char *col : {"F", "G", "H", "I"}) {
                const QString cell = QLatin1String(col) + it.key().mid(1);
                EXPECT_NE(formats.value(cell).toString(), QStringLiteral("General")) << cell.toStdString();
            }
        }
        const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
        EXPECT_EQ(widths.value(QStringLiteral("E")).toDouble() == 0, !sumAmount) << "address column";
        EXPECT_EQ(widths.value(QStringLiteral("F")).toDouble() == 0, !sumAmount) << "quantity column";
    }
}

TEST_F(AmountTrnTest, WithoutTheAddressTheClientHeaderIsOneRowAndWithoutQuantityTotalsJIsEmpty)
{
    const auto objects = Clients();
    for (const bool address : {true, false}) {
        SCOPED_TRACE(address);
        m_window.Mask = address ? 1 : 0;
        m_window.Params.ParamByName(QStringLiteral("SUMAmount"))->SetAsBoolean(false);
        const auto report = Prepared<TEXLQelAmnt_TrnDetails>(objects.get(), QStringLiteral("Т"));
        // With the address the client header spans two rows, A9:R10; without it, one row, A9:R9.
        EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("GroupHeader1"))->Range(),
                  address ? QStringLiteral("A9:R10") : QStringLiteral("A9:R9"));
        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("d.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
        const QString footer = report->ExlRep->Dictionary().Find(QStringLiteral("resTotal"))->Text();
        // With SUMAmount off, every footer's J reads 0.
        for (const double value : RowsLabelled(cells, footer, QStringLiteral("J")))
            EXPECT_EQ(value, 0) << "no quantity total";
        EXPECT_FALSE(RowsLabelled(cells, footer, QStringLiteral("P")).isEmpty());
    }
}

// The line texts come through the percent texts a run has made: a module run
// again under another locale writes that locale's texts.
TEST_F(AmountTrnTest, LineDiscountTextsFollowTheLocaleOfEachRun)
{
    const auto objects = Clients();
    const auto textsOf = [](TDataSet *ds) {
        QSet<QString> texts;
        for (ds->First(); !ds->Eof(); ds->Next())
            texts.insert(ds->FieldByName(QStringLiteral("TYPE_DISCOUNT"))->AsString());
        return texts;
    };
    std::unique_ptr<TEXLQelAmnt_TrnDetails, TDataModuleFree> report;
    QSet<QString> english;
    {
        TFormatSettingsScope scope(EnglishFormatSettings());
        report = Prepared<TEXLQelAmnt_TrnDetails>(objects.get(), QStringLiteral("Т"));
        // Filled while the English settings are in force; the scope restores the previous settings
        // when it closes.
        english = textsOf(report->DS);
    }
    QSet<QString> russian;
    {
        TFormatSettingsScope scope(RussianFormatSettings());
        // The same module is prepared again under Russian settings, which makes its texts anew.
        report->Prepare();
        russian = textsOf(report->DS);
    }
    ASSERT_FALSE(english.isEmpty());
    QSet<QString> expected;
    for (QString text : english)
        expected.insert(text.replace(u'.', u','));
    EXPECT_EQ(russian, expected);
    for (const QString &text : english)
        EXPECT_TRUE(text.contains(u'.')) << text.toStdString();
}

TEST_F(AmountTrnTest, DiscountTextFollowsTheLocaleAndClientTextsFollowTheMask)
{
    {
        TFormatSettingsScope english(EnglishFormatSettings());
        // Two decimals, with the locale's separator and the suffix appended as given.
        EXPECT_EQ(TEXLQelAmnt_TrnDetails::TypeDiscountText(5, QStringLiteral("%")), QStringLiteral("5.00%"));
    }
    {
        TFormatSettingsScope russian(RussianFormatSettings());
        EXPECT_EQ(TEXLQelAmnt_TrnDetails::TypeDiscountText(5, QStringLiteral("%")), QStringLiteral("5,00%"));
        EXPECT_EQ(TEXLQelAmnt_TrnDetails::TypeDiscountText(12.5, QStringLiteral(" руб")), QStringLiteral("12,50 руб"));
    }
    const auto objects = Clients();
    struct Case {
        int Mask;
        QString Phone;
        QString Expected;
    };
    // Mask bit 2 gives the phone text, and a phone of only spaces gives none; mask 5 sets bits 1
    // and 4 but not 2, so it gives no phone text.
    const Case cases[] = {{2, QStringLiteral("abc"), ResStr(rstr_Telephone) + QStringLiteral(":abc;")},
                          {2, QStringLiteral("   "), QString()},
                          {0, QStringLiteral("abc"), QString()},
                          {5, QStringLiteral("abc"), QString()}};
    for (const Case &c : cases) {
        m_window.Mask = c.Mask;
        const auto report = Prepared<TEXLQelAmnt_TrnResult>(objects.get(), QStringLiteral("Т"));
        EXPECT_EQ(report->PhoneText(c.Phone), c.Expected) << c.Mask;
        // The fax text depends on bit 4 alone: present for mask 5, absent for masks 2 and 0.
        EXPECT_EQ(report->FaxText(QStringLiteral("f")), (c.Mask & 4) ? ResStr(rstr_Fax) + QStringLiteral(":f;") : QString());
    }
}

TEST_F(AmountTrnTest, TheProcedureReceivesTheClientPeriodAndTheGoodsChoice)
{
    TProcSpy spy(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("GET_CLIENT_TRN"));
    const int client = m_session->Select(QStringLiteral("SELECT MIN(ID) FROM CLIENT WHERE WHO = 0"), {}).Rows.value(0).value(0).toInt();
    const auto objects = Clients({client});
    // FUseIBSTrn set to true reaches the procedure as P_SEPARATE_IBS_TRN = 1.
    Prepared<TEXLQelAmnt_TrnDetails>(objects.get(), QStringLiteral("Т"), [](TEXLQelAmnt_TrnDetails &r) { r.FUseIBSTrn = true; });
    ASSERT_EQ(spy.Calls.size(), 1);
    const QVariantMap args = spy.Calls.first();
    EXPECT_EQ(args.value(QStringLiteral("PID_CLIENT")).toInt(), client);
    EXPECT_EQ(args.value(QStringLiteral("PWHO")).toInt(), 0);
    EXPECT_EQ(args.value(QStringLiteral("P_SEPARATE_IBS_TRN")).toInt(), 1);
    EXPECT_EQ(args.value(QStringLiteral("PDATEOFSTART")).toDateTime(), kReportFrom);
    // No item is chosen, so P_ITEM_ID is passed as null.
    EXPECT_TRUE(args.value(QStringLiteral("P_ITEM_ID")).isNull());
}

} // namespace
