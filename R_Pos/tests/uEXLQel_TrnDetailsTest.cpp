// Turnover by service on a demo database, through a stand-in main window: the
// items of both modes and the parameters they send, the rows appended to DS,
// the workbook's totals against direct sums over SERVICING_LINE (read back with
// openpyxl), the service table and the cells blanked by options.

#include "PosReportTestFixture.h"

#include "uEXLQel_TrnDetails.h"
#include "uItemID.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "rtl/FormatSettings.h"
#include "xls/BandReport.h"
#include "xls/Worksheet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cmath>

namespace {

using TReportPtr = std::unique_ptr<TEXLQelRep_TrnDetails, TDataModuleFree>;

// These are short local names for the fixture's period start and its SQL period condition.
const QDateTime &kFrom = kReportFrom;
const QString &kPeriodSql = kReportPeriodSql;

class TrnDetailsTest : public PosReportTest {
public:
    // Prepares the turnover report under its fixed title and passes options on. The tests use
    // options to set report fields such as FPercentFrom before the report runs.
    TReportPtr Prepared(TDataSet *objects, const std::function<void(TEXLQelRep_TrnDetails &)> &options = {})
    {
        return PosReportTest::Prepared<TEXLQelRep_TrnDetails>(objects, QStringLiteral("Оборот по обслуживанию"),
                                                              options);
    }
};

TEST_F(TrnDetailsTest, WorkbookTotalsPerObjectAndOverallEqualTheServicingLines)
{
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "group mode" : "point-of-service mode");
        m_window.SetGroup(group);
        // Service totals and amount totals are both on, so the footers and the service table are
        // written.
        m_window.Set("SRVTotal", true);
        m_window.Set("SUMAmount", true);
        const auto objects = group ? GroupList({1, 2}) : PosList({1, 2, 3, 4, 5, 6});
        const TReportPtr report = Prepared(objects.get());
        const QString members = group ? QStringLiteral("SELECT ID_POS FROM POS_GROUP_ITEM WHERE ID_GROUP IN (1, 2)")
                                      : QStringLiteral("SELECT ID FROM POS");
        // A point of service in both groups counts in each.
        const QString lines = group ? QStringLiteral("FROM SERVICING_LINE L JOIN POS_GROUP_ITEM G ON G.ID_POS = L.ID_POS "
                                                     "AND G.ID_GROUP IN (1, 2) WHERE")
                                    : QStringLiteral("FROM SERVICING_LINE L WHERE");
        // DS gets one row per line, or in group mode one row per line and group.
        EXPECT_EQ(report->DS->RecordCount(), Scalar(QStringLiteral("SELECT COUNT(*) %1 %2").arg(lines, kPeriodSql)).toInt());
        const double total = Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) %1 %2").arg(lines, kPeriodSql)).toDouble();
        // The tolerance is tight because DS holds the line sums themselves, not rounded totals.
        EXPECT_NEAR(DsSum(report->DS, "AFTER_SUMPRICE"), total, 0.005);
        (void)members;

        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("trn.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject cells = ReadBack(fileName).value(QStringLiteral("cells")).toObject();
        ExpectFinishedSheet(*report, cells);
        ASSERT_FALSE(cells.isEmpty());
        EXPECT_EQ(cells.value(QStringLiteral("A1")).toString(), QStringLiteral("Оборот по обслуживанию"));
        EXPECT_EQ(cells.value(QStringLiteral("A3")).toString(), ResStr(group ? rrstr_ToPOSGroup : rrstr_abr_POS));
        const QString footer = report->ExlRep->Dictionary().Find(QStringLiteral("resTotal"))->Text();
        const QString overall = report->ExlRep->Dictionary().Find(QStringLiteral("resTotalReport"))->Text();
        double footers = 0;
        int footerCount = 0;
        // reported starts at -1, so a missing overall row fails the comparison.
        double reported = -1;
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            // Non-A cells and addresses with no row number are skipped.
            if (!it.key().startsWith(u'A') || it.key().mid(1).toInt() == 0)
                continue;
            const QString row = it.key().mid(1);
            if (it.value().toString() == footer) {
                // Object footers and the overall row both carry their after-discount sum in column
                // N of the same row.
                footers += cells.value(QStringLiteral("N") + row).toDouble();
                ++footerCount;
            } else if (it.value().toString() == overall) {
                reported = cells.value(QStringLiteral("N") + row).toDouble();
            }
        }
        // Group mode expects one footer for each of groups 1 and 2. Point-of-service mode expects
        // one footer per point with lines in the period.
        EXPECT_EQ(footerCount, group ? 2 : Scalar(QStringLiteral("SELECT COUNT(DISTINCT ID_POS) FROM SERVICING_LINE L WHERE %1")
                                                      .arg(kPeriodSql))
                                           .toInt());
        EXPECT_NEAR(footers, total, 0.01);
        EXPECT_NEAR(reported, total, 0.01);
        // Each object's own total.
        if (!group) {
            const double first = Scalar(QStringLiteral("SELECT SUM(AFTER_SUMPRICE) FROM SERVICING_LINE L WHERE L.ID_POS = 1 AND %1")
                                            .arg(kPeriodSql))
                                     .toDouble();
            // RowInReport(15) must give a positive row.
            const int row = report->ExlRep->RowInReport(15);
            EXPECT_GT(row, 0);
            bool found = false;
            for (auto it = cells.begin(); it != cells.end(); ++it)
                found = found || (it.key().startsWith(u'N') && std::abs(it.value().toDouble() - first) < 0.005);
            EXPECT_TRUE(found) << first;
        }
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    }
}

