#include "uLongPathFilesFunctions.h"

#include "CoreATestSupport.h"

#include "rtl/Exception.h"
#include "rtl/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Touch(const QString &name, const QByteArray &content = "x")
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    f.write(content);
}

QByteArray Content(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LongPathTest : public ::testing::Test {
protected:
    QString Dir() const { return m_dir.path(); }
    QTemporaryDir m_dir;
};

TEST_F(LongPathTest, UniqueFileName)
{
    const QString a = Dir() + QStringLiteral("/a.xls");
    EXPECT_EQ(GetUniqueFileName(a), a);
    Touch(a);
    Touch(Dir() + QStringLiteral("/a0.xls"));
    EXPECT_EQ(GetUniqueFileName(a), Dir() + QStringLiteral("/a1.xls"));
    const QString noExt = Dir() + QStringLiteral("/b");
    Touch(noExt);
    EXPECT_EQ(GetUniqueFileName(noExt), Dir() + QStringLiteral("/b0"));
}

// After a name that ends in a digit the counter is set apart, so the number
// the name ends in (a period's end stamp) still reads as it was written.
TEST_F(LongPathTest, UniqueFileNameSetsTheCounterApartAfterADigit)
{
    struct Case {
        const char *Name;
        QStringList Taken;
        const char *Expected;
    };
    const Case cases[] = {
        {"qel_exp_bonus_card_20261101000000_20261231235959.dbf",
         {QStringLiteral("qel_exp_bonus_card_20261101000000_20261231235959.dbf")},
         "qel_exp_bonus_card_20261101000000_20261231235959_1.dbf"},
        {"r2.xlsx", {QStringLiteral("r2.xlsx"), QStringLiteral("r2_1.xlsx")}, "r2_2.xlsx"},
        {"r2.xlsx", {QStringLiteral("r2.xlsx"), QStringLiteral("r20.xlsx")}, "r2_1.xlsx"},
        {"v7", {QStringLiteral("v7")}, "v7_1"},
        {"Отчёт.xlsx", {QStringLiteral("Отчёт.xlsx")}, "Отчёт0.xlsx"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        for (const QString &taken : c.Taken)
            Touch(dir.filePath(taken));
        EXPECT_EQ(GetUniqueFileName(dir.filePath(QString::fromUtf8(c.Name))), dir.filePath(QString::fromUtf8(c.Expected)))
            << c.Name;
    }
}

// A name is taken by anything under it: a file whose time a DOS date-time
// cannot hold (from an archive, a share, a reset clock), a folder, a link
// that leads nowhere. The older report keeps its name.
TEST_F(LongPathTest, UniqueFileNameSkipsEverythingThatExists)
{
    const QString a = Dir() + QStringLiteral("/a.xlsx");
    Touch(a);
    Touch(Dir() + QStringLiteral("/a0.xlsx"));
    const struct timespec in1970[2] = {{0, 0}, {0, 0}};
    const struct timespec in2110[2] = {{4417977600, 0}, {4417977600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(a).constData(), in1970, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Dir() + QStringLiteral("/a0.xlsx")).constData(), in2110, 0), 0);
    EXPECT_TRUE(LongFileExists(a)) << "a file of any time is a file";
    EXPECT_EQ(LongFileAge(a), -1) << "a time a DOS date-time cannot hold";
    ASSERT_TRUE(QDir().mkdir(Dir() + QStringLiteral("/a1.xlsx")));
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(Dir() + QStringLiteral("/a2.xlsx")).constData()), 0);
    EXPECT_EQ(GetUniqueFileName(a), Dir() + QStringLiteral("/a3.xlsx"));
    const QString folder = Dir() + QStringLiteral("/f.xlsx");
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_EQ(GetUniqueFileName(folder), Dir() + QStringLiteral("/f0.xlsx"));
}

