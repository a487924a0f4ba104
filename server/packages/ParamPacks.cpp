// PARAM_PACK and PC_PARAM_PACK (currency, digits, emitent, main service, client
// details), QEL_PARAM_PACK (service parameters, constants, SAVE_PARAM),
// MENUPACK.GET_ACTIVE_RIGHTS_REP and the functions GET_USER and REQUEST.

#include "server/ServerPackages.h"
#include "server/packages/PackageUtil.h"

namespace ServerPkg {
namespace {

QVariant SettingOrFail(TOraCall &call, const QString &name)
{
    const QVariant value = Setting(call, name);
    if (value.isNull())
        call.Fail(QStringLiteral("%1: the setting %2 is missing").arg(call.ProcName(), name));
    return value;
}

void RegisterParamPack(const QString &pack)
{
    auto &r = TOraProcRegistry::Instance();
    r.Register(TProcDecl::PureFunction(pack, QStringLiteral("GET_MAIN_MES"), TOraDataType::String, {},
                                   [](TOraCall &call) { call.SetResult(SettingOrFail(call, QStringLiteral("MAIN_MES"))); }));
    // The small unit of the main currency ("коп" unless the setting MAIN_SML_MES names another).
    r.Register(TProcDecl::PureFunction(pack, QStringLiteral("GET_MAIN_smlMES"), TOraDataType::String, {}, [](TOraCall &call) {
        const QVariant unit = Setting(call, QStringLiteral("MAIN_SML_MES"));
        call.SetResult(unit.isNull() ? QStringLiteral("коп") : unit.toString());
    }));
    for (const char *digits : {"DIGITS_AFTER_POINT_AMOUNT", "DIGITS_AFTER_POINT_CURRENCY", "DIGITS_AFTER_POINT_COST"}) {
        const QString name = QLatin1String(digits);
        r.RegisterVariable(pack, name, TOraDataType::Integer,
                           [name](TOraCall &call) { return QVariant(SettingOrFail(call, name).toInt()); });
    }
    // The own emitent's firm: one row.
    r.Register(TProcDecl::Function(
        pack, QStringLiteral("INF_EMITENT"), TOraDataType::Cursor, {}, [](TOraCall &call) {
            call.SetResultCursor(call.Query(QStringLiteral(
                "SELECT F.ID AS ID_FIRMY, F.NAME AS FIRM_NAME, E.ID AS EMITENT, E.MARK, F.INN, F.KPP, F.COUNTRY, "
                "       F.CITY, F.ADDRESS AS ADRESS, F.OKPO, F.MANAGER, F.MANAGER_RP, F.MNG_JOB AS MGR_JOBTITLE, "
                "       F.MNG_JOB_RP AS MGR_JOBTITLE_RP, E.NAME AS EMITENT_NAME "
                "  FROM EMITENT E JOIN FIRM F ON F.ID = E.ID_FIRM "
                " WHERE E.ID = (SELECT CAST(VALUE AS INTEGER) FROM SRV_PARAM WHERE NAME = 'MY_EMITENT')")));
        }));
    r.Register(TProcDecl::Function(
        pack, QStringLiteral("MAIN_SERVICE"), TOraDataType::Cursor, {}, [](TOraCall &call) {
            call.SetResultCursor(call.Query(QStringLiteral(
                "SELECT S.ID, S.NAME AS NAZVANIE_USLUGI, S.MEASUREMENT AS ED_IZMERENIYA, S.NDS "
                "  FROM SERVICE S WHERE S.ID = (SELECT CAST(VALUE AS INTEGER) FROM SRV_PARAM WHERE NAME = 'MAIN_SERVICE_ID')")));
        }));
    // Bank details and manager of a client firm (or of the firm of a group of points of service).
    r.Register(TProcDecl::Function(
        pack, QStringLiteral("INF_OF_CLIENT"), TOraDataType::Cursor,
        {In(QStringLiteral("P_CLIENT_ID"), TOraDataType::Float), In(QStringLiteral("P_WHO"), TOraDataType::Float),
         In(QStringLiteral("P_ANOTHER_IS_BUYER"), TOraDataType::Float)},
        [](TOraCall &call) {
            call.SetResultCursor(call.Query(
                QStringLiteral("SELECT F.ID AS ID_FIRMY, F.NAME AS FIRM_NAME, F.SETT_ACC AS CLIENT_SETT_ACC, "
                               "       F.BANK_NAME AS CLIENT_BANK_NAME, F.CORR_ACC AS CLIENT_CORR_ACC, F.BIK AS CLIENT_BIK, "
                               "       F.INN, F.KPP, F.OKPO, F.ADDRESS, F.MANAGER, F.MNG_JOB, F.MNG_DGVR, F.MNG_JOB_RP, "
                               "       F.MANAGER_RP "
                               "  FROM FIRM F WHERE F.ID = ?"),
                {call.In(QStringLiteral("P_CLIENT_ID"))}));
        }));
}

QVariant UserValue(TOraCall &call, const QString &column)
{
    return call.Scalar(QStringLiteral("SELECT %1 FROM SRV_USER WHERE USER_NAME = ?").arg(column), {call.UserName()});
}

QVariant FirmValue(TOraCall &call, const QString &column)
{
    return call.Scalar(
        QStringLiteral("SELECT %1 FROM FIRM WHERE ID = (SELECT CAST(VALUE AS INTEGER) FROM SRV_PARAM WHERE NAME = 'FIRM_ID')")
            .arg(column));
}

// The e-mail parameters that SAVE_PARAM may write.
const QStringList kSavedParams = {QStringLiteral("FIRM_OF_EML"), QStringLiteral("USER_OF_EML"),
                                  QStringLiteral("EML_FIRM_NAME"), QStringLiteral("EML_USER_NAME")};

void SaveParam(TOraCall &call)
{
    const QString name = call.In(QStringLiteral("PNAME")).toString().trimmed().toUpper();
    if (!kSavedParams.contains(name))
        call.Fail(QStringLiteral("QEL_PARAM_PACK.SAVE_PARAM: the parameter \"%1\" cannot be saved").arg(name));
    QVariant value = call.In(QStringLiteral("PVALUE"));
    if (value.typeId() == QMetaType::Bool)
        value = value.toBool() ? 1 : 0;
    call.Exec(QStringLiteral("INSERT INTO SRV_PARAM (NAME, VALUE) VALUES (?, ?) "
                             "ON CONFLICT(NAME) DO UPDATE SET VALUE = excluded.VALUE"),
              {name, value.isNull() ? QVariant() : QVariant(value.toString())});
}

void RegisterQelParamPack()
{
    auto &r = TOraProcRegistry::Instance();
    const QString pack = QStringLiteral("QEL_PARAM_PACK");
    r.RegisterVariable(pack, QStringLiteral("USER_ID"), TOraDataType::Float, [](TOraCall &call) {
        const QVariant id = UserValue(call, QStringLiteral("USER_ID"));
        return id.isNull() ? QVariant(0.0) : QVariant(id.toDouble());
    });
    r.RegisterVariable(pack, QStringLiteral("USER_NAME"), TOraDataType::String,
                       [](TOraCall &call) { return QVariant(call.UserName()); });
    r.RegisterVariable(pack, QStringLiteral("MY_EMITENT"), TOraDataType::Integer,
                       [](TOraCall &call) { return QVariant(SettingOrFail(call, QStringLiteral("MY_EMITENT")).toInt()); });
    r.RegisterVariable(pack, QStringLiteral("MY_FILIAL"), TOraDataType::Integer,
                       [](TOraCall &call) { return QVariant(SettingOrFail(call, QStringLiteral("MY_FILIAL")).toInt()); });
    r.RegisterVariable(pack, QStringLiteral("EMITENT_NAME"), TOraDataType::String, [](TOraCall &call) {
        return call.Scalar(QStringLiteral("SELECT NAME FROM EMITENT WHERE ID = "
                                          "(SELECT CAST(VALUE AS INTEGER) FROM SRV_PARAM WHERE NAME = 'MY_EMITENT')"));
    });
    for (const QString &name : kSavedParams) {
        const bool flag = name.endsWith(QLatin1String("_OF_EML"));
        r.RegisterVariable(pack, name, flag ? TOraDataType::Integer : TOraDataType::String, [name, flag](TOraCall &call) {
            const QVariant value = Setting(call, name);
            return flag ? QVariant(value.toInt()) : QVariant(value.toString());
        });
    }
    r.RegisterVariable(pack, QStringLiteral("FIRM_ID"), TOraDataType::Float,
                       [](TOraCall &call) { return QVariant(SettingOrFail(call, QStringLiteral("FIRM_ID")).toDouble()); });
    const QList<QPair<QString, QString>> firmColumns = {{QStringLiteral("FIRM_NAME"), QStringLiteral("NAME")},
                                                       {QStringLiteral("FIRM_INN"), QStringLiteral("INN")},
                                                       {QStringLiteral("FIRM_OKPO"), QStringLiteral("OKPO")},
                                                       {QStringLiteral("FIRM_KPP"), QStringLiteral("KPP")},
                                                       {QStringLiteral("FIRM_ADDRESS"), QStringLiteral("ADDRESS")}};
    for (const auto &[variable, column] : firmColumns)
        r.RegisterVariable(pack, variable, TOraDataType::String,
                           [column](TOraCall &call) { return QVariant(FirmValue(call, column).toString()); });
    for (const char *setting : {"CURRENCY_MEASURE", "CURRENCY_NAME"}) {
        const QString name = QLatin1String(setting);
        r.RegisterVariable(pack, name, TOraDataType::String,
                           [name](TOraCall &call) { return QVariant(Setting(call, name).toString()); });
    }
    // Constants: scopes of emitents and filials, data types of the lists.
    const QList<QPair<QString, QString>> constants = {
        {QStringLiteral("ALL_EM"), QStringLiteral("1")},  {QStringLiteral("ALL_EXT"), QStringLiteral("2")},
        {QStringLiteral("INT_EM"), QStringLiteral("3")},  {QStringLiteral("EXT_EM"), QStringLiteral("4")},
        {QStringLiteral("EXT_FIL"), QStringLiteral("5")}, {QStringLiteral("INT_FIL"), QStringLiteral("6")},
        {QStringLiteral("dtCLIENT"), ServerConst::dtCLIENT}, {QStringLiteral("dtSERVICE"), ServerConst::dtSERVICE},
        {QStringLiteral("dtPOS"), ServerConst::dtPOS},       {QStringLiteral("dtGRPOS"), ServerConst::dtGRPOS},
        {QStringLiteral("dtCARD"), ServerConst::dtCARD},     {QStringLiteral("dtSHEM"), ServerConst::dtSHEM},
        {QStringLiteral("dtQUESTIONS"), ServerConst::dtQUESTIONS}};
    for (const auto &[name, value] : constants)
        r.RegisterVariable(pack, name, TOraDataType::String, QVariant(value));
    r.Register({pack, QStringLiteral("SAVE_PARAM"),
                {In(QStringLiteral("PNAME"), TOraDataType::String), In(QStringLiteral("PVALUE"), TOraDataType::String)},
                SaveParam});
}

// '1' when the schema has the object: REQUEST('OBJECT', 'PACKAGE' | 'FUNCTION' | 'PROCEDURE', name, NULL).
QString RequestObject(const QString &what, const QString &kind, const QString &name)
{
    if (what.compare(QLatin1String("OBJECT"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("0");
    const auto &r = TOraProcRegistry::Instance();
    if (kind.compare(QLatin1String("PACKAGE"), Qt::CaseInsensitive) == 0)
        return r.HasPackage(name) ? QStringLiteral("1") : QStringLiteral("0");
    const QString package = name.section(QLatin1Char('.'), 0, -2);
    const QString proc = name.section(QLatin1Char('.'), -1);
    return r.Find(package, proc) ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void RegisterParamPacks()
{
    RegisterParamPack(QStringLiteral("PARAM_PACK"));
    RegisterParamPack(QStringLiteral("PC_PARAM_PACK"));
    RegisterQelParamPack();

    auto &r = TOraProcRegistry::Instance();
    // 1 when the user may run the report (no row in SRV_REPORT_RIGHTS that turns it off), else 0.
    r.Register(TProcDecl::PureFunction(
        QStringLiteral("MENUPACK"), QStringLiteral("GET_ACTIVE_RIGHTS_REP"), TOraDataType::Float,
        {In(QStringLiteral("PREPORT_NAME"), TOraDataType::String)}, [](TOraCall &call) {
            const QVariant active = call.Scalar(
                QStringLiteral("SELECT ACTIVE FROM SRV_REPORT_RIGHTS WHERE USER_NAME = ? AND REPORT_NAME = ?"),
                {call.UserName(), call.In(QStringLiteral("PREPORT_NAME"))});
            call.SetResult(active.isNull() ? 1.0 : (active.toInt() == 1 ? 1.0 : 0.0));
        }));
    // The user's full name, or the login name when the user is not listed.
    r.Register(TProcDecl::PureFunction(QString(), QStringLiteral("GET_USER"), TOraDataType::String, {}, [](TOraCall &call) {
        const QVariant full = UserValue(call, QStringLiteral("FULL_NAME"));
        call.SetResult(full.isNull() ? QVariant(call.UserName()) : full);
    }));
    r.Register(TProcDecl::PureFunction(
        QString(), QStringLiteral("REQUEST"), TOraDataType::String,
        {In(QStringLiteral("P_WHAT"), TOraDataType::String), In(QStringLiteral("P_KIND"), TOraDataType::String),
         In(QStringLiteral("P_NAME"), TOraDataType::String), In(QStringLiteral("P_EXTRA"), TOraDataType::String)},
        [](TOraCall &call) {
            call.SetResult(RequestObject(call.In(QStringLiteral("P_WHAT")).toString(),
                                         call.In(QStringLiteral("P_KIND")).toString(),
                                         call.In(QStringLiteral("P_NAME")).toString()));
        }));
}

} // namespace ServerPkg
