#pragma once
// Small functions every layer uses: the four kinds of message box, the
// "user break" by which cancelled work ends, file-name cleaning and
// shortening, deleting lists of files, the list of access-controlled
// functions, a sorted duplicate-free string set, a trace hook, and a few
// grid and form helpers.
//
// The row-mark functions of the same module live in uComFunctionsMarks.h;
// this header declares the rest and may be included on its own.
//
// The module's own settings object (Settings.ini, used for the row marks'
// StoreSelect) is made on first use and freed by FinalizeComFunctions.

#include "rtl/Event.h"
#include "rtl/Exception.h"
#include "vcl/Component.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;
class TBookmark;
class TControl;
class TCustomDBGrid;
class TCustomForm;
class TDataSet;
class TIniFile;
class TStringList;
class TStrings;
class TWinControl;

// A bitmap missing from the image library.
QEL_EXCEPTION_CLASS(EResNotFound, Exception);

// --- Message boxes ---------------------------------------------------------------

// Kinds of box; the kind chooses icon and modality (and, for the Kind
// functions, the caption).
enum : quint8 {
    mbkConfirmation = 0,       // warning icon, task-modal
    mbkError = 1,              // error icon, top-most, task-modal
    mbkNotification = 2,       // information icon
    mbkTopMostConfirmation = 3 // information icon, top-most, task-modal
};

// A box with the caller's caption. Kinds 0 to 2 as above; any other kind
// gives a plain box with the error icon. The box belongs to `window` when it
// is visible, otherwise to the active window.
void ShowMessageBox(TControl *window, const QString &text, const QString &caption, quint8 kind);
// The caption comes from the kind (translated at the moment of the call); a
// kind above 3 gives an empty caption and the error icon.
void ShowKindMessageBox(TControl *window, const QString &text, quint8 kind);
// The same on the active window.
void MsgBox(const QString &text, const QString &caption, quint8 kind);
void KindMsgBox(const QString &text, quint8 kind);
// A Yes/No question; true when the answer is Yes.
bool AskYesNo(const QString &text, const QString &caption);

// --- Exceptions --------------------------------------------------------------------

// The message of the exception that ends cancelled work.
inline constexpr const char *UserBreakMessage = "user break";

void RaiseIfNil(const void *pointer, const QString &text);
[[noreturn]] void RaiseUserBreak();
// True for the message "user break" in any letter case, and for an exception
// of a class named ETerminated.
bool IsUserBreak(const Exception &e);
bool IsUserBreak(const std::exception &e);

// --- Texts and file names ---------------------------------------------------------------

bool HasHighChars(const QString &text);
// The characters " * / : < > ? [ \ ] | become "_"; with keepDrive the first
// three characters stay as they are.
QString ReplaceForbiddenChars(const QString &text, bool keepDrive);
// The name of an e-mail address's folder: the address itself, with the
// forbidden characters, control characters and "(" written as their code
// "(XX)", so that no two addresses share a folder (MailFolderName).
QString EMailFolderKey(const QString &address);
// In the file-name part: carriage returns, blanks and the
// forbidden characters become "_"; the folder part stays.
QString SanitizeFileName(const QString &path);
// The name with ".xlsm" (macro-enabled) when the export type setting is not 0,
// else ".xlsx": the workbooks written are never of the old ".xls" kind.
QString ExcelFileExt(const QString &fileName);
// Shortens a full path to at most MaxShortPathLength characters.
constexpr int MaxShortPathLength = 218;
void ShortenFilePath(QString &path);
// A new list filled from comma text (blanks and commas separate; items may be
// quoted with '"', inner quotes doubled).
std::unique_ptr<TStringList> CommaTextToList(const QString &text);
QStringList ParseCommaText(const QString &text);
// Deletes every file of the list; failures are ignored. A missing list is an
// assertion failure "pFiles=nil".
void DeleteFileList(const TStrings *files);
void DeleteFilesOfCommaText(const QString &text);
// A Debug.ini in the host program's folder.
bool DebugIniExists();

// --- Access functions -----------------------------------------------------------------------

// Enables or disables one access-controlled function of a form.
using TAccessFunc = TEvent<bool>;

class TAccessList {
public:
    TAccessList() = default;
    // Assertion failure for an index outside 0 .. Count-1.
    TAccessFunc GetItems(int index) const;
    // Appends; the array grows by 10 entries when full.
    void Add(const TAccessFunc &func);
    int Count() const { return m_count; }
    int Capacity() const { return static_cast<int>(m_items.size()); }

private:
    std::vector<TAccessFunc> m_items;
    int m_count = 0;
};

// --- String set ---------------------------------------------------------------------------------

// A sorted set of texts without duplicates (compared without letter case, as
// a sorted string list does).
class TSDF {
public:
    explicit TSDF(const QString &first = QString());
    // Empty texts and texts already present are ignored.
    void Add(const QString &text);
    QString GetCommaText() const;
    int Count() const { return static_cast<int>(m_items.size()); }
    QStringList Items() const { return m_items; }

private:
    QStringList m_items;
};

// --- Forms, grids and data sets ----------------------------------------------------------------

// The form that owns the active window, or nullptr.
TCustomForm *GetActiveForm();
// True when the object's class or an ancestor has the class's name (without
// letter case); works across library modules. The text form is in vcl.
bool InheritsFromClassName(const QObject *object, const QMetaObject &metaClass);
// Gives one column the width the others leave free (less 25, or 38 with the
// indicator), at least minWidth. An index outside the columns shows an
// error box and changes nothing.
void fResizeColumn(TCustomDBGrid *grid, int index, int minWidth);

// Goes to the bookmark when it is given and valid; then, when the record
// number kept with it differs from the current one and is below the record count,
// moves to that record number.
void RestoreRecordPos(TDataSet *dataSet, const TBookmark *bookmark, int recNo);

// Gives the panel's ten speed buttons (in control order) their two-image
// glyphs from the image library OvxRes: 101, 102, 103, 104, 106, 108, 107,
// 109, 110, 105; a data navigator's ten buttons (in its declared order) get
// them as icons. EResNotFound when an image is missing.
void LoadNavButtonGlyphs(TWinControl *panel);

// --- Values -----------------------------------------------------------------------------------------------

// The smaller value into a, the larger into b.
void OrderPair(QDateTime &a, QDateTime &b);
void OrderPair(QDate &a, QDate &b);

// The trace hook: one event for the whole library, empty at start.
TEvent<const QString &> &TraceHook();
void DebugTrace(const QString &text);

// --- Module state ---------------------------------------------------------------------------------------

// The module's own settings object for Settings.ini (made on first use).
TIniFile &ComFunctionsSettingsIni();
// Frees it and clears the trace hook.
void FinalizeComFunctions();
