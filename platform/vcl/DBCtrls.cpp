/*
 * Binds an edit and a memo to one field of a data source, and keeps a navigator's ten buttons in
 * step with a data set's state. A TFieldDataLink registers with its data source, answers data
 * events by calling the control's show callback unless an edit is pending, and calls its write
 * callback when the record is updated. The controls put the data set into edit state when the user
 * types, then mark the link modified. The navigator computes the wanted buttons on each data event
 * and applies them in a queued call, or earlier when a button is asked for or its panel paints.
 */
#include "vcl/DBCtrls.h"

#include "vcl/Dialogs.h"
#include "vcl/Translation.h"

#include "data/DataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

// --- TFieldDataLink ----------------------------------------------------------

TFieldDataLink::TFieldDataLink(QObject *context, std::function<void()> onDataChange, std::function<void()> onUpdateData)
    : m_context(context), m_onDataChange(std::move(onDataChange)), m_onUpdateData(std::move(onUpdateData))
{
}

// m_source is a QPointer, so a source already deleted is skipped here.
TFieldDataLink::~TFieldDataLink()
{
    if (m_source)
        m_source->RemoveLink(this);
}

TDataSource *TFieldDataLink::DataSource() const { return m_source; }

void TFieldDataLink::SetDataSource(TDataSource *source)
{
    // A pending edit belongs to the old source and is dropped; the show callback runs even for a
    // null source, so the control clears.
    if (m_source)
        m_source->RemoveLink(this);
    m_source = source;
    m_modified = false;
    if (source)
        source->AddLink(this);
    m_onDataChange();
}

void TFieldDataLink::SetFieldName(const QString &name)
{
    // An unchanged name returns without a refresh; otherwise the trimmed copy is kept for
    // showsField's comparison.
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    m_lookedUpName = name.trimmed();
    m_modified = false;
    m_onDataChange();
}

TDataSet *TFieldDataLink::DataSet() const { return m_source ? m_source->DataSet() : nullptr; }

TField *TFieldDataLink::Field() const
{
    TDataSet *dataSet = DataSet();
    // Gives nullptr when there is no data set, it is inactive, or no field name is set.
    return dataSet && dataSet->Active() && !m_fieldName.isEmpty() ? dataSet->FindField(m_fieldName) : nullptr;
}

bool TFieldDataLink::Active() const
{
    TDataSet *dataSet = DataSet();
    // Unlike Editing, this also needs the source to be enabled.
    return dataSet && dataSet->Active() && m_source->Enabled();
}