// Records the arguments of GET_POS_TRN and answers the real procedure's rows.
class TPosTrnSpy : public TProcSpy {
public:
    // The spy is bound to QEL_REPORT_PACK.GET_POS_TRN, the procedure whose calls the tests below
    // count and read.
    TPosTrnSpy() : TProcSpy(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("GET_POS_TRN")) {}
};

// The discount text of a line takes the decimal separator of the user's
// language, as the numbers beside it: "5,00%" and "0,00 руб" in Russian.
TEST_F(TrnDetailsTest, DiscountTextTakesTheLanguagesDecimalSeparator)
{
    for (const auto &[settings, separator] : {std::pair{RussianFormatSettings(), u','}, std::pair{EnglishFormatSettings(), u'.'}}) {
        const TFormatSettingsScope scope(settings);
        m_window.SetGroup(false);
        const auto objects = PosList({1, 2});
        const TReportPtr report = Prepared(objects.get());
        // The pattern is digits, the separator, exactly two digits, then either "%" or a space and
        // one word. For example, "5,00%" or "0,00 руб" match under the Russian settings.
        const QRegularExpression form(QStringLiteral("^\\d+\\%1\\d\\d(%| \\S+)$").arg(QChar(separator)));
        int texts = 0;
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            const QString text = report->DS->FieldByName(QStringLiteral("TYPE_DISCOUNT"))->AsString();
            // Unlike the shift test, every row's text is checked, so an empty text fails.
            ++texts;
            EXPECT_TRUE(form.match(text).hasMatch()) << text.toStdString();
        }
        EXPECT_GT(texts, 0);
    }
}

