#include "uSelectServ.h"

#include "uPickerFields.h"

#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "vcl/DBGrids.h"

void TSelectServ::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetCaption(QStringLiteral("Выбор услуг"));
    OraQuery1->SetSQL({QStringLiteral("SELECT '-' AS RCHECK, SRV.*"), QStringLiteral("FROM &shema.V_QEL_SERVICE SRV"),
                       QStringLiteral("WHERE activnost=1 "), QStringLiteral("&ORDER &FIELD")});
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID"));
    AddCalcTextField(OraQuery1, QStringLiteral("Caption"), 100);
    OraQuery1->OnCalcFields = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("Caption"))->SetAsString(BracketCaption(ds, QStringLiteral("ID"), QStringLiteral("NAME")));
    });
    OraQuery1->AfterOpen = TEvent<TDataSet *>(this, [this](TDataSet *ds) {
        ShowOnlyFields(ds, {{QStringLiteral("RCHECK"), QStringLiteral("Выбор")},
                            {QStringLiteral("Caption"), QStringLiteral("[№ Услуги] Название")},
                            {QStringLiteral("MEASUREMENT"), QStringLiteral("Ед. измерения")}});
        TField *mark = ds->FieldByName(QStringLiteral("RCHECK"));
        mark->SetVisible(FMultiSelect);
        // The mark column as narrow as the window base makes it ("В отчет");
        // the query's text constant would make it as wide as a name.
        mark->SetDisplayWidth(7);
        // The name and the unit share the window's width: a name column as
        // wide as the hundred-character caption pushed the unit off screen.
        ds->FieldByName(QStringLiteral("Caption"))->SetDisplayWidth(40);
        ds->FieldByName(QStringLiteral("MEASUREMENT"))->SetDisplayWidth(10);
        // The columns in the order given: mark, "[№ Услуги] Название", unit.
        // The calculated caption comes last among the query's fields.
        ds->FieldByName(QStringLiteral("Caption"))->SetIndex(mark->Index() + 1);
    });
    DBGrid1 = AddPickerGrid(this, "DBGrid1", QStringLiteral("Услуги"));
}

void TSelectServ::FormShow(QObject *sender)
{
    TSelectBaseFrm::FormShow(sender);
    ShapeSingleMode(this);
    if (FMultiSelect)
        BindMarking();
}

// The query makes its RCHECK field only when it opens, after the window's
// grid set-up has looked for it, so the grid got no marking handlers there.
// They are given here, once the mark column shows: a click on a mark cell and
// Space toggle the row; a double click toggles its row once, wherever it
// lands (on the mark cell its first click has done so already).
void TSelectServ::BindMarking()
{
    if (!DBGrid1->OnKeyDown)
        DBGrid1->OnKeyDown = TKeyEvent(this, [this](QObject *s, quint16 &key, TShiftState shift) { GridKeyDown(s, key, shift); });
    if (!DBGrid1->OnCellClick)
        DBGrid1->OnCellClick = TDBGridClickEvent(this, [this](TColumn *column) {
            if (column && column->Field() && HasRecords())
                DoCheckIfNeed(column->Field());
        });
    if (!DBGrid1->OnDblClick)
        DBGrid1->OnDblClick = TNotifyEvent(this, [this](QObject *) {
            const TField *field = DBGrid1->SelectedField();
            const bool onMark = field && field->FieldName().compare(RCheckFld(), Qt::CaseInsensitive) == 0;
            if (!onMark && HasRecords())
                SetRCheck(Query());
        });
}