bool TFieldDataLink::Editing() const
{
    TDataSet *dataSet = DataSet();
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

bool TFieldDataLink::CanModify() const
{
    TField *field = Field();
    return field && field->CanModify();
}

bool TFieldDataLink::Edit()
{
    // Returns the state reached, so false when the field cannot be modified or the data set stayed
    // out of edit state.
    if (!Editing() && m_source && CanModify())
        m_source->Edit();
    return Editing();
}

void TFieldDataLink::UpdateRecord()
{
    // m_updating stops re-entry: writing the field can raise a field change that comes back
    // through DataEvent.
    if (!m_modified || m_updating)
        return;
    m_updating = true;
    try {
        m_onUpdateData();
    } catch (...) {
        // On an exception m_modified stays true, so the edit remains pending and a later update
        // writes it again.
        m_updating = false;
        throw;
    }
    m_updating = false;
    m_modified = false;
}

bool TFieldDataLink::showsField(const TField *field) const
{
    // The field found by the name is named so, up to case and spaces around
    // (a name of another length is another field's, told at once).
    const QString &name = field->FieldName();
    // Lengths are compared first: "Name" against "Names" fails without a case-insensitive compare
    // or a field lookup.
    if (name.size() != m_lookedUpName.size() || name.compare(m_lookedUpName, Qt::CaseInsensitive) != 0)
        return false;
    return field == Field();
}

void TFieldDataLink::DataEvent(TDataEvent event, TField *field)
{
    switch (event) {
    case deUpdateRecord:
        UpdateRecord();
        return;
    case deFieldChange:
        // A change naming a field matters only if it is the shown one; a change naming none
        // matters only when this link has no field.
        if (m_updating || (field ? !showsField(field) : Field() != nullptr))
            return;
        break;
    case deRecordChange:
        if (field && !showsField(field))
            return;
        break;
    default:
        break;
    }
    // On these events a pending edit survives only while the data set is still editing: after
    // Cancel the flag clears and the field is shown anew.
    if (event == deDataSetScroll || event == deDataSetChange || event == deRecordChange || event == deUpdateState)
        m_modified = m_modified && Editing();
    // A pending edit is never overwritten by the show callback.
    if (!m_modified)
        m_onDataChange();
}

// --- TDBEdit -----------------------------------------------------------------

TDBEdit::TDBEdit(QObject *owner, TWinControl *parent)
    : TCustomEdit(owner), m_link(this, [this] { showField(); }, [this] { writeField(); })
{
    auto *edit = new QLineEdit;
    edit->resize(121, 21);
    SetWidget(edit);
    bindLineEdit(edit);
    // textEdited comes from user typing and from TypeText, not from setText, so showField does not
    // start an edit.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { RunUserEvent([this, edit] { userEdited(edit); }); });
    // Leaving the edit writes a pending edit into the field.
    connect(edit, &QLineEdit::editingFinished, this, [this] { RunUserEvent([this] { m_link.UpdateRecord(); }); });
    SetTabStop(true);
    SetParent(parent);
}

TDBEdit::~TDBEdit() = default;

void TDBEdit::userEdited(QLineEdit *edit)
{
    if (m_loading)
        return;
    // Going into edit state shows the field anew; the typed text stays.
    const QString typed = edit->text();
    // Entering edit state can call showField through data events and replace the typed text; if
    // edit state is refused, the field's value is shown back.
    if (!m_link.Edit()) {
        showField();
        return;
    }
    if (edit->text() != typed) {
        // m_loading keeps this restore from being taken as new typing.
        m_loading = true;
        edit->setText(typed);
        m_loading = false;
    }
    m_stale = false; // what was typed is the text now
    m_link.SetModified();
}

void TDBEdit::SetDataSource(TDataSource *source) { m_link.SetDataSource(source); }

void TDBEdit::SetDataField(const QString &name) { m_link.SetFieldName(name); }

void TDBEdit::showField(bool evenHidden) const
{
    QLineEdit *edit = lineEdit();
    if (!edit)
        return;
    // A hidden edit (a collapsed detail panel under a list) follows the record
    // when it is shown or its text is read, not at every move of the list.
    if (!evenHidden && !edit->isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    TField *field = m_link.Field();
    // While editing the raw AsString value is shown, otherwise DisplayText; with no field the edit
    // is empty.
    const QString text = field ? (m_link.Editing() ? field->AsString() : field->DisplayText()) : QString();
    // Setting the text lays the line out anew: only when it changed.
    if (text != edit->text()) {
        m_loading = true;
        edit->setText(text);
        m_loading = false;
    }
    // With no field, CanModify is false, so the edit becomes read-only.
    edit->setReadOnly(ReadOnly() || !m_link.CanModify());
}

QString TDBEdit::widgetText() const
{
    // A stale edit is brought up to the current record before its text is read.
    if (m_stale)
        showField(true);
    return TCustomEdit::widgetText();
}

bool TDBEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The Show event of the widget is where a stale edit catches up.
    if (m_stale && event->type() == QEvent::Show && watched == Widget())
        showField();
    return TCustomEdit::eventFilter(watched, event);
}

void TDBEdit::writeField()
{
    // The base class text is used so a stale refresh cannot replace the text being written.
    if (TField *field = m_link.Field())
        field->SetAsString(TCustomEdit::widgetText());
}

void TDBEdit::TypeText(const QString &text)
{
    QLineEdit *edit = lineEdit();
    if (!edit || edit->isReadOnly())
        return;
    edit->setText(text);
    // Emitted by hand because setText does not emit it; it runs outside RunUserEvent, so an
    // exception reaches the caller.
    emit edit->textEdited(text);
}

// --- TDBMemo -----------------------------------------------------------------

TDBMemo::TDBMemo(QObject *owner, TWinControl *parent)
    : TCustomMemo(owner, parent), m_link(this, [this] { showField(); }, [this] { writeField(); })
{
    // textChanged also fires for text set by code, hence the m_loading check.
    connect(memo(), &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        const QString typed = widgetText();
        if (!m_link.Edit()) {
            showField();
            return;
        }
        if (widgetText() != typed) {
            m_loading = true;
            setWidgetText(typed);
            m_loading = false;
        }
        m_link.SetModified();
    });
}