TEST_F(TrnDetailsTest, ItemsSendTheirModesParameters)
{
    // Point 1 gets discount type 0 at 5 and point 2 gets type 2 at 50, so both branches of the
    // percent parameter are exercised.
    m_session->Execute(QStringLiteral("UPDATE POS SET DISCOUNT_TYPE = 0, DISCOUNT_PERSENT = 5 WHERE ID = 1"), {});
    m_session->Execute(QStringLiteral("UPDATE POS SET DISCOUNT_TYPE = 2, DISCOUNT_PERSENT = 50 WHERE ID = 2"), {});
    TPosTrnSpy spy;
    // The card type is set as a string and must arrive unchanged as PTYPECRD.
    m_window.Set("AllowCRDType", QStringLiteral("3"));
    const auto pos = PosList({1, 2});
    // The range 1 to 7 and the separate IBS option are set on the report before it runs.
    Prepared(pos.get(), [](TEXLQelRep_TrnDetails &r) {
        r.FPercentFrom = 1;
        r.FPercentTo = 7;
        r.FUseIBSTrn = true;
    });
    // Two listed points of service give exactly two calls.
    ASSERT_EQ(spy.Calls.size(), 2);
    struct Case {
        int Pos;
        int Emitent;
        int Type;
        double Percent;
    };
    // With type 0, the percent 5 arrives as 0.05. With type 2, the percent 50 arrives unchanged.
    // Both points report emitent 1.
    const Case cases[] = {{1, 1, 0, 0.05}, {2, 1, 2, 50}};
    for (int i = 0; i < 2; ++i) {
        const QVariantMap &a = spy.Calls.at(i);
        // The expected filial is read from POS for the point of that call.
        const int filial = Scalar(QStringLiteral("SELECT FILIAL_ID FROM POS WHERE ID = ?"), {cases[i].Pos}).toInt();
        EXPECT_EQ(a.value(QStringLiteral("PID_POS")).toInt(), cases[i].Pos);
        EXPECT_EQ(a.value(QStringLiteral("IS_GROUP")).toInt(), 0);
        EXPECT_EQ(a.value(QStringLiteral("PID_POS_EMT")).toInt(), cases[i].Emitent);
        EXPECT_EQ(a.value(QStringLiteral("PID_POS_FIL")).toInt(), filial);
        EXPECT_EQ(a.value(QStringLiteral("PTYPECRD")).toString(), QStringLiteral("3"));
        EXPECT_EQ(a.value(QStringLiteral("P_DISCOUNT_TYPE")).toInt(), cases[i].Type);
        EXPECT_DOUBLE_EQ(a.value(QStringLiteral("P_PERCENT")).toDouble(), cases[i].Percent);
        EXPECT_EQ(a.value(QStringLiteral("P_PERCENT_FROM")).toDouble(), 1);
        EXPECT_EQ(a.value(QStringLiteral("P_PERCENT_TO")).toDouble(), 7);
        // The boolean FUseIBSTrn is sent as 1.
        EXPECT_EQ(a.value(QStringLiteral("P_SEPARATE_IBS_TRN")).toInt(), 1);
        EXPECT_EQ(a.value(QStringLiteral("PDATEOFSTART")).toDateTime(), kFrom);
    }

    // The spy is cleared so that only the group-mode call is left to check.
    spy.Calls.clear();
    m_window.SetGroup(true);
    const auto groups = GroupList({2});
    const TReportPtr report = Prepared(groups.get());
    ASSERT_EQ(spy.Calls.size(), 1);
    const QVariantMap &g = spy.Calls.first();
    EXPECT_EQ(g.value(QStringLiteral("PID_POS")).toInt(), 2);
    EXPECT_EQ(g.value(QStringLiteral("IS_GROUP")).toInt(), 1);
    // A group call leaves the emitent, filial, discount type and percent null.
    for (const char *unset : {"PID_POS_EMT", "PID_POS_FIL", "P_DISCOUNT_TYPE", "P_PERCENT"})
        EXPECT_TRUE(g.value(QLatin1String(unset)).isNull()) << unset;
    ASSERT_GT(report->DS->RecordCount(), 0);
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("EMITENT_ID"))->AsInteger(), 0);
        // Group rows name the member point in SUBPOS_FULLNAME, have no emitent, and have a null
        // percent_discount.
        EXPECT_FALSE(report->DS->FieldByName(QStringLiteral("SUBPOS_FULLNAME"))->AsString().isEmpty());
        EXPECT_TRUE(report->DS->FieldByName(QStringLiteral("percent_discount"))->IsNull());
    }
}

