// Turnover by terminal shifts on a demo database, through a stand-in main
// window, with the objects and the shifts sent to the server first as the
// report start sends them: both modules in both modes, with and without the
// service level, against direct sums over the lines that the shifts hold; the
// group level of each mode, the optional columns, the amount totals on request
// and a shift without servicings hidden, read back with openpyxl.

#include "PosReportTestFixture.h"

#include "uEXLQelRep_WorkLine.h"
#include "uEXLQelRep_WorkLineDetail.h"

#include "data/ClientDataSet.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "rtl/FormatSettings.h"
#include "xls/BandReport.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

namespace {

class WorkLineTest : public PosReportTest {
public:
    // The objects' list and the shifts of the period, as the report start sends them.
    void SendLists(bool group)
    {
        // Clearing X$ARRAY first keeps rows from an earlier loop pass or test out of the list that
        // the procedure reads.
        m_session->Execute(QStringLiteral("DELETE FROM X$ARRAY"), {});
        // Group mode lists groups 1 and 2 under the type 'GRPOS'. Point-of-service mode lists
        // every point of service under 'POS'. In both, ID and FIELD_FOR_FIND carry the object's
        // id.
        m_session->Execute(group ? QStringLiteral("INSERT INTO X$ARRAY (DATA_TYPE, ID, FIELD_FOR_FIND) "
                                                  "SELECT 'GRPOS', ID, ID FROM POS_GROUP WHERE ID IN (1, 2)")
                                 : QStringLiteral("INSERT INTO X$ARRAY (DATA_TYPE, ID, FIELD_FOR_FIND) "
                                                  "SELECT 'POS', ID, ID FROM POS"),
                           {});
        TOraStoredProc proc;
        proc.SetSession(m_session.get());
        // The procedure follows the mode. A group-mode case fills X$QEL_WORKLINE_TERMINAL from the
        // group list, and a point-of-service case fills it from the POS list.
        proc.SetStoredProcName(kSchema + (group ? QStringLiteral(".QEL_REPORT_TEMP_PACK.INS_X$QEL_WRKLNTRM_OF_GRPOS")
                                                : QStringLiteral(".QEL_REPORT_TEMP_PACK.INS_X$QEL_WRKLNTRM_OF_POS")));
        proc.Prepare();
        // Both bounds are the fixture's report period, the same period the reports are prepared
        // over, so the shifts and the report cover the same span.
        proc.ParamByName(QStringLiteral("PDATEOFSTART")).SetValue(kReportFrom);
        proc.ParamByName(QStringLiteral("PDATEOFEND")).SetValue(kReportTo);
        proc.ExecProc();
    }

    // Sum after discount and count of the lines the sent shifts hold (once per
    // listed group a point of service belongs to).
    QVariantList Expected(bool group) const
    {
        // Each sent shift joins the servicings of its point of service, work line and terminal
        // that are dated inside the shift, and then their lines. In group mode the join to
        // POS_GROUP_ITEM repeats a point of service once for each of groups 1 and 2 it belongs to.
        // Column 0 of the single row is the line count; column 1 is the after-discount sum, or 0
        // when there are no lines.
        return m_session
            ->Select(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(L.AFTER_SUMPRICE), 0) FROM X$QEL_WORKLINE_TERMINAL W "
                                    "%1 JOIN SERVICING S ON S.ID_POS = W.POS AND S.ID_WORKLINE = W.ID_WORKLINE "
                                    " AND S.TERMINAL = W.TERMINAL AND S.DATEOF BETWEEN W.MOMENTOFSTART AND W.MOMENTOFEND "
                                    "JOIN SERVICING_LINE L ON L.ID_SERVICING = S.ID")
                         .arg(group ? QStringLiteral("JOIN POS_GROUP_ITEM G ON G.ID_POS = W.POS AND G.ID_GROUP IN (1, 2)")
                                    : QString()),
                     {})
            .Rows.first();
    }
};