TDBMemo::~TDBMemo() = default;

void TDBMemo::SetDataSource(TDataSource *source) { m_link.SetDataSource(source); }

void TDBMemo::SetDataField(const QString &name) { m_link.SetFieldName(name); }

void TDBMemo::showField()
{
    TField *field = m_link.Field();
    // Unlike the edit, the memo always shows AsString and refreshes even while hidden.
    const QString text = field ? field->AsString() : QString();
    // Setting the text lays the document out anew: only when it changed.
    if (text != widgetText()) {
        m_loading = true;
        setWidgetText(text);
        m_loading = false;
    }
    if (QPlainTextEdit *m = memo())
        m->setReadOnly(ReadOnly() || !m_link.CanModify());
}

void TDBMemo::writeField()
{
    if (TField *field = m_link.Field())
        field->SetAsString(widgetText());
}

void TDBMemo::TypeText(const QString &text)
{
    QPlainTextEdit *m = memo();
    // setPlainText raises textChanged, which enters edit state as typing does.
    if (m && !m->isReadOnly())
        m->setPlainText(text);
}

// --- TDBNavigator ------------------------------------------------------------

namespace {
// Texts every font has: first, prior, next, last, insert, delete, edit, post, cancel, refresh.
const char *const kGlyphs[] = {"|<", "<", ">", ">|", "+", "-", "^", "\u2713", "\u2717", "\u21BB"};

// The buttons show the data set's state whenever they are drawn: an update
// still waiting in the event queue (a window drawn before the queue runs, as
// a picture of it) is made first. Asking for a button makes it.
class TNavigatorPaintFlush : public QObject {
public:
    // Parented to the panel, so it is deleted with it; the QPointer covers a navigator destroyed
    // first.
    TNavigatorPaintFlush(TDBNavigator *navigator, QWidget *panel) : QObject(panel), m_navigator(navigator)
    {
        panel->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Button is asked for only for its side effect of applying a pending update.
        if (event->type() == QEvent::Paint && m_navigator)
            m_navigator->Button(nbFirst);
        // Returning false lets the panel paint as usual.
        return false;
    }

private:
    QPointer<TDBNavigator> m_navigator;
};
}

TDBNavigator::TDBNavigator(QObject *owner, TWinControl *parent)
    : TWinControl(owner)
{
    auto *panel = new QWidget;
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The index is the TNavigateBtn value: it picks the glyph, the button slot and the button
    // passed to BtnClick.
    for (int i = nbFirst; i <= nbRefresh; ++i) {
        auto *button = new QToolButton;
        button->setText(QString::fromUtf8(kGlyphs[i]));
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
        m_buttons.push_back(button);
        connect(button, &QToolButton::clicked, this,
                [this, i] { RunUserEvent([this, i] { BtnClick(static_cast<TNavigateBtn>(i)); }); });
    }
    panel->resize(240, 25);
    // Installed before SetWidget so it sees the first paint.
    new TNavigatorPaintFlush(this, panel);
    SetWidget(panel);
    // Without a source every button starts disabled.
    updateButtons();
    SetParent(parent);
}

TDBNavigator::~TDBNavigator()
{
    if (m_source)
        m_source->RemoveLink(this);
}

TDataSource *TDBNavigator::DataSource() const { return m_source; }

void TDBNavigator::SetDataSource(TDataSource *source)
{
    if (m_source)
        m_source->RemoveLink(this);
    m_source = source;
    if (source)
        source->AddLink(this);
    // A new source updates the buttons at once, not through the queue.
    updateButtons();
}

void TDBNavigator::SetVisibleButtons(TButtonSet buttons)
{
    m_visibleButtons = buttons;
    for (int i = nbFirst; i <= nbRefresh; ++i)
        m_buttons[static_cast<size_t>(i)]->setVisible((buttons & (1u << i)) != 0);
}

