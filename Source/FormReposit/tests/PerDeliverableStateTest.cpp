#include "FakeConsoleHost.h"

#include <gtest/gtest.h>

#include <QLibrary>

namespace {

struct TStub {
    explicit TStub(const char *name) : Library(QStringLiteral(QEL_FORMREPOSIT_STUB_DIR "/") + QString::fromLatin1(name))
    {
        if (!Library.load())
            ADD_FAILURE() << Library.errorString().toStdString();
        Connect = reinterpret_cast<int (*)()>(Library.resolve("StubConnect"));
        QueueAdd = reinterpret_cast<void (*)(const char *, const char *)>(Library.resolve("StubQueueAdd"));
        QueueCount = reinterpret_cast<int (*)()>(Library.resolve("StubQueueCount"));
    }
    QLibrary Library;
    int (*Connect)() = nullptr;
    void (*QueueAdd)(const char *, const char *) = nullptr;
    int (*QueueCount)() = nullptr;
};

TEST(PerDeliverableState, EachDeliverableHasItsOwnHandshakeAndQueue)
{
    TFakeConsoleHost host(reinterpret_cast<TOraSession *>(0x1234), "QEL");
    TStub a("FormRepositStubA.so");
    TStub b("FormRepositStubB.so");
    ASSERT_TRUE(a.Connect && b.Connect && a.QueueAdd && b.QueueCount);
    EXPECT_EQ(a.Connect(), 1);
    EXPECT_EQ(host.Requests, 1);
    EXPECT_EQ(a.Connect(), 1);
    EXPECT_EQ(host.Requests, 1) << "the first deliverable reuses its handshake";
    EXPECT_EQ(b.Connect(), 1);
    EXPECT_EQ(host.Requests, 2) << "the second deliverable runs its own";
    a.QueueAdd("a@x", "/r/1.xls");
    a.QueueAdd("b@x", "/r/2.xls");
    EXPECT_EQ(a.QueueCount(), 2);
    EXPECT_EQ(b.QueueCount(), 0);
}

} // namespace