// Every case reruns the whole cycle: set options, send the lists, prepare, check the dataset, save
// and read the workbook back.
TEST_F(WorkLineTest, BothModulesInBothModesMatchTheShiftsLines)
{
    struct TCase {
        bool Totals;
        bool Group;
        bool Services;
        bool SumAmount;
    };
    // The fields are Totals, Group, Services, SumAmount in that order. For example, the second
    // case is the totals module in group mode, with the service level and without amount totals.
    const TCase cases[] = {{true, false, false, true},  {true, true, true, false}, {true, false, true, false},
                           {false, false, false, false}, {false, true, true, true}, {false, true, false, true}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("totals %1 group %2 services %3 sums %4")
                         .arg(c.Totals)
                         .arg(c.Group)
                         .arg(c.Services)
                         .arg(c.SumAmount)
                         .toStdString());
        // The window options are set before SendLists and Prepared, because the report is prepared
        // after them and reads them then.
        m_window.SetGroup(c.Group);
        m_window.Set("SRVDetail", c.Services);
        m_window.Set("SUMAmount", c.SumAmount);
        SendLists(c.Group);
        const QVariantList expected = Expected(c.Group);
        // With no lines every sum comparison would pass trivially, so the case stops here.
        ASSERT_GT(expected.at(0).toInt(), 0);
        // Group mode passes groups 1 and 2, the same ones sent to X$ARRAY; point-of-service mode
        // gives PosList no ids.
        const auto objects = c.Group ? GroupList({1, 2}) : PosList({});
        // Both modules are held through their common base, in a pointer released from Prepared and
        // freed by TDataModuleFree.
        std::unique_ptr<TEXLQelRep_WorkLineBase, TDataModuleFree> report;
        if (c.Totals)
            report.reset(Prepared<TEXLQelRep_WorkLine>(objects.get(), QStringLiteral("Смены итоги")).release());
        else
            report.reset(Prepared<TEXLQelRep_WorkLineDetail>(objects.get(), QStringLiteral("Смены")).release());
        // The dataset's after-discount sum must match the direct sum within two hundredths.
        EXPECT_NEAR(DsSum(report->DS, "AFTER_SUMPRICE"), expected.at(1).toDouble(), 0.02);
        if (!c.Totals) {
            // Every line, and a row without one for each shift that had none.
            int lines = 0;
            // A null DATEOF marks the row of a shift that holds no line. Only dated rows count
            // against the expected line count.
            for (report->DS->First(); !report->DS->Eof(); report->DS->Next())
                lines += report->DS->FieldByName(QStringLiteral("DATEOF"))->IsNull() ? 0 : 1;
            EXPECT_EQ(lines, expected.at(0).toInt());
        }
        const TEXLReportBands &bands = report->ExlRep->Bands();
        // Group header and footer bands 1 exist in group mode only, in both modules.
        EXPECT_EQ(bands.FindBand(QStringLiteral("GroupHeader1")) != nullptr, c.Group);
        EXPECT_EQ(bands.FindBand(QStringLiteral("GroupFooter1")) != nullptr, c.Group);
        if (!c.Totals) {
            // In the line module, GroupHeader4 exists exactly when the service level is on.
            EXPECT_EQ(bands.FindBand(QStringLiteral("GroupHeader4")) != nullptr, c.Services);
        }
        bool anyService = false;
        bool anyGroup = false;
        // One pass over DS sets both flags: any non-empty SERVICE, and any nonzero ID_GROUP.
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            anyService = anyService || !report->DS->FieldByName(QStringLiteral("SERVICE"))->AsString().isEmpty();
            anyGroup = anyGroup || report->DS->FieldByName(QStringLiteral("ID_GROUP"))->AsInteger() != 0;
        }
        // Both flags are checked for both modules: SERVICE must be filled in the line module
        // whatever the option, and in the totals module only with the service level.
        EXPECT_EQ(anyService, c.Services || !c.Totals);
        EXPECT_EQ(anyGroup, c.Group);

        // SavedBook gives the read-back workbook. Its "cells" are keyed by addresses such as
        // "A42", and its "widths" by column letter.
        const QJsonObject book = SavedBook(*report);
        ExpectFinishedSheet(*report, book.value(QStringLiteral("cells")).toObject());
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        // Labels come from the report's dictionary, so the checks follow the text the report
        // actually writes.
        const auto text = [&report](const char *key) { return report->ExlRep->Dictionary().Find(QLatin1String(key))->Text(); };
        const QString amountCol = c.Totals ? QStringLiteral("G") : QStringLiteral("I");
        const QString afterCol = c.Totals ? QStringLiteral("J") : QStringLiteral("O");
        // Exactly one row carries the report-total label, and its after-discount cell must equal
        // the direct sum.
        const QList<double> total = RowsLabelled(cells, text("resTotalReport"), afterCol);
        ASSERT_EQ(total.size(), 1);
        EXPECT_NEAR(total.first(), expected.at(1).toDouble(), 0.02);
        // The amount totals only on request; the lines keep their amounts.
        QString summaryRow;
        // The summary row is the part after "A" in the address whose text is the report-total
        // label; for example, "A42" gives "42".
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.key().startsWith(u'A') && it.value().toString() == text("resTotalReport"))
                summaryRow = it.key().mid(1);
        // The amount cell of the summary row exists only when SumAmount is set.
        EXPECT_EQ(cells.contains(amountCol + summaryRow), c.SumAmount);
        const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
        // A column counts as hidden only when the widths list it with width zero. A column absent
        // from the widths is not hidden.
        const auto hidden = [&widths](const char *col) {
            return widths.contains(QLatin1String(col)) && widths.value(QLatin1String(col)).toDouble() == 0;
        };
        if (c.Totals) {
            // The totals module hides column F without the service level. The line module hides
            // column H with it.
            EXPECT_EQ(hidden("F"), !c.Services);
        } else {
            EXPECT_EQ(hidden("H"), c.Services);
        }
        // M18 in the totals sheet and R20 in the line sheet hold the marker, which must be gone
        // from the saved book.
        EXPECT_FALSE(cells.contains(c.Totals ? QStringLiteral("M18") : QStringLiteral("R20"))) << "the marker is cleared";
        // m_sink collects the messages raised during the case. Any message fails the case, and all
        // of them are printed joined by " | ".
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    }
}

