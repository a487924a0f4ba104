#include "Pelmora/Pelmora.h"
#include "Pelmora/EnglishText.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include "rtl/ServerRefusal.h"
#include "rtl/UserLocale.h"

#include <optional>

#define QEL_RSTR(name, ru, en) const TResString name{#name, ru, en};
#include "Pelmora/ResStrings.inc"
#undef QEL_RSTR

namespace {

const TResString *const kResStrings[] = {
#define QEL_RSTR(name, ru, en) &name,
#include "Pelmora/ResStrings.inc"
#undef QEL_RSTR
};

struct TAppText {
    const char *Ru;
    const char *En;
};

const TAppText kAppTexts[] = {
#define QEL_APPTEXT(ru, en) {ru, en},
#include "Pelmora/AppTexts.inc"
#undef QEL_APPTEXT
};

std::optional<int> g_userLang;
std::optional<int> g_sysLang;

int SystemLang()
{
    return QLocale::system().language() == QLocale::Russian ? LANG_RUSSIAN : LANG_ENGLISH;
}

// A language variable's text as last parsed and the language it named.
struct TEnvLang {
    bool parsed = false;
    QByteArray text;
    int lang = 0;
};

// The language a variable names; 0 when it is unset or names none. The
// variable is read at every call (it may change while the program runs),
// its text parsed again only when it changed. Most often it is unset:
// asking whether it is set copies nothing.
int LangFromEnv(const char *variable, TEnvLang &known)
{
    if (!qEnvironmentVariableIsSet(variable))
        return 0;
    const QByteArray text = qgetenv(variable);
    if (!known.parsed || known.text != text)
        known = {true, text, ParseLangId(text)};
    return known.lang;
}

const QHash<QString, const TResString *> &ByName()
{
    static const QHash<QString, const TResString *> table = [] {
        QHash<QString, const TResString *> t;
        for (const TResString *res : kResStrings)
            t.insert(QString::fromLatin1(res->Name), res);
        return t;
    }();
    return table;
}

// Russian text -> English text, from the application texts and the resource
// strings (an application text wins where both know a phrase).
const QHash<QString, QString> &RuToEn()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const TResString *res : kResStrings) {
            if (*res->Ru)
                t.insert(QString::fromUtf8(res->Ru), QString::fromUtf8(res->En));
        }
        for (const TAppText &text : kAppTexts)
            t.insert(QString::fromUtf8(text.Ru), QString::fromUtf8(text.En));
        return t;
    }();
    return table;
}

const QHash<QString, bool> &EnglishTexts()
{
    static const QHash<QString, bool> table = [] {
        QHash<QString, bool> t;
        for (auto it = RuToEn().cbegin(); it != RuToEn().cend(); ++it)
            t.insert(it.value(), true);
        return t;
    }();
    return table;
}

QString Translate(const QString &text)
{
    if (IsUserLangRussian())
        return text;
    const auto &table = RuToEn();
    const auto it = table.constFind(text);
    return it == table.cend() ? QString() : it.value();
}

} // namespace

int GetUserAppLangId()
{
    if (g_userLang)
        return *g_userLang;
    thread_local TEnvLang known;
    const int fromEnv = LangFromEnv("QEL_LANG", known);
    return fromEnv ? fromEnv : SystemLang();
}

void SetUserAppLangId(int langId)
{
    if (langId <= 0)
        g_userLang.reset();
    else
        g_userLang = langId;
}

int GetSysLangGroup()
{
    if (g_sysLang)
        return *g_sysLang;
    thread_local TEnvLang known;
    const int fromEnv = LangFromEnv("QEL_SYS_LANG", known);
    return fromEnv ? fromEnv : SystemLang();
}

void SetSysLangGroup(int langId)
{
    if (langId <= 0)
        g_sysLang.reset();
    else
        g_sysLang = langId;
}

bool IsUserLangRussian()
{
    return GetUserAppLangId() == LANG_RUSSIAN;
}

QString RusEng(const QString &ru, const QString &en)
{
    return IsUserLangRussian() ? ru : en;
}

QString ResStrRu(const TResString &res)
{
    return QString::fromUtf8(res.Ru);
}

QString ResStrEn(const TResString &res)
{
    return QString::fromUtf8(res.En);
}

QString ResStr(const TResString &res)
{
    return IsUserLangRussian() ? ResStrRu(res) : ResStrEn(res);
}

QString ResStrForCount(qint64 count, const TResString &one, const TResString &many)
{
    const qint64 n = count < 0 ? -count : count;
    const bool singular = IsUserLangRussian() ? n % 10 == 1 && n % 100 != 11 : n == 1;
    return ResStr(singular ? one : many);
}

const TResString *FindResString(const QString &name)
{
    return ByName().value(name, nullptr);
}

QString ResStrByName(const QString &name)
{
    const TResString *res = FindResString(name);
    return res ? ResStr(*res) : QString();
}

