// Kept reads: one read transaction across the calls of a run that only reads,
// and the writers of other sessions and connections, which must get in and be
// seen by the next call.

#include "OraTestSchema.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The clients of kind 10 as a call of TEST_PACK.CLIENTS returns them.
int ClientsOfCall(TOraSession &s)
{
    TOraCall call(s, "TEST");
    call.SetArg("PWHO", 10);
    s.RunProcedure(*TOraProcRegistry::Instance().Find("TEST_PACK", "CLIENTS"), call, "Test");
    return int(call.OutCursor("DATASET")->Rows.size());
}

void AddClient(TOraSession &s, int id)
{
    s.Execute("INSERT INTO CLIENT(ID, NAME, WHO) VALUES (?, 'New', 10)", {id});
    s.Commit();
}

// A plain connection to the file, as another program would have.
struct TRawConnection {
    explicit TRawConnection(const QString &path, int busyMs)
    {
        sqlite3_open(path.toUtf8().constData(), &Db);
        sqlite3_busy_timeout(Db, busyMs);
    }
    ~TRawConnection() { sqlite3_close(Db); }
    int Exec(const char *sql) { return sqlite3_exec(Db, sql, nullptr, nullptr, nullptr); }
    sqlite3 *Db = nullptr;
};

} // namespace

TEST(OraKeptReads, ARunKeepsOneReadAcrossItsCallsAndLetsItGoAtItsEnd)
{
    TestDatabase db;
    auto reader = db.Open();
    TRawConnection other(db.Path(), 0);
    ClientsOfCall(*reader);
    EXPECT_FALSE(reader->KeepsRead()); // not asked for
    {
        const TOraKeptReads keep(reader.get());
        EXPECT_EQ(ClientsOfCall(*reader), 2);
        EXPECT_TRUE(reader->KeepsRead());
        EXPECT_FALSE(reader->InTransaction()); // nothing to commit or roll back
        EXPECT_EQ(ClientsOfCall(*reader), 2);
        EXPECT_EQ(reader->Select("SELECT COUNT(*) FROM CLIENT", {}).Rows[0][0].toInt(), 3);
        EXPECT_TRUE(reader->KeepsRead());
        // Another program cannot commit now (it does not wait here) ...
        EXPECT_EQ(other.Exec("INSERT INTO LOG(TEXT) VALUES ('x')"), SQLITE_BUSY);
    }
    // ... and can at once when the run is over.
    EXPECT_FALSE(reader->KeepsRead());
    EXPECT_EQ(other.Exec("INSERT INTO LOG(TEXT) VALUES ('x')"), SQLITE_OK);
}

TEST(OraKeptReads, AWriteOfAnotherSessionGetsInAndIsSeenByTheNextCall)
{
    TestDatabase db;
    auto reader = db.Open();
    auto writer = db.Open();
    const TOraKeptReads keep(reader.get());
    EXPECT_EQ(ClientsOfCall(*reader), 2);
    ASSERT_TRUE(reader->KeepsRead());
    AddClient(*writer, 10); // ends the reader's kept read rather than waiting for it
    EXPECT_FALSE(reader->KeepsRead());
    EXPECT_EQ(ClientsOfCall(*reader), 3);
    EXPECT_TRUE(reader->KeepsRead());
    AddClient(*writer, 11);
    EXPECT_EQ(ClientsOfCall(*reader), 4);
}

// With a write-ahead log other connections commit while one reads: a read
// kept there would go on showing the rows as they were.
TEST(OraKeptReads, AFileInWalModeIsNeverReadStale)
{
    TestDatabase db;
    {
        TRawConnection wal(db.Path(), 0);
        ASSERT_EQ(wal.Exec("PRAGMA journal_mode=WAL"), SQLITE_OK);
    }
    auto reader = db.Open();
    TRawConnection writer(db.Path(), 1000);
    const TOraKeptReads keep(reader.get());
    EXPECT_EQ(ClientsOfCall(*reader), 2);
    ASSERT_EQ(writer.Exec("INSERT INTO CLIENT(ID, NAME, WHO) VALUES (10, 'New', 10)"), SQLITE_OK);
    EXPECT_EQ(ClientsOfCall(*reader), 3);
    EXPECT_FALSE(reader->KeepsRead());
}

