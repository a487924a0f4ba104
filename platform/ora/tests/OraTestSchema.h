#pragma once
// A small server for the tests of this layer: a database file with a few
// tables and views, test procedures in the registry and a temporary list.

#include "ora/OraSession.h"

#include <QTemporaryDir>
#include <memory>

// Registers the test procedures, variables and the temporary list X$TEST_LIST (once).
void RegisterTestServer();

// A database file made in a temporary folder, and sessions on it.
class TestDatabase {
public:
    TestDatabase();
    QString Path() const { return m_dir.filePath(QStringLiteral("server.db")); }
    // A connected session with the schema QEL.
    std::unique_ptr<TOraSession> Open(const QString &schema = QStringLiteral("QEL"));

private:
    QTemporaryDir m_dir;
};
