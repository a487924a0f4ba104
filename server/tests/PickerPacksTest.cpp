// The packages and views behind the selection library's pickers, and the
// condition dialog's figures over empty restriction lists.

#include "DemoDbTest.h"
#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"

#include "ora/OraSession.h"
#include "ora/ProcRegistry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Package name for the temporary-list procedures: the CLEAR_X$ and INS_X$ calls,
// GET_WHERE_METRICS, and the metrics fills in the last test.
const QString kTemp = QStringLiteral("QEL_REPORT_TEMP_PACK");

class PickerPacksTest : public DemoSessionTest<PickerPacksTest> {
public:
    static constexpr const char *kDemoScale = "cards=60,pos=6,days=20";

protected:
    // Looks up the declaration in the procedure registry and throws EOraError if the package has
    // no such procedure. Otherwise it sets each given argument by name, runs the call, and returns
    // the call object so callers can read its result or out cursors.
    std::unique_ptr<TOraCall> Call(const QString &package, const QString &name, const QVariantMap &args = {}) const
    {
        const TProcDecl *decl = TOraProcRegistry::Instance().Find(package, name);
        if (!decl)
            throw EOraError(QStringLiteral("no procedure %1.%2").arg(package, name));
        auto call = std::make_unique<TOraCall>(*m_session, decl->FullName());
        for (auto it = args.begin(); it != args.end(); ++it)
            call->SetArg(it.key(), it.value());
        m_session->RunProcedure(*decl, *call, decl->FullName());
        return call;
    }
    // Returns the first column of the first row, or a null QVariant when the query returns no
    // rows.
    QVariant Value(const QString &sql, const QVariantList &binds = {}) const
    {
        const TOraRowSet rows = m_session->Select(sql, binds);
        return rows.Rows.isEmpty() ? QVariant() : rows.Rows.first().value(0);
    }
    // Sum of a column over the metrics rows.
    double MetricsSum(const QString &column) const
    {
        // Reads the DATASET out cursor that GET_WHERE_METRICS returns for whatever the last
        // INS_X$...METRICS call filled.
        auto rows = Call(kTemp, QStringLiteral("GET_WHERE_METRICS"))->OutCursor(QStringLiteral("DATASET"));
        double sum = 0;
        for (const QVariantList &row : rows->Rows)
            sum += row.value(rows->ColumnIndex(column)).toDouble();
        return sum;
    }

};

TEST_F(PickerPacksTest, PosInGroupGivesTheMembersWithTheirKeys)
{
    // Takes the group with the most members, with the lowest ID breaking ties, so the choice is
    // deterministic and the group is not empty.
    const QVariant group = Value(QStringLiteral("SELECT ID_GROUP FROM POS_GROUP_ITEM GROUP BY ID_GROUP "
                                                "ORDER BY COUNT(*) DESC, ID_GROUP LIMIT 1"));
    auto rows = Call(QStringLiteral("POSGROUPPACK"), QStringLiteral("GET_POS_IN_GROUP"), {{QStringLiteral("PID_GROUP"), group}})
                    ->ResultCursor();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->Rows.size(), Value(QStringLiteral("SELECT COUNT(*) FROM POS_GROUP_ITEM WHERE ID_GROUP = ?"), {group}).toInt());
    for (const char *column : {"NAME", "ID_POS", "ID_EMITENT", "ID_FILIAL"})
        EXPECT_GE(rows->ColumnIndex(QLatin1String(column)), 0) << column;
    // Compares the first member's emitent key with the one stored for its point of service, to
    // check that the keys belong to the member's own row.
    const QVariantList &first = rows->Rows.value(0);
    const QVariant pos = first.value(rows->ColumnIndex(QStringLiteral("ID_POS")));
    EXPECT_EQ(first.value(rows->ColumnIndex(QStringLiteral("ID_EMITENT"))).toInt(),
              Value(QStringLiteral("SELECT EMITENT_ID FROM POS WHERE ID = ?"), {pos}).toInt());
}

TEST_F(PickerPacksTest, GetDatasetRunsOneSelectAndRefusesAnythingElse)
{
    // A single SELECT with a trailing semicolon is accepted. The row count matching POS shows that
    // V_QEL_POS gives one row per point of service.
    auto rows = Call(QStringLiteral("QEL_R_DTARIF_PACK"), QStringLiteral("GET_DATASET"),
                     {{QStringLiteral("PSQL_TEXT"), QStringLiteral("SELECT '-' AS RCHECK, ID, NAME FROM QEL.V_QEL_POS;")}})
                    ->ResultCursor();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->Rows.size(), Value(QStringLiteral("SELECT COUNT(*) FROM POS")).toInt());

    // The count is taken first so that the check at the end shows none of the refused statements
    // changed CARD.
    const int cards = Value(QStringLiteral("SELECT COUNT(*) FROM CARD")).toInt();
    // These cover a bare DELETE, a SELECT followed by a second statement, a DELETE behind a WITH
    // clause, and an UPDATE. Each one must throw an error that names the procedure.
    for (const char *text : {"DELETE FROM CARD", "SELECT 1 FROM DUAL; DELETE FROM CARD",
                             "WITH X AS (SELECT 1) DELETE FROM CARD", "UPDATE CARD SET NAME = NAME"}) {
        try {
            Call(QStringLiteral("QEL_R_DTARIF_PACK"), QStringLiteral("GET_DATASET"),
                 {{QStringLiteral("PSQL_TEXT"), QLatin1String(text)}});
            ADD_FAILURE() << "accepted: " << text;
        } catch (const EOraError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("QEL_R_DTARIF_PACK.GET_DATASET"))) << e.what();
        }
    }
    // An unchanged count shows that no refused text ran, not even in part.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM CARD")).toInt(), cards);
}

