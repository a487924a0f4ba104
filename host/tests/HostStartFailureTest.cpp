// A failed start of the console: standard error always, and on a display a
// box in the user's language.

#include "HostDatabase.h"
#include "HostStartFailure.h"

#include "Pelmora/Pelmora.h"
#include "vcl/Dialogs.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

TEST(HostStartFailure, AMistypedDatabaseIsShownInTheUsersLanguageOnADisplay)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qel-dmeo.db"));
    try {
        EnsureDatabase(path, false);
        FAIL() << "no exception for a missing file";
    } catch (const EHostDatabaseMissing &e) {
        EXPECT_EQ(e.FileName(), path);
        TRecordingMessageSink sink;
        sink.SetDefaultAnswer(IDOK);
        TMessageSinkScope scope(&sink);
        const auto restore = qScopeGuard([] { SetUserAppLangId(0); });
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
    ReportStartFailure(EOraError(QStringLiteral("TOraSession.Connect: file is not a database")), true, err);
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_TRUE(sink.Last().Text.startsWith(QStringLiteral("The program cannot start")));
    EXPECT_TRUE(sink.Last().Text.contains(QStringLiteral("file is not a database")));
}
