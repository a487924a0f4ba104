// A save that the system refuses half way (a full disk, a file size limit)
// says why, not only which file. A save cancelled half way leaves no file.

#include "rtl/Exception.h"
#include "rtl/LongWork.h"
#include "xls/Workbook.h"
#include "xls/XlsxWriter.h"
#include "rtl/testing/UserBreak.h"

#include <QDir>
#include <QFile>

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

// Files written while it lives may grow to `bytes`; a longer write fails
// with EFBIG ("File too large") as a full disk fails with ENOSPC.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

TEST(XlsxSaveFailure, TheErrorCarriesTheSystemsReason)
{
    QTemporaryDir dir;
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Report"));
    for (int row = 1; row <= 2000; ++row)
        for (int col = 1; col <= 10; ++col)
            sheet->SetValue(row, col, QStringLiteral("text %1-%2").arg(row).arg(col));
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    try {
        const TFileSizeLimit limit(4096);
        book.SaveToFile(path);
        FAIL() << "the save went through";
    } catch (const EWorkbookError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TXlsxWriter.Write: ") + path)) << e.what();
        EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << e.what();
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
}

// A sheet's rows go through temporary files whose writes the writing library
// does not check: a limit that the packed file stays under but the rows'
// temporary file does not must fail the save, not give a sheet cut short.
TEST(XlsxSaveFailure, RowsCutShortInTheTemporaryFilesFailTheSave)
{
    QTemporaryDir dir;
    TWorkbook book;
    TWorksheet *sheet = book.AddSheet(QStringLiteral("Report"));
    for (int row = 1; row <= 40000; ++row)
        for (int col = 1; col <= 10; ++col)
            sheet->SetValue(row, col, 1.0);
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    try {
        const TFileSizeLimit limit(1 << 20);
        book.SaveToFile(path);
        FAIL() << "the save went through: " << QFileInfo(path).size() << " bytes";
    } catch (const EWorkbookError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TXlsxWriter.Write: ") + path)) << e.what();
        EXPECT_TRUE(e.message().contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << e.what();
    }
    EXPECT_FALSE(QFile::exists(path));
}

// A cancel of the progress window (a stop of the long work, asked at one of
// the save's beats) while the rows are written or while the file is packed on
// its worker ends the save with the user break at once; the file under the
// name stays as it was, and the part file goes (the worker removes it when its
// packing ends).
TEST(XlsxSaveCancel, ACancelledSaveLeavesNoFile)
{
    for (const bool whilePacking : {false, true}) {
        SCOPED_TRACE(whilePacking ? "while packing" : "while writing rows");
        QTemporaryDir dir;
        TWorkbook book;
        TWorksheet *sheet = book.AddSheet(QStringLiteral("Report"));
        for (int row = 1; row <= 20000; ++row)
            for (int col = 1; col <= 10; ++col)
                sheet->SetValue(row, col, QStringLiteral("text %1-%2").arg(row).arg(col));
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        bool asked = false;
        const TLongWorkBeat kept = SetLongWorkBeat([&] {
            if (!asked && (!whilePacking || XlsxPackingNow())) {
                asked = true;
                AskLongWorkStop(true);
            }
        });
        EXPECT_TRUE(EndsWithUserBreak([&] { book.SaveToFile(path); })) << "the save went through";
        SetLongWorkBeat(kept);
        AskLongWorkStop(false);
        EXPECT_TRUE(asked);
        // A packing left to end alone removes its part file when it ends.
        EXPECT_TRUE(WaitForLeftXlsxPackings(60000));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")), QStringList());
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), QByteArray("old"));
    }
}

} // namespace
