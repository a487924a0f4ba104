/*
 * A list dialog that keeps a client's addresses in FList, a TEMailAddressList, one address per
 * line, and mirrors them into an owner-drawn list box. FormShow loads FList from FStartList. Each
 * action changes FList and then calls ShowList, which copies the lines and the selection back to
 * the box and refreshes the action states. Adding and changing go through one reused edit dialog
 * whose maximum length comes from the room left in the comma text. EditEMailList creates the
 * dialog on the parsed stored text and hands back the joined new text only when OK was pressed and
 * the result differs.
 */
#include "uFrmEmailList.h"

#include "uFrmEditEMailItems.h"

#include "Pelmora/Pelmora.h"
#include "rtl/Format.h"
#include "uComFunctions.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <memory>

namespace {

// The dialog's images: the line images 12 (an envelope) and 13 (the
// envelope of the chosen line, opened, with a tick); the places before them
// belong to images the dialog does not show.
QPixmap Envelope(bool chosen)
{
    // Draws a 16x16 image: a rectangle for the body, with either a closed flap (a V polyline) or
    // an opened flap triangle and a green tick for the chosen line.
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor paper = chosen ? QColor(255, 244, 200) : QColor(250, 250, 250);
    const QColor line = chosen ? QColor(160, 110, 0) : QColor(90, 90, 120);
    p.setPen(QPen(line, 1));
    p.setBrush(paper);
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    if (chosen) {
        p.drawPolygon(QPolygonF({QPointF(1.5, 4.5), QPointF(8, 0.5), QPointF(14.5, 4.5)}));
        p.setPen(QPen(QColor(0, 140, 0), 2));
        p.drawPolyline(QPolygonF({QPointF(4.5, 9), QPointF(7, 11.5), QPointF(11.5, 6.5)}));
    } else {
        p.drawPolyline(QPolygonF({QPointF(1.5, 4.5), QPointF(8, 9.5), QPointF(14.5, 4.5)}));
    }
    return image;
}

void FillImages(TImageList *images)
{
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    // With an empty image list, twelve blanks take indices 0 to 11, so the two envelopes land at
    // 12 and 13, the indices the drawing handler uses.
    while (images->Count() < TFrmEmailList::kImageLine)
        images->Add(blank);
    images->Add(Envelope(false));
    images->Add(Envelope(true));
}

} // namespace

TFrmEmailList::TFrmEmailList(QObject *owner) : TDesignForm(owner) {}

