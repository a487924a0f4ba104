#include "uOraFunctions.h"

#include "uComFunctions.h"

#include "Pelmora/Pelmora.h"
#include "ora/OraDataSet.h"
#include "ora/OraErrorHandler.h"
#include "ora/OraPackage.h"
#include "ora/OraSession.h"
#include "ora/OraStoredProc.h"
#include "rtl/Exception.h"
#include "vcl/Component.h"

namespace {

const QString kShemaMacro = QStringLiteral("Shema");

// The Tag of a server component (theirs is not a property the generic
// reader sees), or of any other component.
qint64 TagOf(const QObject *component)
{
    if (InheritsFromClassName(component, QStringLiteral("TOraDataSet")))
        return static_cast<const TOraDataSet *>(component)->Tag();
    if (InheritsFromClassName(component, QStringLiteral("TOraPackage")))
        return static_cast<const TOraPackage *>(component)->Tag();
    if (InheritsFromClassName(component, QStringLiteral("TOraErrorHandler")))
        return static_cast<const TOraErrorHandler *>(component)->Tag();
    return ComponentTag(component);
}

void SetQueryShema(TOraDataSet *query, const QString &schema)
{
    try {
        query->MacroByName(kShemaMacro).SetValue(schema);
    } catch (const Exception &e) {
        KindMsgBox(QStringLiteral("Component: %1:\n%2").arg(query->objectName(), UserLangErrorText(e.message()).trimmed()), 1);
    }
}

void SetStoredProcShema(TOraStoredProc *proc, const QString &schema)
{
    QString name = proc->StoredProcName();
    fSetShemaName(name, schema);
    if (name == proc->StoredProcName())
        return;
    try {
        const TOraParams saved = proc->Params();
        proc->SetStoredProcName(name);
        proc->Params() = saved;
    } catch (const Exception &e) {
        MsgBox(proc->StoredProcName() + QStringLiteral(": ") + UserLangErrorText(e.message()).trimmed(),
               QStringLiteral("Conversion  of parameters"), 1);
    }
}

} // namespace

void fSetShemaName(QString &objectName, const QString &schema)
{
    const qsizetype point = objectName.indexOf(QLatin1Char('.'));
    if (point < 0)
        throw Exception(QStringLiteral("uOraFunctions.fSetShemaName: Symbol \".\" is not found in \"%1\"").arg(objectName));
    objectName = schema + objectName.mid(point);
}

void SetOraSession(QObject *owner, TOraSession *session)
{
    for (QObject *component : ComponentsOf(owner)) {
        if (InheritsFromClassName(component, QStringLiteral("TOraDataSet")))
            static_cast<TOraDataSet *>(component)->SetSession(session);
        else if (InheritsFromClassName(component, QStringLiteral("TOraPackage")))
            static_cast<TOraPackage *>(component)->SetSession(session);
        else if (InheritsFromClassName(component, QStringLiteral("TOraErrorHandler")))
            static_cast<TOraErrorHandler *>(component)->SetSession(session);
    }
}

void SetComponentShema(QObject *component, const QString &schema)
{
    if (!component || TagOf(component) != 0)
        return;
    if (InheritsFromClassName(component, QStringLiteral("TOraStoredProc"))) {
        SetStoredProcShema(static_cast<TOraStoredProc *>(component), schema);
    } else if (InheritsFromClassName(component, QStringLiteral("TOraQuery"))
               || InheritsFromClassName(component, QStringLiteral("TSmartQuery"))) {
        SetQueryShema(static_cast<TOraDataSet *>(component), schema);
    } else if (InheritsFromClassName(component, QStringLiteral("TOraPackage"))) {
        auto *package = static_cast<TOraPackage *>(component);
        QString name = package->PackageName();
        fSetShemaName(name, schema);
        package->SetPackageName(name);
    }
}

void fSetShema(QObject *owner, const QString &schema)
{
    if (schema.isEmpty()) {
        KindMsgBox(QStringLiteral("uOraFunctions.fSetShema: \nSchema is not define"), 1);
        return;
    }
    for (QObject *component : ComponentsOf(owner)) {
        try {
            SetComponentShema(component, schema);
        } catch (Exception &e) {
            // The same exception goes on, the component named in front.
            e.setMessage(component->objectName() + QStringLiteral(": ") + e.message());
            throw;
        }
    }
}