// The discount text of the lines takes the decimal separator of the user's
// language, as the numbers beside it: "5,00%" in Russian, "5.00%" in English.
TEST_F(WorkLineTest, DiscountTextTakesTheLanguagesDecimalSeparator)
{
    // Each pass applies one language's format settings for its own scope, paired with the
    // separator the discount text must use.
    for (const auto &[settings, separator] : {std::pair{RussianFormatSettings(), u','}, std::pair{EnglishFormatSettings(), u'.'}}) {
        const TFormatSettingsScope scope(settings);
        m_window.SetGroup(false);
        SendLists(false);
        const auto objects = PosList({});
        std::unique_ptr<TEXLQelRep_WorkLineBase, TDataModuleFree> report(
            Prepared<TEXLQelRep_WorkLineDetail>(objects.get(), QStringLiteral("Смены")).release());
        // The pattern is digits, the separator, exactly two digits, then a non-digit. For example,
        // "5,00%" matches under the Russian settings and "5.00%" under the English ones.
        const QRegularExpression form(QStringLiteral("^\\d+\\%1\\d\\d\\D").arg(QChar(separator)));
        int texts = 0;
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            const QString text = report->DS->FieldByName(QStringLiteral("TYPE_DISCOUNT"))->AsString();
            // Empty texts are skipped, but at least one text must have been checked when the loop
            // ends.
            if (text.isEmpty())
                continue;
            ++texts;
            EXPECT_TRUE(form.match(text).hasMatch()) << text.toStdString();
        }
        EXPECT_GT(texts, 0);
    }
}

