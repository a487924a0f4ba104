// The end-to-end test deliverable: a report main window over the clients of
// the schema (V_QEL_CLIENT) with two stand-in report modules that write the
// marked clients into workbooks. Its e-mail records take the SMTP server
// from Settings.ini ([E-MAIL] Srv, Port), as the regional main window takes
// them from the parameters module. Built twice (CLIENTS_SERVICE_VARIANT 1
// and 2) with other ids, for two such deliverables in one host.

#include "ClientListReport.h"

#include "uDecoratedMainBaseForm1.h"
#include "uINIConfig.h"
#include "uServiceFrame.h"

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"
#include "rtl/IniFile.h"

namespace {

#if CLIENTS_SERVICE_VARIANT == 1
const char *const ServiceIds[] = {"6A0C3F51-2B7E-4D0A-9C11-0E5F3D2A7B04", nullptr};
const TServiceAttrRecord ServiceAttrs[] = {{"Отчеты по клиентам (проверка)", "Отчеты по клиентам (проверка)", "ICON1"}};
const TServiceTable ServiceTable{ServiceIds, ServiceAttrs, "QelTestClients"};
#else
const char *const ServiceIds[] = {"6A0C3F51-2B7E-4D0A-9C11-0E5F3D2A7B05", nullptr};
const TServiceAttrRecord ServiceAttrs[] = {{"Отчеты по клиентам 2", "Отчеты по клиентам 2", "ICON1"}};
const TServiceTable ServiceTable{ServiceIds, ServiceAttrs, "QelTestClients2"};
#endif

const TReportDecl Reports[] = {
    {"0F3C2B10-7E4A-4C55-9D0E-1A2B3C4D5E01", "Список клиентов", "Список выбранных клиентов"},
    {"0F3C2B10-7E4A-4C55-9D0E-1A2B3C4D5E02", "Адреса клиентов", "Адреса выбранных клиентов"},
    {nullptr, nullptr, nullptr},
};

const QStringList kObjectFields{QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("E_MAIL")};

class TClientsTestForm : public TDecoratedMainBaseForm_1 {
public:
    using TDecoratedMainBaseForm_1::TDecoratedMainBaseForm_1;

protected:
    void CreateComponents() override
    {
        TDecoratedMainBaseForm_1::CreateComponents();
        OraQuery1->SetSQL({QStringLiteral("SELECT '-' AS RCHECK, C.ID, C.NAME, C.E_MAIL, C.ROWID_QUERY"),
                           QStringLiteral("  FROM &Shema.V_QEL_CLIENT C"), QStringLiteral("&ORDER &FIELD")});
        OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
        OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("C.ID"));
        auto *source = new TDataSource(this);
        source->SetName(QStringLiteral("dsClients"));
        source->SetDataSet(OraQuery1);
        auto *grid = new TDBGrid(this, TabSheet1);
        grid->SetName(QStringLiteral("DBGrid1"));
        grid->SetHint(QStringLiteral("Клиенты"));
        grid->SetAlign(alClient);
        grid->SetDataSource(source);
        m_current = new TClientDataSet(this);
        m_current->SetName(QStringLiteral("cdsCurrentClient"));
        m_current->FieldDefs().Add(QStringLiteral("ID"), ftFloat);
        m_current->FieldDefs().Add(QStringLiteral("NAME"), ftString, 100);
        m_current->FieldDefs().Add(QStringLiteral("E_MAIL"), ftString, 100);
    }

    void FormCreate(QObject *sender) override
    {
        TDecoratedMainBaseForm_1::FormCreate(sender);
        SetReportItems(Reports, 2, false);
        SetEMailModeAllowed(true);
        // Open before the grids are set up, so that the grid finds its mark column.
        OraQuery1->Open();
    }

    // Mode 0: the current client alone; mode 1: the main query (filtered to
    // the marked rows by the run loop).
    TDataSet *GetObjectsDataSet(TDataSet *query, int mode) override
    {
        if (mode != 0)
            return query;
        m_current->CreateDataSet();
        QVariantList values;
        for (const QString &field : kObjectFields)
            values << query->FieldByName(field)->AsVariant();
        m_current->AppendRecord(values);
        return m_current;
    }

    void FormReport(TRepCaptionItem *item, IExlReportModulePtr &report) override
    {
        const TReportObject *object = ReportObject(item->ItemIndex);
        auto *module = new TClientListReport(item->Name, object ? object->Title : item->Caption);
        report = IExlReportModulePtr(module);
        module->SetDataSet(ObjectsDataSet());
        module->SetPeriod(GetBeginDate(), GetEndDate());
        module->Prepare();
    }

    void PrepareByEmail() override
    {
        TDecoratedMainBaseForm_1::PrepareByEmail();
        const TIniFile &ini = GetSettingsIni();
        SMTPConnectInfo().Host = ini.ReadString(QStringLiteral("E-MAIL"), QStringLiteral("Srv"), QStringLiteral("127.0.0.1"));
        SMTPConnectInfo().Port = ini.ReadInteger(QStringLiteral("E-MAIL"), QStringLiteral("Port"), 25);
        SMTPConnectInfo().Mailer = QStringLiteral("Vardel");
        EMailMessageComInfo().FromAddress = QStringLiteral("reports@qel.example");
        EMailMessageComInfo().SenderName = QStringLiteral("Отдел отчётов");
        EMailMessageToInfo().Subject = QStringLiteral("Отчёты по клиентам");
        EMailMessageToInfo().Body = QStringLiteral("Отчёты во вложении.");
    }

private:
    TClientDataSet *m_current = nullptr;
};

} // namespace

QEL_SERVICE_FRAME(ServiceTable, TClientsTestForm)