TEST_F(TrnDetailsTest, AProcedureWithoutTheEmitentParametersRunsWithTheOnesItHas)
{
    const TProcDecl *real = TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("GET_POS_TRN"));
    // The copy of the registered declaration is edited; the registry's entry itself is not
    // touched.
    TProcDecl reduced = *real;
    // The emitent and filial parameters are removed, and the report must still run on the rest and
    // return point 1's line count.
    reduced.Params.erase(std::remove_if(reduced.Params.begin(), reduced.Params.end(),
                                        [](const TProcParamDecl &p) {
                                            return p.Name == QLatin1String("PID_POS_EMT") || p.Name == QLatin1String("PID_POS_FIL");
                                        }),
                         reduced.Params.end());
    // fewer stays alive until the test ends, so Prepared runs while it exists.
    TProcDouble fewer(reduced);
    const auto pos = PosList({1});
    const TReportPtr report = Prepared(pos.get());
    EXPECT_EQ(report->DS->RecordCount(),
              Scalar(QStringLiteral("SELECT COUNT(*) FROM SERVICING_LINE L WHERE L.ID_POS = 1 AND %1").arg(kPeriodSql)).toInt());
}

TEST_F(TrnDetailsTest, ObjectsWithoutServicingsGiveAPlaceholderOnlyWhenAsked)
{
    // Point 3 loses all its lines, leaving an object without servicings.
    m_session->Execute(QStringLiteral("DELETE FROM SERVICING_LINE WHERE ID_POS = 3"), {});
    const auto pos = PosList({3});
    // Without AllowNullPOS such an object yields no rows.
    EXPECT_EQ(Prepared(pos.get())->DS->RecordCount(), 0);
    m_window.Set("AllowNullPOS", true);
    const TReportPtr report = Prepared(pos.get());
    // With AllowNullPOS the object yields one placeholder row: ID 3, amount 0, a null base price,
    // and the emitent taken from POS.
    ASSERT_EQ(report->DS->RecordCount(), 1);
    TDataSet *ds = report->DS;
    ds->First();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("AMOUNT"))->AsFloat(), 0);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("BASE_PRICE"))->IsNull());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("EMITENT_ID"))->AsInteger(),
              Scalar(QStringLiteral("SELECT EMITENT_ID FROM POS WHERE ID = 3")).toInt());
    // Preparing again starts from an empty DS.
    report->Prepare();
    // A second Prepare still gives one row, not two appended rows.
    EXPECT_EQ(report->DS->RecordCount(), 1);
}

// A cursor of `count` services, one line each, for every point of service.
TProcDecl ServicesProc(int count, bool twinNames)
{
    // This is the real declaration with its Body replaced, so the parameters stay as the report
    // expects them.
    TProcDecl decl = *TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("GET_POS_TRN"));
    decl.Body = [count, twinNames](TOraCall &call) {
        TOraRowSet rows;
        // Names containing SERVICE, and TYPE_DISCOUNT, are strings; DATEOF is a date; all other
        // columns are floats.
        for (const char *name : {"TYPE_DISCOUNT", "DISCOUNT_PERCENT", "DATEOF", "ID_SERVICE", "SERVICE", "AMOUNT",
                                 "BASE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_SUMPRICE", "DISCOUNT", "GRAPH_NUM",
                                 "FULL_DISCOUNT"})
            rows.Columns << TOraColumn{QLatin1String(name),
                                       QByteArray(name).contains("SERVICE") || QByteArray(name) == "TYPE_DISCOUNT"
                                           ? TOraDataType::String
                                       : QByteArray(name) == "DATEOF" ? TOraDataType::Date
                                                                      : TOraDataType::Float};
        // Service s has id s, name "Услуга 0s", amount s, price 10 and sums 10·s. For example, s =
        // 3 gives "Услуга 03" with amount 3 and sum 30. With twinNames, the first two are both
        // named "Двойник".
        for (int s = 1; s <= count; ++s) {
            const QString name = twinNames && s <= 2 ? QStringLiteral("Двойник") : QStringLiteral("Услуга %1").arg(s, 2, 10, QLatin1Char('0'));
            rows.Rows << QVariantList{QStringLiteral("%"), 0.0, QDateTime(QDate(2026, 11, 2), QTime(10, 0)),
                                      QString::number(s), name, double(s), 10.0, 10.0 * s, 10.0, 10.0 * s, 0.0, 70000001.0, 0.0};
        }
        // PID_POS is read but not used, since the same rows are answered for every point.
        Q_UNUSED(call.In(QStringLiteral("PID_POS")));
        // The rows are returned through the single cursor parameter DATASET.
        call.SetCursor(QStringLiteral("DATASET"), rows);
    };
    return decl;
}

