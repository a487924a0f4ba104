#include "vcl/testing/WindowChecks.h"

#include "vcl/testing/LanguageChecks.h"

#include "Pelmora/Pelmora.h"
#include "vcl/Controls.h"
#include "vcl/QtLanguage.h"
#include "vcl/TestSupport.h"

#include <QDir>
#include <QScopeGuard>
#include <QWidget>

#include <gtest/gtest.h>

#include <string_view>

namespace {

const char *g_language = "";

void SaveForViewing(QWidget *window)
{
    const QString folder = qEnvironmentVariable("QEL_WINDOW_PNG_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString name = CheckedName(window);
    const QString language = *g_language ? QString::fromLatin1(g_language) : QStringLiteral("any");
    SaveWindowPng(window, QDir(folder).filePath(name + QLatin1Char('-') + language + QStringLiteral(".png")));
}

} // namespace

void ExpectNothingClipped(QWidget *window)
{
    ASSERT_NE(window, nullptr) << "ExpectNothingClipped: no window";
    const QStringList clipped = ClippedTexts(window);
    SaveForViewing(window);
    for (const QString &line : clipped)
        ADD_FAILURE() << "clipped in " << CheckedName(window).toStdString() << ": " << line.toStdString();
    for (const QString &line : OverlappingControls(window))
        ADD_FAILURE() << "overlapping in " << CheckedName(window).toStdString() << ": " << line.toStdString();
    // A window a check opens under Russian on purpose keeps its Russian texts.
    if (std::string_view(g_language) == "en" && !IsUserLangRussian())
        ExpectEnglishTexts(window);
}

void ExpectNothingClipped(TControl *window)
{
    ASSERT_NE(window, nullptr) << "ExpectNothingClipped: no window";
    ExpectNothingClipped(window->Widget());
}

void ForEachUserLanguage(const std::function<void()> &check)
{
    const int previous = GetUserAppLangId();
    auto restore = qScopeGuard([previous] {
        // Back to the setting when it gives the language in force before;
        // otherwise that language was chosen explicitly.
        SetUserAppLangId(0);
        if (GetUserAppLangId() != previous)
            SetUserAppLangId(previous);
        FollowUserLanguage();
        g_language = "";
    });
    for (const auto &[id, code] : {std::pair{LANG_RUSSIAN, "ru"}, std::pair{LANG_ENGLISH, "en"}}) {
        SetUserAppLangId(id);
        FollowUserLanguage();
        g_language = code;
        SCOPED_TRACE(std::string("user language ") + code);
        check();
    }
}

const char *CurrentCheckLanguage() { return g_language; }
