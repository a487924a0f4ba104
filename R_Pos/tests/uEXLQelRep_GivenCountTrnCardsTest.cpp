// Card transactions on a demo database, through a stand-in main window: the
// condition text and its line count, the lines of cards served often enough
// within an interval (against a direct count over SERVICING_LINE, with
// servicings added in the test's own transaction so that a card is served
// several times in a day, an hour and a shift), the bands of each interval and
// order, the date text of each order, the bonus column, and the workbook's
// totals read back with openpyxl.

#include "PosReportTestFixture.h"

#include "uEXLQelRep_GivenCountTrnCards.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "xls/BandReport.h"
#include "xls/Workbook.h"
#include "xls/Worksheet.h"

namespace {

class GivenCountTrnCardsTest : public PosReportTest {
public:
    void SetUp() override
    {
        PosReportTest::SetUp();
        Fake().Params.AddParam(ptString, QStringLiteral("CURRENCY_MEASURE"))->SetAsString(QStringLiteral("руб"));
        SetOptions(QStringLiteral("DAY"), 0, 0, 0, 0);
    }

    // The page's controls: the interval code, the indicators (0: unchecked) and
    // the sort (0 by card, 1 by date).
    void SetOptions(const QString &interval, int count, double amount, double afterSum, int order)
    {
        m_window.Values[QStringLiteral("ComBoxTypeInterval6")] = interval;
        m_window.Values[QStringLiteral("sedtTrnCount6")] = count;
        m_window.Values[QStringLiteral("numedtAmount6")] = amount;
        m_window.Values[QStringLiteral("numedtAfterSumPrice6")] = afterSum;
        m_window.Values[QStringLiteral("rgrOrdBy6")] = order;
        const QList<QPair<QString, bool>> boxes = {{QStringLiteral("chkTrnCount6"), count > 0},
                                                   {QStringLiteral("chkAmount6"), amount > 0},
                                                   {QStringLiteral("chkAfterSumprice6"), afterSum > 0}};
        for (const auto &[name, on] : boxes) {
            if (on)
                m_window.Checked.insert(name);
            else
                m_window.Checked.remove(name);
        }
    }

    std::unique_ptr<TEXLQelRep_GivenCountTrnCards, TDataModuleFree> Run(TDataSet *objects)
    {
        return Prepared<TEXLQelRep_GivenCountTrnCards>(objects, QStringLiteral("Транзакции карт"));
    }

    // Three servicings of one card at point of service 1 on 2 November, on work
    // line 11 (the terminal that served it then): two within one hour, one later.
    void AddRepeatedServicings()
    {
        const QVariantList card =
            m_session->Select(QStringLiteral("SELECT NAME, CLIENT_ID FROM CARD ORDER BY NAME LIMIT 1"), {}).Rows.first();
        const QVariant terminal = Scalar(QStringLiteral("SELECT TERMINAL FROM WORKLINE_TERMINAL WHERE ID_WORKLINE = 11 "
                                                        "AND MOMENTOFSTART <= '2026-11-02 10:00:00' "
                                                        "AND COALESCE(MOMENTOFEND, '9999') >= '2026-11-02 12:00:00'"));
        ASSERT_FALSE(terminal.isNull());
        int id = Scalar(QStringLiteral("SELECT MAX(ID) FROM SERVICING")).toInt();
        for (const char *when : {"2026-11-02 10:05:00", "2026-11-02 10:20:00", "2026-11-02 11:30:00"}) {
            ++id;
            m_session->Execute(QStringLiteral("INSERT INTO SERVICING (ID, DATEOF, CARD, CLIENT_ID, ID_POS, TERMINAL, ID_WORKLINE, "
                                              "SHIFT_NUM, CHECK_NUM) VALUES (?, ?, ?, ?, 1, ?, 11, 1, 1)"),
                               {id, QLatin1String(when), card.at(0), card.at(1), terminal});
            m_session->Execute(QStringLiteral("INSERT INTO SERVICING_LINE (ID_SERVICING, DATEOF, ID_POS, CARD, ID_SERVICE, AMOUNT, "
                                              "BASE_PRICE, AFTER_PRICE, BEFORE_SUMPRICE, AFTER_SUMPRICE, DISCOUNT, BONUS_ACCRUED) "
                                              "VALUES (?, ?, 1, ?, 1, 10, 50, 50, 500, 500, 0, 5)"),
                               {id, QLatin1String(when), card.at(0)});
        }
        ASSERT_TRUE(m_session->InTransaction()) << "the added rows are rolled back after the test";
    }

