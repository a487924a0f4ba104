#include "uINIConfig.h"

#include "rtl/CodePage.h"
#include "rtl/Exception.h"
#include "rtl/HostPaths.h"
#include "rtl/IniFile.h"
#include "rtl/UserFolders.h"

#include <QDir>

#include <array>
#include <memory>

namespace {

const QString kComSettings = QStringLiteral("COM_SETTINGS");
const QString kDebugSettings = QStringLiteral("Trelby_SETTINGS");
const QString kMail = QStringLiteral("E-MAIL");
const QString kExportSettings = QStringLiteral("EXPORT_SETTINGS");

const std::array<const char *, AutoSaveSectionCount> kAutoSaveSections = {
    "FACT_AUTOSAVE",         "NAKL_AUTOSAVE",          "ACCOUNT_AUTOSAVE",        "AGENT_AUTOSAVE",
    "DECAGENT_AUTOSAVE",     "INVOICEUKR_AUTOSAVE",    "KAZAKHINVOICE_AUTOSAVE",  "BASHINVOICE_AUTOSAVE",
    "PREPINVOICE_AUTOSAVE",  "ACCEPTANCEREP_AUTOSAVE", "ACTSERVICES_AUTOSAVE",    "MUTSETTL_AUTOSAVE",
    "CHECKACT_AUTOSAVE",     "ACTSALE_AUTOSAVE",       "CHECKACT2_AUTOSAVE",      "ACCEPTANCEREP2_AUTOSAVE",
    "COMMISSION_AUTOSAVE",   "CDRBLNC_AUTOSAVE",
};

std::unique_ptr<TIniFile> &SettingsObject()
{
    static std::unique_ptr<TIniFile> settings;
    return settings;
}

// A folder as the file may hold it (possibly with "\" delimiters), in "/" form.
QString FolderPath(const QString &stored) { return SlashPath(stored); }

QString ReadStr(const QString &section, const QString &key, const QString &def = QString())
{
    return GetSettingsIni().ReadString(section, key, def);
}

int ReadInt(const QString &section, const QString &key, int def)
{
    return GetSettingsIni().ReadInteger(section, key, def);
}

bool ReadBoolean(const QString &section, const QString &key, bool def)
{
    return GetSettingsIni().ReadBool(section, key, def);
}

QString DefaultRepTmpltFldr() { return JoinPath({HostExeDir(), QStringLiteral("ReportTemplates/")}); }
QString DefaultRepTempFldr() { return IncludeTrailingPathDelimiter(ReportTempDir()); }
QString DefaultSendRepFldr() { return SendDir(); }

// Folder setters: a blank text stands for the key's default folder. Returns
// the folder written.
QString StoreFolder(const QString &key, const QString &section, const QString &folder, const QString &defaultFolder)
{
    QString value = folder.trimmed();
    if (value.isEmpty())
        value = defaultFolder;
    value = IncludeTrailingPathDelimiter(FolderPath(value));
    GetSettingsIni().WriteString(section, key, value);
    return value;
}

void WriteFolder(const QString &key, const QString &section, const QString &folder, const QString &defaultFolder)
{
    ForceFolder(StoreFolder(key, section, folder, defaultFolder));
}

bool IsHexText(const QString &text)
{
    if (text.size() % 2 != 0)
        return false;
    for (QChar c : text) {
        const QChar u = c.toUpper();
        if (!((u >= QLatin1Char('0') && u <= QLatin1Char('9')) || (u >= QLatin1Char('A') && u <= QLatin1Char('F'))))
            return false;
    }
    return true;
}

} // namespace

TIniFile &GetSettingsIni()
{
    auto &settings = SettingsObject();
    if (!settings)
        settings = std::make_unique<TIniFile>(SettingsIniFileName(), TIniFileMode::OwnerOnly);
    return *settings;
}

void FinalizeINIConfig() { SettingsObject().reset(); }

QString SettingsIniFileName() { return SettingsFile(QStringLiteral("Settings.ini")); }

QString AutoSaveSectionName(int index)
{
    QEL_ASSERT(index >= 0 && index < AutoSaveSectionCount,
               QStringLiteral("uINIConfig.AutoSaveSectionName: Incorrect index: %1").arg(index));
    return QString::fromLatin1(kAutoSaveSections[size_t(index)]);
}

void ForceFolder(const QString &path)
{
    if (path.isEmpty())
        return;
    try {
        QDir().mkpath(path);
    } catch (...) {
        // The caller goes on with the path it has.
    }
}

// --- COM_SETTINGS ------------------------------------------------------------

