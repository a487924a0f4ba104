// The metrics report of the condition dialog over the demo database: the
// result table is the server's metrics (as the dialog reads them), the report
// is built from the compiled QEL_OthersRep template and read back with
// openpyxl.

#include "uEXLQel_Metrics_SelObject.h"

#include "ServerSessionTest.h"

#include "ComDBForm_QEL.h"
#include "uINIConfig.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraPackage.h"
#include "ora/OraStoredProc.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Reads a saved workbook through openpyxl and returns cells as coordinate to [value,
// number_format], widths as column letter to [width, hidden], and rows as max_row.
QJsonObject ReadBack(const QString &fileName)
{
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "cells = {c.coordinate: [c.value, c.number_format] for row in ws.iter_rows() for c in row if c.value is not None}\n"
        "widths = {k: [v.width, bool(v.hidden)] for k, v in ws.column_dimensions.items()}\n"
        "print(json.dumps({'cells': cells, 'widths': widths, 'rows': ws.max_row}, default=str))\n");
    QProcess python;
    python.start(QStringLiteral(QEL_SYSTEM_PYTHON), {QStringLiteral("-c"), script, fileName});
    // This fails if the interpreter does not finish within 60 seconds, does not start, or exits
    // with an error; the empty object returned then makes every later lookup null, so the test's
    // expectations fail.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

class MetricsReportTest : public ServerSessionTest {
protected:
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        TGetIntParamDMExport volatile linked = &_GetIntParamDM;
        ASSERT_NE(linked, nullptr);
        // The templates beside the host, where the parameters module looks by default.
        QFile::link(QStringLiteral(QEL_REPORT_TEMPLATES), m_host.Path() + QStringLiteral("/ReportTemplates"));
        const QVariantList period = m_session->Select(QStringLiteral("SELECT MIN(DATEOF), MAX(DATEOF) FROM SERVICING_LINE"), {}).Rows.value(0);
        // The explicit format reads only the date part, and midnight is used as the time.
        m_from = QDateTime::fromString(period.at(0).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        m_to = QDateTime::fromString(period.at(1).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    }

    // The dialog's result table for a kind, every row marked but `unmarked`.
    void FillResult(const QString &procedure, const QVariantList &leading, int unmarked = -1)
    {
        // The temporary package lists are emptied before each fill, so rows from an earlier
        // FillResult in the same test do not carry over.
        TOraPackage pack;
        pack.SetSession(m_session.get());
        pack.SetPackageName(QStringLiteral("QEL.QEL_REPORT_TEMP_PACK"));
        for (const char *list : {"SERVICE", "POSGRPITEM", "CARD", "METRICS"})
            pack.CallProcedure(QStringLiteral("CLEAR_X$%1").arg(QLatin1String(list)));
        // The procedure gets its own leading arguments followed by the period, for example {1, 1}
        // becomes {1, 1, m_from, m_to}.
        pack.CallProcedure(procedure, leading + QVariantList{m_from, m_to});
        // The rows of GET_WHERE_METRICS become the result rows, as the dialog reads them.
        TOraStoredProc where;
        where.SetSession(m_session.get());
        where.SetStoredProcName(QStringLiteral("QEL.QEL_REPORT_TEMP_PACK.GET_WHERE_METRICS"));
        where.Prepare();
        where.Open();
        // The table is rebuilt on each call because a test may fill it more than once.
        m_result.Close();
        m_result.FieldDefs().Clear();
        m_result.FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
        for (const char *name : {"GROUPID", "GROUPNAME", "SUBGROUPID", "SUBGROUPNAME", "ID", "Caption"})
            m_result.FieldDefs().Add(QLatin1String(name), ftString, 100);
        for (const char *name : {"TRN_CARD", "COUNT_TYPE_SERVICE", "CARD_COUNT", "SUM_AMOUNT", "SUM_BEFORE_SUMPRICE",
                                 "SUM_DISCOUNT", "SUM_AFTER_SUMPRISE"})
            m_result.FieldDefs().Add(QLatin1String(name), ftFloat);
        m_result.FieldDefs().Add(QStringLiteral("FIELD_FOR_FIND"), ftString, 100);
        m_result.CreateDataSet();
        // m_sums[0] totals TRN_CARD and m_sums[1] totals SUM_AFTER_SUMPRISE over the marked rows
        // only; they are compared with the report's last row.
        m_sums[0] = m_sums[1] = 0;
        m_marked = 0;
        int row = 0;
        for (where.First(); !where.Eof(); where.Next(), ++row) {
            const auto v = [&where](const char *name) { return where.FieldByName(QLatin1String(name))->AsVariant(); };
            // The default -1 matches no row index, so every row is marked; with unmarked 0 only
            // the first row gets "-".
            const bool mark = row != unmarked;
            // SUB_ID_1 and SUB_NAME_1 fill the group columns, SUB_ID_2 and SUB_NAME_2 the
            // sub-group columns, and NAME fills Caption.
            m_result.AppendRecord({mark ? QStringLiteral("+") : QStringLiteral("-"), v("SUB_ID_1"), v("SUB_NAME_1"),
                                   v("SUB_ID_2"), v("SUB_NAME_2"), v("ID"), v("NAME"), v("TRN_CARD"),
                                   v("COUNT_TYPE_SERVICE"), v("CARD_COUNT"), v("SUM_AMOUNT"), v("SUM_BEFORE_SUMPRICE"),
                                   v("SUM_DISCOUNT"), v("SUM_AFTER_SUMPRISE"), v("FIELD_FOR_FIND")});
            // Unmarked rows are still appended, so the report itself has to skip them.
            if (!mark)
                continue;
            ++m_marked;
            m_sums[0] += v("TRN_CARD").toDouble();
            m_sums[1] += v("SUM_AFTER_SUMPRISE").toDouble();
        }
    }

    // Builds the report from the condition lines and the current m_result, saves it to a new file
    // and returns what ReadBack reads from it.
    QJsonObject Build(const TReportXZ &texts, bool cardGroups, bool detail, const QStringList &lines)
    {
        auto *report = Create<TEXLQel_Metrics_SelObject>(nullptr, &lines, &m_result, kSchema, m_session.get());
        report->SetShowProgress(false);
        report->ReportXZ = texts;
        report->CardGroups = cardGroups;
        report->CardDetail = detail;
        report->SetPeriod(m_from, m_to);
        report->SetTitle(texts.ReportTitle);
        report->Prepare();
        // The counter gives each Build in a test its own file, so a second build does not
        // overwrite the first.
        const QString file = m_out.filePath(QStringLiteral("metrics%1.xlsx").arg(++m_files));
        const bool saved = report->Save(file);
        // The report is freed before the save result is checked, so it is released even when
        // saving fails.
        report->Free();
        EXPECT_TRUE(saved);
        return ReadBack(file);
    }

    // The texts of the header above the column headings (rows 1 to 14) and of
    // the last row that stand in a hidden column, as "D1: text".
    static QStringList TextsInHiddenColumns(const QJsonObject &book)
    {
        const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        const int last = book.value(QStringLiteral("rows")).toInt();
        QStringList hidden;
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            // The first digit splits a key such as "AB12" into the column "AB" and the row 12.
            const qsizetype digits = it.key().indexOf(QRegularExpression(QStringLiteral("[0-9]")));
            const int row = it.key().mid(digits).toInt();
            // Only header rows 1 to 14 and the last row are checked; detail rows from 15 to the
            // row before the last are skipped.
            if (row >= 15 && row != last)
                continue;
            const QString column = it.key().left(digits);
            const QJsonArray w = widths.value(column).toArray();
            const QJsonValue value = it.value().toArray().at(0);
            // A column counts as hidden when it is flagged hidden or its width is 0; columns
            // missing from widths count as visible, and only string values are reported.
            if (value.isString() && !w.isEmpty() && (w.at(1).toBool() || w.at(0).toDouble() == 0))
                hidden << it.key() + QStringLiteral(": ") + value.toString();
        }
        return hidden;
    }

