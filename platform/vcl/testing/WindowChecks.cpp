#include "vcl/testing/WindowChecks.h"

#include "vcl/testing/InputLabelChecks.h"
#include "vcl/testing/ToolButtonChecks.h"
#include "vcl/testing/LanguageChecks.h"

#include "Pelmora/Pelmora.h"
#include "vcl/Controls.h"
#include "vcl/QtLanguage.h"
#include "vcl/WindowDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <string_view>

namespace {

const char *g_language = "";

// The pages in view: the current page of every page control the user sees,
// outermost first, so that each page of a window gets a picture of its own.
QStringList PagesInView(QWidget *window)
{
    QStringList pages;
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        QWidget *page = tabs->currentWidget();
        if (!page || !tabs->isVisibleTo(window) || tabs->count() < 2)
            continue;
        const TControl *control = FindControl(page);
        pages << (control && !control->Name().isEmpty() ? control->Name() : page->objectName());
    }
    pages.removeAll(QString());
    return pages;
}

// A file name part without characters a file name or a shell stumbles on.
QString FileNamePart(const QString &text)
{
    QString part;
    for (const QChar c : text)
        part += c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') ? c : QLatin1Char('_');
    return part;
}

void SaveForViewing(QWidget *window, const QString &view)
{
    const QString folder = qEnvironmentVariable("QEL_WINDOW_PNG_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QStringList parts{CheckedName(window)};
    parts << PagesInView(window);
    if (!view.isEmpty())
        parts << view;
    parts << (*g_language ? QString::fromLatin1(g_language) : QStringLiteral("any"));
    const QString stem = FileNamePart(parts.join(QLatin1Char('-')));
    // A window checked twice in the same view within one run keeps both
    // pictures.
    static QSet<QString> saved;
    QString name = stem;
    for (int copy = 2; saved.contains(name); ++copy)
        name = stem + QLatin1Char('-') + QString::number(copy);
    saved.insert(name);
    SaveWindowPng(window, QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

namespace {

// The work area of a full-HD screen under a desktop's panel: the size a
// maximised window takes.
constexpr QSize kMaximisedSize(1920, 1040);

// A window with a frame a user can maximise (dialogs and tool windows have no
// maximise button), smaller than a maximised one.
bool Maximisable(const QWidget *window)
{
    return window->isWindow() && window->windowType() == Qt::Window &&
           !window->windowFlags().testFlag(Qt::FramelessWindowHint) && window->width() < kMaximisedSize.width();
}

void CheckInView(QWidget *window, const QString &view)
{
    SCOPED_TRACE(view.isEmpty() ? std::string("default view") : "view " + view.toStdString());
    const QStringList clipped = ClippedTexts(window);
    SaveForViewing(window, view);
    for (const QString &line : clipped)
        ADD_FAILURE() << "clipped in " << CheckedName(window).toStdString() << ": " << line.toStdString();
    for (const QString &line : OverlappingControls(window))
        ADD_FAILURE() << "overlapping in " << CheckedName(window).toStdString() << ": " << line.toStdString();
    ExpectEveryToolButtonShown(window);
    for (const QString &line : UnlabelledInputs(window))
        ADD_FAILURE() << "unlabelled in " << CheckedName(window).toStdString() << ": " << line.toStdString();
    // A window a check opens under Russian on purpose keeps its Russian texts.
    if (std::string_view(g_language) == "en" && !IsUserLangRussian())
        ExpectEnglishTexts(window);
}

} // namespace

void ExpectNothingClipped(QWidget *window, const QString &view)
{
    ASSERT_NE(window, nullptr) << "ExpectNothingClipped: no window";
    CheckInView(window, view);
    // A window the user can maximise is checked maximised too, then given
    // its size back.
    if (!Maximisable(window))
        return;
    const QSize size = window->size();
    window->resize(kMaximisedSize);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    CheckInView(window, view.isEmpty() ? QStringLiteral("maximised") : view + QStringLiteral("-maximised"));
    window->resize(size);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void ExpectNothingClipped(TControl *window, const QString &view)
{
    ASSERT_NE(window, nullptr) << "ExpectNothingClipped: no window";
    ExpectNothingClipped(window->Widget(), view);
}

void ForEachUserLanguage(const std::function<void()> &check)
{
    const int previous = GetUserAppLangId();
    // The user's locale (dates, numbers) follows the language as it does in a
    // program started with QEL_LANG, so each pass shows that user's formats.
    const bool hadLang = qEnvironmentVariableIsSet("QEL_LANG");
    const QByteArray previousLang = qgetenv("QEL_LANG");
    auto restore = qScopeGuard([previous, hadLang, previousLang] {
        if (hadLang)
            qputenv("QEL_LANG", previousLang);
        else
            qunsetenv("QEL_LANG");
        // Back to the setting when it gives the language in force before;
        // otherwise that language was chosen explicitly.
        SetUserAppLangId(0);
        if (GetUserAppLangId() != previous)
            SetUserAppLangId(previous);
        FollowUserLanguage();
        g_language = "";
    });
    for (const auto &[id, code] : {std::pair{LANG_RUSSIAN, "ru"}, std::pair{LANG_ENGLISH, "en"}}) {
        qputenv("QEL_LANG", code);
        SetUserAppLangId(id);
        FollowUserLanguage();
        g_language = code;
        SCOPED_TRACE(std::string("user language ") + code);
        check();
    }
}

const char *CurrentCheckLanguage() { return g_language; }