TEST_F(TrnDetailsTest, ServiceTableHoldsSixteenServicesAndTheRestInTheOverflowRow)
{
    m_window.Set("SRVTotal", true);
    // The counts fall on either side of the 16-row service table.
    for (const int count : {15, 16, 17, 20}) {
        SCOPED_TRACE(count);
        TProcDouble services(ServicesProc(count, false));
        const auto pos = PosList({1});
        const TReportPtr report = Prepared(pos.get());
        QTemporaryDir out;
        ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("t.xlsx"))));
        TWorksheet *sheet = report->ExlRep->ReportSheet();
        const int first = report->ExlRep->RowInReport(19);
        // The overflow row must sit exactly 16 rows after the table's first row.
        const int overflow = report->ExlRep->RowInReport(35);
        ASSERT_EQ(overflow, first + 16);
        for (int i = 0; i < 16; ++i) {
            const QString expected = i < count ? QStringLiteral("Услуга %1").arg(i + 1, 2, 10, QLatin1Char('0')) : QString();
            // Column 7 holds the name, column 8 the amount and column 14 the sum. Unused rows must
            // have an empty name.
            EXPECT_EQ(sheet->Value(first + i, 7).toString(), expected) << i;
            if (i < count) {
                EXPECT_DOUBLE_EQ(sheet->Value(first + i, 8).toDouble(), i + 1.0);
                EXPECT_DOUBLE_EQ(sheet->Value(first + i, 14).toDouble(), 10.0 * (i + 1));
            } else {
                // An unused table row gets height 0.
                EXPECT_EQ(sheet->RowHeight(first + i), 0) << "an empty table row is hidden";
            }
        }
        // FOverflowCount is count − 16, but never below 0; for example, 20 services give 4.
        EXPECT_EQ(report->FOverflowCount, std::max(0, count - 16));
        const QString spill = sheet->Value(overflow, 7).toString();
        // The overflow cell holds each extra service followed by "\n", so its newline count equals
        // the overflow count.
        EXPECT_EQ(spill.count(u'\n'), std::max(0, count - 16));
        if (count > 16) {
            EXPECT_TRUE(spill.startsWith(QStringLiteral("Услуга 17\n")));
            // Service 17's sum, 170, is written with the current decimal separator and two
            // decimals, then "\n".
            EXPECT_TRUE(sheet->Value(overflow, 14).toString().startsWith(QStringLiteral("170") + FormatSettings().DecimalSeparator
                                                                          + QStringLiteral("00\n")));
            EXPECT_GT(sheet->RowHeight(overflow), 0);
        } else {
            EXPECT_EQ(sheet->RowHeight(overflow), 0);
        }
    }
}