    // The detail rows (those whose F cell is filled below the header) and the last row.
    static QList<int> DetailRows(const QJsonObject &cells)
    {
        QList<int> rows;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.key().startsWith(u'F') && it.key().mid(1).toInt() > 15)
                rows << it.key().mid(1).toInt();
        // JSON keys come back in string order, where "F100" sorts before "F16", so the rows are
        // sorted by number to make first() the topmost row.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    QDateTime m_from, m_to;
    TClientDataSet m_result;
    double m_sums[2] = {0, 0};
    int m_marked = 0;
    // The temporary directory removes the saved workbooks when the fixture is destroyed.
    QTemporaryDir m_out;
    int m_files = 0;
};

TEST(MetricsWhereEntries, NineEntriesAndTheRestJoinedIntoTheNinth)
{
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("line %1").arg(i);
    // Eight lines stay as they are and everything after them is joined with "; " into the ninth
    // entry.
    const QStringList entries = WhereSelectEntries(twelve);
    ASSERT_EQ(entries.size(), 9);
    EXPECT_EQ(entries[7], QStringLiteral("line 8"));
    EXPECT_EQ(entries[8], QStringLiteral("line 9; line 10; line 11; line 12"));
    const QStringList three = WhereSelectEntries({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    ASSERT_EQ(three.size(), 9);
    EXPECT_EQ(three[2], QStringLiteral("c"));
    // Fewer than nine lines are padded with empty entries up to nine.
    EXPECT_TRUE(three[3].isEmpty() && three[8].isEmpty());
}

TEST_F(MetricsReportTest, PointsOfServiceGiveOneRowPerMarkedObjectWithoutGroupColumns)
{
    // The first result row is left unmarked, so it must not appear in the report.
    FillResult(QStringLiteral("INS_X$POS_METRICS"), {0}, 0);
    ASSERT_GT(m_marked, 1);
    const TReportXZ texts{QStringLiteral("Активность ТО"), QStringLiteral("ТО"), QString(), 16, 64};
    const QJsonObject book = Build(texts, false, false, {QStringLiteral("Условие 1"), QStringLiteral("Условие 2")});
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    const auto value = [&cells](const QString &cell) { return cells.value(cell).toArray().at(0); };
    EXPECT_EQ(value(QStringLiteral("A1")).toString(), texts.ReportTitle);
    // The caption given in TReportXZ heads column F in row 15.
    EXPECT_EQ(value(QStringLiteral("F15")).toString(), QStringLiteral("ТО"));
    EXPECT_EQ(value(QStringLiteral("A3")).toString(), QStringLiteral("Условие 1"));
    // Title, period, conditions and the total stay readable beside the hidden group columns.
    EXPECT_EQ(TextsInHiddenColumns(book), QStringList());
    const QList<int> rows = DetailRows(cells);
    // The count has to equal the marked rows exactly, so the total row must leave F empty here.
    ASSERT_EQ(rows.size(), m_marked);
    double trn = 0;
    for (int row : rows)
        trn += value(QStringLiteral("H%1").arg(row)).toDouble();
    EXPECT_NEAR(trn, m_sums[0], 0.001);
    const int last = book.value(QStringLiteral("rows")).toInt();
    // The last row holds the totals: M adds SUM_AFTER_SUMPRISE and H adds TRN_CARD over the marked
    // rows.
    EXPECT_NEAR(value(QStringLiteral("M%1").arg(last)).toDouble(), m_sums[1], 0.01);
    EXPECT_NEAR(value(QStringLiteral("H%1").arg(last)).toDouble(), m_sums[0], 0.001);
    const QJsonValue cards = value(QStringLiteral("G%1").arg(last));
    EXPECT_TRUE(cards.isNull() || cards.isUndefined()) << "card counts are not added up";
    EXPECT_EQ(cells.value(QStringLiteral("M%1").arg(rows.first())).toArray().at(1).toString(), QStringLiteral("#,##0.00"));
    const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
    // Without card groups, the group columns D and E must be hidden or have width 0.
    for (const char *column : {"D", "E"}) {
        const QJsonArray w = widths.value(QLatin1String(column)).toArray();
        EXPECT_TRUE(w.at(1).toBool() || w.at(0).toDouble() == 0) << column;
    }
}

// Two objects of one name both get their row, though the item list takes one.
TEST_F(MetricsReportTest, ObjectsOfOneNameEachGetTheirRow)
{
    FillResult(QStringLiteral("INS_X$CLIENTS_METRICS"), {});
    ASSERT_GT(m_marked, 1);
    // The second row gets the first row's Caption, so two objects share one name.
    m_result.First();
    const QString name = m_result.FieldByName(QStringLiteral("Caption"))->AsString();
    m_result.Next();
    m_result.Edit();
    m_result.FieldByName(QStringLiteral("Caption"))->SetAsString(name);
    m_result.Post();
    const TReportXZ texts{QStringLiteral("Активность клиентов"), QStringLiteral("Клиент"), QString(), 0, 128};
    const QJsonObject cells = Build(texts, false, false, {}).value(QStringLiteral("cells")).toObject();
    EXPECT_EQ(DetailRows(cells).size(), m_marked);
}

TEST_F(MetricsReportTest, CardGroupsWithAndWithoutCardDetail)
{
    const TReportXZ texts{QStringLiteral("Активность групп карт"), QStringLiteral("Карта"), QString(), 8, 2048};
    // With card detail: both group levels, one row per card.
    FillResult(QStringLiteral("INS_X$CARDS_METRICS"), {1, 1});
    ASSERT_GT(m_marked, 1);
    QJsonObject book = Build(texts, true, true, {});
    QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    EXPECT_EQ(DetailRows(cells).size(), m_marked);
    // With card detail, column E of the first detail row holds text.
    EXPECT_FALSE(cells.value(QStringLiteral("E%1").arg(DetailRows(cells).first())).toArray().at(0).toString().isEmpty());
    EXPECT_NEAR(cells.value(QStringLiteral("M%1").arg(book.value(QStringLiteral("rows")).toInt())).toArray().at(0).toDouble(),
                m_sums[1], 0.01);

    // Without card detail: one row per sub-group, the sub-groups title in F15, E hidden.
    FillResult(QStringLiteral("INS_X$CARDS_METRICS"), {1, 0});
    book = Build(texts, true, false, {});
    cells = book.value(QStringLiteral("cells")).toObject();
    // Without card detail, the F15 heading becomes the card sub-groups resource string instead of
    // the caption.
    EXPECT_EQ(cells.value(QStringLiteral("F15")).toArray().at(0).toString(), ResStr(rstr_CardsSubGroups));
    EXPECT_EQ(DetailRows(cells).size(), m_marked);
    EXPECT_NEAR(cells.value(QStringLiteral("M%1").arg(book.value(QStringLiteral("rows")).toInt())).toArray().at(0).toDouble(),
                m_sums[1], 0.01);
    const QJsonArray e = book.value(QStringLiteral("widths")).toObject().value(QStringLiteral("E")).toArray();
    // Column E must be hidden or have width 0 when there is no card detail.
    EXPECT_TRUE(e.at(1).toBool() || e.at(0).toDouble() == 0);
    EXPECT_EQ(TextsInHiddenColumns(book), QStringList());
}

} // namespace