// A shift without servicings gives a row without sums: hidden, not deleted.
TEST_F(WorkLineTest, AShiftWithoutServicingsIsHidden)
{
    // Both modules run against the same extra shift.
    for (const bool totals : {true, false}) {
        SCOPED_TRACE(totals ? "totals" : "lines");
        SendLists(false);
        // The shift is inserted after SendLists, so the report reads it with the sent shifts. It
        // belongs to point 1 at terminal 11, with work line id 999.
        m_session->Execute(QStringLiteral("INSERT INTO X$QEL_WORKLINE_TERMINAL (POS, POS_FULLNAME, TERMINAL, ID_WORKLINE, "
                                          "WORKLINE_NAME, MOMENTOFSTART, MOMENTOFEND) "
                                          "VALUES (1, 'АЗС', 11, 999, 'ТРК без обслуживаний', '2026-11-01 00:00:00', "
                                          "'2026-11-03 23:59:59')"),
                           {});
        const auto objects = PosList({});
        std::unique_ptr<TEXLQelRep_WorkLineBase, TDataModuleFree> report;
        if (totals)
            report.reset(Prepared<TEXLQelRep_WorkLine>(objects.get(), QStringLiteral("Смены итоги")).release());
        else
            report.reset(Prepared<TEXLQelRep_WorkLineDetail>(objects.get(), QStringLiteral("Смены")).release());
        // Locate finds the shift's row by its work line id. Its after-discount sum must be null,
        // not zero.
        ASSERT_TRUE(report->DS->Locate(QStringLiteral("ID_WORKLINE"), 999));
        EXPECT_TRUE(report->DS->FieldByName(QStringLiteral("AFTER_SUMPRICE"))->IsNull());
        const QJsonObject book = SavedBook(*report);
        ExpectFinishedSheet(*report, book.value(QStringLiteral("cells")).toObject());
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        // header is the row whose A cell holds the shift's name. It must stay visible while the
        // row right below it is hidden.
        int header = 0;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.key().startsWith(u'A') && it.value().toString() == QStringLiteral("ТРК без обслуживаний"))
                header = it.key().mid(1).toInt();
        ASSERT_GT(header, 0);
        // "hidden" is the list of hidden row numbers in the read-back book.
        const QJsonArray hiddenRows = book.value(QStringLiteral("hidden")).toArray();
        EXPECT_TRUE(hiddenRows.contains(header + 1)) << "the shift's row follows its header";
        EXPECT_FALSE(hiddenRows.contains(header));
    }
}


// Work lines of one point of service that share a name are blocks of their own.
TEST_F(WorkLineTest, WorkLinesOfOneNameAreBlocksOfTheirOwn)
{
    for (const bool totals : {true, false}) {
        SCOPED_TRACE(totals ? "totals" : "lines");
        SendLists(false);
        // Every work line of point 1 now shares one name, so only the work line id can tell them
        // apart.
        m_session->Execute(QStringLiteral("UPDATE X$QEL_WORKLINE_TERMINAL SET WORKLINE_NAME = 'ТРК' WHERE POS = 1"), {});
        const auto objects = PosList({});
        std::unique_ptr<TEXLQelRep_WorkLineBase, TDataModuleFree> report;
        if (totals)
            report.reset(Prepared<TEXLQelRep_WorkLine>(objects.get(), QStringLiteral("Смены итоги")).release());
        else
            report.reset(Prepared<TEXLQelRep_WorkLineDetail>(objects.get(), QStringLiteral("Смены")).release());
        // ID_WORKLINE is read as a float and cast to an integer. The set keeps the distinct work
        // lines of point 1.
        QSet<qint64> lines;
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next())
            if (report->DS->FieldByName(QStringLiteral("POS"))->AsInteger() == 1)
                lines.insert(qint64(report->DS->FieldByName(QStringLiteral("ID_WORKLINE"))->AsFloat()));
        // With fewer than two work lines the test could not tell merged blocks from separate ones.
        ASSERT_GE(lines.size(), 2);
        const QJsonObject cells = SavedBook(*report).value(QStringLiteral("cells")).toObject();
        int headers = 0;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            headers += it.key().startsWith(u'A') && it.value().toString() == QStringLiteral("ТРК") ? 1 : 0;
        // One "ТРК" header in column A for each distinct work line shows that blocks follow the
        // id, not the name.
        EXPECT_EQ(headers, lines.size());
    }
}

} // namespace
