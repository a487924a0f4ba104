#include "uParams.h"

#include "ora/OraPackage.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/Variant.h"
#include "vcl/Dialogs.h"

namespace {

TMyParamType TypeOfValue(const QVariant &value)
{
    switch (VarType(value)) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
        return ptInteger;
    case varSingle:
    case varDouble:
    case varLongWord:
        return ptFloat;
    case varDate:
        return ptDateTime;
    case varOleStr:
    case varString:
        return ptString;
    case varBoolean:
        return ptBoolean;
    default:
        return ptUnknown;
    }
}

bool IsText(const QVariant &value)
{
    const int type = VarType(value);
    return type == varOleStr || type == varString;
}

[[noreturn]] void CannotConvert(const QVariant &value, const char *target)
{
    throw EConvertError(QStringLiteral("TMyParam.GetAs%1: could not convert \"%2\"")
                            .arg(QLatin1String(target), VarToStr(value)));
}

} // namespace

// --- TMyParam --------------------------------------------------------------------

TMyParam::TMyParam(TMyParams *collection)
    : m_collection(collection)
{
}

TMyParam::~TMyParam() = default;

void TMyParam::SetDataType(TMyParamType type)
{
    if (type == m_dataType)
        return;
    if (m_dataType == ptPointer)
        m_pointer = nullptr;
    if (m_dataType == ptPersistent)
        m_object.reset();
    m_dataType = type;
}

bool TMyParam::IsNull() const
{
    if (m_dataType == ptPointer)
        return m_null || !m_pointer;
    if (m_dataType == ptPersistent)
        return m_null || !m_object;
    return m_null || VarIsNull(m_value) || VarIsEmpty(m_value);
}

void TMyParam::BeforeGet()
{
    if (OnBeforeGetParam.Assigned())
        OnBeforeGetParam(this);
}

void TMyParam::AfterSet()
{
    if (!OnAfterSetParam.Assigned() || m_inAfterSet)
        return;
    m_inAfterSet = true;
    try {
        OnAfterSetParam(this);
    } catch (...) {
        m_inAfterSet = false;
        throw;
    }
    m_inAfterSet = false;
}

QVariant TMyParam::GetValue()
{
    if (m_dataType != ptPointer && m_dataType != ptPersistent)
        BeforeGet();
    return m_value;
}

void TMyParam::SetValue(const QVariant &value)
{
    if (m_readOnly || m_readOnlyAlways)
        _ShowError(0);
    m_null = VarIsNull(value) || VarIsEmpty(value);
    if (m_dataType == ptUnknown)
        m_dataType = TypeOfValue(value);
    m_value = value;
    if (m_dataType != ptPointer && m_dataType != ptPersistent)
        AfterSet();
}

void TMyParam::ReloadValue(const QVariant &value)
{
    m_null = VarIsNull(value) || VarIsEmpty(value);
    if (m_dataType == ptUnknown)
        m_dataType = TypeOfValue(value);
    m_value = value;
}

void TMyParam::SetAsString(const QString &value)
{
    m_dataType = ptString;
    SetValue(VarOleStr(value));
}

void TMyParam::SetAsInteger(int value)
{
    m_dataType = ptInteger;
    SetValue(VarInteger(value));
}

void TMyParam::SetAsBoolean(bool value)
{
    m_dataType = ptBoolean;
    SetValue(VarBoolean(value));
}

void TMyParam::SetAsFloat(double value)
{
    m_dataType = ptFloat;
    SetValue(VarDouble(value));
}

QString TMyParam::GetAsString()
{
    BeforeGet();
    if (IsNull())
        return QString();
    if (m_dataType == ptBoolean) {
        const bool flag = IsText(m_value) ? StrToBool(VarToStr(m_value)) : m_value.toBool();
        return flag ? QStringLiteral("True") : QStringLiteral("False");
    }
    return VarToStr(m_value);
}

int TMyParam::GetAsInteger()
{
    BeforeGet();
    if (IsNull())
        return 0;
    if (IsText(m_value)) {
        int result = 0;
        if (!TryStrToInt(VarToStr(m_value).trimmed(), result))
            CannotConvert(m_value, "Integer");
        return result;
    }
    bool ok = false;
    const double number = m_value.toDouble(&ok);
    if (!ok)
        CannotConvert(m_value, "Integer");
    return static_cast<int>(qRound64(number));
}

bool TMyParam::GetAsBoolean()
{
    BeforeGet();
    if (IsNull())
        return false;
    if (IsText(m_value)) {
        bool result = false;
        if (!TryStrToBool(VarToStr(m_value).trimmed(), result))
            CannotConvert(m_value, "Boolean");
        return result;
    }
    bool ok = false;
    const double number = m_value.toDouble(&ok);
    if (!ok)
        CannotConvert(m_value, "Boolean");
    return number != 0;
}

double TMyParam::GetAsFloat()
{
    BeforeGet();
    if (IsNull())
        return 0;
    if (IsText(m_value)) {
        double result = 0;
        if (!TryStrToFloat(VarToStr(m_value).trimmed(), result))
            CannotConvert(m_value, "Float");
        return result;
    }
    bool ok = false;
    const double number = m_value.toDouble(&ok);
    if (!ok)
        CannotConvert(m_value, "Float");
    return number;
}

QDateTime TMyParam::GetAsDateTime()
{
    BeforeGet();
    if (IsNull())
        return QDateTime();
    const QDateTime result = VarToDateTime(m_value);
    if (!result.isValid())
        CannotConvert(m_value, "DateTime");
    return result;
}