    // Lines at point of service 1 in the period of the cards with at least
    // `count` servicings within one interval whose key is `key` (over L.DATEOF),
    // among the lines that meet the line condition.
    QVariantList Expected(const QString &key, int count, const QString &lineCondition = QStringLiteral("1 = 1")) const
    {
        const QString lines =
            QStringLiteral("FROM SERVICING_LINE L WHERE L.ID_POS = 1 AND %1 AND %2").arg(kReportPeriodSql, lineCondition);
        return m_session
            ->Select(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(L.AFTER_SUMPRICE), 0) %1 AND (L.CARD, %2) IN "
                                    "(SELECT L.CARD, %2 %1 GROUP BY L.CARD, %2 HAVING COUNT(DISTINCT L.ID_SERVICING) >= %3)")
                         .arg(lines, key)
                         .arg(count),
                     {})
            .Rows.first();
    }
};

TEST_F(GivenCountTrnCardsTest, ConditionTextAndItsLines)
{
    const QString point = FormatFloat(QStringLiteral("0.00"), 0.5).mid(1, 1);
    struct TCase {
        const char *Interval;
        int Count;
        double Amount;
        double AfterSum;
        QString Text;
        int Lines;
    };
    const TCase cases[] = {
        {"", 0, 0, 0, QString(), 1},
        {"YAR", 0, 0, 0, QString(), 1},
        {"MONTH", 2, 0, 0, ResStr(rstr_ServicingAmountNotLess) + QStringLiteral(": 2"), 2},
        {"SHIFT", 0, 50, 0, ResStr(rstr_ServicesAmountNotLess) + QStringLiteral(": 50") + point + QStringLiteral("00"), 2},
        {"DAY", 3, 0, 0, ResStr(rstr_DuringDay) + QStringLiteral("\n") + ResStr(rstr_ServicingAmountNotLess) + QStringLiteral(": 3"), 2},
        {"HOUR", 2, 50, 500,
         ResStr(rstr_DuringHour) + QStringLiteral("\n") + ResStr(rstr_ServicingAmountNotLess) + QStringLiteral(": 2\n")
             + ResStr(rstr_ServicesAmountNotLess) + QStringLiteral(": 50") + point + QStringLiteral("00\n") + ResStr(rstr_SumPriceWithDiscount)
             + QStringLiteral(": 500") + point + QStringLiteral("00 р."),
         4},
        {"TEN_MINUTE", 0, 0, 0, ResStr(rstr_DuringTenMinutes), 1},
        {"MINUTE", 0, 0, 0, ResStr(rstr_DuringMinute), 1},
    };
    const auto objects = PosList({1});
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Interval);
        SetOptions(QLatin1String(c.Interval), c.Count, c.Amount, c.AfterSum, 0);
        const auto report = Run(objects.get());
        EXPECT_EQ(report->ExlRep->Dictionary().Find(QStringLiteral("ConditionText"))->Text().toStdString(), c.Text.toStdString());
        EXPECT_EQ(report->FConditionLines, c.Lines);
        // The interval level exists only with an interval.
        EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("GroupHeader5")) != nullptr, *c.Interval != 0);
        EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("GroupFooter5")) != nullptr, *c.Interval != 0);
    }
}

