// Discount reports: rounding half away from zero, the percent picture, the
// totals per card and percent against the lines, the service headers and the
// quantity column by options, the rows at a change of percent over the whole
// cursor (the previous percent running on from card to card) through a
// scripted cursor and against the same rule in SQL over the demo lines, and
// the client's phone as its digits laid out by the report.

#include "CardsServerTest.h"

#include "uEXLQelCrd_DiscountPercent.h"
#include "uEXLQelCrd_TrnOfLevelDiscount.h"

#include "Pelmora/Pelmora.h"
#include "ora/OraStoredProc.h"
#include "ora/ProcRegistry.h"
#include "rtl/Format.h"
#include "server/packages/PackageUtil.h"
#include "xls/BandReport.h"

#include <QMap>

#include <algorithm>
#include <set>

TEST(QelCardsRoundPercent, HalfAwayFromZero)
{
    const struct {
        double In;
        int Digits;
        double Out;
    } cases[] = {{4.96, 1, 5.0}, {4.94, 1, 4.9}, {4.5, 0, 5.0}, {-4.96, 1, -5.0}, {-4.5, 0, -5.0}, {12.345, 2, 12.35}, {7, 3, 7}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RoundPercent(c.In, c.Digits), c.Out) << c.In << " " << c.Digits;
    EXPECT_EQ(PercentPicture(0), QStringLiteral("#,##0."));
    EXPECT_EQ(PercentPicture(2), QStringLiteral("#,##0.00"));
}

class CardDiscountTest : public CardsServerTest {
public:
    // The percent of one line of each of the first two cards served more than
    // once in the period goes up by 1.5, so that each of them changes its
    // percent (the session's changes are rolled back after the test).
    void GivePercentChanges()
    {
        const QVariantList period{kReportFromText, kReportToText, kReportFromText, kReportToText};
        const QString cards = QStringLiteral("SELECT CARD FROM SERVICING_LINE WHERE DATEOF BETWEEN ? AND ? "
                                             "GROUP BY CARD HAVING COUNT(*) >= 2 ORDER BY CARD LIMIT 2");
        ASSERT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(cards), {kReportFromText, kReportToText}).toInt(), 2)
            << "the demo period has no two cards served more than once";
        m_session->Execute(QStringLiteral("UPDATE SERVICING_LINE SET DISCOUNT_PERCENT = DISCOUNT_PERCENT + 1.5 "
                                          "WHERE ID IN (SELECT MAX(L.ID) FROM SERVICING_LINE L "
                                          "WHERE L.DATEOF BETWEEN ? AND ? AND L.CARD IN (%1) GROUP BY L.CARD)")
                               .arg(cards),
                           period);
    }
};

TEST_F(CardDiscountTest, PerCardAndPercentWithAndWithoutServiceDetail)
{
    SendCards(AllCards());
    m_window.SetControl("numedtDscntRange1", 100.0);
    m_window.SetControl("numedtDscntRange2", 0.0);
    const QString lines = QStringLiteral("FROM SERVICING_LINE L WHERE L.DATEOF BETWEEN '2026-11-01 00:00:00' AND '2026-11-03 23:59:59' "
                                         "AND L.CARD IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = 'card_sel')");
    for (const bool detail : {false, true}) {
        SCOPED_TRACE(detail);
        m_window.Set("SRVDetail", detail);
        m_window.Set("SUMAmount", false);
        m_window.Set("DSCNTRound", 1);
        const auto report = Prepared<TEXLQelCrd_DiscountPercent>();
        EXPECT_EQ(report->FPercentFrom, 0.0);
        EXPECT_EQ(report->FPercentTo, 100.0);
        const QString keys = detail ? QStringLiteral("L.CARD, L.ID_SERVICE, ROUND(L.DISCOUNT_PERCENT, 1)")
                                    : QStringLiteral("L.CARD, ROUND(L.DISCOUNT_PERCENT, 1)");
        EXPECT_EQ(report->DS->RecordCount(),
                  Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 %1 GROUP BY %2)").arg(lines, keys)).toInt());
        EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("GroupHeader2")) != nullptr, detail);
        EXPECT_EQ(report->ExlRep->Bands().FindBand(QStringLiteral("GroupFooter2")) != nullptr, detail);
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("SERVICE_ID"))->AsInteger() > 0, detail);
            const QString percent = report->DS->FieldByName(QStringLiteral("DISCOUNT_PERCENT"))->AsString();
            EXPECT_EQ(percent.size() - percent.indexOf(FormatSettings().DecimalSeparator), 2) << percent.toStdString();
        }
        QTemporaryDir out;
        ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("dp.xlsx"))));
        const QJsonObject book = ReadBack(out.filePath(QStringLiteral("dp.xlsx")));
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it)
            EXPECT_FALSE(it.value().toString().contains(QLatin1String("_DS.")) || it.value().toString().startsWith(u'_'))
                << it.key().toStdString() << it.value().toString().toStdString();
        const int totals = report->ExlRep->RowInReport(20);
        EXPECT_NEAR(cells.value(QStringLiteral("J%1").arg(totals)).toDouble(),
                    Scalar(QStringLiteral("SELECT SUM(L.AFTER_SUMPRICE) ") + lines).toDouble(), 0.02);
        // Without detail and the quantity total column G is hidden; with detail it stays with empty totals.
        EXPECT_EQ(book.value(QStringLiteral("widths")).toObject().value(QStringLiteral("G")).toDouble() == 0, !detail);
        EXPECT_FALSE(cells.contains(QStringLiteral("G%1").arg(totals)));
        // The rounding is told in words; the service caption stands only over service rows.
        EXPECT_EQ(cells.value(QStringLiteral("C6")).toString(),
                  RusEng(QStringLiteral("% скидки округлён до 1 знака"), QStringLiteral("Discount % rounded to 1 decimal")));
        EXPECT_TRUE(cells.value(QStringLiteral("C6")).toString().contains(QStringLiteral(" 1 ")));
        EXPECT_EQ(cells.value(QStringLiteral("B7")).toString().isEmpty(), !detail);
    }
}

