/*
 * Shared body of the by-client turnover reports. Through Layout, a subclass supplies the template
 * sheet, its two procedures and whether rows carry services, and it defines the fields and bands.
 * ProcessItem runs the base item processing with the selected clients' procedure and, when
 * FTotalOfNotSelClient is set, runs it again with the other clients' procedure. GetMainProc hands
 * the base whichever procedure is current. Both fill paths end in Fill, which copies the cursor
 * into DS rows and may add one placeholder when an item yields no row at all. FItemRows, reset
 * once per item, carries the row count across the two passes.
 */
#include "uEXLQelRep_ClientsBase.h"

#include "uItemID.h"
#include "uParams.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"

namespace {

QVariant Item(TDBItem *item, int index)
{
    return item->ID().toList().value(index);
}

// Creates a stored procedure owned by owner and bound to session, named under the fixed package
// prefix.
TOraStoredProc *MakeProc(QObject *owner, TOraSession *session, const QString &component, const QString &proc)
{
    auto *sp = new TOraStoredProc(owner);
    sp->SetName(component);
    sp->SetSession(session);
    sp->SetStoredProcName(QStringLiteral("xxxx.") + proc);
    return sp;
}

} // namespace

void TEXLQelRep_ClientsBase::CreateComponents()
{
    TEXLBaseQelRep_POS::CreateComponents();
    // Layout is resolved once here. DefineFieldsAndBands runs after the report exists and before
    // the two procedures are created.
    const TLayout layout = Layout();
    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_PosRep.xlsx"));
    ExlRep->SetTemplSheet(layout.Sheet);
    ExlRep->Dictionary().Add(QStringLiteral("POS_or_Group"), QString());
    DefineFieldsAndBands();
    SP_Clients = MakeProc(this, MainSession, layout.ClientsComponent, layout.ClientsProc);
    SP_NotSelClients = MakeProc(this, MainSession, layout.NotSelComponent, layout.NotSelProc);
}

void TEXLQelRep_ClientsBase::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_POS::Init();
    ExlRep->SetTemplSheet(Layout().Sheet);
}

void TEXLQelRep_ClientsBase::AddCaptionGroups()
{
    TEXLBaseQelRep_POS::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1F0A);
}

bool TEXLQelRep_ClientsBase::ProcessItem(TDBItem *item)
{
    // The row count is reset once per item, before both passes, so Fill's placeholder rule sees
    // rows added by either pass.
    FItemRows = 0;
    FCurProc = SP_Clients;
    bool result = TEXLBaseQelRep_POS::ProcessItem(item);
    if (FTotalOfNotSelClient) {
        FCurProc = SP_NotSelClients;
        // When both passes run, the second pass's result is the one returned.
        result = TEXLBaseQelRep_POS::ProcessItem(item);
    }
    return result;
}

TCustomOraQuery *TEXLQelRep_ClientsBase::GetMainProc()
{
    // Before the first ProcessItem, FCurProc is null, so the selected clients' procedure is
    // returned.
    return FCurProc ? FCurProc : SP_Clients;
}

void TEXLQelRep_ClientsBase::AddLegendFlags()
{
    TEXLBaseQelRep_POS::AddLegendFlags();
    LegendFlags |= lgClient;
    if (FTotalOfNotSelClient)
        LegendFlags |= lgOwnLines;
}

void TEXLQelRep_ClientsBase::ReadOptions()
{
    TEXLBaseQelRep_POS::ReadOptions();
    FAllowNullPOS = RepParam(QStringLiteral("AllowNullPOS"))->GetAsBoolean();
    AddFieldToDict(QStringLiteral("POS_or_Group"), ResStr(FGroupMode ? rrstr_ToPOSGroup : rrstr_abr_POS));
}

void TEXLQelRep_ClientsBase::GetLegendLines(QStringList &lines)
{
    TEXLBaseQelRep_POS::GetLegendLines(lines);
    lines << ResStr(rstr_EmitentClients) + QStringLiteral(" - [") + ResStr(rstrEmitentNum) + QStringLiteral(", ")
                 + ResStr(rstrFilialNum) + u']';
}

int TEXLQelRep_ClientsBase::ProcParamInt(const QString &name) const
{
    // Returns 0 when there is no current procedure or when it has no parameter with that name.
    const TOraParam *param = FCurProc ? FCurProc->FindParam(name) : nullptr;
    return param ? param->Value().toInt() : 0;
}

