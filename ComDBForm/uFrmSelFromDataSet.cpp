/*
 * Generic picker over the rows of a caller's SELECT text, which is run through a stored procedure.
 * SelectFromDataSet creates the form, stores the wanted screen point, and calls OpenText to run
 * the text and order the known columns before GetList shows it. Place reuses the stored point on
 * both show and activate. GetDBItem packs the whole current row into the item.
 */
#include "uFrmSelFromDataSet.h"

#include "uOvxResLib.h"
#include "uPickerFields.h"

#include "Pelmora/Pelmora.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraStoredProc.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <QPixmap>

#include <QScopeGuard>

// The window is judged where it would stand at the wanted point, so that
// showing and activating it again keep one place.
QPoint PlaceNearPoint(const QSize &window, const QPoint &wanted, const QSize &screen)
{
    // Example: a 300×200 window wanted at (900, 700) on a 1024×768 screen. 700+200 passes 768, so
    // top = 700−200−16 = 484. 900+300 passes 1024, so left = 900−300−16 = 584.
    const int top = wanted.y() + window.height() > screen.height() ? wanted.y() - window.height() - 16 : wanted.y();
    const int left = wanted.x() + window.width() > screen.width() ? wanted.x() - window.width() - 16 : wanted.x();
    return {left, top};
}

void TFrmSelFromDataSet::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetCaption(QStringLiteral("Выбор объекта"));
    // The form is borderless and keeps its designed position, so only Place moves it.
    SetBorderStyle(bsNone);
    SetPosition(poDesigned);
    Panel2 = Named(new TPanel(this, this), "Panel2");
    Panel2->SetAlign(alBottom);
    Panel2->SetHeight(32);
    Panel2->SetCaption(QString());
    Panel2->SetColor(static_cast<TColor>(0x00DDE3E6));
    Pan_Separator = Named(new TPanel(this, ToolBar3), "Pan_Separator");
    Pan_Separator->SetTag(289);
    Pan_Separator->SetCaption(QString());
    Pan_Separator->SetBevelOuter(bvNone);
    btnApply = Named(new TToolButton(this, ToolBar3), "btnApply");
    btnApply->SetCaption(QStringLiteral("Применить"));
    btnApply->SetHint(QStringLiteral("Применить"));
    btnApply->OnClick = TNotifyEvent(this, [this](QObject *) { SetModalResult(mrOk); });
    btnCancel = Named(new TToolButton(this, ToolBar3), "btnCancel");
    btnCancel->SetCaption(QStringLiteral("Отменить"));
    btnCancel->SetHint(QStringLiteral("Отменить"));
    btnCancel->OnClick = TNotifyEvent(this, [this](QObject *) { SetModalResult(mrCancel); });
    // The base toolbar and Panel1 are moved into the new bottom panel, and Panel1 is hidden, so
    // the bottom strip shows only the toolbar with Apply and Cancel.
    ToolBar3->SetParent(Panel2);
    Panel1->SetParent(Panel2);
    Panel1->SetVisible(false);

    SP_DS = Named(new TOraStoredProc(this), "SP_DS");
    SP_DS->SetSession(MainSession);
    SP_DS->SetStoredProcName(QStringLiteral("QEL.QEL_R_DTARIF_PACK.GET_DATASET"));
    // The grid reads the stored procedure's result through DataSource1.
    DataSource1->SetDataSet(SP_DS);
    DBGrid1 = AddPickerGrid(this, "DBGrid1", QStringLiteral("Выбор объекта"));
}

// The two extra buttons show the OK and Cancel images of the dialogs.
void TFrmSelFromDataSet::LoadGlyphs()
{
    TSelectBaseFrm::LoadGlyphs();
    // The new images go after those the base class loaded, so their indexes start at the old
    // count.
    const int first = ImageList1->Count();
    for (int number : {51, 52})
        ImageList1->AddMasked(QPixmap::fromImage(uOvxResLib::OvxResImage(number)), static_cast<TColor>(16711935));
    btnApply->SetImageIndex(first);
    btnCancel->SetImageIndex(first + 1);
}

