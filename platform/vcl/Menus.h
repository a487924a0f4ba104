#pragma once
// Popup menus and menu items. Items are owned by the form (they are its
// components) and nested under a parent item; an item bound to an action
// shows the action's texts and state and runs it when clicked.

#include "vcl/ActnList.h"
#include "vcl/Component.h"

#include <QPoint>
#include <QPointer>

#include <vector>

#include <QMenu>
class TControl;
#include "vcl/Graphics.h"

class TMenuItem : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
public:
    explicit TMenuItem(QObject *owner = nullptr);
    ~TMenuItem() override;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    QString Hint() const { return m_hint; }
    void SetHint(const QString &hint);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool Checked() const { return m_checked; }
    // Checking a radio item unchecks the radio items of its group
    // (GroupIndex) under the same parent.
    void SetChecked(bool checked);
    bool RadioItem() const { return m_radioItem; }
    void SetRadioItem(bool radio) { m_radioItem = radio; }
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index) { m_groupIndex = index; }
    bool AutoCheck() const { return m_autoCheck; }
    void SetAutoCheck(bool autoCheck) { m_autoCheck = autoCheck; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index) { m_imageIndex = index; }
    TShortCut ShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut shortCut) { m_shortCut = shortCut; }
    // A separator: the caption "-".
    bool IsLine() const { return m_caption == QLatin1String("-"); }

    TAction *Action() const { return m_action; }
    // Binds the item to an action: it takes the action's caption, hint,
    // shortcut, image and state now and whenever they change.
    void SetAction(TAction *action);

    // Sub-items.
    TMenuItem *Parent() const { return m_parent; }
    int Count() const { return static_cast<int>(m_items.size()); }
    TMenuItem *Items(int index) const;
    void Add(TMenuItem *item);
    void Insert(int index, TMenuItem *item);
    void Remove(TMenuItem *item);
    int IndexOf(const TMenuItem *item) const;
    void Clear();
    // The sub-item with that name (without case), searching all levels.
    TMenuItem *Find(const QString &name) const;

    // Runs the item as a user click: the action, else OnClick.
    virtual void Click();

    TNotifyEvent OnClick;

private:
    void syncFromAction();

    QString m_caption;
    QString m_hint;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_checked = false;
    bool m_radioItem = false;
    bool m_autoCheck = false;
    int m_groupIndex = 0;
    int m_imageIndex = -1;
    TShortCut m_shortCut = 0;
    QPointer<TAction> m_action;
    QPointer<TMenuItem> m_parent;
    std::vector<QPointer<TMenuItem>> m_items;
};

class TPopupMenu : public TComponent {
    Q_OBJECT
public:
    explicit TPopupMenu(QObject *owner = nullptr);
    ~TPopupMenu() override;

    // The root item; its sub-items are the menu's items.
    TMenuItem *Items() const { return m_items; }
    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images) { m_images = images; }

    // OnPopup (an EAbort from it abandons the popup silently), updates the
    // actions of the items, then shows the menu at a screen position. Returns
    // false when abandoned.
    bool Popup(const QPoint &position, TControl *source = nullptr);
    // The last menu shown (nullptr when closed).
    QMenu *CurrentMenu() const { return m_menu; }
    // Builds the Qt menu of the visible items.
    QMenu *BuildMenu(QWidget *parent) const;

    // Runs the enabled item that has this shortcut.
    bool IsShortCut(TShortCut shortCut);

    TNotifyEvent OnPopup;

private:
    TMenuItem *m_items;
    QPointer<TImageList> m_images;
    QPointer<TControl> m_popupComponent;
    QPointer<QMenu> m_menu;
};
