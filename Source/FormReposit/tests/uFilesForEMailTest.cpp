/*
 * Tests TFilesForEMail, a queue of addresses kept in sorted order with a file list for each, and
 * the shared queue FilesForEMail(), which keeps its entries until FinalizeFilesForEMail empties
 * it.
 */
#include "uFilesForEMail.h"

#include <gtest/gtest.h>

namespace {

TEST(FilesForEMail, AddressesSortedFilesMergedEmptyIgnored)
{
    TFilesForEMail queue;
    // Add returns the address's index after sorting: "a@x" goes in at 0, pushing "b@x" to 1. A
    // repeated file and an empty file add nothing, and Delete(5) out of range changes nothing.
    EXPECT_EQ(queue.Add(QStringLiteral("b@x"), QStringLiteral("/r/1.xls")), 0);
    EXPECT_EQ(queue.Add(QStringLiteral("a@x"), QStringLiteral("/r/2.xls")), 0);
    EXPECT_EQ(queue.Add(QStringLiteral("b@x"), QStringLiteral("/r/3.xls")), 1);
    queue.Add(QStringLiteral("b@x"), QStringLiteral("/r/3.xls"));
    queue.Add(QStringLiteral("b@x"), QString());
    ASSERT_EQ(queue.Count(), 2);
    EXPECT_EQ(queue.GetAddress(0), QStringLiteral("a@x"));
    EXPECT_EQ(queue.FileList(1), (QStringList{QStringLiteral("/r/1.xls"), QStringLiteral("/r/3.xls")}));
    queue.Delete(5);
    EXPECT_EQ(queue.Count(), 2);
    queue.Delete(0);
    EXPECT_EQ(queue.GetAddress(0), QStringLiteral("b@x"));
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
}

TEST(FilesForEMail, OneQueuePerLibraryUntilFinalized)
{
    FilesForEMail().Add(QStringLiteral("a@x"), QStringLiteral("f"));
    EXPECT_EQ(FilesForEMail().Count(), 1);
    FinalizeFilesForEMail();
    EXPECT_EQ(FilesForEMail().Count(), 0);
}

} // namespace