// With the server's amount setting at 4 decimals the service table's quantity
// keeps all four (24 205,4905, not 24 205,491); an average price is rounded as
// the shared service table rounds it, two decimals past the prices'.
TEST_F(TrnDetailsTest, ServiceTableQuantitiesTakeTheAmountSettingAndAveragesTheirScale)
{
    // The saved value is written back by the scope guard, even when an assertion returns early.
    const QVariant kept = Scalar(QStringLiteral("SELECT VALUE FROM SRV_PARAM WHERE NAME = 'DIGITS_AFTER_POINT_AMOUNT'"));
    const auto restore = qScopeGuard([&] {
        m_session->Execute(QStringLiteral("UPDATE SRV_PARAM SET VALUE = ? WHERE NAME = 'DIGITS_AFTER_POINT_AMOUNT'"), {kept});
    });
    m_session->Execute(QStringLiteral("UPDATE SRV_PARAM SET VALUE = '4' WHERE NAME = 'DIGITS_AFTER_POINT_AMOUNT'"), {});
    m_window.Set("SRVTotal", true);
    TProcDecl decl = *TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_PACK"), QStringLiteral("GET_POS_TRN"));
    const TProcDecl lines = ServicesProc(1, false);
    // The one-service body runs first. Its single row is then replaced by three copies that differ
    // only in amount and prices.
    decl.Body = [lines](TOraCall &call) {
        lines.Body(call);
        TOraRowSet rows = *call.OutCursor(QStringLiteral("DATASET"));
        const QVariantList line = rows.Rows.first();
        rows.Rows.clear();
        const int amount = rows.ColumnIndex(QStringLiteral("AMOUNT"));
        const int base = rows.ColumnIndex(QStringLiteral("BASE_PRICE"));
        const int after = rows.ColumnIndex(QStringLiteral("AFTER_PRICE"));
        // The amounts add up to 12102.7452 + 12102.7453 + 0 = 24205.4905.
        const double amounts[] = {12102.7452, 12102.7453, 0};
        const double prices[] = {52.69, 52.69, 52.7};
        for (int i = 0; i < 3; ++i) {
            QVariantList row = line;
            row[amount] = amounts[i];
            row[base] = prices[i];
            row[after] = prices[i];
            rows.Rows << row;
        }
        call.SetCursor(QStringLiteral("DATASET"), rows);
    };
    TProcDouble services(decl);
    const auto pos = PosList({1});
    const TReportPtr report = Prepared(pos.get());
    // QuantityDigits follows the server setting of 4.
    EXPECT_EQ(report->QuantityDigits(), 4);
    QTemporaryDir out;
    ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("t.xlsx"))));
    TWorksheet *sheet = report->ExlRep->ReportSheet();
    const int first = report->ExlRep->RowInReport(19);
    EXPECT_EQ(sheet->Value(first, 7).toString(), QStringLiteral("Услуга 01"));
    // The quantity keeps all four decimals: 24205.4905, not 24205.491.
    EXPECT_EQ(sheet->Value(first, 8).toDouble(), 24205.4905);
    // The mean of the three prices is 158.08 / 3 = 52.69333, and at two decimals past the prices'
    // two it is 52.6933, both in column 9 and in column 11.
    EXPECT_EQ(sheet->Value(first, 9).toDouble(), 52.6933);
    EXPECT_EQ(sheet->Value(first, 11).toDouble(), 52.6933);
}

TEST_F(TrnDetailsTest, TwoServicesOfOneNameKeepTheirOwnTotals)
{
    m_window.Set("SRVTotal", true);
    TProcDouble services(ServicesProc(3, true));
    const auto pos = PosList({1});
    const TReportPtr report = Prepared(pos.get());
    QTemporaryDir out;
    ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("t.xlsx"))));
    TWorksheet *sheet = report->ExlRep->ReportSheet();
    const int first = report->ExlRep->RowInReport(19);
    EXPECT_EQ(sheet->Value(first, 7).toString(), QStringLiteral("Двойник"));
    EXPECT_EQ(sheet->Value(first + 1, 7).toString(), QStringLiteral("Двойник"));
    // Each "Двойник" keeps its own amount, 1 and 2, rather than one merged row with 3.
    EXPECT_DOUBLE_EQ(sheet->Value(first, 8).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(sheet->Value(first + 1, 8).toDouble(), 2.0);
    // The third service follows right after the twins.
    EXPECT_EQ(sheet->Value(first + 2, 7).toString(), QStringLiteral("Услуга 03"));
}