QString GetAutoSaveFolder()
{
    const QString def = GetAutoSaveSectionFolder(0);
    const QString folder = FolderPath(ReadStr(kComSettings, QStringLiteral("AutoSaveFolder"), def));
    ForceFolder(folder);
    return folder;
}

void SetAutoSaveFolder(const QString &folder)
{
    WriteFolder(QStringLiteral("AutoSaveFolder"), kComSettings, folder, GetAutoSaveSectionFolder(0));
}

QString GetRepTmpltFldr()
{
    const QString folder = FolderPath(ReadStr(kComSettings, QStringLiteral("RepTmpltFldr"), DefaultRepTmpltFldr()));
    ForceFolder(folder);
    return folder;
}

void SetRepTmpltFldr(const QString &folder)
{
    WriteFolder(QStringLiteral("RepTmpltFldr"), kComSettings, folder, DefaultRepTmpltFldr());
}

QString GetRepTempFldr()
{
    const QString folder = FolderPath(ReadStr(kComSettings, QStringLiteral("RepTempFldr"), DefaultRepTempFldr()));
    ForceFolder(folder);
    return folder;
}

void SetRepTempFldr(const QString &folder)
{
    WriteFolder(QStringLiteral("RepTempFldr"), kComSettings, folder, DefaultRepTempFldr());
}

int GetDefRepPeriod()
{
    const int value = ReadInt(kComSettings, QStringLiteral("DefRepPeriod"), 0) & 0xFF;
    return value == 1 ? 1 : 0;
}

void SetDefRepPeriod(int value) { GetSettingsIni().WriteInteger(kComSettings, QStringLiteral("DefRepPeriod"), value); }

bool GetStoreSelect() { return ReadBoolean(kComSettings, QStringLiteral("StoreSelect"), true); }
void SetStoreSelect(bool value) { GetSettingsIni().WriteBool(kComSettings, QStringLiteral("StoreSelect"), value); }
bool GetCurrDay() { return ReadBoolean(kComSettings, QStringLiteral("CurrDay"), false); }
void SetCurrDay(bool value) { GetSettingsIni().WriteBool(kComSettings, QStringLiteral("CurrDay"), value); }

// --- Trelby_SETTINGS ---------------------------------------------------------

bool GetDebugApply() { return ReadBoolean(kDebugSettings, QStringLiteral("Apply"), false); }
void SetDebugApply(bool value) { GetSettingsIni().WriteBool(kDebugSettings, QStringLiteral("Apply"), value); }
bool GetDebugLastPeriod() { return ReadBoolean(kDebugSettings, QStringLiteral("LastPeriod"), false); }
void SetDebugLastPeriod(bool value) { GetSettingsIni().WriteBool(kDebugSettings, QStringLiteral("LastPeriod"), value); }
bool GetDebugCAN() { return ReadBoolean(kDebugSettings, QStringLiteral("CAN"), false); }

// --- E-MAIL --------------------------------------------------------------------

bool GetRecyClear() { return ReadBoolean(kMail, QStringLiteral("RecyClear"), true); }
void SetRecyClear(bool value) { GetSettingsIni().WriteBool(kMail, QStringLiteral("RecyClear"), value); }
bool GetToPack() { return ReadBoolean(kMail, QStringLiteral("ToPack"), true); }
void SetToPack(bool value) { GetSettingsIni().WriteBool(kMail, QStringLiteral("ToPack"), value); }
int GetSendErrorTimeOut() { return ReadInt(kMail, QStringLiteral("SendErrorTimeOut"), 30); }
void SetSendErrorTimeOut(int value) { GetSettingsIni().WriteInteger(kMail, QStringLiteral("SendErrorTimeOut"), value); }
int GetSendErrorCount() { return ReadInt(kMail, QStringLiteral("SendErrorCount"), 3); }
void SetSendErrorCount(int value) { GetSettingsIni().WriteInteger(kMail, QStringLiteral("SendErrorCount"), value); }
int GetLettersCount() { return ReadInt(kMail, QStringLiteral("LettersCount"), 1); }
void SetLettersCount(int value) { GetSettingsIni().WriteInteger(kMail, QStringLiteral("LettersCount"), value); }
int GetSessionInterval() { return ReadInt(kMail, QStringLiteral("SessionInterval"), 0); }
void SetSessionInterval(int value) { GetSettingsIni().WriteInteger(kMail, QStringLiteral("SessionInterval"), value); }

// The send folder is made by the run that first puts a report into it, not
// here: every window reads it when it opens, and an empty folder in wherever
// the program was started from helps nobody.
QString GetSendRepFldr()
{
    return IncludeTrailingPathDelimiter(FolderPath(ReadStr(kMail, QStringLiteral("SendRepFldr"), DefaultSendRepFldr())));
}

