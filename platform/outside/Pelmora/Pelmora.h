#pragma once
// The language package: resource strings by name in Russian and English,
// translation of the application's (Russian) texts for the user's language,
// the choice of the Russian or English text of a pair, the user's
// application language and the system's language group.
//
// The user's language comes from the environment variable QEL_LANG ("ru",
// "en", or a language id such as 25 or 9); without it, from the system
// locale (Russian locale = Russian, anything else = English).
// SetUserAppLangId overrides it for the rest of the process (0 = back to
// the setting). The system language group follows the system locale; the
// variable QEL_SYS_LANG ("ru", "en" or an id) overrides it.

#include <QString>
#include <QStringList>

// One resource string: its name and its two texts (UTF-8).
struct TResString {
    const char *Name;
    const char *Ru;
    const char *En;
};

// Every resource string of the package as a constant of its own name:
// rstrLoading, rstr_msg_AbortByUser, rrstr_fmt_Period, ...
#define QEL_RSTR(name, ru, en) extern const TResString name;
#include "Pelmora/ResStrings.inc"
#undef QEL_RSTR

// Language identifiers (the primary language ids of the Windows locale ids).
constexpr int LANG_ENGLISH = 9;
constexpr int LANG_RUSSIAN = 25;

int GetUserAppLangId();
void SetUserAppLangId(int langId);
// 25 when the system's language is Russian, else the system language's id.
int GetSysLangGroup();
void SetSysLangGroup(int langId);
bool IsUserLangRussian();

// The text of the pair that matches the user's language.
QString RusEng(const QString &ru, const QString &en);

// A resource string in the user's language ("translated") or as written in
// the program (Russian, "untranslated").
QString ResStr(const TResString &res);
QString ResStrRu(const TResString &res);
QString ResStrEn(const TResString &res);
// A text that puts a number in the genitive before its noun ("до 1 знака",
// "до 2 знаков", "not less than 21 rows"): `one` in the user's language for
// the counts whose noun takes the singular (in Russian the numbers ending in 1
// but not in 11: 1, 21, 101; in English 1 alone), `many` for every other count.
QString ResStrForCount(qint64 count, const TResString &one, const TResString &many);
// By name; nullptr / empty text when the package has no such string.
const TResString *FindResString(const QString &name);
QString ResStrByName(const QString &name);
// The names of all strings (for checks and tools).
QStringList ResStringNames();

// Whether windows and report texts need translating for the user's language
// (both false for a Russian user).
bool NeedAppTranslation();
bool NeedRepTranslation();
// The translation of a Russian application text for the user's language;
// empty when the package does not know the text. For a Russian user the text
// comes back as it is.
QString TranslateAppText(const QString &text);
// The same for report texts (template captions, report titles).
QString TranslateRepText(const QString &text);
// True when the text is one of the package's own texts in the user's
// language (already translated; passing it through again changes nothing).
bool IsOwnLangText(const QString &text);

// The text a user reads for an error message: a server refusal gives its
// reason in the user's language, without the "ORA-" prefix and the call
// stack (rtl/ServerRefusal.h); any other message comes back unchanged.
// Every place that catches an error and shows it to the user shows this.
QString UserLangErrorText(const QString &message);
