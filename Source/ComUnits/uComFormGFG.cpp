#include "uComFormGFG.h"

#include "uComFuncOfServices.h"
#include "uComFunctions.h"

#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/HostPaths.h"
#include "rtl/IniFile.h"
#include "rtl/UserFolders.h"
#include "rtl/Variant.h"
#include "OvxComponents/ReportSettings.h"
#include "Pelmora/Pelmora.h"
#include "vcl/Classes.h"

#include <QSet>

#include <memory>

namespace {

const QString kDateForm = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeForm = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

std::unique_ptr<TIniFile> &IniObject()
{
    static std::unique_ptr<TIniFile> ini;
    return ini;
}

QString DefaultKey(const QString &key) { return key + QStringLiteral("_def"); }

QString ReadValue(const QString &section, const QString &key, bool &present)
{
    TIniFile &ini = ComFormGFGIni();
    present = ini.ValueExists(section, key);
    return present ? ini.ReadString(section, key, QString()) : QString();
}

QDateTime ReadPeriodValue(const QString &formName, const QString &key)
{
    const QString text = ComFormGFGIni().ReadString(GetFormSection(formName, fskPeriod), key, QString());
    QDateTime value;
    return TryReadGFGDateTime(text, value) ? value : QDateTime();
}

// "." as the decimal separator for the life of the object.
class TInvariantDecimalScope {
public:
    TInvariantDecimalScope() : m_scope(Invariant()) {}

private:
    static TFormatSettings Invariant()
    {
        TFormatSettings settings = FormatSettings();
        settings.DecimalSeparator = QLatin1Char('.');
        settings.ThousandSeparator = QChar();
        return settings;
    }
    TFormatSettingsScope m_scope;
};

QString SettingKey(const QString &subKey, const QString &key)
{
    return subKey.isEmpty() ? key : subKey + QLatin1Char('/') + key;
}

QVariant ConvertSetting(const QString &text, int valueType)
{
    switch (valueType) {
    case gvtBoolean:
        return StrToBool(text.trimmed());
    case gvtInteger:
        return StrToInt(text.trimmed());
    case gvtInt64:
        return StrToInt64(text.trimmed());
    case gvtFloat:
        return StrToFloat(text.trimmed());
    case gvtDateTime:
    case gvtDate:
    case gvtTime: {
        QDateTime value;
        if (!TryReadGFGDateTime(text, value))
            throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
        if (valueType == gvtDate)
            return QDateTime(value.date(), QTime(0, 0));
        if (valueType == gvtTime)
            return value.time();
        return value;
    }
    default:
        return text;
    }
}

// Tells the user, once per window, that its settings could not be saved.
void WarnSettingsNotSaved(const QString &formName, const EInOutError &error)
{
    static QSet<QString> warned;
    const QString window = formName.toUpper();
    if (warned.contains(window))
        return;
    warned.insert(window);
    // The user's words first, the system's technical line after them.
    MsgBox(RusEng(QStringLiteral("Настройки окна %1 не сохранены в файл \"%2\". Проверьте, что у вас есть право "
                                 "записи в папку настроек и на диске есть место. Отчеты формируются, как прежде."),
                  QStringLiteral("The settings of the window %1 were not saved to the file \"%2\". Check that you may "
                                 "write to the settings folder and that the disk has room. Reports can be made as "
                                 "before."))
                   .arg(formName, ComFormGFGIni().FileName())
               + QStringLiteral("\r\n\r\n") + error.message(),
           RusEng(QStringLiteral("Внимание"), QStringLiteral("Warning")), mbkConfirmation);
}

// Runs a write of a window's settings. A settings file that cannot be written
// (a full disk, a read-only folder) does not stop the window: what it
// remembers is lost, the window and its reports go on.
template <typename Write>
void WriteForWindow(const QString &formName, Write write)
{
    try {
        write(ComFormGFGIni());
    } catch (const EInOutError &e) {
        WarnSettingsNotSaved(formName, e);
    }
}

} // namespace