TEST_F(PickerPacksTest, PosGroupViewStartsWithTheMarkColumn)
{
    const TOraRowSet rows = m_session->Select(QStringLiteral("SELECT * FROM QEL.V_POSGROUP ORDER BY ID"), {});
    ASSERT_FALSE(rows.Rows.isEmpty());
    // The mark column must be at position 0, and its value in the first row must be "-".
    EXPECT_EQ(rows.ColumnIndex(QStringLiteral("RCHECK")), 0);
    EXPECT_EQ(rows.Rows.first().value(0).toString(), QStringLiteral("-"));
    EXPECT_GE(rows.ColumnIndex(QStringLiteral("FIRM_INN")), 0);
    EXPECT_EQ(rows.Rows.size(), Value(QStringLiteral("SELECT COUNT(*) FROM V_QEL_POSGROUP")).toInt());
}

// An empty restriction list counts every line, as a list holding its null row does;
// card groups without chosen groups take the sub-groups' current members.
TEST_F(PickerPacksTest, EmptyRestrictionListsRestrictNothing)
{
    // The period is all of November 2026, with the end at 23:59:59 so the last day is counted
    // whole.
    const QVariantMap period{{QStringLiteral("PDATEOFSTART"), QDateTime(QDate(2026, 11, 1), QTime(0, 0))},
                             {QStringLiteral("PDATEOFEND"), QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59))}};
    QVariantMap cardGroups = period;
    // The card-group fill asks for groups without per-card detail.
    cardGroups.insert(QStringLiteral("IS_GROUP"), 1);
    cardGroups.insert(QStringLiteral("P_DETAILCARD"), 0);
    // Clears the SERVICE, POSGRPITEM and CARD lists. When nullRows is set, it puts one null row in
    // each list, keyed PID_SERVICE for SERVICE and PID_GROUP for the others. It then returns the
    // sums from the card-group fill and the point-of-service fill.
    const auto figures = [&](bool nullRows) {
        for (const char *list : {"SERVICE", "POSGRPITEM", "CARD"}) {
            Call(kTemp, QStringLiteral("CLEAR_X$%1").arg(QLatin1String(list)));
            if (nullRows)
                Call(kTemp, QStringLiteral("INS_X$%1").arg(QLatin1String(list)),
                     {{QString::fromLatin1(list == QLatin1String("SERVICE") ? "PID_SERVICE" : "PID_GROUP"), QVariant()}});
        }
        // Metrics are cleared before each fill so that each sum covers only one fill.
        Call(kTemp, QStringLiteral("CLEAR_X$METRICS"));
        Call(kTemp, QStringLiteral("INS_X$CARDS_METRICS"), cardGroups);
        const double groups = MetricsSum(QStringLiteral("SUM_AFTER_SUMPRISE"));
        Call(kTemp, QStringLiteral("CLEAR_X$METRICS"));
        QVariantMap pos = period;
        pos.insert(QStringLiteral("IS_GROUP"), 0);
        Call(kTemp, QStringLiteral("INS_X$POS_METRICS"), pos);
        return std::make_pair(groups, MetricsSum(QStringLiteral("SUM_AFTER_SUMPRISE")));
    };
    const auto withNullRows = figures(true);
    const auto empty = figures(false);
    EXPECT_GT(withNullRows.first, 0);
    EXPECT_GT(withNullRows.second, 0);
    // With empty lists, both figures must equal the figures with null rows, within half a
    // hundredth.
    EXPECT_NEAR(empty.first, withNullRows.first, 0.005);
    EXPECT_NEAR(empty.second, withNullRows.second, 0.005);
    // With empty lists, the point-of-service figure must equal every line's AFTER_SUMPRICE in the
    // period, so nothing was filtered out.
    EXPECT_NEAR(empty.second, Value(QStringLiteral("SELECT SUM(AFTER_SUMPRICE) FROM SERVICING_LINE WHERE DATEOF "
                                                   "BETWEEN '2026-11-01 00:00:00' AND '2026-11-30 23:59:59'")).toDouble(), 0.05);
}

} // namespace