// Replaces GET_CARD_DISCOUNT_BALANSE_1 by a cursor of given cards and percents,
// every row of one client of the given name and phone.
class TLevelCursor {
public:
    explicit TLevelCursor(QList<QPair<int, double>> rows, const QString &client = QStringLiteral("C"),
                          const QString &phone = QStringLiteral("84951234567"))
        : m_double({QStringLiteral("QEL_CARD_PACK"), QStringLiteral("GET_CARD_DISCOUNT_BALANSE_1"),
                    {ServerPkg::In(QStringLiteral("PDATEOFSTART"), TOraDataType::Date),
                     ServerPkg::In(QStringLiteral("PDATEOFEND"), TOraDataType::Date),
                     ServerPkg::In(QStringLiteral("PROUND"), TOraDataType::Float),
                     ServerPkg::Out(QStringLiteral("DATASET"), TOraDataType::Cursor)},
                    [rows, client, phone](TOraCall &call) {
                        QString sql;
                        QVariantList binds;
                        int i = 0;
                        for (const auto &[card, percent] : rows) {
                            sql += (sql.isEmpty() ? QString() : QStringLiteral(" UNION ALL "))
                                   + QStringLiteral("SELECT ? AS GRAPH_NUM, '1-1' AS CLIENT_FIELD_FOR_FIND, 1 AS CLIENT_ID, "
                                                    "? AS CLIENT_NAME, ? AS PHONE, '' AS ADDRESS, "
                                                    "'2026-11-01 10:00:0' || ? AS DATEOF, 1.0 AS AMOUNT, 10.0 AS BEFORE_SUMPRICE, "
                                                    "9.0 AS AFTER_SUMPRICE, 1.0 AS DISCOUNT, ? AS DISCOUNT_PERCENT");
                            binds << card << client << phone << i++ << percent;
                        }
                        if (sql.isEmpty())
                            sql = QStringLiteral("SELECT 1 AS GRAPH_NUM, '' AS CLIENT_FIELD_FOR_FIND, 1 AS CLIENT_ID, "
                                                 "'' AS CLIENT_NAME, '' AS PHONE, '' AS ADDRESS, '' AS DATEOF, 0 AS AMOUNT, "
                                                 "0 AS BEFORE_SUMPRICE, 0 AS AFTER_SUMPRICE, 0 AS DISCOUNT, "
                                                 "0 AS DISCOUNT_PERCENT WHERE 0");
                        call.SetCursor(QStringLiteral("DATASET"), call.Query(sql, binds));
                    }})
    {
    }

private:
    TProcDouble m_double;
};