TIniFile &ComFormGFGIni()
{
    auto &ini = IniObject();
    if (!ini)
        ini = std::make_unique<TIniFile>(SettingsFile(QStringLiteral("ComFormGFG.INI")));
    return *ini;
}

void FinalizeComFormGFG() { IniObject().reset(); }

QString OwnModuleFileName() { return ExtractFileName(GetModuleName()); }

QString GetFormSection(const QString &formName, const QString &kind, const QString &moduleFileName)
{
    const QString module = moduleFileName.isEmpty() ? OwnModuleFileName() : moduleFileName;
    return formName.toUpper() + QLatin1Char('/') + module + QLatin1Char('/') + kind;
}

// --- Sort orders -------------------------------------------------------------------

bool IsOrderBySaved(const QString &formName)
{
    return ComFormGFGIni().ReadBool(formName.toUpper() + QStringLiteral("_ORDERBY"), QStringLiteral("SAVE"), true);
}

void SetOrderBy(const QString &formName, const QString &key, const QString &value)
{
    WriteForWindow(formName, [&](TIniFile &ini) { ini.WriteString(GetFormSection(formName, fskOrderBy), key, value); });
}

bool GetOrderBy(const QString &formName, const QString &key, QString &value)
{
    bool present = false;
    value = ReadValue(GetFormSection(formName, fskOrderBy), key, present);
    return present;
}

void DeleteOrderBy(const QString &formName, const QString &key)
{
    WriteForWindow(formName, [&](TIniFile &ini) { ini.DeleteKey(GetFormSection(formName, fskOrderBy), key); });
}

void SetOrderByDefault(const QString &formName, const QString &key, const QString &value)
{
    SetOrderBy(formName, DefaultKey(key), value);
}

bool GetOrderByDefault(const QString &formName, const QString &key, QString &value)
{
    return GetOrderBy(formName, DefaultKey(key), value);
}

void DeleteOrderByDefault(const QString &formName, const QString &key) { DeleteOrderBy(formName, DefaultKey(key)); }

// --- Period ---------------------------------------------------------------------------

QString GFGDateText(const QDate &date) { return date.isValid() ? date.toString(kDateForm) : QString(); }

QString GFGDateTimeText(const QDateTime &value) { return value.isValid() ? value.toString(kDateTimeForm) : QString(); }

bool TryReadGFGDateTime(const QString &text, QDateTime &value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (const QString &form : {kDateTimeForm, QStringLiteral("yyyy-MM-dd HH:mm:ss"), kDateForm}) {
        const QDateTime fixed = QDateTime::fromString(trimmed, form);
        if (fixed.isValid()) {
            value = fixed;
            return true;
        }
    }
    // Files written before: the process's date and time formats.
    return TryStrToDateTime(trimmed, value) && value.isValid();
}

void SetClosingDate(const QString &formName, const QDate &date)
{
    WriteForWindow(formName, [&](TIniFile &ini) {
        ini.WriteString(GetFormSection(formName, fskPeriod), QStringLiteral("CLOSING"), GFGDateText(date));
    });
}

QDate GetClosingDate(const QString &formName)
{
    return ReadPeriodValue(formName, QStringLiteral("CLOSING")).date();
}

bool IsClosingDateToday(const QString &formName) { return GetClosingDate(formName) == QDate::currentDate(); }

void SetStartingDate(const QString &formName, const QDateTime &value)
{
    WriteForWindow(formName, [&](TIniFile &ini) {
        ini.WriteString(GetFormSection(formName, fskPeriod), QStringLiteral("STARTING"), GFGDateTimeText(value));
    });
}

QDateTime GetStartingDate(const QString &formName) { return ReadPeriodValue(formName, QStringLiteral("STARTING")); }

void SetEndingDate(const QString &formName, const QDateTime &value)
{
    WriteForWindow(formName, [&](TIniFile &ini) {
        ini.WriteString(GetFormSection(formName, fskPeriod), QStringLiteral("ENDING"), GFGDateTimeText(value));
    });
}

QDateTime GetEndingDate(const QString &formName) { return ReadPeriodValue(formName, QStringLiteral("ENDING")); }

// --- Report settings panel -------------------------------------------------------------