void SetSendRepFldr(const QString &folder)
{
    StoreFolder(QStringLiteral("SendRepFldr"), kMail, folder, DefaultSendRepFldr());
}

QString GetSrv() { return ReadStr(kMail, QStringLiteral("Srv")); }
void SetSrv(const QString &value) { GetSettingsIni().WriteString(kMail, QStringLiteral("Srv"), value); }
int GetPort() { return ReadInt(kMail, QStringLiteral("Port"), 0); }
void SetPort(int value) { GetSettingsIni().WriteInteger(kMail, QStringLiteral("Port"), value); }
bool GetISPswrd() { return ReadBoolean(kMail, QStringLiteral("ISPswrd"), false); }
void SetISPswrd(bool value) { GetSettingsIni().WriteBool(kMail, QStringLiteral("ISPswrd"), value); }
bool GetMD5() { return ReadBoolean(kMail, QStringLiteral("MD5"), false); }
void SetMD5(bool value) { GetSettingsIni().WriteBool(kMail, QStringLiteral("MD5"), value); }
QString GetUsr() { return ReadStr(kMail, QStringLiteral("Usr")); }
void SetUsr(const QString &value) { GetSettingsIni().WriteString(kMail, QStringLiteral("Usr"), value); }
QString GetFrom() { return ReadStr(kMail, QStringLiteral("From")); }
void SetFrom(const QString &value) { GetSettingsIni().WriteString(kMail, QStringLiteral("From"), value); }
QString GetCopy() { return ReadStr(kMail, QStringLiteral("Copy")); }
void SetCopy(const QString &value) { GetSettingsIni().WriteString(kMail, QStringLiteral("Copy"), value); }
QString GetSbct() { return ReadStr(kMail, QStringLiteral("Sbct")); }
void SetSbct(const QString &value) { GetSettingsIni().WriteString(kMail, QStringLiteral("Sbct"), value); }
QString GetTxt() { return ReadStr(kMail, QStringLiteral("Txt")); }
void SetTxt(const QString &value)
{
    GetSettingsIni().WriteString(kMail, QStringLiteral("Txt"), QLatin1Char('"') + value + QLatin1Char('"'));
}

int GetScrambleKey() { return ReadInt(kMail, QStringLiteral("WrdKey"), DefaultScrambleKey) & 0xFF; }

QByteArray ScrambleMailPassword(const QByteArray &bytes, bool unscramble, quint8 key)
{
    QByteArray result(bytes.size(), '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned step = unsigned(key) * unsigned(i + 1);
        const unsigned byte = quint8(bytes[i]);
        result[i] = char(quint8(unscramble ? byte - step : byte + step));
    }
    return result;
}

// The password is text of the ANSI page: its Windows-1251 bytes are scrambled,
// so values stored by any deliverable, old or new, read alike.
void SetWrd(const QString &password)
{
    if (password.isEmpty()) {
        GetSettingsIni().WriteString(kMail, QStringLiteral("Wrd"), QString());
        return;
    }
    const QByteArray scrambled =
        ScrambleMailPassword(EncodeText(password, TCodePage::Windows1251), false, quint8(GetScrambleKey()));
    GetSettingsIni().WriteString(kMail, QStringLiteral("Wrd"), QString::fromLatin1(scrambled.toHex().toUpper()));
}

QString GetWrd()
{
    QString stored = ReadStr(kMail, QStringLiteral("Wrd"));
    if (stored.isEmpty())
        return QString();
    if (!IsHexText(stored)) {
        // An older raw value: keep its bytes as hexadecimal text from now on.
        stored = QString::fromLatin1(EncodeText(stored, TCodePage::Windows1251).toHex().toUpper());
        try {
            GetSettingsIni().WriteString(kMail, QStringLiteral("Wrd"), stored);
        } catch (const Exception &) {
            // Reading goes on with the converted value; the file keeps the old one.
        }
    }
    const QByteArray bytes = QByteArray::fromHex(stored.toLatin1());
    return DecodeText(ScrambleMailPassword(bytes, true, quint8(GetScrambleKey())), TCodePage::Windows1251);
}

// --- EXPORT_SETTINGS and document sections --------------------------------------

int GetExportType() { return ReadInt(kExportSettings, QStringLiteral("Export_Type"), 0); }

QString GetAutoSaveSectionFolder(int index)
{
    const QString def = ReportsDir();
    const QString folder =
        IncludeTrailingPathDelimiter(FolderPath(ReadStr(AutoSaveSectionName(index), QStringLiteral("Path"), def)));
    ForceFolder(folder);
    return folder;
}