void TMyParam::SetAsPointer(void *pointer)
{
    SetDataType(ptPointer);
    if (m_readOnly || m_readOnlyAlways)
        _ShowError(0);
    m_pointer = pointer;
    m_null = !pointer;
}

void TMyParam::SetAsObject(std::unique_ptr<QObject> object)
{
    SetDataType(ptPersistent);
    if (m_readOnly || m_readOnlyAlways)
        _ShowError(0);
    m_object = std::move(object);
    m_null = !m_object;
}

void TMyParam::SetReadOnLy(bool readOnly)
{
    if (!readOnly && m_readOnlyAlways)
        return;
    m_readOnly = readOnly;
}

void TMyParam::SetAlwaysReadOnly()
{
    m_readOnly = true;
    m_readOnlyAlways = true;
}

void TMyParam::_ShowError(int code) const
{
    QString detail;
    if (code == 0) {
        if (m_readOnlyAlways)
            detail = QStringLiteral("Parameter always is ReadOnly(FReadOnlyAlways=True).");
        else if (m_readOnly)
            detail = QStringLiteral(
                "Parameter is ReadOnly (FReadOnly=True), for writing value execute SetReadOnLy(False).");
    } else if (code == 1) {
        detail = QLatin1Char('"') + Name() + QStringLiteral("\" parameter is not exists");
    } else {
        detail = QStringLiteral("???");
    }
    AssertFailed(QStringLiteral("uParams.TMyParam._ShowError (Error %1) by operation \"%2\" : parameter\n%3")
                     .arg(2000 + code)
                     .arg(Name(), detail),
                 __FILE__, __LINE__);
}

// --- TMyParams -------------------------------------------------------------------

TMyParams::~TMyParams() = default;

TMyParam *TMyParams::Items(int index) const
{
    QEL_ASSERT(index >= 0 && index < Count(), QStringLiteral("TMyParams.Items: Incorrect index: %1").arg(index));
    return m_items[size_t(index)].get();
}

TMyParam *TMyParams::AddParam(TMyParamType type, const QString &name)
{
    auto param = std::make_unique<TMyParam>(this);
    param->SetName(name);
    param->SetDataType(type);
    m_items.push_back(std::move(param));
    return m_items.back().get();
}

TMyParam *TMyParams::FindParam(const QString &name) const
{
    for (const auto &param : m_items) {
        if (param->Name().compare(name, Qt::CaseInsensitive) == 0)
            return param.get();
    }
    return nullptr;
}

TMyParam *TMyParams::ParamByName(const QString &name) const
{
    if (TMyParam *param = FindParam(name))
        return param;
    TMyParam missing;
    missing.SetName(name);
    missing._ShowError(1);
}

void TMyParams::Remove(TMyParam *param)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->get() == param) {
            m_items.erase(it);
            return;
        }
    }
}

QVariant TMyParams::GetValues(const QString &names) const
{
    if (!names.contains(QLatin1Char(';')))
        return ParamByName(names)->GetValue();
    QVariantList values;
    for (const QString &name : names.split(QLatin1Char(';'))) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            values << ParamByName(trimmed)->GetValue();
    }
    return VarArrayOf(values);
}

// --- VariableTo ------------------------------------------------------------------

void VariableTo(TMyParamType type, TOraPackage *package, const QString &variableName, QVariant &value)
{
    QEL_ASSERT(package && !variableName.isEmpty(), QStringLiteral("uParams.VariableTo: pVariable = nil!"));
    const QString upper = variableName.toUpper();
    if (upper == QLatin1String("DIGITS_AFTER_POINT_CURRENCY") || upper == QLatin1String("DIGITS_AFTER_POINT_COST")
        || upper == QLatin1String("DIGITS_AFTER_POINT_AMOUNT")) {
        try {
            value = VarInteger(static_cast<qint32>(package->VariableByName(variableName).AsInteger()));
        } catch (const std::exception &) {
            value = VarInteger(2);
        }
        return;
    }
    try {
        const TOraPackageVariable variable = package->VariableByName(variableName);
        switch (type) {
        case ptString:
        case ptUnknown:
        case ptVariant:
            value = VarOleStr(variable.AsString());
            break;
        case ptInteger:
            value = VarInteger(static_cast<qint32>(variable.AsInteger()));
            break;
        case ptBoolean:
            try {
                value = VarBoolean(variable.AsFloat() == 1);
            } catch (const Exception &e) {
                throw Exception(e.message()
                                + QStringLiteral("\n BOOLEAN  variables from PACKAGE necessary representing as NUMBER"));
            }
            break;
        case ptFloat:
            value = VarDouble(variable.AsFloat());
            break;
        case ptDate:
        case ptTime:
        case ptDateTime:
            value = VarDate(variable.AsDateTime());
            break;
        case ptPointer:
        case ptPersistent:
            ShowMessage(QStringLiteral("uParams.VariableTo: incorrect type of parameter (is not realized)"));
            value = Unassigned();
            break;
        }
    } catch (const std::exception &e) {
        const auto *own = dynamic_cast<const Exception *>(&e);
        const QString message = own ? own->message() : QString::fromUtf8(e.what());
        throw Exception(QStringLiteral("uParams.VariableTo: Error at reading a variable of package \"%1.%2\"\n%3")
                            .arg(package->Name(), variableName, message.trimmed()));
    }
}