TEST_F(GivenCountTrnCardsTest, LinesOfCardsServedOftenEnoughWithinAnInterval)
{
    AddRepeatedServicings();
    const auto objects = PosList({1});
    struct TCase {
        const char *Interval;
        QString Key;
        int Count;
    };
    const TCase cases[] = {
        {"", QStringLiteral("1"), 0},
        {"DAY", QStringLiteral("substr(L.DATEOF, 1, 10)"), 2},
        {"DAY", QStringLiteral("substr(L.DATEOF, 1, 10)"), 3},
        {"DAY", QStringLiteral("substr(L.DATEOF, 1, 10)"), 4},
        {"HOUR", QStringLiteral("substr(L.DATEOF, 1, 13)"), 2},
        {"TEN_MINUTE", QStringLiteral("substr(L.DATEOF, 1, 15)"), 2},
        {"MONTH", QStringLiteral("substr(L.DATEOF, 1, 7)"), 5},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Interval) + " " + std::to_string(c.Count));
        SetOptions(QLatin1String(c.Interval), c.Count, 0, 0, 0);
        const auto report = Run(objects.get());
        const QVariantList expected = Expected(c.Key, c.Count);
        EXPECT_EQ(report->DS->RecordCount(), expected.at(0).toInt());
        EXPECT_NEAR(DsSum(report->DS, "AFTER_SUMPRICE"), expected.at(1).toDouble(), 0.01);
    }
    // The added card is served three times on the day, twice within 10 o'clock.
    SetOptions(QStringLiteral("DAY"), 3, 0, 0, 0);
    EXPECT_GE(Run(objects.get())->DS->RecordCount(), 3);
    SetOptions(QStringLiteral("HOUR"), 2, 0, 0, 0);
    EXPECT_GE(Run(objects.get())->DS->RecordCount(), 2);

    // The amount and the sum paid pick lines before they are counted: the added
    // lines (10 units, 500 paid) pass 10 and 500 and fail 10.5 and 500.01.
    struct TPick {
        double Amount;
        double AfterSum;
        const char *Condition;
    };
    const TPick picks[] = {{10, 500, "L.AMOUNT >= 10 AND L.AFTER_SUMPRICE >= 500"},
                           {10.5, 0, "L.AMOUNT >= 10.5"},
                           {0, 500.01, "L.AFTER_SUMPRICE >= 500.01"}};
    for (const TPick &p : picks) {
        SCOPED_TRACE(p.Condition);
        SetOptions(QStringLiteral("DAY"), 3, p.Amount, p.AfterSum, 0);
        const QVariantList expected = Expected(QStringLiteral("substr(L.DATEOF, 1, 10)"), 3, QLatin1String(p.Condition));
        EXPECT_EQ(Run(objects.get())->DS->RecordCount(), expected.at(0).toInt());
    }
    SetOptions(QStringLiteral("DAY"), 3, 10, 500, 0);
    EXPECT_GE(Run(objects.get())->DS->RecordCount(), 3);
}

// The lines are copied into DS object by object; the last object's cursor
// does not stay open beside them through the build and the save.
TEST_F(GivenCountTrnCardsTest, TheCursorClosesOnceItsLinesAreCopied)
{
    const auto objects = PosList({1, 2});
    const auto report = Run(objects.get());
    EXPECT_GT(report->DS->RecordCount(), 0);
    EXPECT_FALSE(report->SP_CARD_TRN_ITEMS->Active());
}

TEST_F(GivenCountTrnCardsTest, ShiftsAreTheWorkLinesSentBeforehand)
{
    AddRepeatedServicings();
    const auto objects = PosList({1});
    SetOptions(QStringLiteral("SHIFT"), 3, 0, 0, 0);
    EXPECT_EQ(Run(objects.get())->DS->RecordCount(), 0) << "no work lines sent: no shift holds a servicing";
    m_session->Execute(QStringLiteral("INSERT INTO X$QEL_WORKLINE_TERMINAL (POS, POS_FULLNAME, TERMINAL, ID_WORKLINE, WORKLINE_NAME, "
                                      "MOMENTOFSTART, MOMENTOFEND) "
                                      "SELECT 1, 'АЗС', WT.TERMINAL, WT.ID_WORKLINE, 'ТРК 1', "
                                      "       max(WT.MOMENTOFSTART, '2026-11-01 00:00:00'), "
                                      "       min(COALESCE(WT.MOMENTOFEND, '2026-11-03 23:59:59'), '2026-11-03 23:59:59') "
                                      "  FROM WORKLINE_TERMINAL WT WHERE WT.ID_WORKLINE = 11"),
                       {});
    const auto report = Run(objects.get());
    EXPECT_GE(report->DS->RecordCount(), 3);
    // Every line is of one card and work line 11's shift.
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next())
        EXPECT_EQ(report->DS->FieldByName(QStringLiteral("TRN_COUNT"))->AsInteger(), 1);
    m_session->Execute(QStringLiteral("DELETE FROM X$QEL_WORKLINE_TERMINAL"), {});
}