void SaveReportSettings(const QString &formName, const TReportSettings *panel)
{
    const QString section = GetFormSection(formName, fskReportSettings);
    WriteForWindow(formName, [&](TIniFile &ini) {
        const TStrings *emails = panel->EMailList();
        if (emails->IsEmpty()) {
            ini.DeleteKey(section, QStringLiteral("ELst"));
            ini.DeleteKey(section, QStringLiteral("EInd"));
        } else {
            ini.WriteString(section, QStringLiteral("ELst"), QLatin1Char('"') + emails->CommaText() + QLatin1Char('"'));
            ini.WriteInteger(section, QStringLiteral("EInd"), panel->EMailIndex());
        }
        if (panel->ShortStyle())
            ini.WriteInteger(section, QStringLiteral("Shrt"), 1);
        else
            ini.DeleteKey(section, QStringLiteral("Shrt"));
        if (panel->UseCurrentAddress())
            ini.WriteInteger(section, QStringLiteral("AtAdr"), 1);
        else
            ini.DeleteKey(section, QStringLiteral("AtAdr"));
    });
}

void RestoreReportSettings(const QString &formName, TReportSettings *panel)
{
    const TIniFile &ini = ComFormGFGIni();
    const QString section = GetFormSection(formName, fskReportSettings);
    if (ini.ValueExists(section, QStringLiteral("ELst")))
        panel->EMailList()->Assign(ParseCommaText(ini.ReadString(section, QStringLiteral("ELst"), QString())));
    panel->SetEMailIndex(ini.ReadInteger(section, QStringLiteral("EInd"), -1));
    panel->SetShortStyle(ini.ReadInteger(section, QStringLiteral("Shrt"), panel->ShortStyle() ? 1 : 0) == 1);
    panel->SetUseCurrentAddress(
        ini.ReadInteger(section, QStringLiteral("AtAdr"), panel->UseCurrentAddress() ? 1 : 0) == 1);
}

// --- Free-form settings ----------------------------------------------------------------------

void SetSetting(const QString &formName, const QString &subKey, const QString &key, const QString &moduleFileName,
                const QVariant &value)
{
    const QString section = GetFormSection(formName, fskSettings, moduleFileName);
    const QString fullKey = SettingKey(subKey, key);
    const int type = VarType(value);
    WriteForWindow(formName, [&](TIniFile &ini) {
        if (type == varOleStr || type == varString) {
            ini.WriteString(section, fullKey, VarToStr(value));
        } else if (type == varDate) {
            ini.WriteString(section, fullKey, GFGDateTimeText(VarToDateTime(value)));
        } else if (type == varBoolean) {
            ini.WriteBool(section, fullKey, value.toBool());
        } else if (VarIsNumeric(value)) {
            const TInvariantDecimalScope invariant;
            ini.WriteString(section, fullKey, VarToStr(value));
        } else {
            MsgBox(QStringLiteral("uComFormGFG.SetSetting:\nSection: %1\nKey: %2\nIncorrect type of written value")
                       .arg(section, fullKey),
                   QStringLiteral("Error"), 1);
        }
    });
}

void GetSetting(const QString &formName, const QString &subKey, const QString &key, QVariant &value,
                const QString &moduleFileName, int valueType, const QVariant &def)
{
    const QString section = GetFormSection(formName, fskSettings, moduleFileName);
    const QString fullKey = SettingKey(subKey, key);
    const TInvariantDecimalScope invariant;
    bool present = false;
    const QString stored = ReadValue(section, fullKey, present);
    if (!present && valueType == gvtBoolean) {
        value = VarIsNull(def) || VarIsEmpty(def) ? false : def.toBool();
        return;
    }
    const QString text = present ? stored : (VarType(def) == varDate ? GFGDateTimeText(VarToDateTime(def)) : VarToStr(def));
    try {
        value = ConvertSetting(text, valueType);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("uComFormGFG.GetSetting\nсекция: %1\nключ: %2\n"
                                       "Неверный тип считываемого значения: <%3>\nОшибка:%4")
                            .arg(section, fullKey, text, e.message().trimmed()));
    }
}
