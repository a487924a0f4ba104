/*
 * Holds one process-wide Qt base translation together with its language code and replaces it when
 * another language is requested. SetQtLanguage maps the request to a code and returns early when
 * that code is already current. Otherwise it removes the old translator before loading and
 * installing a new one from Qt's translations path.
 */
#include "vcl/QtLanguage.h"

#include "Pelmora/Pelmora.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

struct QtTranslation {
    std::unique_ptr<QTranslator> translator;
    QString language;
};

QtTranslation &installed()
{
    static QtTranslation translation;
    return translation;
}

void RemoveInstalled()
{
    QtTranslation &current = installed();
    // Removing needs a live application; the translator is freed either way.
    if (current.translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(current.translator.get());
    current.translator.reset();
    current.language.clear();
}

} // namespace

bool SetQtLanguage(const QString &language)
{
    const QLocale locale(language);
    // English and an empty request both map to the empty code, meaning Qt's built-in texts;
    // "ru_RU" maps to "ru".
    const QString name = locale.language() == QLocale::English || language.isEmpty() ? QString()
                                                                                      : QLocale::languageToCode(locale.language());
    QtTranslation &current = installed();
    if (name == current.language && (name.isEmpty() || current.translator))
        return current.translator != nullptr;
    RemoveInstalled();
    if (name.isEmpty() || !QCoreApplication::instance())
        return false;
    auto translator = std::make_unique<QTranslator>();
    // On a failed load the old translation is already gone, so Qt's English is used and QtLanguage
    // reads empty.
    if (!translator->load(QStringLiteral("qtbase_") + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    current.translator = std::move(translator);
    current.language = name;
    return true;
}

QString QtLanguage() { return installed().language; }

void FollowUserLanguage()
{
    SetQtLanguage(IsUserLangRussian() ? QStringLiteral("ru") : QStringLiteral("en"));
}