TEST_F(CardDiscountTest, ChangesOfPercentOverTheWholeCursor)
{
    const struct {
        const char *Name;
        QList<QPair<int, double>> Rows;
        QList<QPair<int, QString>> Expected;
    } cases[] = {
        {"0, 5, 5, 7: the first row equals the start value", {{1, 0}, {1, 5}, {1, 5}, {1, 7}},
         {{1, QStringLiteral("5")}, {1, QStringLiteral("7")}}},
        {"all 5: one row in all, deleted", {{1, 5}, {1, 5}, {1, 5}}, {}},
        {"a change from 0 to 5 beside a card fixed at 3", {{1, 0}, {1, 5}, {2, 3}, {2, 3}},
         {{1, QStringLiteral("5")}, {2, QStringLiteral("3")}}},
        {"the next card begins at the last percent of the one before", {{1, 5}, {1, 7}, {2, 7}, {2, 9}},
         {{1, QStringLiteral("5")}, {1, QStringLiteral("7")}, {2, QStringLiteral("9")}}},
        {"two cards at one percent: one row in all, deleted", {{1, 4}, {2, 4}, {2, 4}}, {}},
        {"a card's lone level stays beside the rows of the next", {{1, 7}, {2, 0}, {2, 9}},
         {{1, QStringLiteral("7")}, {2, QStringLiteral("0")}, {2, QStringLiteral("9")}}},
        {"no servicing at all", {}, {}},
    };
    m_window.Set("DSCNTRound", 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TLevelCursor cursor(c.Rows);
        const auto report = Prepared<TEXLQelCrd_TrnOfLevelDiscount>();
        ASSERT_EQ(report->DS->RecordCount(), c.Expected.size());
        report->DS->First();
        for (const auto &[card, percent] : c.Expected) {
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("GRAPH_NUM"))->AsInteger(), card);
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("DISCOUNT_PERCENT"))->AsString(), percent);
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("CLIENT_FULLNAME"))->AsString(), QStringLiteral("[1] C"));
            report->DS->Next();
        }
        EXPECT_EQ(report->IsEmpty(), c.Expected.isEmpty());
    }
}

// The client's text holds 100 characters and the phone 20: a longer text is
// cut. A phone of eleven digits laid out by the report takes 21 characters.
TEST_F(CardDiscountTest, TheClientsTextAndPhoneAreCutToTheirSizes)
{
    const QString digits = QStringLiteral("84951234567");
    ASSERT_EQ(FormatPhoneNumber(digits).size(), 21);
    const struct {
        QString Name;
        QString FullName;
    } cases[] = {{QStringLiteral("Иванов"), QStringLiteral("[1] Иванов")},
                 {QString(96, u'Я'), QStringLiteral("[1] ") + QString(96, u'Я')},
                 {QString(97, u'Я'), QStringLiteral("[1] ") + QString(96, u'Я')}};
    m_window.Set("DSCNTRound", 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name.size());
        TLevelCursor cursor({{1, 5}, {1, 7}}, c.Name, digits);
        const auto report = Prepared<TEXLQelCrd_TrnOfLevelDiscount>();
        ASSERT_EQ(report->DS->RecordCount(), 2);
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("PHONE"))->AsString(), FormatPhoneNumber(digits).left(20));
            EXPECT_EQ(report->DS->FieldByName(QStringLiteral("CLIENT_FULLNAME"))->AsString(), c.FullName);
        }
    }
}

// The rows the report must give over the demo lines of the chosen cards, by
// the same rule in SQL: each line whose rounded percent differs from the line
// before it in the cursor's order (0 before the first); a single such line
// means no change at all, and none is shown.
int ChangesBySql(CardsServerTest &t, int digits)
{
    const int changes =
        t.Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT ROUND(L.DISCOUNT_PERCENT, %1) AS P, "
                                "  LAG(ROUND(L.DISCOUNT_PERCENT, %1), 1, 0) OVER (ORDER BY L.CARD, L.DATEOF, L.ID) AS PREV "
                                "  FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD JOIN CLIENT C ON C.ID = K.CLIENT_ID "
                                " WHERE L.CARD IN (SELECT ID FROM X$ARRAY WHERE DATA_TYPE = 'card_sel') "
                                "   AND L.DATEOF BETWEEN ? AND ?) WHERE P <> PREV")
                     .arg(digits),
                 {kReportFromText, kReportToText})
            .toInt();
    return changes == 1 ? 0 : changes;
}