void TDBNavigator::SetHints(const QStringList &hints)
{
    m_hints.clear();
    for (const QString &hint : hints)
        m_hints << TranslateIncoming(this, TTextKind::Hint, hint);
    // Hints past the tenth are ignored; with fewer, the later buttons keep their tooltips.
    for (int i = 0; i < static_cast<int>(m_buttons.size()) && i < m_hints.size(); ++i)
        m_buttons[static_cast<size_t>(i)]->setToolTip(m_hints.at(i));
}

void TDBNavigator::SetFlat(bool flat)
{
    m_flat = flat;
    for (QToolButton *button : m_buttons)
        button->setAutoRaise(flat);
}

QToolButton *TDBNavigator::Button(TNavigateBtn button) const
{
    // The pending update is applied first, so the returned button shows the current state.
    flushUpdate();
    return m_buttons[static_cast<size_t>(button)];
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const { return Button(button)->isEnabled(); }

// A notification that leaves every button as it is (a move inside the list,
// a written value) posts nothing: the buttons follow the state, and a state
// that changes again before control returns comes with another notification.
void TDBNavigator::scheduleUpdate()
{
    // An Edit then Post in one event schedules once; the queued update then finds the old set and
    // the buttons end as before.
    if (m_updatePending || wantedButtons() == m_enabledButtons)
        return;
    m_updatePending = true;
    // Queued on this object, so the call is dropped if the navigator is gone.
    QMetaObject::invokeMethod(this, [this] { flushUpdate(); }, Qt::QueuedConnection);
}

void TDBNavigator::flushUpdate() const
{
    if (m_updatePending)
        updateButtons();
}

TButtonSet TDBNavigator::wantedButtons() const
{
    TDataSet *dataSet = m_source ? m_source->DataSet() : nullptr;
    const bool active = dataSet && dataSet->Active() && m_source->Enabled();
    const bool editing = active && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
    // Moving is off while editing; on the first row Bof disables First and Prior.
    const bool canMoveBack = active && !editing && !dataSet->Bof();
    const bool canMoveOn = active && !editing && !dataSet->Eof();
    // Delete and Edit need at least one row.
    const bool hasRows = active && !dataSet->IsEmpty();
    const auto when = [](TNavigateBtn button, bool enabled) { return enabled ? NavButton(button) : 0u; };
    return when(nbFirst, canMoveBack) | when(nbPrior, canMoveBack) | when(nbNext, canMoveOn)
           | when(nbLast, canMoveOn) | when(nbInsert, active && !editing) | when(nbDelete, hasRows && !editing)
           | when(nbEdit, hasRows && !editing) | when(nbPost, editing) | when(nbCancel, editing)
           | when(nbRefresh, active && !editing);
}

void TDBNavigator::updateButtons() const
{
    // The members are mutable so const readers such as Button can apply the update.
    m_updatePending = false;
    m_enabledButtons = wantedButtons();
    for (int i = nbFirst; i <= nbRefresh; ++i)
        m_buttons[static_cast<size_t>(i)]->setEnabled((m_enabledButtons & NavButton(TNavigateBtn(i))) != 0);
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    TDataSet *dataSet = m_source ? m_source->DataSet() : nullptr;
    // Without an active data set no operation runs, but OnClick still fires.
    if (dataSet && dataSet->Active()) {
        switch (button) {
        case nbFirst: dataSet->First(); break;
        case nbPrior: dataSet->Prior(); break;
        case nbNext: dataSet->Next(); break;
        case nbLast: dataSet->Last(); break;
        case nbInsert: dataSet->Insert(); break;
        case nbDelete:
            // With m_confirmDelete, only OK in the question box deletes the record.
            if (!m_confirmDelete || MessageBox(Widget(), QStringLiteral("Delete record?"), QString(),
                                               MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
                dataSet->Delete();
            break;
        case nbEdit: dataSet->Edit(); break;
        case nbPost: dataSet->Post(); break;
        case nbCancel: dataSet->Cancel(); break;
        case nbRefresh: dataSet->Refresh(); break;
        }
    }
    // OnClick runs after the operation, whether or not anything was done.
    OnClick(this, button);
}
