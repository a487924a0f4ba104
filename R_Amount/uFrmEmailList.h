#pragma once
// TFrmEmailList: a client's e-mail addresses one a line, with add, change,
// delete, clear and reordering; EditEMailList opens it on a stored comma text
// and gives back the changed text.

#include "uDesignForm.h"
#include "uEMailAddressList.h"

#include "vcl/StdCtrls.h"

class QPainter;
class TAction;
class TBitBtn;
class TImageList;
class TFrmEditEMailItems;
class TListBox;
class TPanel;
class TStaticText;

class TFrmEmailList : public TDesignForm {
    Q_OBJECT
public:
    explicit TFrmEmailList(QObject *owner = nullptr);

    // The room left in the comma text (see TEMailAddressList::GetDiffSize).
    int GetDiffSize() const { return FList.GetDiffSize(); }

    // The actions' commands (the buttons run them).
    void actAddAddrExecute(QObject *sender);
    void actEditAddrExecute(QObject *sender);
    void actDelExecute(QObject *sender);
    void actClearExecute(QObject *sender);
    // The end of a drag: the selected line and the line at `index` change places.
    void lstbxEmailListEndDrag(int index);
    // The list's drag handlers: a drop is accepted over any line; at the end
    // of the drag the line pressed and the line under the drop point change
    // places.
    void lstbxEmailListDragOver(QObject *sender, QObject *source, int x, int y, TDragState state, bool &accept);
    void lstbxEmailListEndDragAt(QObject *sender, QObject *target, int x, int y);
    // A double click changes the line clicked.
    void lstbxEmailListDblClick(QObject *sender);
    // Drawing a line: image 13 before the selected line, 12 before the others.
    void lstbxEmailListDrawItem(QObject *sender, QPainter *painter, int index, QRect rect, TOwnerDrawState state);
    static constexpr int kImageLine = 12;
    static constexpr int kImageSelectedLine = 13;
    // The action states of the idle update.
    void UpdateActionStates();
    // The selection of the list box read into the list (a user click).
    void lstbxEmailListClick(QObject *sender);

    TEMailAddressList FList;
    QStringList FStartList;
    TStaticText *StaticText1 = nullptr;
    TListBox *lstbxEmailList = nullptr;
    TPanel *pnlActions = nullptr;
    TBitBtn *btbtnAdd = nullptr, *btbtnEdt = nullptr, *btbtnDel = nullptr, *btbtnClear = nullptr;
    TAction *actAddAddr = nullptr, *actEditAddr = nullptr, *actDel = nullptr, *actClear = nullptr;
    TFrmEditEMailItems *FEditDialog = nullptr;
    TImageList *ImageList1 = nullptr;

protected:
    void CreateComponents() override;
    void SetCaptions() override;
    void FormShow(QObject *sender) override;

private:
    TAction *MakeAction(const char *name, const QString &caption, void (TFrmEmailList::*execute)(QObject *));
    TBitBtn *MakeButton(const char *name, TAction *action);
    void ShowList();
    void ActionUpdate(QObject *) { UpdateActionStates(); }
    void FocusAdd();
};

// Edits the comma text of a client's addresses in the list dialog. True when
// OK was pressed and the text changed (then `addresses` holds the new text).
bool EditEMailList(QString &addresses, const QString &clientName, int maxLength);
