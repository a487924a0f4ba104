#pragma once
// The fixture of the point-of-service report package tests: one small demo
// database per test suite, a session on it per test (rolled back after), a call
// of a QEL_REPORT_PACK procedure over the demo period with overridable
// arguments, and direct sums over SERVICING_LINE to compare with.

#include "DemoDbTest.h"

#include "ora/OraSession.h"
#include "ora/ProcRegistry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class PosPackFixture : public DemoSessionTest<PosPackFixture> {
public:
    static constexpr const char *kDemoScale = "cards=120,pos=14,days=20";

protected:
    // Runs QEL_REPORT_PACK.<name> over the whole demo period for point of service 1,
    // all cards, with the overrides; gives its cursor (DATASET or the result).
    TOraRowSetPtr Run(const QString &name, const QVariantMap &overrides = {})
    {
        QVariantMap args{{QStringLiteral("IS_GROUP"), 0},
                         {QStringLiteral("PID_POS"), 1},
                         {QStringLiteral("PTYPECRD"), QStringLiteral("1")},
                         {QStringLiteral("PDATEOFSTART"), QDateTime(QDate(2026, 11, 1), QTime(0, 0))},
                         {QStringLiteral("PDATEOFEND"), QDateTime(QDate(2026, 11, 20), QTime(23, 59, 59))},
                         {QStringLiteral("P_SEPARATE_IBS_TRN"), 1},
                         {QStringLiteral("GROUPBY"), QStringLiteral("GRAPH_NUM")},
                         {QStringLiteral("PROUND"), 1},
                         {QStringLiteral("IS_DETAILSERVICE"), 0}};
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            args.insert(it.key(), it.value());
        const TProcDecl *decl = TOraProcRegistry::Instance().Find(QStringLiteral("QEL_REPORT_PACK"), name);
        if (!decl)
            throw EOraError(QStringLiteral("no procedure %1").arg(name));
        TOraCall call(*m_session, decl->FullName());
        for (const TProcParamDecl &p : decl->Params)
            if (p.Direction != TParamDirection::Out)
                call.SetArg(p.Name, args.value(p.Name));
        m_session->RunProcedure(*decl, call, decl->FullName());
        return decl->IsFunction ? call.ResultCursor() : call.OutCursor(QStringLiteral("DATASET"));
    }

    TOraRowSet Select(const QString &sql) { return m_session->Select(sql, {}); }

    // Direct figures over the lines of the demo period matching `condition`:
    // row count, amount, sum before, discount, sum after.
    QVariantList Direct(const QString &condition)
    {
        return Select(QStringLiteral("SELECT COUNT(*), ROUND(SUM(L.AMOUNT), 3), ROUND(SUM(L.BEFORE_SUMPRICE), 2), "
                                     "       ROUND(SUM(L.DISCOUNT), 2), ROUND(SUM(L.AFTER_SUMPRICE), 2) "
                                     "  FROM SERVICING_LINE L JOIN SERVICE S ON S.ID = L.ID_SERVICE "
                                     "  JOIN POS P ON P.ID = L.ID_POS JOIN CARD K ON K.NAME = L.CARD "
                                     " WHERE L.DATEOF BETWEEN '2026-11-01' AND '2026-11-20 23:59:59' AND %1")
                          .arg(condition))
            .Rows.first();
    }

    static double Sum(const TOraRowSet &rows, const char *column)
    {
        const int c = rows.ColumnIndex(QLatin1String(column));
        EXPECT_GE(c, 0) << column;
        double total = 0;
        for (const QVariantList &row : rows.Rows)
            total += row.value(c).toDouble();
        return total;
    }

    // The four sums of a cursor equal the direct figures.
    static void ExpectSums(const TOraRowSet &rows, const QVariantList &direct, const QString &what)
    {
        const char *columns[] = {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE"};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(Sum(rows, columns[i]), direct.value(i + 1).toDouble(), 0.02) << qPrintable(what) << ' ' << columns[i];
    }

};