TEST_F(GivenCountTrnCardsTest, BandsDateTextsAndTotalsByOrderAndMode)
{
    AddRepeatedServicings();
    struct TCase {
        int Order;
        bool Group;
        bool Bonus;
    };
    const TCase cases[] = {{0, false, false}, {1, false, true}, {0, true, true}, {1, true, false}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("order %1 group %2 bonus %3").arg(c.Order).arg(c.Group).arg(c.Bonus).toStdString());
        m_window.SetGroup(c.Group);
        m_window.Set("BNSDetail", c.Bonus);
        SetOptions(QStringLiteral("DAY"), 2, 0, 0, c.Order);
        const auto objects = c.Group ? GroupList({1}) : PosList({1});
        const auto report = Run(objects.get());
        ASSERT_GT(report->DS->RecordCount(), 0);
        const bool byDate = c.Order == 1;
        const TEXLReportBands &bands = report->ExlRep->Bands();
        EXPECT_EQ(bands.FindBand(QStringLiteral("GroupHeader2")) != nullptr, !byDate);
        EXPECT_EQ(bands.FindBand(QStringLiteral("GroupHeader3")) != nullptr, byDate);
        EXPECT_EQ(bands.FindBand(QStringLiteral("GroupHeader4")) != nullptr, byDate);
        EXPECT_NE(bands.FindBand(QStringLiteral("GroupFooter2")), nullptr);
        EXPECT_NE(bands.FindBand(QStringLiteral("GroupFooter4")), nullptr);
        const auto text = [&report](const char *key) { return report->ExlRep->Dictionary().Find(QLatin1String(key))->Text(); };
        EXPECT_EQ(text("DateOrTime"), ResStr(byDate ? rrstrTime : rrstrDate));
        EXPECT_EQ(text("POS_or_Group"), c.Group ? ResStr(rrstr_ToPOSGroup).toLower() : ResStr(rrstr_abr_POS));
        double bonus = 0;
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            const QDateTime at = report->DS->FieldByName(QStringLiteral("DATEOF"))->AsDateTime();
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("FORMATING_DATE"))->AsString(),
                      at.toString(byDate ? QStringLiteral("HH:mm:ss") : QStringLiteral("dd.MM.yy HH:mm:ss")));
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("DATE_HEADER"))->AsString(),
                      FormatDateTime(QStringLiteral("DD MMMM YYYY"), at));
            bonus += report->DS->FieldByName(QStringLiteral("BONUS"))->AsFloat();
        }
        // Without the bonus option the cursor has no bonus column: every bonus is 0.
        EXPECT_EQ(bonus > 0, c.Bonus);

        QTemporaryDir out;
        const QString fileName = out.filePath(QStringLiteral("book.xlsx"));
        ASSERT_TRUE(report->Save(fileName));
        const QJsonObject book = ReadBack(fileName);
        ExpectFinishedSheet(*report, book.value(QStringLiteral("cells")).toObject());
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        const QList<double> totals = RowsLabelled(cells, text("resTotalReport"), QStringLiteral("N"));
        ASSERT_EQ(totals.size(), 1);
        EXPECT_NEAR(totals.first(), DsSum(report->DS, "AFTER_SUMPRICE"), 0.01);
        EXPECT_EQ(RowsLabelled(cells, text("resTotalReport"), QStringLiteral("P")).value(0), report->DS->RecordCount());
        const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
        EXPECT_EQ(widths.contains(QStringLiteral("O")) && widths.value(QStringLiteral("O")).toDouble() == 0, !c.Bonus);
        EXPECT_FALSE(cells.contains(QStringLiteral("Q22"))) << "the marker column is cleared";
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    }
}

// The heading of an interval of a day shows its date alone; an hour's shows its time too.
TEST_F(GivenCountTrnCardsTest, ADaysHeadingShowsTheDateWithoutTime)
{
    AddRepeatedServicings();
    for (const char *interval : {"DAY", "HOUR"}) {
        SCOPED_TRACE(interval);
        SetOptions(QLatin1String(interval), 2, 0, 0, 0);
        const auto objects = PosList({1});
        const auto report = Run(objects.get());
        ASSERT_GT(report->DS->RecordCount(), 0);
        QTemporaryDir out;
        ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("book.xlsx"))));
        const int row = report->ExlRep->RowInReport(20);
        ASSERT_GT(row, 0);
        const QString format = report->ExlRep->Workbook()->Sheet(0)->NumberFormat(row, 1);
        EXPECT_TRUE(format.contains(QStringLiteral("dd.mm.yyyy"))) << format.toStdString();
        EXPECT_EQ(format.contains(u'h', Qt::CaseInsensitive), QLatin1String(interval) == QLatin1String("HOUR"))
            << format.toStdString();
    }
}