TEST_F(CardDiscountTest, ChangesOfPercentOnTheDemoDataFollowTheRuleInSql)
{
    SendCards(AllCards());
    for (const int digits : {0, 2}) {
        SCOPED_TRACE(digits);
        m_window.Set("DSCNTRound", digits);
        const auto report = Prepared<TEXLQelCrd_TrnOfLevelDiscount>();
        const int expected = ChangesBySql(*this, digits);
        ASSERT_GT(expected, 1);
        EXPECT_EQ(report->DS->RecordCount(), expected);
    }
}

TEST_F(CardDiscountTest, ThePhoneReachesTheReportAsItsDigits)
{
    // A client whose phone is stored formatted, served on a card of the period.
    const QVariant card = Scalar(QStringLiteral("SELECT MIN(CARD) FROM SERVICING_LINE WHERE DATEOF BETWEEN ? AND ?"),
                                 {kReportFromText, kReportToText});
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET PHONE = '+7 (851) 241-41-87' "
                                      "WHERE ID = (SELECT CLIENT_ID FROM CARD WHERE NAME = ?)"),
                       {card});
    SendCards({card.toLongLong()});
    TOraStoredProc proc;
    proc.SetSession(m_session.get());
    proc.SetStoredProcName(kSchema + QStringLiteral(".QEL_CARD_PACK.GET_CARD_DISCOUNT_BALANSE_1"));
    proc.Prepare();
    proc.ParamByName(QStringLiteral("PDATEOFSTART")).SetValue(kReportFrom);
    proc.ParamByName(QStringLiteral("PDATEOFEND")).SetValue(kReportTo);
    proc.ParamByName(QStringLiteral("PROUND")).SetValue(2);
    proc.Open();
    ASSERT_FALSE(proc.Eof());
    EXPECT_EQ(proc.FieldByName(QStringLiteral("PHONE"))->AsString(), QStringLiteral("78512414187"));
    EXPECT_TRUE(FormatPhoneNumber(QStringLiteral("78512414187")).endsWith(QStringLiteral(":(7851) 241-4187;")));
}

// The procedure rewrites the phones in the column form of its cursor: the
// cursor it hands on is still kept column by column, and every client's phone,
// formatted, bare or missing, arrives as its digits.
TEST_F(CardDiscountTest, ThePhonesAreRewrittenInTheCursorsColumns)
{
    SendCards(AllCards());
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET PHONE = CASE ID % 3 WHEN 0 THEN '8 (495) 12-34-567' "
                                      "WHEN 1 THEN NULL ELSE '84951234567' END"),
                       {});
    const TProcDecl *decl =
        TOraProcRegistry::Instance().Find(QStringLiteral("QEL_CARD_PACK"), QStringLiteral("GET_CARD_DISCOUNT_BALANSE_1"));
    ASSERT_NE(decl, nullptr);
    TOraCall call(*m_session, decl->FullName());
    call.SetArg(QStringLiteral("PDATEOFSTART"), kReportFrom);
    call.SetArg(QStringLiteral("PDATEOFEND"), kReportTo);
    call.SetArg(QStringLiteral("PROUND"), 2);
    decl->Body(call);
    const TOraRowSetPtr cursor = call.OutCursor(QStringLiteral("DATASET"));
    ASSERT_TRUE(cursor);
    ASSERT_TRUE(cursor->Rows.IsColumnWise());
    const TOraColumnValues &phones = cursor->Rows.ColumnValues().at(std::size_t(cursor->ColumnIndex(QStringLiteral("PHONE"))));
    const TOraColumnValues &clients = cursor->Rows.ColumnValues().at(std::size_t(cursor->ColumnIndex(QStringLiteral("CLIENT_ID"))));
    ASSERT_GT(phones.Size(), 10);
    std::set<QString> seen;
    for (qsizetype r = 0; r < phones.Size(); ++r) {
        const QVariant phone = phones.ValueAt(r);
        const QString expected = QStringList{QStringLiteral("84951234567"), QString(),
                                             QStringLiteral("84951234567")}[int(clients.ValueAt(r).toLongLong() % 3)];
        EXPECT_EQ(phone.typeId(), QMetaType::QString);
        EXPECT_EQ(phone.toString(), expected);
        seen.insert(phone.toString());
    }
    EXPECT_EQ(seen.size(), 2U);
}

