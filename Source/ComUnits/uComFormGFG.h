#pragma once
// What windows remember between runs, in ComFormGFG.INI of the settings
// folder (beside the host program, or the user's own; rtl/UserFolders.h): grid sort orders, the last report period, the report settings
// panel's e-mail addresses and free-form settings. One group of sections per
// window and deliverable: "<WINDOW>/<deliverable file name>/<kind>".
//
// Dates and times are written in one fixed form ("yyyy-MM-dd" and
// "yyyy-MM-dd hh:mm:ss.zzz"), whatever the process's formats; they are read
// in that form or, for files written before, in the process's formats. A
// value that cannot be read gives a null date (the absent date).
//
// A write that fails (a full disk, a read-only settings folder) does not stop
// the window: the user is warned once per window, with the file and the
// reason, and the window goes on without what it would have remembered.
//
// The INI object is made on first use and freed by FinalizeComFormGFG.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

class TIniFile;
class TReportSettings;

// Section kinds.
inline const QString fskOrderBy = QStringLiteral("OrderBy");
inline const QString fskPeriod = QStringLiteral("Period");
inline const QString fskSettings = QStringLiteral("Settings");
inline const QString fskReportSettings = QStringLiteral("ReportSettings");

TIniFile &ComFormGFGIni();
void FinalizeComFormGFG();
// The file name of the running deliverable, without folder.
QString OwnModuleFileName();

// "<FORMNAME>/<file name>/<kind>"; an empty file name means the running deliverable's.
QString GetFormSection(const QString &formName, const QString &kind, const QString &moduleFileName = QString());

// Sort orders.
bool IsOrderBySaved(const QString &formName);
void SetOrderBy(const QString &formName, const QString &key, const QString &value);
bool GetOrderBy(const QString &formName, const QString &key, QString &value);
void DeleteOrderBy(const QString &formName, const QString &key);
void SetOrderByDefault(const QString &formName, const QString &key, const QString &value);
bool GetOrderByDefault(const QString &formName, const QString &key, QString &value);
void DeleteOrderByDefault(const QString &formName, const QString &key);

// The last period.
void SetClosingDate(const QString &formName, const QDate &date);
QDate GetClosingDate(const QString &formName);
bool IsClosingDateToday(const QString &formName);
void SetStartingDate(const QString &formName, const QDateTime &value);
QDateTime GetStartingDate(const QString &formName);
void SetEndingDate(const QString &formName, const QDateTime &value);
QDateTime GetEndingDate(const QString &formName);

// The report settings panel's e-mail list, selected address, short style
// and use-current-address switch.
void SaveReportSettings(const QString &formName, const TReportSettings *panel);
// Absent keys leave the panel's current list and switches; an absent index gives -1.
void RestoreReportSettings(const QString &formName, TReportSettings *panel);

// Free-form settings: key "<subKey>/<key>" or "<key>". Texts, date-times,
// Booleans and numbers ("." as decimal separator); other values are not
// written and give an error box.
void SetSetting(const QString &formName, const QString &subKey, const QString &key, const QString &moduleFileName,
                const QVariant &value);
// Value type codes of GetSetting.
enum TGFGValueType {
    gvtString = 0,
    gvtBoolean = 1,
    gvtInteger = 2,
    gvtInt64 = 3,
    gvtFloat = 4,
    gvtDateTime = 5,
    gvtDate = 6,
    gvtTime = 7,
};
// Reads and converts the stored text (or, when absent, the default); a text
// that does not convert raises an exception naming section, key and text.
void GetSetting(const QString &formName, const QString &subKey, const QString &key, QVariant &value,
                const QString &moduleFileName, int valueType, const QVariant &def);

// The fixed date forms, and reading them or the process's forms.
QString GFGDateText(const QDate &date);
QString GFGDateTimeText(const QDateTime &value);
bool TryReadGFGDateTime(const QString &text, QDateTime &value);
