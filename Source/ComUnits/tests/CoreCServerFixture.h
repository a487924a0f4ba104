#pragma once
// A demo server database shared by the tests of a suite, a session on it per
// test, a temporary host folder (Settings.ini) and a recording message sink.

#include "CoreATestSupport.h"
#include "uComFunctions.h"
#include "uRcheckObjectsDM.h"

#include "ora/OraDataSet.h"
#include "ora/OraSession.h"
#include "server/ServerDatabase.h"
#include "server/ServerPackages.h"
#include "vcl/Dialogs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

inline const QString kTestServiceGUID = QStringLiteral("{8E1B7C52-0C55-4D8B-9E36-3C0A2D7B1F00}");

class CoreCServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterServerPackages();
        s_dir = new QTemporaryDir;
        InitServerDatabase(DbPath(), true, ParseDemoScale(QStringLiteral("cards=20,pos=6,days=3")));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString DbPath() { return s_dir->filePath(QStringLiteral("demo.db")); }

    void SetUp() override
    {
        FinalizeComFunctions();
        SetRcheckServiceGUID(kTestServiceGUID);
        m_sink.SetDefaultAnswer(IDOK);
        m_session = std::make_unique<TOraSession>();
        m_session->SetServer(DbPath());
        m_session->SetUsername(QStringLiteral("QEL"));
        m_session->Connect();
    }
    void TearDown() override { FinalizeComFunctions(); }

    // The marks the server holds for a query of the test service.
    int ServerMarks(const QString &queryName, const QString &rowId = QString()) const
    {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM X$ORDER_LINES_REPORT WHERE GUID_SERVICE = ? AND NAME_QUERY = ?");
        QVariantList binds{kTestServiceGUID, queryName};
        if (!rowId.isEmpty()) {
            sql += QStringLiteral(" AND ROWID_QUERY = ?");
            binds << rowId;
        }
        return m_session->Select(sql, binds).Rows.value(0).value(0).toInt();
    }
    int PosCount(const QString &where = QStringLiteral("1=1")) const
    {
        return m_session->Select(QStringLiteral("SELECT COUNT(*) FROM V_QEL_POS WHERE ") + where, {})
            .Rows.value(0)
            .value(0)
            .toInt();
    }

    // A point-of-service list as the windows write it: the mark shows the
    // server's selection for the macros GUID_SERVICE and NAME_QUERY.
    TOraQuery *MakePosQuery(QObject *owner, const QString &name, const QString &condition)
    {
        auto *query = new TOraQuery(owner);
        query->SetName(name);
        query->SetSession(m_session.get());
        query->SetSQL({QStringLiteral("SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK, PS.ID, PS.NAME,"),
                       QStringLiteral("       PS.EMITENT_ID, PS.ROWID_QUERY"),
                       QStringLiteral("  FROM &Shema.v_qel_pos PS LEFT JOIN &Shema.X$ORDER_LINES_REPORT X"),
                       QStringLiteral("    ON &GUID_SERVICE = X.GUID_SERVICE AND &NAME_QUERY = X.NAME_QUERY"),
                       QStringLiteral("   AND PS.ROWID_QUERY = X.ROWID_QUERY"),
                       QStringLiteral(" WHERE ") + condition, QStringLiteral("&ORDER &FIELD")});
        query->MacroByName(QStringLiteral("Shema")).SetValue(QStringLiteral("QEL"));
        query->MacroByName(QStringLiteral("GUID_SERVICE")).SetValue(QLatin1Char('\'') + kTestServiceGUID + QLatin1Char('\''));
        query->MacroByName(QStringLiteral("NAME_QUERY")).SetValue(QLatin1Char('\'') + name + QLatin1Char('\''));
        query->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
        query->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("PS.ID"));
        return query;
    }

    static inline QTemporaryDir *s_dir = nullptr;
    THostDirScope m_host;
    TRecordingMessageSink m_sink;
    TMessageSinkScope m_scope{&m_sink};
    std::unique_ptr<TOraSession> m_session;
};