void TFrmEmailList::CreateComponents()
{
    TDesignForm::CreateComponents();
    setObjectName(QStringLiteral("FrmEmailList"));
    SetCaption(QStringLiteral("Эл. адрес"));
    StaticText1 = new TStaticText(this, this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->SetAlign(alTop);
    StaticText1->SetColor(TColor(0xDDE3E6));
    StaticText1->Font()->SetColor(clNavy);
    pnlActions = new TPanel(this, this);
    pnlActions->setObjectName(QStringLiteral("pnlActions"));
    pnlActions->SetAlign(alRight);
    pnlActions->SetCaption(QString());
    lstbxEmailList = new TListBox(this, this);
    lstbxEmailList->setObjectName(QStringLiteral("lstbxEmailList"));
    lstbxEmailList->SetAlign(alClient);
    // The rows are drawn by lstbxEmailListDrawItem at a fixed height of 20 pixels; the image is
    // painted 2 pixels in from the row's corner and the text beside it.
    lstbxEmailList->SetItemHeight(20);
    lstbxEmailList->SetStyle(lbOwnerDrawFixed);
    // Automatic dragging starts on a press; DragOver and EndDrag turn the drag into reordering
    // within this box.
    lstbxEmailList->SetDragMode(dmAutomatic);
    lstbxEmailList->OnClick = TNotifyEvent(this, &TFrmEmailList::lstbxEmailListClick);
    lstbxEmailList->OnDblClick = TNotifyEvent(this, &TFrmEmailList::lstbxEmailListDblClick);
    lstbxEmailList->OnDrawItem = TDrawItemEvent(this, &TFrmEmailList::lstbxEmailListDrawItem);
    lstbxEmailList->OnDragOver = TDragOverEvent(this, &TFrmEmailList::lstbxEmailListDragOver);
    lstbxEmailList->OnEndDrag = TEndDragEvent(this, &TFrmEmailList::lstbxEmailListEndDragAt);
    ImageList1 = new TImageList(this);
    ImageList1->SetName(QStringLiteral("ImageList1"));
    FillImages(ImageList1);
    actAddAddr = MakeAction("actAddAddr", QStringLiteral("Добавить"), &TFrmEmailList::actAddAddrExecute);
    actEditAddr = MakeAction("actEditAddr", QStringLiteral("Изменить"), &TFrmEmailList::actEditAddrExecute);
    actDel = MakeAction("actDel", QStringLiteral("Удалить"), &TFrmEmailList::actDelExecute);
    actClear = MakeAction("actClear", QStringLiteral("Очистить"), &TFrmEmailList::actClearExecute);
    btbtnAdd = MakeButton("btbtnAdd", actAddAddr);
    btbtnEdt = MakeButton("btbtnEdt", actEditAddr);
    btbtnDel = MakeButton("btbtnDel", actDel);
    btbtnClear = MakeButton("btbtnClear", actClear);
    // One edit dialog, owned by this form, serves every add and every change.
    FEditDialog = CreateForm<TFrmEditEMailItems>(this);
}

TAction *TFrmEmailList::MakeAction(const char *name, const QString &caption,
                                   void (TFrmEmailList::*execute)(QObject *))
{
    auto *action = new TAction(this);
    action->SetName(QLatin1String(name));
    action->SetCaption(caption);
    // All four actions share ActionUpdate, so each idle update recomputes their enabled states
    // together.
    action->SetActionList(ActionList1);
    action->OnExecute = TNotifyEvent(this, execute);
    action->OnUpdate = TNotifyEvent(this, &TFrmEmailList::ActionUpdate);
    return action;
}

TBitBtn *TFrmEmailList::MakeButton(const char *name, TAction *action)
{
    auto *button = new TBitBtn(this, pnlActions);
    button->setObjectName(QLatin1String(name));
    button->SetAlign(alTop);
    button->SetAction(action);
    return button;
}

void TFrmEmailList::SetCaptions()
{
    TDesignForm::SetCaptions();
    SetCaption(ResStr(rstrElAddr));
    actAddAddr->SetCaption(ResStr(rstr_to_Add));
    actEditAddr->SetCaption(ResStr(rstr_to_Change));
    actDel->SetCaption(ResStr(rstr_to_Delete));
    actClear->SetCaption(ResStr(rstr_to_Clear));
}

void TFrmEmailList::FormShow(QObject *sender)
{
    TDesignForm::FormShow(sender);
    // FList is rebuilt from FStartList on each show; with no room left in the comma text the list
    // is marked full, which disables Add.
    FList.SetLines(FStartList);
    if (FList.GetDiffSize() == 0)
        FList.SetFull(true);
    ShowList();
}

void TFrmEmailList::ShowList()
{
    // The list box is only a view: FList holds the lines and the selection, so every change goes
    // through FList before this call.
    lstbxEmailList->Items()->Assign(FList.Lines());
    lstbxEmailList->SetItemIndex(FList.Selected());
    UpdateActionStates();
}

void TFrmEmailList::UpdateActionStates()
{
    // Edit and Delete need a selected line (Selected() >= 0), Add needs a list not marked full,
    // and Clear needs at least one line.
    actEditAddr->SetEnabled(FList.Selected() >= 0);
    actDel->SetEnabled(FList.Selected() >= 0);
    actAddAddr->SetEnabled(!FList.Full());
    actClear->SetEnabled(FList.Count() > 0);
}

void TFrmEmailList::lstbxEmailListClick(QObject *)
{
    FList.SetSelected(lstbxEmailList->ItemIndex());
    UpdateActionStates();
    // The image of the chosen line changes.
    lstbxEmailList->Repaint();
}

void TFrmEmailList::lstbxEmailListDblClick(QObject *sender)
{
    // The click handler runs first, so FList's selection matches the line under the double click
    // before the edit reads it.
    lstbxEmailListClick(sender);
    actEditAddrExecute(sender);
}

void TFrmEmailList::lstbxEmailListDrawItem(QObject *, QPainter *painter, int index, QRect rect, TOwnerDrawState state)
{
    const bool selected = (state & odSelected) != 0;
    painter->fillRect(rect, ColorToQColor(selected ? clHighlight : clWindow));
    const int image = selected ? kImageSelectedLine : kImageLine;
    ImageList1->Draw(painter, rect.left() + 2, rect.top() + 2, image);
    painter->setPen(ColorToQColor(selected ? clHighlightText : clWindowText));
    // The text starts 8 pixels past the image list's width and 5 pixels below the row top, on a
    // single line.
    const QRect text(rect.left() + ImageList1->Width() + 8, rect.top() + 5, rect.width(), rect.height() - 5);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lstbxEmailList->Items()->Strings(index));
}

