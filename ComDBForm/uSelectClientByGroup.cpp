/*
 * Picker of client groups: OraQuery1 lists the groups for a WHO, and V_ITEM lists the clients of
 * the current group through the master source DataSource1. Two grids show groups and clients side
 * by side. In single mode AppendList yields the current group as one item; in multi mode
 * WalkMarkedRows calls it once per marked group and it yields that group's clients. The Replace
 * button closes with OK like OkBtn and also sets m_replace, which callers read through
 * ReplaceMode.
 */
#include "uSelectClientByGroup.h"

#include "uPickerFields.h"

#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/Buttons.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"

void TSelectClientByGroup::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetCaption(QStringLiteral("Выбор клиентов по группам"));
    SetClientSize(700, 420);
    // The shema, ORDER and FIELD macros are filled in before the query runs, and pWHO is a
    // parameter. The groups are ordered by ID.
    OraQuery1->SetSQL({QStringLiteral("SELECT '-' AS RCHECK, G.* FROM &shema.v_group G"),
                       QStringLiteral("where G.Who=: pWHO "), QStringLiteral("&ORDER &FIELD"), QString()});
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID"));
    // Caption is a calculated column of up to 100 characters, built by BracketCaption from ID and
    // NAME.
    AddCalcTextField(OraQuery1, QStringLiteral("Caption"), 100);
    OraQuery1->OnCalcFields = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("Caption"))->SetAsString(BracketCaption(ds, QStringLiteral("ID"), QStringLiteral("NAME")));
    });
    OraQuery1->AfterOpen = TEvent<TDataSet *>(this, [this](TDataSet *ds) {
        ShowOnlyFields(ds, {{QStringLiteral("RCHECK"), QStringLiteral("В отчет")},
                            {QStringLiteral("Caption"), QStringLiteral("[№ группы] Название")}});
        // The mark column is shown only in multi mode, and it is re-evaluated on each open.
        ds->FieldByName(QStringLiteral("RCHECK"))->SetVisible(FMultiSelect);
    });

    V_ITEM = Named(new TOraQuery(this), "V_ITEM");
    V_ITEM->SetSession(MainSession);
    // The :ID and :WHO parameters of V_ITEM are filled from the current group, both by the master
    // link and by AppendList.
    V_ITEM->SetSQL({QStringLiteral("SELECT * FROM &shema.V_GRPCLIENT"),
                    QStringLiteral("WHERE ID_GROUP = :ID AND WHO = :WHO"), QStringLiteral("&ORDER &FIELD")});
    V_ITEM->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    V_ITEM->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("NAME"));
    AddCalcTextField(V_ITEM, QStringLiteral("Caption"), 100);
    V_ITEM->OnCalcFields = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("Caption"))->SetAsString(BracketCaption(ds, QStringLiteral("ID"), QStringLiteral("NAME")));
    });
    V_ITEM->AfterOpen = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        ShowOnlyFields(ds, {{QStringLiteral("Caption"), QStringLiteral("[№ Клиента] Название")},
                            {QStringLiteral("ADRESS"), QStringLiteral("Адрес")},
                            {QStringLiteral("PASPORT"), QStringLiteral("Паспорт")},
                            {QStringLiteral("DOGOVOR"), QStringLiteral("Договор")},
                            {QStringLiteral("INN"), QStringLiteral("ИНН")},
                            {QStringLiteral("OKPO"), QStringLiteral("ОКПО")}});
    });
    // The members of the current group: its ID and kind fill the parameters.
    V_ITEM->SetMasterSource(DataSource1);
    // Chaining keeps the field setup above and adds opening V_ITEM, so the clients of the first
    // group load with the groups.
    OraQuery1->AfterOpen = OraQuery1->AfterOpen.Chained(TEvent<TDataSet *>(this, [this](TDataSet *) {
        if (!V_ITEM->Active())
            V_ITEM->Open();
    }));
    DataSource2 = Named(new TDataSource(this), "DataSource2");
    DataSource2->SetDataSet(V_ITEM);

    DBGrid1 = Named(new TDBGrid(this, this), "DBGrid1");
    DBGrid1->SetAlign(alLeft);
    DBGrid1->SetWidth(300);
    DBGrid1->SetHint(QStringLiteral("Группы клиентов"));
    DBGrid1->SetDataSource(DataSource1);
    DBGrid2 = Named(new TDBGrid(this, this), "DBGrid2");
    DBGrid2->SetAlign(alClient);
    DBGrid2->SetHint(QStringLiteral("Клиенты"));
    DBGrid2->SetDataSource(DataSource2);

    OkBtn->SetCaption(QStringLiteral("Добавить"));
    OkBtn->SetHint(QStringLiteral("Добавить выбранные данные"));
    btnReplace = Named(new TBitBtn(this, Panel1), "btnReplace");
    btnReplace->SetCaption(QStringLiteral("Заменить"));
    btnReplace->SetHint(QStringLiteral("Заменить выбранными данными"));
    // btnReplace closes with OK like OkBtn. m_replace is only ever set to true here, and
    // SetReplaceMode can reset it.
    btnReplace->SetModalResult(mrOk);
    btnReplace->SetBounds(250, 8, 100, 30);
    btnReplace->OnClick = TNotifyEvent(this, [this](QObject *) { m_replace = true; });
}

void TSelectClientByGroup::SetReplaceVisible(bool visible)
{
    btnReplace->SetVisible(visible);
}

void TSelectClientByGroup::AppendList(TDBItemList *list)
{
    TDataSet *groups = Query();
    if (!FMultiSelect) {
        // The group ID is wrapped in a one-element QVariantList for the TDBItem constructor, and
        // the item is captioned with the calculated Caption.
        list->Add(std::make_unique<TDBItem>(QVariant(QVariantList{groups->FieldByName(QStringLiteral("ID"))->AsInteger()}),
                                            groups->FieldByName(QStringLiteral("Caption"))->AsString()));
        return;
    }
    // V_ITEM is closed so the new parameter values take effect when it reopens.
    V_ITEM->Close();
    V_ITEM->ParamByName(QStringLiteral("ID")).SetValue(groups->FieldByName(QStringLiteral("ID"))->AsVariant());
    V_ITEM->ParamByName(QStringLiteral("WHO")).SetValue(groups->FieldByName(QStringLiteral("WHO"))->AsVariant());
    V_ITEM->Open();
    // Example: two marked groups with 3 and 2 clients give 5 items. A client in both groups is
    // added once per group.
    for (V_ITEM->First(); !V_ITEM->Eof(); V_ITEM->Next())
        list->Add(std::make_unique<TDBItem>(QVariant(QVariantList{V_ITEM->FieldByName(QStringLiteral("ID"))->AsInteger()}),
                                            V_ITEM->FieldByName(QStringLiteral("Caption"))->AsString()));
}

void TSelectClientByGroup::GridReport()
{
    // With the group grid focused, the report covers the groups with their clients; otherwise the
    // base report runs.
    if (DBGrid1->Focused())
        GridReportMasterDetail(DBGrid1, DBGrid2);
    else
        TSelectBaseFrm::GridReport();
}
