/*
 * Builds the service-terminal picker on the base window. Its query lists chosen columns of
 * V_QEL_SRVTERMINAL ordered by emitent, point of service and terminal, and the grid shows four of
 * them. A bottom panel holds two read-only memos on the same data source, which show the
 * point-of-service name and address of the current row. GetDBItem turns the current row into a
 * seven-part item.
 */
#include "uSelectTRM.h"

#include "uPickerFields.h"

#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"

void TSelectTRM::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetCaption(QStringLiteral("Выбор терминалов"));
    QStringList sql{QStringLiteral("SELECT '-' AS RCHECK,")};
    // Each column becomes a line such as `       TRM."ID", ` ending in a comma. FIELD_FOR_FIND,
    // added after the loop without a comma, closes the select list.
    for (const char *column : {"\"ID\"", "\"NAME\"", "FULLNAME", "EMITENT_ID", "FILIAL_ID", "ID_POS", "POS_NAME",
                               "POSFULLNAME", "POS_ADDRESS", "PHONE", "DATEOF", "DATEOFINKAS"})
        sql << QStringLiteral("       TRM.%1, ").arg(QLatin1String(column));
    sql << QStringLiteral("       TRM.FIELD_FOR_FIND  ") << QStringLiteral("FROM &shema.V_QEL_SRVTERMINAL TRM")
        << QStringLiteral("&ORDER &FIELD");
    OraQuery1->SetSQL(sql);
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("EMITENT_ID, ID_POS, ID"));
    OraQuery1->AfterOpen = TEvent<TDataSet *>(this, [this](TDataSet *ds) {
        // No calculated caption is added here. The view's own FULLNAME column is shown under the
        // bracketed header, and GetDBItem also uses it as the item's caption.
        ShowOnlyFields(ds, {{QStringLiteral("RCHECK"), QStringLiteral("Выбрать")},
                            {QStringLiteral("FULLNAME"), QStringLiteral("[№ Эмитента,Филиала,Терминала] Название")},
                            {QStringLiteral("PHONE"), QStringLiteral("Телефон")},
                            {QStringLiteral("DATEOF"), QStringLiteral("Дата установки")}});
        ds->FieldByName(QStringLiteral("RCHECK"))->SetVisible(FMultiSelect);
    });

    PanelPlace = Named(new TPanel(this, this), "PanelPlace");
    PanelPlace->SetAlign(alBottom);
    PanelPlace->SetHeight(90);
    PanelPlace->SetCaption(QString());
    auto *title = Named(new TPanel(this, PanelPlace), "PanelPlaceCaption");
    title->SetAlign(alTop);
    title->SetHeight(20);
    title->SetCaption(QStringLiteral("Место установки"));
    // Inside the panel, the 20-pixel title and the 32-pixel memo stack at the top, and the address
    // memo fills the rest. Both memos follow the grid's current row through DataSource1.
    POSFULLNAME = Named(new TDBMemo(this, PanelPlace), "POSFULLNAME");
    POSFULLNAME->SetAlign(alTop);
    POSFULLNAME->SetHeight(32);
    POSFULLNAME->SetHint(QStringLiteral("ТО"));
    POSFULLNAME->SetReadOnly(true);
    POSFULLNAME->SetDataSource(DataSource1);
    POSFULLNAME->SetDataField(QStringLiteral("POSFULLNAME"));
    POS_ADDRESS = Named(new TDBMemo(this, PanelPlace), "POS_ADDRESS");
    POS_ADDRESS->SetAlign(alClient);
    POS_ADDRESS->SetHint(QStringLiteral("Адрес"));
    POS_ADDRESS->SetReadOnly(true);
    POS_ADDRESS->SetDataSource(DataSource1);
    POS_ADDRESS->SetDataField(QStringLiteral("POS_ADDRESS"));

    // The grid is aligned alClient, so it fills the space that the 90-pixel bottom panel leaves.
    DBGridTRM = Named(new TDBGrid(this, this), "DBGridTRM");
    DBGridTRM->SetAlign(alClient);
    DBGridTRM->SetHint(QStringLiteral("Терминалы"));
    DBGridTRM->SetDataSource(DataSource1);
}

void TSelectTRM::FormShow(QObject *sender)
{
    TSelectBaseFrm::FormShow(sender);
    ShapePickerGrid(this, DBGridTRM);
}

std::unique_ptr<TDBItem> TSelectTRM::GetDBItem()
{
    TDataSet *q = Query();
    const auto field = [q](const char *name) { return q->FieldByName(QLatin1String(name)); };
    // ID_POS goes in fourth, as a float, and POSFULLNAME sixth, between the terminal's own name
    // and FIELD_FOR_FIND.
    const QVariantList ids{field("ID")->AsInteger(),      field("EMITENT_ID")->AsInteger(),
                           field("FILIAL_ID")->AsInteger(), field("ID_POS")->AsFloat(),
                           field("NAME")->AsString(),      field("POSFULLNAME")->AsString(),
                           field("FIELD_FOR_FIND")->AsString()};
    return std::make_unique<TDBItem>(QVariant(ids), field("FIELD_FOR_FIND")->AsString(), field("FULLNAME")->AsString(),
                                     field("NAME")->AsString());
}
