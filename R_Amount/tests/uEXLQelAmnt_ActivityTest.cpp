// The transaction count and the client activity on a demo database: the
// counts against the servicings (returns included), the grouping and order of
// the activity report, its choice about returns, and the columns that give
// their room to the name.

#include "AmountReportTestFixture.h"

#include "uEXLQelAmnt_TrnCount.h"
#include "udmEXLQelAmnt_DiffClnt_QelTrn.h"

#include "xls/BandReport.h"

namespace {

const QString kPeriod = QStringLiteral("BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59'");

class AmountActivityTest : public AmountReportTest {};

TEST_F(AmountActivityTest, TransactionCountIncludesTheReturns)
{
    // Runs the whole check twice, with Mask 1 (the address choice on) and with Mask 0, so the
    // count, the saved total and the width of column E are each checked both ways.
    for (const bool address : {true, false}) {
        SCOPED_TRACE(address);
        m_window.Mask = address ? 1 : 0;
        const auto objects = Clients();
        const auto report = Prepared<TEXLQelAmnt_TrnCount>(objects.get(), QStringLiteral("Количество транзакций"));
        EXPECT_EQ(report->DS->RecordCount(), objects->RecordCount());
        // Counts every servicing in the period with no filter on the operation, so returns are
        // counted as well.
        const int servicings = Scalar(QStringLiteral("SELECT COUNT(*) FROM SERVICING WHERE DATEOF %1").arg(kPeriod)).toInt();
        // The report's TRN_COUNT values are summed over all rows and rounded to an int before the
        // comparison, because DsSum gives a floating total.
        EXPECT_EQ(qRound(DsSum(report->DS, "TRN_COUNT")), servicings);
        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("t.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject book = ReadBack(fileName);
        EXPECT_EQ(UnresolvedReferences(book.value(QStringLiteral("cells")).toObject()), QStringList());
        // The total row's label is read from the report's own dictionary entry resTotalReport, so
        // the lookup follows whatever text the template holds rather than a fixed string.
        const QString overall = report->ExlRep->Dictionary().Find(QStringLiteral("resTotalReport"))->Text();
        // Takes column F of the first row carrying that label; the sheet total must equal the
        // direct count of servicings.
        EXPECT_EQ(RowsLabelled(book.value(QStringLiteral("cells")).toObject(), overall, QStringLiteral("F")).value(0), servicings);
        // Column E reads back with width 0 exactly when the address choice is off, and with a
        // nonzero width when it is on.
        EXPECT_EQ(book.value(QStringLiteral("widths")).toObject().value(QStringLiteral("E")).toDouble() == 0, !address);
    }
}

TEST_F(AmountActivityTest, ClientsWithoutTransactionsComeFirstEachGroupByNumber)
{
    // Clients chosen in descending order: the report still sorts them.
    auto objects = Clients();
    // Builds a copy of the client set with the same field definitions but with the rows in
    // reverse, so the input reaches the report in descending order.
    auto reversed = std::make_unique<TClientDataSet>();
    for (TField *field : objects->Fields())
        reversed->FieldDefs().Add(field->FieldName(), field->DataType(), field->Size());
    reversed->CreateDataSet();
    for (objects->Last(); !objects->Bof(); objects->Prior()) {
        QVariantList row;
        for (TField *field : objects->Fields())
            row << field->Value();
        reversed->AppendRecord(row);
        // Stops once the first record has been appended, so the loop never has to step back from
        // record 1 to reach Bof.
        if (objects->RecNo() == 1)
            break;
    }
    // Records the calls to QEL_REPORT_PACK.EXIST_TRN_QEL, so the argument the report passes about
    // returns can be read afterwards.
    TProcSpy spy(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("EXIST_TRN_QEL"));
    const auto report = Prepared<TdmEXLQelAmnt_DiffClnt_QelTrn>(reversed.get(), QStringLiteral("Активность"));
    ASSERT_EQ(report->DS->RecordCount(), objects->RecordCount());
    // By default the first call passes P_ALLOW_CNCL_TRN_QEL = 1, which lets returns count as
    // activity.
    EXPECT_EQ(spy.Calls.value(0).value(QStringLiteral("P_ALLOW_CNCL_TRN_QEL")).toInt(), 1);
    // Starting at -1 lets the first row pass both comparisons.
    int previousExists = -1;
    double previousId = -1;
    int with = 0;
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
        const int exists = report->DS->FieldByName(QStringLiteral("EXIST_TRN_QEL"))->AsInteger();
        const double id = report->DS->FieldByName(QStringLiteral("ID_CLIENT"))->AsFloat();
        // EXIST_TRN_QEL may only stay the same or rise from row to row. Clients without a
        // transaction (0) therefore come before clients with one (1), and within each group
        // ID_CLIENT must rise strictly.
        EXPECT_GE(exists, previousExists);
        if (exists == previousExists) {
            EXPECT_GT(id, previousId);
        }
        previousExists = exists;
        previousId = id;
        // Adding each flag counts the clients that have a transaction, on the assumption that the
        // flag is 0 or 1.
        with += exists;
    }
    // The clients with activity must match the distinct clients having any servicing in the
    // period.
    EXPECT_EQ(with, Scalar(QStringLiteral("SELECT COUNT(DISTINCT CLIENT_ID) FROM SERVICING WHERE DATEOF %1").arg(kPeriod)).toInt());

    // Without returns a client whose servicings are all returns has none.
    const auto strict = Prepared<TdmEXLQelAmnt_DiffClnt_QelTrn>(
        objects.get(), QStringLiteral("Активность"), [](TdmEXLQelAmnt_DiffClnt_QelTrn &r) { r.FAllowCancelQelTrn = false; });
    // FAllowCancelQelTrn is false for this run, so the expected count comes only from servicings
    // whose ID_OPERATION is not 2.
    int strictWith = 0;
    for (strict->DS->First(); !strict->DS->Eof(); strict->DS->Next())
        strictWith += strict->DS->FieldByName(QStringLiteral("EXIST_TRN_QEL"))->AsInteger();
    EXPECT_EQ(strictWith,
              Scalar(QStringLiteral("SELECT COUNT(DISTINCT CLIENT_ID) FROM SERVICING WHERE ID_OPERATION <> 2 AND DATEOF %1")
                         .arg(kPeriod))
                  .toInt());
}

TEST_F(AmountActivityTest, UnchosenInformationColumnsGiveTheirRoomToTheName)
{
    // Mask 0 turns off every information column and Mask 7 turns on all of them.
    for (const int mask : {0, 7}) {
        SCOPED_TRACE(mask);
        m_window.Mask = mask;
        const auto objects = Clients();
        const auto report = Prepared<TdmEXLQelAmnt_DiffClnt_QelTrn>(objects.get(), QStringLiteral("Активность"));
        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("d.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject book = ReadBack(fileName);
        EXPECT_EQ(UnresolvedReferences(book.value(QStringLiteral("cells")).toObject()), QStringList());
        const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
        // D, E and F are each hidden (width 0) exactly when the mask is 0.
        for (const char *col : {"D", "E", "F"})
            EXPECT_EQ(widths.value(QLatin1String(col)).toDouble() == 0, mask == 0) << col;
        if (mask == 0) {
            // With all three columns hidden, the name column C must be as wide as the sum 34 + 30
            // + 16 + 16 = 96, give or take 1.
            EXPECT_NEAR(widths.value(QStringLiteral("C")).toDouble(), 34 + 30 + 16 + 16, 1);
        }
    }
}

} // namespace
