#pragma once
// Helpers of the server tests: a temporary folder and raw connections.

#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

struct TTestDbCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using TTestDb = std::unique_ptr<sqlite3, TTestDbCloser>;

inline TTestDb OpenTestDb(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    return TTestDb(db);
}