// Another program's writer, waiting for the file, gets in while the run goes
// on calling: a kept read lasts only a short while.
TEST(OraKeptReads, AWriterOfAnotherConnectionGetsInWhileTheRunGoesOnCalling)
{
    TestDatabase db;
    auto reader = db.Open();
    const TOraKeptReads keep(reader.get());
    ASSERT_EQ(ClientsOfCall(*reader), 2);
    ASSERT_TRUE(reader->KeepsRead());
    std::atomic<bool> done = false;
    std::atomic<int> result = -1;
    std::thread writer([&] {
        TRawConnection other(db.Path(), 5000);
        result = other.Exec("INSERT INTO CLIENT(ID, NAME, WHO) VALUES (10, 'New', 10)");
        done = true;
    });
    int seen = 2;
    while (!done || seen == 2) {
        seen = ClientsOfCall(*reader);
        if (done && result != SQLITE_OK) break;
    }
    writer.join();
    EXPECT_EQ(result, SQLITE_OK);
    EXPECT_EQ(seen, 3);
}

TEST(OraKeptReads, WritesAndTransactionStepsOfTheSessionItselfStartAsBefore)
{
    TestDatabase db;
    auto s = db.Open();
    TRawConnection other(db.Path(), 0);
    const TOraKeptReads keep(s.get());
    ClientsOfCall(*s);
    ASSERT_TRUE(s->KeepsRead());
    s->Execute("INSERT INTO LOG(TEXT) VALUES ('mine')", {});
    EXPECT_FALSE(s->KeepsRead());
    EXPECT_TRUE(s->InTransaction()); // the change waits for Commit or Rollback
    s->Rollback();
    EXPECT_EQ(s->Select("SELECT COUNT(*) FROM LOG", {}).Rows[0][0].toInt(), 0);

    // A call that writes makes the kept read its transaction, left open as any call's change is.
    ClientsOfCall(*s);
    ASSERT_TRUE(s->KeepsRead());
    TOraCall write(*s, "TEST");
    write.SetArg("PTEXT", "call");
    s->RunProcedure(*TOraProcRegistry::Instance().Find("TEST_PACK", "LOG"), write, "Test");
    EXPECT_FALSE(s->KeepsRead());
    EXPECT_TRUE(s->InTransaction());
    s->Commit();
    EXPECT_EQ(other.Exec("INSERT INTO LOG(TEXT) VALUES ('x')"), SQLITE_OK);

    // Explicit steps end a kept read first.
    ClientsOfCall(*s);
    ASSERT_TRUE(s->KeepsRead());
    s->StartTransaction();
    EXPECT_FALSE(s->KeepsRead());
    EXPECT_TRUE(s->InTransaction());
    s->Commit();
    ClientsOfCall(*s);
    s->Savepoint("Mark");
    EXPECT_FALSE(s->KeepsRead());
    s->Rollback();
    EXPECT_EQ(other.Exec("INSERT INTO LOG(TEXT) VALUES ('y')"), SQLITE_OK);
}

// A run that stops for a message box or any pass of the event loop holds no lock meanwhile.
TEST(OraKeptReads, TheEventLoopsNextPassEndsAKeptRead)
{
    int argc = 1;
    char name[] = "ora_tests";
    char *argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    TestDatabase db;
    auto s = db.Open();
    const TOraKeptReads keep(s.get());
    ClientsOfCall(*s);
    ASSERT_TRUE(s->KeepsRead());
    QCoreApplication::processEvents();
    EXPECT_FALSE(s->KeepsRead());
    ClientsOfCall(*s);
    EXPECT_TRUE(s->KeepsRead());
    QCoreApplication::processEvents();
    EXPECT_FALSE(s->KeepsRead());
}
