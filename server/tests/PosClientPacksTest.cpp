// The client turnover procedures on a demo database against direct sums over
// SERVICING_LINE: the listed clients (some, all or none), their services, and
// the emitent's other clients in one line; the phones and faxes of the demo
// clients.

#include "PosPackFixture.h"

namespace {

// Adds nothing to PosPackFixture; its Run, Direct, Select and Sum helpers serve both tests.
class PosClientPacksTest : public PosPackFixture {};

// The list as the window sends it: some clients, every client ("all" comes with
// its all-records flag as the list of every client) or none ("Нет" clears it).
TEST_F(PosClientPacksTest, ListedClientsAndTheEmitentsOtherClientsSplitTheLines)
{
    // The three list states described above: Some lists chosen clients, Every lists all of them
    // and None leaves the list empty.
    enum class TList { Some, Every, None };
    struct Case {
        int Pos;
        TList List;
    };
    // Point of service 5 belongs to the other emitent. It is tried with and without a list so that
    // the other-clients split is seen from both sides.
    for (const Case c : {Case{1, TList::Every}, Case{1, TList::Some}, Case{5, TList::Some}, Case{1, TList::None}, Case{5, TList::None}}) {
        SCOPED_TRACE(QStringLiteral("pos %1 list %2").arg(c.Pos).arg(int(c.List)).toStdString());
        // Clears the list so that each case starts empty; otherwise the previous case's clients
        // would remain.
        m_session->Execute(QStringLiteral("DELETE FROM QEL.X$ARRAY"), {});
        // Some: the clients of the first two cards served at the point of service.
        const TOraRowSet listed = Select(QStringLiteral("SELECT DISTINCT C.ID, C.WHO FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD "
                                                        "JOIN CLIENT C ON C.ID = K.CLIENT_ID WHERE L.ID_POS = %1 "
                                                        "ORDER BY C.ID LIMIT 2").arg(c.Pos));
        QStringList keys;
        // One list row per chosen client, with its WHO as SUB_ID. keys collects the IDs for the
        // direct IN condition.
        if (c.List == TList::Some) {
            for (const QVariantList &row : listed.Rows) {
                m_session->Execute(QStringLiteral("INSERT INTO QEL.X$ARRAY (DATA_TYPE, ID, SUB_ID, FIELD_FOR_FIND) "
                                                  "VALUES ('CLIENT', ?, ?, 'x')"),
                                   {row.value(0), row.value(1)});
                keys << row.value(0).toString();
            }
        }
        // Every copies the whole CLIENT table into the list.
        if (c.List == TList::Every)
            m_session->Execute(QStringLiteral("INSERT INTO QEL.X$ARRAY (DATA_TYPE, ID, SUB_ID, FIELD_FOR_FIND) "
                                              "SELECT 'CLIENT', ID, WHO, 'x' FROM CLIENT"),
                               {});
        // The direct counterpart of the list. An empty list is written as 0 = 1, so it matches no
        // line.
        const QString inList = c.List == TList::Some    ? QStringLiteral("C.ID IN (%1)").arg(keys.join(u','))
                               : c.List == TList::Every ? QStringLiteral("1 = 1")
                                                        : QStringLiteral("0 = 1");
        const QString direct = QStringLiteral("EXISTS (SELECT 1 FROM CLIENT C WHERE C.ID = K.CLIENT_ID AND %1) AND L.ID_POS = %2")
                                   .arg(inList).arg(c.Pos);
        const QVariantList selected = Direct(direct);
        const QVariantMap args{{QStringLiteral("PID_POS"), c.Pos}};
        const TOraRowSetPtr clients = Run(QStringLiteral("GET_POS_CLIENT_BALANSE"), args);
        const TOraRowSetPtr services = Run(QStringLiteral("GET_POS_CLIENT_SERVICE_BALANSE"), args);
        // Both procedures must add up to the listed clients' lines within 0.02 and carry the
        // client descriptive columns.
        for (const TOraRowSetPtr &rows : {clients, services}) {
            EXPECT_NEAR(Sum(*rows, "BEFORE_SUMPRICE"), selected.value(2).toDouble(), 0.02);
            EXPECT_NEAR(Sum(*rows, "DISCOUNT"), selected.value(3).toDouble(), 0.02);
            EXPECT_NEAR(Sum(*rows, "AFTER_SUMPRICE"), selected.value(4).toDouble(), 0.02);
            for (const char *column : {"CLIENT_ID", "CLIENT_TYPE", "ADDRESS", "PHONE", "FAX", "CLIENT_NAME", "TRN_COUNT"})
                EXPECT_GE(rows->ColumnIndex(QLatin1String(column)), 0) << column;
        }
        // Only the services cursor is checked for AMOUNT.
        EXPECT_NEAR(Sum(*services, "AMOUNT"), selected.value(1).toDouble(), 0.01);
        // The client cursor has one row per distinct client with lines in the period.
        EXPECT_EQ(clients->Rows.size(),
                  Select(QStringLiteral("SELECT COUNT(DISTINCT K.CLIENT_ID) FROM SERVICING_LINE L JOIN CARD K ON K.NAME = L.CARD "
                                        "WHERE L.DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59' AND %1")
                             .arg(direct))
                      .Rows.first().value(0).toInt());
        // With no list there are no client rows at all.
        if (c.List == TList::None) {
            EXPECT_TRUE(clients->Rows.isEmpty());
        }

        // The other clients: the emitent's clients not in the list; none when every client is listed.
        const QString otherLines = c.List == TList::Some ? QStringLiteral("K.EMITENT_ID = P.EMITENT_ID AND K.CLIENT_ID NOT IN (%1) AND L.ID_POS = %2")
                                                               .arg(keys.join(u','))
                                                               .arg(c.Pos)
                                   : c.List == TList::None ? QStringLiteral("K.EMITENT_ID = P.EMITENT_ID AND L.ID_POS = %1").arg(c.Pos)
                                                           : QStringLiteral("0 = 1");
        const QVariantList others = Direct(otherLines);
        const TOraRowSetPtr other = Run(QStringLiteral("GET_POS_NOTSELCLIENT_BALANSE"), args);
        const TOraRowSetPtr otherServices = Run(QStringLiteral("GET_POS_NOTSELCLIENT_SRV_BLNS"), args);
        // The other clients come as a single row, present only when such lines exist, without a
        // client id.
        EXPECT_EQ(other->Rows.size(), others.value(0).toInt() > 0 ? 1 : 0);
        EXPECT_LT(other->ColumnIndex(QStringLiteral("CLIENT_ID")), 0);
        for (const TOraRowSetPtr &rows : {other, otherServices})
            EXPECT_NEAR(Sum(*rows, "AFTER_SUMPRICE"), others.value(4).toDouble(), 0.02);
        // Point 1 has unlisted own-emitent clients, so the comparison above is not vacuous there.
        if (c.List != TList::Every && c.Pos == 1) {
            EXPECT_GT(others.value(0).toInt(), 0);
        }
    }
    // Leaves the list empty after the last case.
    m_session->Execute(QStringLiteral("DELETE FROM QEL.X$ARRAY"), {});
}

TEST_F(PosClientPacksTest, SomeDemoClientsHavePhonesAndFaxesAndSomeNone)
{
    // COUNT of a column counts only non-null values. The strict bounds demand some clients with a
    // phone or fax and some without.
    const TOraRowSet counts = Select(QStringLiteral("SELECT COUNT(*), COUNT(PHONE), COUNT(FAX) FROM V_QEL_CLIENT"));
    const QVariantList row = counts.Rows.first();
    EXPECT_GT(row.value(1).toInt(), 0);
    EXPECT_LT(row.value(1).toInt(), row.value(0).toInt());
    EXPECT_GT(row.value(2).toInt(), 0);
    EXPECT_LT(row.value(2).toInt(), row.value(0).toInt());
}

} // namespace