TEST_F(LongPathTest, FilesAndFolders)
{
    EXPECT_FALSE(LongFileExists(Dir()));
    EXPECT_TRUE(LongDirectoryExists(Dir()));
    EXPECT_EQ(LongFileAge(Dir()), -1);
    const QString f = Dir() + QStringLiteral("/f.txt");
    EXPECT_FALSE(LongFileExists(f));
    Touch(f);
    EXPECT_TRUE(LongFileExists(f));
    EXPECT_FALSE(LongDirectoryExists(f));
    const int age = LongFileAge(f);
    const QDate today = QDate::currentDate();
    EXPECT_EQ((age >> 25) + 1980, today.year());
    EXPECT_EQ((age >> 21) & 0xF, today.month());

    EXPECT_TRUE(LongCreateDir(Dir() + QStringLiteral("/new")));
    EXPECT_FALSE(LongCreateDir(Dir() + QStringLiteral("/none/new")));
    EXPECT_TRUE(LongDeleteFile(QStringLiteral("  ") + f + QStringLiteral(" ")));
    EXPECT_FALSE(LongDeleteFile(f));
    EXPECT_FALSE(LongDeleteFile(Dir() + QStringLiteral("/new")));
}

TEST_F(LongPathTest, ForceDirectories)
{
    EXPECT_THROW(LongForceDirectories(QString()), EInOutError);
    EXPECT_TRUE(LongForceDirectories(QStringLiteral("C:")));
    EXPECT_TRUE(LongForceDirectories(QStringLiteral("/")));
    const QString deep = Dir() + QStringLiteral("/a/b/c/");
    EXPECT_TRUE(LongForceDirectories(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(LongForceDirectories(deep)); // exists
    Touch(Dir() + QStringLiteral("/file"));
    EXPECT_FALSE(LongForceDirectories(Dir() + QStringLiteral("/file/sub")));
}

// Two consoles saving the first report of a day to one address make the same
// new folders at the same moment: each call succeeds, whoever made a folder.
TEST_F(LongPathTest, ForceDirectoriesRacingAnotherMakerSucceeds)
{
    constexpr int kRounds = 200;
    constexpr int kMakers = 6;
    std::atomic<int> refused{0};
    for (int round = 0; round < kRounds; ++round) {
        const QString deep = Dir() + QStringLiteral("/Out/%1/address/2026-12-14").arg(round);
        std::latch start(kMakers);
        std::vector<std::thread> makers;
        for (int m = 0; m < kMakers; ++m)
            makers.emplace_back([&] {
                start.arrive_and_wait();
                if (!LongForceDirectories(deep))
                    ++refused;
            });
        for (std::thread &maker : makers)
            maker.join();
        ASSERT_TRUE(QFileInfo(deep).isDir());
    }
    EXPECT_EQ(refused.load(), 0);
}

TEST_F(LongPathTest, CopyMoveAndCopyLists)
{
    const QString src = Dir() + QStringLiteral("/src.txt");
    const QString dst = Dir() + QStringLiteral("/dst.txt");
    Touch(src, "one");
    EXPECT_TRUE(LongCopyFile(src, dst, true));
    Touch(src, "two");
    EXPECT_FALSE(LongCopyFile(src, dst, true));
    EXPECT_EQ(Content(dst), QByteArray("one"));
    EXPECT_TRUE(LongCopyFile(src, dst, false));
    EXPECT_EQ(Content(dst), QByteArray("two"));
    EXPECT_FALSE(LongCopyFile(Dir() + QStringLiteral("/missing"), dst, false));

    Touch(src, "three");
    EXPECT_TRUE(LongMoveFile(src, dst));
    EXPECT_FALSE(QFile::exists(src));
    EXPECT_EQ(Content(dst), QByteArray("three"));
    EXPECT_FALSE(LongMoveFile(src, dst));

    const QString t1 = Dir() + QStringLiteral("/x y/1.txt");
    const QString t2 = Dir() + QStringLiteral("/z/2.txt");
    LongCopyFiles(QStringLiteral("\"%1\",\"%2\"").arg(dst, Dir() + QStringLiteral("/missing")),
                  QStringLiteral("\"%1\",\"%2\"").arg(t1, t2));
    EXPECT_EQ(Content(t1), QByteArray("three"));
    EXPECT_FALSE(QFile::exists(t2));
    EXPECT_THROW(LongCopyFiles(QStringLiteral("a,b"), QStringLiteral("c")), EAssertionFailed);
}

// A full disk while a copy or a move to another file system replaces an
// existing file: the older file stays whole, nothing else is left beside it,
// and the move says why.
TEST_F(LongPathTest, FullDiskWhileReplacingKeepsTheOlderFile)
{
    const QString src = Dir() + QStringLiteral("/src.txt");
    const QString dst = Dir() + QStringLiteral("/out/dst.txt");
    ASSERT_TRUE(QDir().mkpath(Dir() + QStringLiteral("/out")));
    Touch(src, "new");
    Touch(dst, "older");
    int renames = 0;
    const TFileFaultHook previous = SetFileFaultHook([&](TFileStep step, const QString &) {
        if (step == TFileStep::Rename && ++renames == 1)
            return EXDEV;
        return step == TFileStep::Write ? ENOSPC : 0;
    });
    EXPECT_FALSE(LongCopyFile(src, dst, false));
    renames = 0;
    QString reason;
    EXPECT_FALSE(LongMoveFile(src, dst, &reason));
    SetFileFaultHook(previous);
    EXPECT_EQ(Content(dst), QByteArray("older"));
    EXPECT_EQ(Content(src), QByteArray("new"));
    EXPECT_EQ(QDir(Dir() + QStringLiteral("/out")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("dst.txt")});
    EXPECT_TRUE(reason.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << reason.toStdString();
}

TEST_F(LongPathTest, PathsLongerThanTheOldLimit)
{
    QString folder = Dir();
    for (int i = 0; i < 4; ++i)
        folder += QLatin1Char('/') + QString(90, QChar(u'д'));
    ASSERT_GT(folder.size(), 260);
    ASSERT_TRUE(LongForceDirectories(folder));
    EXPECT_TRUE(LongDirectoryExists(folder));
    const QString src = Dir() + QStringLiteral("/short.txt");
    Touch(src, "data");
    const QString copy = folder + QStringLiteral("/copy.txt");
    EXPECT_TRUE(LongCopyFile(src, copy, false));
    EXPECT_TRUE(LongFileExists(copy));
    const QString moved = folder + QStringLiteral("/moved.txt");
    EXPECT_TRUE(LongMoveFile(copy, moved));
    EXPECT_EQ(Content(moved), QByteArray("data"));
    EXPECT_TRUE(LongDeleteFile(moved));
    EXPECT_FALSE(LongFileExists(moved));
}

TEST_F(LongPathTest, ExpandAndConvert)
{
    const QString saved = QDir::currentPath();
    QDir::setCurrent(Dir());
    EXPECT_EQ(LongExpandFileName(QStringLiteral("a/../b.txt")), QDir::currentPath() + QStringLiteral("/b.txt"));
    EXPECT_EQ(ExpandUNCFileNameEx(QStringLiteral("r/")), QDir::currentPath() + QStringLiteral("/r/"));
    EXPECT_EQ(ExpandUNCFileNameEx(QStringLiteral("/x/./y")), QStringLiteral("/x/y"));
    EXPECT_EQ(LongExpandFileName(QString()), QString());
    QDir::setCurrent(saved);

    EXPECT_EQ(DriveToUNCPath(QStringLiteral("/mnt/share/a")), QStringLiteral("/mnt/share/a"));
    EXPECT_EQ(WideToAnsi(QStringLiteral("Отчёт")), QByteArray("\xCE\xF2\xF7\xB8\xF2"));
    EXPECT_EQ(AnsiToWide(QByteArray("\xCE\xF2\xF7\xB8\xF2")), QStringLiteral("Отчёт"));
    EXPECT_EQ(WideToAnsi(QStringLiteral("中")), QByteArray());
}

} // namespace