void TFrmSelFromDataSet::SetWantedPoint(int x, int y)
{
    // A call with (0, 0) leaves m_placed as it was. Once any other point is given, Place keeps
    // moving the window for the rest of the form's life.
    if (x == 0 && y == 0)
        return;
    m_placed = true;
    m_x = x;
    m_y = y;
}

void TFrmSelFromDataSet::OpenText(const QString &sqlText)
{
    // The procedure is prepared again on every call before PSQL_TEXT is set and it is opened.
    SP_DS->Unprepare();
    SP_DS->Prepare();
    SP_DS->ParamByName(QStringLiteral("PSQL_TEXT")).SetValue(sqlText);
    SP_DS->Open();
    struct TColumnText {
        const char *Name;
        const TResString &Label;
    };
    // Example: a text returning CODE, NAME, ID gets ID at index 0, NAME at index 1 and CODE after
    // them.
    const TColumnText columns[] = {{"RCHECK", rstr_to_Choice}, {"ID", rstrNumber},         {"NAME", rstrTitle},
                                   {"DESCRIPTION", rstrComment}, {"STORED_VALUE", rstr_KeeperValue}};
    // The known columns go first, in this order, labelled and at most 45
    // characters wide; every other column of the text stays as it came.
    int position = 0;
    for (const TColumnText &column : columns) {
        TField *field = SP_DS->FindField(QLatin1String(column.Name));
        if (!field)
            continue;
        field->SetIndex(position++);
        field->SetDisplayLabel(ResStr(column.Label));
        field->SetDisplayWidth(qMin(field->DisplayWidth(), 45));
        field->SetVisible(true);
    }
    // STORED_VALUE still takes its place and label in the loop above, but it is then hidden from
    // the grid.
    if (TField *stored = SP_DS->FindField(QStringLiteral("STORED_VALUE")))
        stored->SetVisible(false);
    // Multi-select is chosen by a plain, case-sensitive search of the text, so any occurrence of
    // RCHECK turns it on.
    SetMultiSelect(sqlText.contains(QLatin1String("RCHECK")));
    SetCurrentDataSet(SP_DS);
}

void TFrmSelFromDataSet::FormShow(QObject *sender)
{
    TSelectBaseFrm::FormShow(sender);
    Place();
}

void TFrmSelFromDataSet::FormActivate(QObject *sender)
{
    TSelectBaseFrm::FormActivate(sender);
    Place();
    // Called on every activation, after the base handler.
    btnSeparator->SetWidth(45);
}

void TFrmSelFromDataSet::Place()
{
    if (!m_placed)
        return;
    const QPoint at = PlaceNearPoint(QSize(Width(), Height()), QPoint(m_x, m_y),
                                     QSize(Screen()->Width(), Screen()->Height()));
    SetLeft(at.x());
    SetTop(at.y());
}

std::unique_ptr<TDBItem> TFrmSelFromDataSet::GetDBItem()
{
    TDataSet *q = Query();
    QVariantList ids{q->FieldByName(QStringLiteral("ID"))->AsFloat()};
    const QList<TField *> &fields = q->Fields();
    // Field 0 is not repeated, and only data fields are taken, so calculated and lookup fields are
    // left out. Example: fields RCHECK, ID, NAME give [ID, [ID, value], [NAME, value]].
    for (int i = 1; i < fields.size(); ++i) {
        if (fields[i]->FieldKind() != fkData)
            continue;
        ids << QVariant(QVariantList{fields[i]->FieldName(), fields[i]->AsVariant()});
    }
    return std::make_unique<TDBItem>(QVariant(ids), q->FieldByName(QStringLiteral("NAME"))->AsString());
}

bool SelectFromDataSet(TOraSession *session, const QString &shema, TDBItemList *list, const QString &sqlText, int x,
                       int y, const QString &caption)
{
    auto *picker = Create<TFrmSelFromDataSet>(Application(), false, shema, session);
    // The guard frees the form on every exit, including an exception from OpenText or GetList.
    auto release = qScopeGuard([picker] { picker->Free(); });
    picker->SetWantedPoint(x, y);
    picker->OpenText(sqlText);
    // An empty caption keeps the grid hint and form caption set in CreateComponents.
    if (!caption.isEmpty()) {
        picker->DBGrid1->SetHint(caption);
        picker->SetCaption(caption);
    }
    return picker->GetList(list);
}
