// A failed start of the console: standard error always, and on a display a
// box in the user's language.

#include "HostDatabase.h"
#include "HostStartFailure.h"

#include "Pelmora/Pelmora.h"
#include "ora/OraDatabaseFile.h"
#include "vcl/Dialogs.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <sqlite3.h>

TEST(HostStartFailure, AMistypedDatabaseIsShownInTheUsersLanguageOnADisplay)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qel-dmeo.db"));
    try {
        // With demo creation off, a missing file makes EnsureDatabase throw EHostDatabaseMissing
        // carrying the path.
        EnsureDatabase(path, false);
        FAIL() << "no exception for a missing file";
    } catch (const EHostDatabaseMissing &e) {
        EXPECT_EQ(e.FileName(), path);
        TRecordingMessageSink sink;
        sink.SetDefaultAnswer(IDOK);
        TMessageSinkScope scope(&sink);
        // The guard puts the language id back to 0 on every exit, so later tests do not inherit
        // the last language set here.
        const auto restore = qScopeGuard([] { SetUserAppLangId(0); });
        // For each language the box must hold the language's wording, the path and a hint of
        // --demo, but not the technical function name.
        for (const auto &[lang, words] : {std::pair{LANG_RUSSIAN, "не найден"}, std::pair{LANG_ENGLISH, "does not exist"}}) {
            SetUserAppLangId(lang);
            sink.Clear();
            QString errText;
            QTextStream err(&errText);
            ReportStartFailure(e, true, err);
            ASSERT_EQ(sink.Count(), 1);
            EXPECT_EQ(sink.Last().Icon, TMsgIcon::Error);
            EXPECT_TRUE(sink.Last().Text.contains(QString::fromUtf8(words))) << sink.Last().Text.toStdString();
            EXPECT_TRUE(sink.Last().Text.contains(path));
            EXPECT_TRUE(sink.Last().Text.contains(QStringLiteral("--demo")));
            EXPECT_FALSE(sink.Last().Text.contains(QStringLiteral("EnsureDatabase")));
            // Standard error keeps its line.
            EXPECT_TRUE(errText.startsWith(QStringLiteral("qel-console: EnsureDatabase: "))) << errText.toStdString();
        }
        // Without a display: the line alone.
        sink.Clear();
        QString errText;
        QTextStream err(&errText);
        // Passing false for the display shows no box; only the standard error line, with the path,
        // is written.
        ReportStartFailure(e, false, err);
        EXPECT_EQ(sink.Count(), 0);
        EXPECT_TRUE(errText.contains(path));
    }
    // Offscreen, as scripted runs and listings go, is no display.
    EXPECT_FALSE(StartsOnADisplay());
}

TEST(HostStartFailure, AnyOtherFailureKeepsItsReasonInTheBox)
{
    TRecordingMessageSink sink;
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope scope(&sink);
    QString errText;
    QTextStream err(&errText);
    const auto restore = qScopeGuard([] { SetUserAppLangId(0); });
    SetUserAppLangId(LANG_ENGLISH);
    // An error other than a missing file gets a box opening with the program's start failure,
    // followed by the original reason.
    ReportStartFailure(EOraError(QStringLiteral("TOraSession.Connect: file is not a database")), true, err);
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_TRUE(sink.Last().Text.startsWith(QStringLiteral("The program cannot start")));
    EXPECT_TRUE(sink.Last().Text.contains(QStringLiteral("file is not a database")));
}

// Another program's file given with --db: refused before anything is written
// into it, and the box says so in the user's language.
TEST(HostStartFailure, AnotherProgramsDatabaseIsRefusedInTheUsersLanguage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.sqlite"));
    {
        // A real SQLite file with an unrelated table: a valid database, but not one of this
        // system's.
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "CREATE TABLE NOTES(ID INTEGER PRIMARY KEY, TEXT TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // The file is left readable and writable by its owner, so the refusal cannot come from file
    // permissions.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The file's bytes are read before the open attempt and compared at the end to show that
    // nothing was written into it.
    const QByteArray bytes = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    try {
        OpenHostSession(path, QStringLiteral("QEL"), QStringLiteral("QEL"));
        FAIL() << "another program's file was opened";
    } catch (const EOraDatabaseFile &e) {
        EXPECT_EQ(e.Refusal(), TOraFileRefusal::NotServerDatabase);
        TRecordingMessageSink sink;
        sink.SetDefaultAnswer(IDOK);
        TMessageSinkScope scope(&sink);
        const auto restore = qScopeGuard([] { SetUserAppLangId(0); });
        for (const auto &[lang, words] : {std::pair{LANG_RUSSIAN, "не является базой данных этой системы"},
                                          std::pair{LANG_ENGLISH, "is not a database of this system"}}) {
            SetUserAppLangId(lang);
            sink.Clear();
            QString errText;
            QTextStream err(&errText);
            ReportStartFailure(e, true, err);
            ASSERT_EQ(sink.Count(), 1);
            EXPECT_TRUE(sink.Last().Text.contains(QString::fromUtf8(words))) << sink.Last().Text.toStdString();
            EXPECT_TRUE(sink.Last().Text.contains(path));
            // The box leaves out the technical class name, while standard error carries both the
            // user's-language text and the technical line.
            EXPECT_FALSE(sink.Last().Text.contains(QStringLiteral("TOraSession")));
            // Standard error says it in the user's language too, then the technical line.
            EXPECT_TRUE(errText.contains(QString::fromUtf8(words))) << errText.toStdString();
            EXPECT_TRUE(errText.contains(QStringLiteral("qel-console: TOraSession.Connect: "))) << errText.toStdString();
        }
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

// The texts of every refusal, in both languages, name the file and what it needs.
TEST(HostStartFailure, EveryRefusedDatabaseSaysWhatItNeeds)
{
    const auto restore = qScopeGuard([] { SetUserAppLangId(0); });
    const QString path = QStringLiteral("/srv/qel/reports.db");
    struct TCase {
        TOraFileRefusal refusal;
        const char *ru;
        const char *en;
    };
    // Two refusal kinds, each with the Russian and English wording its text must contain.
    const TCase cases[] = {
        {TOraFileRefusal::LogNeedsFolder, "Папка базы данных должна быть доступна на запись",
         "The folder of the database must be writable"},
        {TOraFileRefusal::LogNotReadable, "Откройте базу один раз там, где её папка доступна на запись",
         "Open the database once where its folder is writable"},
    };
    for (const TCase &c : cases) {
        // The exception is built directly with a technical message, a refusal and a path, and
        // StartFailureText gives the box text without a sink or ReportStartFailure.
        const EOraDatabaseFile e(QStringLiteral("TOraSession.Connect: technical"), c.refusal, path);
        SetUserAppLangId(LANG_RUSSIAN);
        EXPECT_TRUE(StartFailureText(e).contains(QString::fromUtf8(c.ru))) << StartFailureText(e).toStdString();
        SetUserAppLangId(LANG_ENGLISH);
        EXPECT_TRUE(StartFailureText(e).contains(QString::fromUtf8(c.en))) << StartFailureText(e).toStdString();
        EXPECT_TRUE(StartFailureText(e).contains(path));
    }
}