TEST_F(TrnDetailsTest, OptionsBlankTheirCells)
{
    struct Case {
        bool Address;
        bool Percent;
        bool SumAmount;
        bool SrvTotal;
    };
    // All options off, then all options on.
    const Case cases[] = {{false, false, false, false}, {true, true, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Address);
        m_window.Set("ShowPercentDiscount", c.Percent);
        m_window.Set("SUMAmount", c.SumAmount);
        m_window.Set("SRVTotal", c.SrvTotal);
        // Point 1 gets discount type 1 at 3, so each line's percent discount is 3 % of its
        // before-discount sum.
        m_session->Execute(QStringLiteral("UPDATE POS SET DISCOUNT_TYPE = 1, DISCOUNT_PERSENT = 3 WHERE ID = 1"), {});
        const auto pos = PosList({1});
        const TReportPtr report = Prepared(pos.get(), [&c](TEXLQelRep_TrnDetails &r) { r.FShowPOSAddress = c.Address; });
        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("t.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject read = ReadBack(fileName);
        ExpectFinishedSheet(*report, read.value(QStringLiteral("cells")).toObject());
        const QJsonObject cells = read.value(QStringLiteral("cells")).toObject();
        const QJsonObject widths = read.value(QStringLiteral("widths")).toObject();
        // The object header row comes from RowInReport(10).
        const int header = report->ExlRep->RowInReport(10);
        const QString address = Scalar(QStringLiteral("SELECT ADDRESS FROM POS WHERE ID = 1")).toString();
        // The address appears in H only when FShowPOSAddress is set; otherwise the cell reads
        // empty.
        EXPECT_EQ(cells.value(QStringLiteral("H%1").arg(header)).toString(), c.Address ? address : QString());
        EXPECT_EQ(cells.value(QStringLiteral("L%1").arg(header)).toString().isEmpty(), !c.Percent);
        // Column O, the percent column, has width zero without ShowPercentDiscount.
        EXPECT_EQ(widths.value(QStringLiteral("O")).toDouble() == 0, !c.Percent);
        EXPECT_EQ(widths.value(QStringLiteral("E")).toDouble(), 0) << "column E only shows group members";
        const int totals = report->ExlRep->RowInReport(36);
        // In the totals row, H is written only with SumAmount, while N is always written.
        EXPECT_EQ(cells.contains(QStringLiteral("H%1").arg(totals)), c.SumAmount);
        EXPECT_TRUE(cells.contains(QStringLiteral("N%1").arg(totals)));
        // The service table exists only with SRVTotal.
        EXPECT_EQ(report->ExlRep->RowInReport(19) > 0, c.SrvTotal);
        for (auto it = cells.begin(); it != cells.end(); ++it)
            EXPECT_FALSE(it.key().startsWith(u'Q')) << "the marker column is cleared";
        if (c.Percent) {
            double percents = 0;
            for (auto it = cells.begin(); it != cells.end(); ++it)
                if (it.key().startsWith(u'O') && it.key().mid(1).toInt() > header && it.key().mid(1).toInt() < totals - 1)
                    percents += it.value().toDouble();
            const double expected = Scalar(QStringLiteral("SELECT SUM(ROUND(BEFORE_SUMPRICE * 0.03, 2)) FROM SERVICING_LINE L "
                                                          "WHERE L.ID_POS = 1 AND %1")
                                               .arg(kPeriodSql))
                                        .toDouble();
            EXPECT_NEAR(percents / 2, expected, 0.02) << "lines and the footer";
        }
    }
}

} // namespace
