#pragma once
// A list box with a check box per item; items can be disabled one by one.

#include "vcl/StdCtrls.h"

class TCheckListBox : public TCustomListBox {
    Q_OBJECT
public:
    explicit TCheckListBox(QObject *owner = nullptr, TWinControl *parent = nullptr);

    bool Checked(int index) const { return State(index) == cbChecked; }
    // Setting a tick from code does not run OnClickCheck.
    void SetChecked(int index, bool checked) { SetState(index, checked ? cbChecked : cbUnchecked); }
    TCheckBoxState State(int index) const;
    void SetState(int index, TCheckBoxState state);
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool enabled);
    void CheckAll(TCheckBoxState state);
    int CheckedCount() const;
    // Toggles the tick of an enabled item as a user click: runs OnClickCheck.
    void ToggleCheck(int index);

    TNotifyEvent OnClickCheck;

private:
    bool m_allowGrayed = false;
};