QStringList ResStringNames()
{
    QStringList names;
    names.reserve(static_cast<int>(std::size(kResStrings)));
    for (const TResString *res : kResStrings)
        names << QString::fromLatin1(res->Name);
    return names;
}

bool NeedAppTranslation()
{
    return !IsUserLangRussian();
}

bool NeedRepTranslation()
{
    return !IsUserLangRussian();
}

QString TranslateAppText(const QString &text)
{
    return Translate(text);
}

QString TranslateRepText(const QString &text)
{
    return Translate(text);
}

bool IsOwnLangText(const QString &text)
{
    if (IsUserLangRussian())
        return false;
    return EnglishTexts().contains(text);
}

QString EnglishTextOf(const QString &russian)
{
    return RuToEn().value(russian);
}

namespace {

// The user's words for an error of a template or a folder.
struct TErrorAdvice {
    const char *pattern; // on the technical message; its captures are the texts' %1 and %2
    const char *ru;
    const char *en;
    bool folderOfFirst;  // the first capture is a file whose folder the texts name
};

const char kWorkFolderRu[] =
    "Не удалось создать рабочую папку для отчетов в \"%1\". Проверьте, что эта папка есть, у вас есть право записи "
    "в нее и на диске есть место, и постройте отчет снова.";
const char kWorkFolderEn[] =
    "No working folder for reports could be made in \"%1\". Check that this folder exists, that you may write to "
    "it and that the disk has room, and build the report again.";

const TErrorAdvice kErrorAdvices[] = {
    {R"re(TXlsxReader\.Read: (.+?): (?:the part |not a readable |the workbook |the sheet name |sheet "|style \d))re",
     "Файл \"%1\" не читается: он поврежден или не является книгой Excel (.xlsx). Если это шаблон отчета, "
     "восстановите его из установочного пакета или из резервной копии и постройте отчет снова.",
     "The file \"%1\" cannot be read: it is damaged or is not an Excel workbook (.xlsx). If it is a report template, "
     "restore it from the installation package or a backup and build the report again.",
     false},
    {R"re(TEXLReport\.Build: template workbook "(.+)" not found)re",
     "Шаблон отчета \"%1\" не найден. Восстановите его из установочного пакета или из резервной копии и постройте "
     "отчет снова.",
     "The report template \"%1\" is not found. Restore it from the installation package or a backup and build the "
     "report again.",
     false},
    {R"re(TWorkbook\.SheetByName: (.+): there is no sheet "(.*)")re",
     "В шаблоне отчета \"%1\" нет листа \"%2\". Восстановите шаблон из установочного пакета или из резервной копии "
     "и постройте отчет снова.",
     "The report template \"%1\" has no sheet \"%2\". Restore the template from the installation package or a "
     "backup and build the report again.",
     false},
    {R"re(OwnRunFolder: cannot create a folder in "(.+?)")re",
     kWorkFolderRu, kWorkFolderEn,
     false},
    {R"re(OwnRunFolder: cannot (?:lock|rename) "(.+?)")re",
     kWorkFolderRu, kWorkFolderEn,
     true},
    {R"re(BuildToFile: cannot make a file in "(.+?)")re",
     kWorkFolderRu, kWorkFolderEn,
     false},
    {R"re(BuildToFile: cannot move ".+?" to "(.+?)")re",
     "Отчет не сохранен в папку \"%1\". Проверьте, что папка есть, у вас есть право записи в нее и на диске есть "
     "место, и сохраните отчет снова.",
     "The report was not saved in the folder \"%1\". Check that the folder exists, that you may write to it and "
     "that the disk has room, and save the report again.",
     true},
};

// What the user reads before the technical line of an error of a template or
// a folder: what went wrong and what to do, in the user's language. Empty for
// other errors.
QString ErrorAdvice(const QString &message)
{
    for (const TErrorAdvice &advice : kErrorAdvices) {
        const QRegularExpression pattern(QString::fromUtf8(advice.pattern));
        const QRegularExpressionMatch match = pattern.match(message);
        if (!match.hasMatch())
            continue;
        QString first = match.captured(1);
        if (advice.folderOfFirst)
            first = QFileInfo(first).path();
        const QString text = RusEng(QString::fromUtf8(advice.ru), QString::fromUtf8(advice.en));
        return match.lastCapturedIndex() >= 2 ? text.arg(first, match.captured(2)) : text.arg(first);
    }
    return QString();
}

} // namespace

// An error of a template or a folder is told first in the user's words,
// with what to do; its technical line follows after a blank line.
QString UserLangErrorText(const QString &message)
{
    const QString text = UserErrorText(message, IsUserLangRussian());
    if (text != message)
        return text;
    const QString advice = ErrorAdvice(message);
    return advice.isEmpty() ? message : advice + QStringLiteral("\r\n\r\n") + message;
}
