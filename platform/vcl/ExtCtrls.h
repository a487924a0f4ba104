#pragma once
// Panels, bevels, splitters and radio groups.

#include "vcl/Classes.h"
#include "vcl/StdCtrls.h"

#include <memory>
#include <vector>

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TCustomPanel(QObject *owner = nullptr, TWinControl *parent = nullptr);

    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut cut);
    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut cut);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);

protected:
    void ApplyCaption(const QString &caption) override;
    void updateFrame();

private:
    TBevelCut m_bevelOuter = bvRaised;
    TBevelCut m_bevelInner = bvNone;
    TAlignment m_alignment = taCenter;
};

class TPanel : public TCustomPanel {
    Q_OBJECT
public:
    using TCustomPanel::TCustomPanel;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TControl {
    Q_OBJECT
public:
    explicit TBevel(QObject *owner = nullptr, TWinControl *parent = nullptr);

    TBevelShape Shape() const { return m_shape; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return m_style; }
    void SetStyle(TBevelStyle style);

private:
    TBevelShape m_shape = bsBox;
    TBevelStyle m_style = bsLowered;
};

// Drag bar that resizes the aligned control before it (on the same side).
class TSplitter : public TControl {
    Q_OBJECT
public:
    explicit TSplitter(QObject *owner = nullptr, TWinControl *parent = nullptr);

    // The control the splitter resizes: the last visible control of its
    // parent aligned to the same side and placed before it.
    TControl *ResizeControl() const;
    // Moves the splitter by delta pixels (right/down positive), as a drag.
    void MoveBy(int delta);

    TNotifyEvent OnMoved;

private:
    int m_minSize = 30;
};

// A group of radio buttons, one per item, in Columns columns (filled column
// by column). Each button is a TRadioButton owned by the group.
class TCustomRadioGroup : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QStringList Items READ ItemsList WRITE SetItemsList)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
public:
    explicit TCustomRadioGroup(QObject *owner = nullptr, TWinControl *parent = nullptr);
    ~TCustomRadioGroup() override;

    TStrings *Items() const { return m_items.get(); }
    QStringList ItemsList() const { return m_items->ToStringList(); }
    void SetItemsList(const QStringList &items) { m_items->Assign(items); }
    int ItemIndex() const { return m_itemIndex; }
    // A change of the index runs OnClick.
    void SetItemIndex(int index);
    int Columns() const { return m_columns; }
    void SetColumns(int columns);
    int ButtonCount() const { return static_cast<int>(m_buttons.size()); }
    // The button of item `index` (its font colour can be set per button).
    TRadioButton *Buttons(int index) const;

    void ArrangeButtons();

protected:
    void ApplyCaption(const QString &caption) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class RadioGroupItems;
    void rebuildButtons();
    void buttonClicked(int index);
    void applyMargins();

    std::unique_ptr<TStrings> m_items;
    std::vector<QPointer<TRadioButton>> m_buttons;
    int m_itemIndex = -1;
    int m_columns = 1;
    bool m_updating = false;
};

class TRadioGroup : public TCustomRadioGroup {
    Q_OBJECT
public:
    using TCustomRadioGroup::TCustomRadioGroup;
};