// Clients can share a name: a client's heading names its number too, as the
// client lists do. The emitent's other clients' line has no number.
QString TEXLQelRep_ClientsBase::ClientCaption(const QVariant &clientId, const QString &name)
{
    const qint64 id = clientId.toLongLong();
    // Example: id 42 with name N gives "[42] N". An id of -1, 0 or null gives N alone.
    return id > 0 ? QStringLiteral("[%1] %2").arg(id).arg(name) : name;
}

void TEXLQelRep_ClientsBase::Fill(TDBItem *item)
{
    TOraStoredProc *c = FCurProc;
    const bool services = Layout().Services;
    // Emitent and filial numbers come from the current procedure's parameters for a point of
    // service, and are 0 for a group.
    const int emitent = FGroupMode ? 0 : ProcParamInt(QStringLiteral("PID_POS_EMT"));
    const int filial = FGroupMode ? 0 : ProcParamInt(QStringLiteral("PID_POS_FIL"));
    // The search key is the item's element 9 for a group and element 4 for a point of service.
    const QString find = Item(item, FGroupMode ? 9 : 4).toString();
    // Without the second pass, the first pass is the last one; with it, only the other clients'
    // pass counts as last.
    const bool lastPass = !FTotalOfNotSelClient || NotSelPass();
    if (c->IsEmpty()) {
        // One placeholder per item, on its last pass, when no pass added a row.
        if (FAllowNullPOS && lastPass && FItemRows == 0) {
            QVariantList row{Item(item, 0), item->GetCaption(), -1, -1, QStringLiteral("-")};
            if (services)
                row << 0.0 << QString() << 0.0;
            row << 0.0 << 0.0 << 0.0 << emitent << filial << find << QString() << QString() << 0;
            if (services)
                row << QStringLiteral("-");
            DS->AppendRecord(row);
            ++FItemRows;
        }
        return;
    }
    // Optional columns: a procedure without CLIENT_ID or CLIENT_TYPE leaves -1 in that column on
    // every row.
    const bool hasId = c->FindField(QStringLiteral("CLIENT_ID")) != nullptr;
    const bool hasType = c->FindField(QStringLiteral("CLIENT_TYPE")) != nullptr;
    const bool hasAddress = c->FindField(QStringLiteral("ADDRESS")) != nullptr;
    QVariant clientId = -1;
    QVariant clientType = -1;
    const auto f = [c](const char *name) { return c->FieldByName(QLatin1String(name))->Value(); };
    for (c->First(); !c->Eof(); c->Next()) {
        if (hasId)
            clientId = f("CLIENT_ID");
        if (hasType)
            clientType = f("CLIENT_TYPE");
        QString address;
        QString phone;
        if (FClientInfo) {
            if (hasAddress) {
                const TField *field = c->FieldByName(QStringLiteral("ADDRESS"));
                // In group mode without services, a null address stays empty and line breaks are
                // removed; otherwise the text is taken as it is.
                if (!services && FGroupMode) {
                    if (!field->IsNull())
                        address = field->AsString().remove(u'\n');
                } else {
                    address = field->AsString();
                }
            }
            // Phone and fax are read only on the selected clients' pass, so the other clients'
            // line gets none. A fax without a phone leaves the text starting with a space.
            if (!NotSelPass()) {
                phone = c->FieldByName(QStringLiteral("PHONE"))->AsString().trimmed();
                if (!phone.isEmpty())
                    phone = ResStr(rstr_Telephone) + u':' + phone;
                const QString fax = c->FieldByName(QStringLiteral("FAX"))->AsString().trimmed();
                if (!fax.isEmpty())
                    phone += u' ' + ResStr(rstr_Fax) + u':' + fax;
            }
        }
        // The values are positional and follow the dataset's field order. The three service
        // columns and the trailing caption are included only when Layout reports services.
        QVariantList row{Item(item, 0), item->GetCaption(), clientId, clientType, f("CLIENT_NAME")};
        if (services)
            row << f("ID_SERVICE") << f("SERVICE") << f("AMOUNT");
        row << f("BEFORE_SUMPRICE") << f("DISCOUNT") << f("AFTER_SUMPRICE") << emitent << filial << find << address << phone
            << c->FieldByName(QStringLiteral("TRN_COUNT"))->AsInteger();
        if (services)
            row << ClientCaption(clientId, f("CLIENT_NAME").toString());
        DS->AppendRecord(row);
        ++FItemRows;
    }
}

// Point-of-service and group items are filled by the same path.
void TEXLQelRep_ClientsBase::FillDS_Pos(TDBItem *item)
{
    Fill(item);
}

void TEXLQelRep_ClientsBase::FillDS_GrPos(TDBItem *item)
{
    Fill(item);
}
