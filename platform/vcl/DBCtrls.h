#pragma once
// Data-aware controls: an edit and a memo bound to one field of a data
// source, and the navigator that moves through and edits a data set.

#include "vcl/StdCtrls.h"

#include "data/DataSource.h"

#include <QPointer>

#include <functional>
#include <vector>

class QLineEdit;
class QToolButton;
class TDataSet;
class TField;

// The link of a control to one field: follows the data set's notifications
// and writes the control's pending edit when the record is posted.
class TFieldDataLink : private TDataLink {
public:
    // onDataChange: show the field's value anew; onUpdateData: write the
    // control's text into the field.
    TFieldDataLink(QObject *context, std::function<void()> onDataChange, std::function<void()> onUpdateData);
    ~TFieldDataLink();
    TFieldDataLink(const TFieldDataLink &) = delete;
    TFieldDataLink &operator=(const TFieldDataLink &) = delete;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    TField *Field() const;
    TDataSet *DataSet() const;
    bool Active() const;
    // The data set is in edit or insert state.
    bool Editing() const;
    // Puts the data set into edit state when the source allows it.
    bool Edit();
    bool CanModify() const;
    bool Modified() const { return m_modified; }
    void SetModified() { m_modified = true; }
    // Writes a pending edit now.
    void UpdateRecord();

private:
    void DataEvent(TDataEvent event, TField *field) override;
    // Whether a changed field is the one shown; a field of another name is
    // told apart without looking the name up.
    bool showsField(const TField *field) const;

    QObject *m_context;
    std::function<void()> m_onDataChange;
    std::function<void()> m_onUpdateData;
    QPointer<TDataSource> m_source;
    QString m_fieldName;
    QString m_lookedUpName;   // the name as the data set looks it up (trimmed)
    bool m_modified = false;
    bool m_updating = false;
};

class TDBEdit : public TCustomEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QObject *owner = nullptr, TWinControl *parent = nullptr);
    ~TDBEdit() override;

    TDataSource *DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource *source);
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &name);
    TField *Field() const { return m_link.Field(); }
    // Types a text as the user would: the data set goes into edit state and
    // the text reaches the field when the record is posted or the edit is left.
    void TypeText(const QString &text);

protected:
    QString widgetText() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showField(bool evenHidden = false) const;
    void writeField();
    void userEdited(QLineEdit *edit);

    TFieldDataLink m_link;
    mutable bool m_loading = false;
    mutable bool m_stale = false;   // hidden while its record changed: shown when shown
};

class TDBMemo : public TCustomMemo {
    Q_OBJECT
public:
    explicit TDBMemo(QObject *owner = nullptr, TWinControl *parent = nullptr);
    ~TDBMemo() override;

    TDataSource *DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource *source);
    QString DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString &name);
    TField *Field() const { return m_link.Field(); }
    void TypeText(const QString &text);

private:
    void showField();
    void writeField();

    TFieldDataLink m_link;
    bool m_loading = false;
};

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
using TButtonSet = unsigned; // bits 1 << TNavigateBtn

constexpr TButtonSet NavButton(TNavigateBtn button) { return 1u << button; }
constexpr TButtonSet kAllNavButtons = 0x3FF;

class TDBNavigator : public TWinControl, private TDataLink {
    Q_OBJECT
    Q_PROPERTY(QStringList Hints READ Hints WRITE SetHints)
public:
    explicit TDBNavigator(QObject *owner = nullptr, TWinControl *parent = nullptr);
    ~TDBNavigator() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    void SetVisibleButtons(TButtonSet buttons);
    // Ten hints in button order; each passes through the translation hook.
    QStringList Hints() const { return m_hints; }
    void SetHints(const QStringList &hints);
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    // A button's state follows the data set when control returns to the event
    // loop (an edit posted within one event leaves the buttons untouched, not
    // disabled and enabled again); these read it up to date.
    bool ButtonEnabled(TNavigateBtn button) const;
    QToolButton *Button(TNavigateBtn button) const;

    // Presses a button: runs its data-set operation, then OnClick.
    void BtnClick(TNavigateBtn button);

    TEvent<QObject *, TNavigateBtn> OnClick;

private:
    // The buttons the data set's state enables now.
    TButtonSet wantedButtons() const;
    void DataEvent(TDataEvent, TField *) override { scheduleUpdate(); }
    void updateButtons() const;
    void scheduleUpdate();
    void flushUpdate() const;

    QPointer<TDataSource> m_source;
    mutable bool m_updatePending = false;
    mutable TButtonSet m_enabledButtons = 0;   // as the buttons were last set
    std::vector<QToolButton *> m_buttons;
    TButtonSet m_visibleButtons = kAllNavButtons;
    QStringList m_hints;
    bool m_flat = false;
    bool m_confirmDelete = true;
};
