#pragma once
// The suite's settings file: Settings.ini in the settings folder (the host
// program's folder, or the user's own when that one is read-only; see
// rtl/UserFolders.h, which also gives the ReportTemp and Reports defaults), read
// and written key by key through typed getters and setters, each with a fixed
// default. Nothing is cached: every getter reads the file anew and every
// setter writes it at once. Getters never fail: a missing file, section or
// key gives the key's default, and folder getters create the folder they
// return, but for the send folder, which is made when a report is put into
// it. Folders are returned with a trailing "/".
//
// The file is written readable and writable by its owner only: it holds the
// (scrambled) mail password.
//
// One settings object per deliverable, made on first use (GetSettingsIni)
// and freed by FinalizeINIConfig (the deliverable's unload; tests use it to
// start again with another host folder).

#include <QByteArray>
#include <QString>

class TIniFile;

// The settings object (made on first use from the host folder of that moment).
TIniFile &GetSettingsIni();
// Frees the settings object; the next GetSettingsIni makes it anew.
void FinalizeINIConfig();
// The full name of Settings.ini in the settings folder.
QString SettingsIniFileName();

// Number of the document sections ("FACT_AUTOSAVE" ... "CDRBLNC_AUTOSAVE").
constexpr int AutoSaveSectionCount = 18;
QString AutoSaveSectionName(int index);

// Creates the folder and its missing parents; failures are swallowed.
void ForceFolder(const QString &path);

// COM_SETTINGS
QString GetAutoSaveFolder();
void SetAutoSaveFolder(const QString &folder);
QString GetRepTmpltFldr();
void SetRepTmpltFldr(const QString &folder);
QString GetRepTempFldr();
void SetRepTempFldr(const QString &folder);
int GetDefRepPeriod(); // 0 previous calendar month, 1 current one
void SetDefRepPeriod(int value);
bool GetStoreSelect();
void SetStoreSelect(bool value);
bool GetCurrDay();
void SetCurrDay(bool value);

// Trelby_SETTINGS (debug options)
bool GetDebugApply();
void SetDebugApply(bool value);
bool GetDebugLastPeriod();
void SetDebugLastPeriod(bool value);
bool GetDebugCAN();

// E-MAIL
bool GetRecyClear();
void SetRecyClear(bool value);
bool GetToPack();
void SetToPack(bool value);
int GetSendErrorTimeOut();
void SetSendErrorTimeOut(int value);
int GetSendErrorCount();
void SetSendErrorCount(int value);
int GetLettersCount();
void SetLettersCount(int value);
int GetSessionInterval();
void SetSessionInterval(int value);
// The send folder: E-MAIL / SendRepFldr as stored, else SendDir()
// (rtl/UserFolders.h). Neither the getter nor the setter makes the folder.
QString GetSendRepFldr();
void SetSendRepFldr(const QString &folder);
QString GetSrv();
void SetSrv(const QString &value);
int GetPort();
void SetPort(int value);
bool GetISPswrd();
void SetISPswrd(bool value);
bool GetMD5();
void SetMD5(bool value);
QString GetUsr();
void SetUsr(const QString &value);
// The SMTP password in clear; stored scrambled as hexadecimal text.
QString GetWrd();
void SetWrd(const QString &password);
QString GetFrom();
void SetFrom(const QString &value);
QString GetCopy();
void SetCopy(const QString &value);
QString GetSbct();
void SetSbct(const QString &value);
QString GetTxt();
void SetTxt(const QString &value); // stored in double quotes, so edge blanks survive

// The one-byte key of the password scramble: E-MAIL / WrdKey, default
// DefaultScrambleKey (the value every deliverable used before it became a
// setting, so stored passwords stay readable).
constexpr int DefaultScrambleKey = 0xA7;
int GetScrambleKey();

// EXPORT_SETTINGS
int GetExportType();

// Document sections: key Path, default ReportsDir() + "/"; forced.
QString GetAutoSaveSectionFolder(int index);

// The scramble itself, over bytes: scrambling adds key*p (mod 256) to the
// byte at position p (from 1), unscrambling subtracts it.
QByteArray ScrambleMailPassword(const QByteArray &bytes, bool unscramble, quint8 key);
