#pragma once
// Actions and action lists. An action holds a command's caption, hint,
// image, shortcut and state; buttons and menu items bound to it follow its
// changes and run it when clicked. OnUpdate runs in the application's idle
// pass (TApplication::Idle) and before a popup menu opens.

#include "vcl/Component.h"

#include <QString>

#include <vector>

class TActionList;
#include "vcl/Graphics.h"

using TShortCut = quint16;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// Key code plus shift state as a shortcut value (Ctrl+Shift+F12 = 24699).
TShortCut ShortCutOf(quint16 key, unsigned shift);

class TAction : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(QString Category READ Category WRITE SetCategory)
public:
    explicit TAction(QObject *owner = nullptr);
    ~TAction() override;

    TActionList *ActionList() const { return m_actionList; }
    void SetActionList(TActionList *list);
    int Index() const;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    QString Hint() const { return m_hint; }
    void SetHint(const QString &hint);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool Checked() const { return m_checked; }
    // Checking an action of a group (GroupIndex > 0) unchecks the others of
    // its list in that group.
    void SetChecked(bool checked);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index) { m_groupIndex = index; }
    bool AutoCheck() const { return m_autoCheck; }
    void SetAutoCheck(bool autoCheck) { m_autoCheck = autoCheck; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    TShortCut ShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut shortCut);
    QString Category() const { return m_category; }
    void SetCategory(const QString &category) { m_category = category; }

    // Updates, then runs the command when enabled: the list's OnExecute,
    // else OnExecute. True when a handler ran.
    virtual bool Execute();
    // The list's OnUpdate, else OnUpdate. True when a handler ran.
    virtual bool Update();

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

signals:
    // A property that bound controls show has changed.
    void Changed();

private:
    QPointer<TActionList> m_actionList;
    QString m_caption;
    QString m_hint;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_checked = false;
    bool m_autoCheck = false;
    int m_groupIndex = 0;
    int m_imageIndex = -1;
    TShortCut m_shortCut = 0;
    QString m_category;
};

using TActionEvent = TEvent<TAction *, bool &>;

class TActionList : public TComponent {
    Q_OBJECT
public:
    explicit TActionList(QObject *owner = nullptr);
    ~TActionList() override;

    int ActionCount() const { return static_cast<int>(m_actions.size()); }
    TAction *Actions(int index) const;

    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images) { m_images = images; }

    // Runs the action that has this shortcut (the last one added wins).
    bool IsShortCut(TShortCut shortCut);
    // Updates every action.
    void UpdateActions();

    TActionEvent OnExecute;
    TActionEvent OnUpdate;

private:
    friend class TAction;
    void addAction(TAction *action);
    void removeAction(TAction *action);

    std::vector<QPointer<TAction>> m_actions;
    QPointer<TImageList> m_images;
};

// The idle pass over all action lists of visible forms and of non-visual
// owners (data modules).
void UpdateActionLists();