// The marker in column Q of a line's, a footer's or the summary's row gives the
// digits of the amount in H ("1" the cost's). A marker the template holds as
// it is sets the format once on the template row, with no event for every cell
// of every band; a marker read from the data is looked at in each copy.
TEST_F(GivenCountTrnCardsTest, MarkedAmountsTakeTheirFormatOncePerTemplateRow)
{
    AddRepeatedServicings();
    SetOptions(QStringLiteral("DAY"), 2, 0, 0, 0);
    struct TCase {
        const char *what;
        QList<QPair<int, QString>> markers; // template row, its marker in Q
        bool cellEvent;
    };
    const TCase cases[] = {
        {"the template's own markers", {}, false},
        {"cost markers on two rows", {{24, QStringLiteral("1")}, {30, QStringLiteral("1")}}, false},
        {"a marker from the data", {{22, QStringLiteral("#DS.TRN_COUNT")}}, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        const auto objects = PosList({1});
        const QList<QPair<int, QString>> markers = c.markers;
        const auto report = Prepared<TEXLQelRep_GivenCountTrnCards>(
            objects.get(), QStringLiteral("Транзакции карт"), [markers](TEXLQelRep_GivenCountTrnCards &r) {
                const TEvent<TEXLReport *> module = r.ExlRep->OnBeforeBuild;
                r.ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(&r, [markers, module](TEXLReport *built) {
                    for (const auto &[row, marker] : markers)
                        built->TemplateSheet()->SetText(row, 17, marker);
                    module(built);
                });
            });
        ASSERT_GT(report->DS->RecordCount(), 0);
        QTemporaryDir out;
        ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("book.xlsx"))));
        EXPECT_EQ(report->ExlRep->OnFormatCell.Assigned(), c.cellEvent);
        report->DS->Last();
        const bool lastLineCounted = report->DS->FieldByName(QStringLiteral("TRN_COUNT"))->AsString() == QLatin1String("1");
        const TWorksheet *sheet = report->ExlRep->Workbook()->Sheet(0);
        for (const int templateRow : {22, 24, 26, 28, 30}) {
            const int row = report->ExlRep->RowInReport(templateRow);
            if (templateRow == 22 || templateRow >= 28) {
                ASSERT_GT(row, 0) << templateRow;
            }
            if (row <= 0)
                continue;
            QString marker = QStringLiteral("0");
            for (const auto &[markedRow, text] : c.markers) {
                if (markedRow == templateRow)
                    marker = text.startsWith(u'#') ? QString::number(lastLineCounted ? 1 : 0) : text;
            }
            EXPECT_EQ(sheet->NumberFormat(row, 8), report->NumberFormatOf(marker == QLatin1String("1") ? nfkCost : nfkAmount))
                << templateRow;
            EXPECT_TRUE(sheet->Value(row, 17).isNull()) << "the marker column is cleared, row " << templateRow;
        }
    }
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
}

// The window's module lets its lines go once the sheet is built: the saved
// workbook is the very one a module keeping them saves.
TEST_F(GivenCountTrnCardsTest, LinesReleasedAfterTheBuildLeaveTheWorkbookAsItWas)
{
    AddRepeatedServicings();
    SetOptions(QStringLiteral("DAY"), 2, 0, 0, 0);
    const auto objects = PosList({1, 2});
    const auto kept = Run(objects.get());
    const auto released = Prepared<TEXLQelRep_GivenCountTrnCards>(
        objects.get(), QStringLiteral("Транзакции карт"), [](TEXLQelRep_GivenCountTrnCards &r) { r.FReleaseLinesAfterBuild = true; });
    const int lines = kept->DS->RecordCount();
    ASSERT_GT(lines, 0);
    EXPECT_EQ(released->DS->RecordCount(), lines);
    // The two builds may fall in different seconds: each book's footer names
    // its own build time, which is masked before the books are compared.
    const auto book = [](TEXLQelRep_GivenCountTrnCards &report) {
        QJsonObject saved = SavedBook(report);
        const QString built = report.ExlRep->Dictionary().Find(QStringLiteral("DTReport"))->Text();
        EXPECT_FALSE(built.isEmpty());
        QJsonObject cells = saved.value(QStringLiteral("cells")).toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.value().isString())
                it.value() = it.value().toString().replace(built, QStringLiteral("<built>"));
        saved.insert(QStringLiteral("cells"), cells);
        return saved;
    };
    const QJsonObject keptBook = book(*kept);
    const QJsonObject releasedBook = book(*released);
    EXPECT_EQ(kept->DS->RecordCount(), lines) << "by default the lines stay for another build";
    EXPECT_EQ(released->DS->RecordCount(), 0);
    EXPECT_EQ(QJsonDocument(releasedBook).toJson().toStdString(), QJsonDocument(keptBook).toJson().toStdString());
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
}

} // namespace