TEST_F(CardDiscountTest, ChangesOfPercentOnTheDemoDataWithoutTheQuantityColumn)
{
    SendCards(AllCards());
    m_window.Set("SUMAmount", false);
    m_window.Set("DSCNTRound", 2);
    GivePercentChanges();
    const auto report = Prepared<TEXLQelCrd_TrnOfLevelDiscount>();
    ASSERT_FALSE(report->IsEmpty());
    QTemporaryDir out;
    ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("lvl.xlsx"))));
    const QJsonObject cells = ReadBack(out.filePath(QStringLiteral("lvl.xlsx"))).value(QStringLiteral("cells")).toObject();
    ExpectAllResolved(cells);
    // Column H went: the sum before discount moved into it.
    const int totals = report->ExlRep->RowInReport(20);
    double before = 0;
    for (report->DS->First(); !report->DS->Eof(); report->DS->Next())
        before += report->DS->FieldByName(QStringLiteral("BEFORE_SUMPRICE"))->AsFloat();
    EXPECT_NEAR(cells.value(QStringLiteral("H%1").arg(totals)).toDouble(), before, 0.01);
}

// Every card heading names its card and its client's address left of column
// H, the quantity column that the report deletes without the quantity total;
// with the total and without, the money columns keep their formats (after
// the deletion one column further left).
TEST_F(CardDiscountTest, EveryCardHeadingNamesItsCardAndAddressWithAndWithoutTheQuantityColumn)
{
    SendCards(AllCards());
    GivePercentChanges();
    m_session->Execute(QStringLiteral("UPDATE CLIENT SET ADDRESS = 'ул. Заводская, д. ' || ID"), {});
    m_window.Set("DSCNTRound", 2);
    QMap<int, QString> costFormats;
    for (const bool sumAmount : {true, false}) {
        SCOPED_TRACE(sumAmount);
        m_window.Set("SUMAmount", sumAmount);
        const auto report = Prepared<TEXLQelCrd_TrnOfLevelDiscount>();
        ASSERT_FALSE(report->IsEmpty());
        // The cards in the order of their headings, each with its client's address.
        QList<QPair<qint64, QString>> expected;
        for (report->DS->First(); !report->DS->Eof(); report->DS->Next()) {
            const qint64 card = report->DS->FieldByName(QStringLiteral("GRAPH_NUM"))->AsLargeInt();
            if (expected.isEmpty() || expected.last().first != card)
                expected.append(qMakePair(card, report->DS->FieldByName(QStringLiteral("ADDRESS"))->AsString()));
        }
        ASSERT_GE(expected.size(), 2);
        QTemporaryDir out;
        ASSERT_TRUE(report->Save(out.filePath(QStringLiteral("lvl.xlsx"))));
        const QJsonObject book = ReadBack(out.filePath(QStringLiteral("lvl.xlsx")));
        const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
        const QJsonObject formats = book.value(QStringLiteral("formats")).toObject();
        ExpectAllResolved(cells);
        const QString caption = report->ExlRep->Dictionary().Find(QStringLiteral("resCardGNum"))->Text();
        QList<int> headingRows;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.key().startsWith(u'A') && it.value().toString() == caption)
                headingRows << it.key().mid(1).toInt();
        std::sort(headingRows.begin(), headingRows.end());
        // A heading row, the client's two rows (name and phone, then the
        // address), then the first servicing of the card.
        QList<QPair<qint64, QString>> shown;
        for (const int row : headingRows)
            shown.append(qMakePair(qint64(cells.value(QStringLiteral("B%1").arg(row)).toDouble()),
                                   cells.value(QStringLiteral("B%1").arg(row + 2)).toString()));
        EXPECT_EQ(shown, expected);
        const auto format = [&formats](const char *column, int row) {
            return formats.value(QLatin1String(column) + QString::number(row)).toString();
        };
        const int first = headingRows.value(0) + 3;
        const int totals = report->ExlRep->RowInReport(20);
        for (const int row : {first, totals}) {
            SCOPED_TRACE(row);
            if (sumAmount) {
                costFormats[row] = format("I", row);
                EXPECT_NE(costFormats[row], QStringLiteral("General"));
                EXPECT_NE(format("H", row), QStringLiteral("General"));
            }
            const QStringList money = sumAmount ? QStringList{format("I", row), format("J", row), format("K", row)}
                                                : QStringList{format("H", row), format("I", row), format("J", row)};
            EXPECT_EQ(money, QStringList(3, costFormats.value(row)));
        }
    }
}