void TFrmEmailList::lstbxEmailListDragOver(QObject *, QObject *source, int x, int y, TDragState, bool &accept)
{
    // A drop is accepted only when the drag comes from this list box and the point lies on an
    // existing line; where there is no line, ItemAtPos gives a negative index.
    accept = source == lstbxEmailList && lstbxEmailList->ItemAtPos(QPoint(x, y), true) >= 0;
}

void TFrmEmailList::lstbxEmailListEndDragAt(QObject *, QObject *, int x, int y)
{
    // The box's ItemIndex is the line pressed when the drag began, so FList's selection is set to
    // it before that line is swapped with the line under the drop point.
    FList.SetSelected(lstbxEmailList->ItemIndex());
    lstbxEmailListEndDrag(lstbxEmailList->ItemAtPos(QPoint(x, y), true));
}

void TFrmEmailList::FocusAdd()
{
    if (btbtnAdd->CanFocus())
        btbtnAdd->SetFocus();
}

void TFrmEmailList::actAddAddrExecute(QObject *)
{
    // The room left in the comma text caps the new address's length. With no room the list is
    // marked full and the dialog is not shown.
    const int room = FList.GetDiffSize();
    FEditDialog->SetMaxLength(room);
    if (room == 0) {
        FList.SetFull(true);
        UpdateActionStates();
        return;
    }
    FEditDialog->SetText(QString());
    FEditDialog->SetMode(TFrmEditEMailItems::emAdd);
    if (FEditDialog->ShowModal() != mrOk)
        return;
    // FList.Add gets the same room value that limited the edit box.
    FList.Add(FEditDialog->GetText(), room);
    ShowList();
}

void TFrmEmailList::actEditAddrExecute(QObject *)
{
    if (FList.Selected() < 0)
        return;
    const QString old = FList.Lines().at(FList.Selected());
    const int room = FList.GetDiffSize();
    // The old line's own length is added back to the room because the line is being replaced: with
    // 20 characters left and an old address of 15, the edit allows 35.
    FEditDialog->SetMaxLength(room + static_cast<int>(old.size()));
    FEditDialog->SetText(old);
    FEditDialog->SetMode(TFrmEditEMailItems::emChange);
    if (FEditDialog->ShowModal() != mrOk)
        return;
    FList.Change(FEditDialog->GetText(), room);
    ShowList();
}

void TFrmEmailList::actDelExecute(QObject *)
{
    if (FList.Selected() < 0)
        return;
    const QString line = FList.Lines().at(FList.Selected());
    // Nothing is deleted unless the user confirms; the question quotes the line.
    if (!AskYesNo(Format(ResStr(rstr_fmtcnf_DelRecord), {line}), ResStr(rstr_act_DelRecord)))
        return;
    FList.DeleteSelected();
    ShowList();
    // With the last line gone, Edit, Delete and Clear are disabled, so focus moves to Add.
    if (FList.Count() == 0)
        FocusAdd();
}

void TFrmEmailList::actClearExecute(QObject *)
{
    if (!AskYesNo(Format(ResStr(rstr_fmtcnf_DelDataFromField), {ResStr(rstrElAddr)}), ResStr(rstr_act_Clear)))
        return;
    FList.Clear();
    ShowList();
    FocusAdd();
}

void TFrmEmailList::lstbxEmailListEndDrag(int index)
{
    // FList.Swap exchanges its selected line with the line at index; the box then redraws from
    // FList.
    FList.Swap(index);
    ShowList();
}

bool EditEMailList(QString &addresses, const QString &clientName, int maxLength)
{
    // The stored text is trimmed before it is parsed and before it is compared.
    const QString old = addresses.trimmed();
    auto deleter = [](TFrmEmailList *form) { form->Free(); };
    // The deleter calls Free, so the form is released on every return path.
    std::unique_ptr<TFrmEmailList, decltype(deleter)> dialog(CreateForm<TFrmEmailList>(nullptr), deleter);
    // The limit is set before ShowModal, so the GetDiffSize check in FormShow already uses it.
    dialog->FList.SetLimit(maxLength);
    dialog->StaticText1->SetCaption(clientName);
    dialog->FStartList = TEMailAddressList::ReadCommaText(old);
    if (dialog->ShowModal() != mrOk)
        return false;
    // The start list is joined again instead of being compared with old, so a text that differs
    // only in how it was written does not count as a change.
    const QString rewritten = TEMailAddressList::JoinCommaText(dialog->FStartList);
    const QString changed = dialog->FList.CommaText();
    // OK with an unchanged list returns false and leaves addresses as they were.
    if (changed == rewritten)
        return false;
    addresses = changed;
    return true;
}
