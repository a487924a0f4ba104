// TBaseForm: session, schema, access, construction order, closing, messages
// and the busy lock. The grid, mark and command parts are in
// uBaseFormGrids.cpp.
#include "uBaseForm.h"

#include "uBaseFormSettings.h"
#include "uChkCount.h"
#include "uComFormGFG.h"
#include "uFormGlyphs.h"
#include "uFormRepositSettings.h"
#include "uLongPathFilesFunctions.h"
#include "uOraFunctions.h"
#include "uOvxResLib.h"
#include "uScrollComponents.h"
#include "uTDBGridInterface_IMPL.h"

#include "Dastrel/Dastrel.h"
#include "OvxComponents/QuickSearch.h"
#include "Pelmora/Pelmora.h"
#include "data/DataSet.h"
#include "ora/OraDataSet.h"
#include "ora/OraSession.h"
#include "rtl/Format.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <utility>

// The given schema is trimmed and, when empty, taken from the session's user name, so " QEL "
// becomes "QEL"; a given session also becomes the default session. m_apply is set only when there
// is both a session and a non-empty schema. It decides whether InitBaseForm and
// ApplySessionToNewComponents push them onto components.
TBaseForm::TBaseForm(QObject *owner, const QString &accessMode, TOraSession *session, const QString &schema)
    : TComBaseForm(owner), FMode(accessMode), m_session(session)
{
    // Shown by FormCloseQuery when the window is asked to close before construction has finished.
    m_busyText = RusEng(QStringLiteral("TBaseForm.Create: Приложение занято"),
                        QStringLiteral("TBaseForm.Create: The application occupied"));
    m_schema = schema.trimmed();
    if (m_schema.isEmpty() && session)
        m_schema = session->Username().trimmed();
    if (session)
        TOraSession::SetDefaultSession(session);
    m_apply = session && !m_schema.isEmpty();
}

// An empty access mode makes FillAccess return before any access callback runs.
TBaseForm::TBaseForm(QObject *owner, TOraSession *session, const QString &schema)
    : TBaseForm(owner, QString(), session, schema)
{
}

TBaseForm::~TBaseForm() = default;

// --- construction ------------------------------------------------------------------------

void TBaseForm::AfterConstruction()
{
    // m_constructed lets BeforeDestruction run the closing steps for a window that was never
    // closed; m_constructionFinished lets FormCloseQuery agree to a close.
    TComBaseForm::AfterConstruction();
    m_constructed = true;
    m_constructionFinished = true;
}

void TBaseForm::CreateComponents()
{
    TComBaseForm::CreateComponents();
    SetCaption(QStringLiteral("BaseForm"));
    SetPosition(poScreenCenter);

    // The form's own session never connects; any attempt to connect is reported through
    // AnotherBeforeConnect.
    MainSession = new TOraSession(this);
    MainSession->SetName(QStringLiteral("MainSession"));
    MainSession->SetConnectPrompt(false);
    MainSession->SetNeverConnect(true);
    MainSession->BeforeConnect = TEvent<TOraSession *>(this, [this](TOraSession *s) { AnotherBeforeConnect(s); });

    ImageList1 = new TImageList(this);
    ImageList1->SetName(QStringLiteral("ImageList1"));

    OraQuery1 = new TOraQuery(this);
    OraQuery1->SetName(QStringLiteral("OraQuery1"));
    OraQuery1->SetSession(MainSession);
    // The SQL text carries the macros &shema, &ORDER and &FIELD. ORDER and FIELD get values here,
    // so the default text orders by ID, and PrepareQueryMacros later handles every macro of each
    // registered query.
    OraQuery1->SetSQL({QStringLiteral("SELECT * FROM &shema"), QStringLiteral("&ORDER &FIELD")});
    OraQuery1->MacroByName(QStringLiteral("shema"));
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID"));

    FrmQSearch1 = new TQuickSearchFrame(this, this);
    FrmQSearch1->SetName(QStringLiteral("FrmQSearch1"));
    FrmQSearch1->SetSourceReference(OvxSourcesReference);
    FrmQSearch1->SetVisible(false);

    ActionList1->SetImages(ImageList1);
    ActionList1->OnUpdate = TActionEvent(this, [this](TAction *a, bool &h) { ActionList1Update(a, h); });
    // Ctrl+Delete and Ctrl+Shift+Delete are bound to the two empty actions, whose handler does
    // nothing.
    const auto noop = [](QObject *) {};
    EmptyAction = new TAction(this);
    EmptyAction->SetName(QStringLiteral("EmptyAction"));
    EmptyAction->SetCaption(QStringLiteral("EmptyAction"));
    EmptyAction->SetShortCut(ShortCutOf(VK_DELETE, ssCtrl));
    EmptyAction->SetActionList(ActionList1);
    EmptyAction->OnExecute = TNotifyEvent(this, noop);
    EmptyAction1 = new TAction(this);
    EmptyAction1->SetName(QStringLiteral("EmptyAction1"));
    EmptyAction1->SetCaption(QStringLiteral("EmptyAction1"));
    EmptyAction1->SetShortCut(ShortCutOf(VK_DELETE, ssCtrl | ssShift));
    EmptyAction1->SetActionList(ActionList1);
    EmptyAction1->OnExecute = TNotifyEvent(this, noop);

    // The image indexes point into ImageList1 as LoadGlyphs fills it, and SetCaptions replaces the
    // Russian captions given here with resource texts.
    const TShortCut ctrlAlt = scCtrl | scAlt;
    createAction(pFind, "pFind", QStringLiteral("Искать"), 0, scCtrl | 'F', &TBaseForm::pFindExecute);
    createAction(pSort, "pSort", QStringLiteral("Сортировать"), 1, scCtrl | 'S', &TBaseForm::pSortExecute);
    createAction(pReport, "pReport", QStringLiteral("Отчет"), 2, scCtrl | 'R', &TBaseForm::pReportExecute);
    createAction(pFilter, "pFilter", QStringLiteral("Фильтровать"), 8, scCtrl | 'A', &TBaseForm::pFilterExecute);
    createAction(pFirst, "pFirst", QStringLiteral("На первую запись"), 3, ctrlAlt | 'F', &TBaseForm::pFirstExecute);
    createAction(pPrev, "pPrev", QStringLiteral("На предыдущую запись"), 4, ctrlAlt | 'P', &TBaseForm::pPrevExecute);
    createAction(pNext, "pNext", QStringLiteral("На следующую запись"), 5, ctrlAlt | 'N', &TBaseForm::pNextExecute);
    createAction(pLast, "pLast", QStringLiteral("На последнюю запись"), 6, ctrlAlt | 'L', &TBaseForm::pLastExecute);
    createAction(pRefresh, "pRefresh", QStringLiteral("Обновить данные"), 7, ctrlAlt | 'R',
                 &TBaseForm::pRefreshExecute);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    PopupMenu1->SetImages(ImageList1);
    createMenuItem(pFind1, "pFind1", pFind);
    createMenuItem(pSort1, "pSort1", pSort);
    createMenuItem(pReport1, "pReport1", pReport);
    createMenuItem(pFilter1, "pFilter1", pFilter);
    // Separator between the find, sort, report and filter items and the record navigation items.
    N1 = new TMenuItem(this);
    N1->SetName(QStringLiteral("N1"));
    N1->SetCaption(QStringLiteral("-"));
    PopupMenu1->Items()->Add(N1);
    createMenuItem(pFirst1, "pFirst1", pFirst);
    createMenuItem(pPrev1, "pPrev1", pPrev);
    createMenuItem(pNext1, "pNext1", pNext);
    createMenuItem(pLast1, "pLast1", pLast);
    createMenuItem(pRefresh1, "pRefresh1", pRefresh);
    SetPopupMenu(PopupMenu1);

    OnActivate = TNotifyEvent(this, [this](QObject *sender) { FormActivate(sender); });
    OnCloseQuery = TCloseQueryEvent(this, [this](QObject *sender, bool &can) { FormCloseQuery(sender, can); });
}

// The caption doubles as the hint, and OnExecute calls the given member function on this form
// through a member pointer. Every action made here goes into ActionList1 under one category.
void TBaseForm::createAction(TAction *&action, const char *name, const QString &caption, int image,
                             TShortCut shortCut, void (TBaseForm::*handler)(QObject *))
{
    action = new TAction(this);
    action->SetName(QString::fromLatin1(name));
    action->SetCaption(caption);
    action->SetHint(caption);
    action->SetImageIndex(image);
    action->SetShortCut(shortCut);
    action->SetCategory(QStringLiteral("popup menu на ведущий набор"));
    action->SetActionList(ActionList1);
    action->OnExecute = TNotifyEvent(this, [this, handler](QObject *sender) { (this->*handler)(sender); });
}

void TBaseForm::createMenuItem(TMenuItem *&item, const char *name, TAction *action)
{
    item = new TMenuItem(this);
    item->SetName(QString::fromLatin1(name));
    item->SetAction(action);
    PopupMenu1->Items()->Add(item);
}

void TBaseForm::InitForm()
{
    TComBaseForm::InitForm();
    // The component snapshot is taken after InitBaseForm, so ApplySessionToNewComponents later
    // touches only components added after this point. A QPointer entry turns null if its component
    // is deleted in between.
    InitBaseForm();
    m_componentsBeforeCreate.clear();
    for (QObject *component : ComponentsOf(this))
        m_componentsBeforeCreate.emplace_back(component);
}

// Creates the lists that grid and query lookups use, so it must run before them; an access error
// thrown here aborts the form's creation.
void TBaseForm::InitBaseForm()
{
    m_settingsSaved = false;
    QString error;
    FillAccess(error);
    if (!error.isEmpty())
        throw Exception(error);
    m_dbIntList = std::make_unique<TDBIntList>();
    m_chkStateList = std::make_unique<TChkStateList>(
        [this](TDataSet *dataSet) -> TControl * { return FindGridByQuery(dataSet); }, this);
    m_chkStateList->SetOnUpdate(TChkUpdateEvent(this, [this](TDataSet *ds) { ChkStateChanged(ds); }), this);
    m_scrollList = std::make_unique<TScrollComponentList>(this);
    // The entry for TOraQuery carries an empty event. It is kept as m_queries so the form can
    // count and walk its queries, and the query handlers are added to it later.
    m_queries = m_scrollList->AddEvent(&TOraQuery::staticMetaObject, TOnComponentsScrollEvent());
    FRCheckFld = QStringLiteral("RCHECK");
    m_currentDataSet = OraQuery1;
    m_mainQuery = OraQuery1;
    m_previousPopup = PopupMenu1->OnPopup;
    // The popup opens only over an active grid; otherwise EAbort is thrown and the previous
    // OnPopup handler does not run.
    PopupMenu1->OnPopup = TNotifyEvent(this, [this](QObject *sender) {
        if (!GetActiveGrid())
            throw EAbort(QString());
        m_previousPopup(sender);
    });
    if (m_apply) {
        // Done only when the constructor had both a session and a schema.
        SetOraSession(this, m_session);
        fSetShema(this, m_schema);
    }
}

void TBaseForm::AfterFormCreated()
{
    // Order matters: new components first get the session and schema, then newly found queries get
    // their macros prepared. Only then does CompleteCreate run AfterCreate and the per-class
    // set-up.
    TComBaseForm::AfterFormCreated();
    ApplySessionToNewComponents();
    RegisterNewQueries(true);
    CompleteCreate();
}

void TBaseForm::ApplySessionToNewComponents()
{
    // Components that already existed at InitForm are skipped, and each new one gets the session.
    // Oracle data sets, packages and stored procedures also get the schema, and TOraDataSet
    // descendants are given the session directly as well.
    if (!m_apply)
        return;
    for (QObject *component : ComponentsOf(this)) {
        const bool known = std::any_of(m_componentsBeforeCreate.begin(), m_componentsBeforeCreate.end(),
                                       [component](const QPointer<QObject> &p) { return p == component; });
        if (known)
            continue;
        SetOraSession(component, m_session);
        if (InheritsFromClassName(component, QStringLiteral("TOraDataSet")) ||
            InheritsFromClassName(component, QStringLiteral("TOraPackage")) ||
            InheritsFromClassName(component, QStringLiteral("TOraStoredProc"))) {
            if (auto *dataSet = qobject_cast<TOraDataSet *>(component))
                dataSet->SetSession(m_session);
            SetComponentShema(component, m_schema);
        }
    }
}

void TBaseForm::RegisterNewQueries(bool prepareMacros)
{
    // Queries known before Refresh are remembered, so with prepareMacros only the queries Refresh
    // newly finds get their macros prepared. Example: with A and B known and C added, only C's
    // macros are prepared.
    std::vector<TOraQuery *> before;
    for (int i = 0; i < m_queries->Count(); ++i)
        before.push_back(static_cast<TOraQuery *>(m_queries->GetComponent(i)));
    m_scrollList->Refresh();
    if (!prepareMacros)
        return;
    for (int i = 0; i < m_queries->Count(); ++i) {
        auto *query = static_cast<TOraQuery *>(m_queries->GetComponent(i));
        if (std::find(before.begin(), before.end(), query) != before.end())
            continue;
        for (TOraMacro &macro : query->Macros())
            PrepareQueryMacros(query, macro);
    }
}

void TBaseForm::CompleteCreate()
{
    // Queries created by AfterCreate are registered without preparing macros, because the loop
    // below prepares the macros of every registered query.
    AfterCreate();
    RegisterNewQueries(false);
    // When a debug ini exists, the grids that lack a hint are listed in one notification headed by
    // the form name.
    if (DebugIniExists()) {
        QStringList names;
        ForEachComponentOfClass(this, QStringLiteral("TCustomGrid"), [&names](QObject *grid) {
            if (static_cast<TControl *>(grid)->Hint().isEmpty())
                names << grid->objectName();
        });
        if (!names.isEmpty())
            ShowMessageBox(this, names.join(QStringLiteral("\r\n")),
                           Name() + QStringLiteral(":") +
                               RusEng(QStringLiteral("У компонента TGrid не назначено свойство \"Hint\""),
                                      QStringLiteral("For grid is not assigned property \"Hint\"")),
                           mbkNotification);
    }
    RunForEveryQuery([this](TOraQuery *query) {
        for (TOraMacro &macro : query->Macros())
            PrepareQueryMacros(query, macro);
    });
    // The per-class handlers exist only for this one ScrollAll pass and are removed right after,
    // so later Refresh or ScrollAll calls do not repeat the set-up.
    RegisterComponentHandlers();
    m_scrollList->ScrollAll();
    UnregisterComponentHandlers();
}

void TBaseForm::RunForEveryQuery(const std::function<void(TOraQuery *)> &action)
{
    for (int i = 0; i < m_queries->Count(); ++i)
        action(static_cast<TOraQuery *>(m_queries->GetComponent(i)));
}

namespace {
// Identities of the registered set-up routines (so that exactly these are
// removed again).
const char tagGrid = 0, tagToolBar = 0, tagNavigator = 0, tagLabel = 0, tagEdit = 0, tagQuery = 0, tagOrder = 0;
} // namespace

void TBaseForm::RegisterComponentHandlers()
{
    // Each handler carries the address of one tag object, so UnregisterComponentHandlers can name
    // it again. The handler calls the given member function on this form for each component of the
    // class.
    const auto add = [this](const QMetaObject *cls, void (TBaseForm::*method)(QObject *), const void *tag) {
        m_scrollList->AddEvent(cls, TOnComponentsScrollEvent([this, method](QObject *c) { (this->*method)(c); }, tag));
    };
    add(&TCustomGrid::staticMetaObject, &TBaseForm::SettDBGrid, &tagGrid);
    add(&TToolBar::staticMetaObject, &TBaseForm::SetupToolBar, &tagToolBar);
    add(&TDBNavigator::staticMetaObject, &TBaseForm::SetupNavigator, &tagNavigator);
    add(&TLabel::staticMetaObject, &TBaseForm::SetupLabel, &tagLabel);
    add(&TCustomEdit::staticMetaObject, &TBaseForm::SetupEdit, &tagEdit);
    m_queries->AddEvent(TOnComponentsScrollEvent([this](QObject *q) { SetQueryEvents(q); }, &tagQuery));
    // A saved query order is restored only when IsOrderBySaved holds for the current schema.
    if (IsOrderBySaved(m_schema))
        m_queries->AddEvent(TOnComponentsScrollEvent(
            [this](QObject *q) { RestoreQueryOrder(static_cast<TOraQuery *>(q)); }, &tagOrder));
}

void TBaseForm::UnregisterComponentHandlers()
{
    // The empty handlers only carry the tags used at registration; their bodies are never relevant
    // here.
    const auto remove = [this](const QMetaObject *cls, const void *tag) {
        m_scrollList->RemoveEvent(cls, TOnComponentsScrollEvent([](QObject *) {}, tag));
    };
    remove(&TCustomGrid::staticMetaObject, &tagGrid);
    remove(&TToolBar::staticMetaObject, &tagToolBar);
    remove(&TDBNavigator::staticMetaObject, &tagNavigator);
    remove(&TLabel::staticMetaObject, &tagLabel);
    remove(&TCustomEdit::staticMetaObject, &tagEdit);
    m_queries->RemoveEvent(TOnComponentsScrollEvent([](QObject *) {}, &tagQuery));
    m_queries->RemoveEvent(TOnComponentsScrollEvent([](QObject *) {}, &tagOrder));
}

// --- access ------------------------------------------------------------------------------

void TBaseForm::FillAccess(QString &errorText)
{
    // RegisterAccessFunctions fills m_funcAccessList with the callbacks; the list is created on
    // the first call, and the callback count sets how long FMode must be.
    errorText.clear();
    if (!m_funcAccessList)
        m_funcAccessList = std::make_unique<TAccessList>();
    RegisterAccessFunctions();
    const int count = m_funcAccessList->Count();
    // Without an access string, or with one that does not start with 1, no
    // callback runs: every right keeps the state the window gave it (none).
    if (FMode.isEmpty() || count == 0)
        return;
    // A first character other than '1' only shows an error and lets creation go on, unlike a wrong
    // length.
    if (FMode.at(0) != QLatin1Char('1')) {
        ShowError(ResStr(rstr_msg_IncorrectAccessMode) + Format(QStringLiteral(": FMode = \"%s\""), {FMode}));
        return;
    }
    // FMode holds one leading '1' and one character per callback. Example: with three callbacks,
    // "1101" calls them with true, false, true, while "110" sets errorText, which InitBaseForm
    // throws.
    if (FMode.size() != count + 1) {
        errorText = ResStr(rstr_msg_IncorrectAccessRights) + QStringLiteral("\r\n") +
                    ResStr(rstr_msg_FulfilServiceRewrite);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const TAccessFunc func = m_funcAccessList->GetItems(i);
        QEL_ASSERT(static_cast<bool>(func),
                   QStringLiteral("TBaseForm.FillAccess: FuncAccessList.Items[%1]=nil").arg(i));
        // Only '1' grants a right; any other character passes false.
        func(FMode.at(i + 1) == QLatin1Char('1'));
    }
}

// --- session and schema ------------------------------------------------------------------

TOraSession *TBaseForm::GetSession()
{
    // Without a session an error box is shown and null is returned, so callers must check the
    // result.
    if (!m_session) {
        ShowError(RusEng(QStringLiteral("TBaseForm.GetSession: Сессия не определена!"),
                         QStringLiteral("TBaseForm.GetSession: Session is not defined!")));
        return nullptr;
    }
    return m_session;
}

QString TBaseForm::GetShema()
{
    // An empty schema shows an error but is still returned.
    if (m_schema.isEmpty())
        ShowError(RusEng(QStringLiteral("TBaseForm.GetShema: Схема не определена!"),
                         QStringLiteral("TBaseForm.GetShema: Scheme is not defined!")));
    return m_schema;
}

void TBaseForm::SetSession(TOraSession *session)
{
    // Changing the session leaves the schema as it is and pushes the new session to the form's
    // components.
    m_session = session;
    SetOraSession(this, session);
}

void TBaseForm::SetShema(const QString &schema)
{
    // Same trimming and user-name fallback as the constructor, after which the schema is applied
    // to the form's components.
    m_schema = schema.trimmed();
    if (m_schema.isEmpty() && m_session)
        m_schema = m_session->Username().trimmed();
    fSetShema(this, m_schema);
}

// --- messages ----------------------------------------------------------------------------

bool TBaseForm::AskYesNo(const QString &text, const QString &caption)
{
    TMessageBoxRequest request;
    request.Parent = Widget();
    request.Text = text;
    request.Caption = caption;
    request.Icon = TMsgIcon::Question;
    request.Buttons = TMsgButtons::YesNo;
    // Only a Yes answer gives true; any other result gives false.
    return ShowMessageBox(request) == IDYES;
}

void TBaseForm::ShowMsgCaption(const QString &text, const QString &caption, quint8 kind)
{
    ::ShowMessageBox(this, text, caption, kind);
}

void TBaseForm::ShowMsg(const QString &text, quint8 kind)
{
    ShowKindMessageBox(this, text, kind);
}

void TBaseForm::ShowError(const QString &text)
{
    // Errors always use the reports caption and the error kind.
    ShowMsgCaption(text, ResStr(rstrReports), mbkError);
}

bool TBaseForm::IsUserBreak(const std::exception &e) const
{
    return ::IsUserBreak(e);
}

void TBaseForm::ShowUserBreak()
{
    ShowMsgCaption(ResStr(rstr_msg_AbortByUser), ResStr(rstr_act_DataLoading), mbkConfirmation);
}

void TBaseForm::LockForm(bool lock)
{
    // Locks are not counted: repeating a value does nothing, so one unlock ends any number of
    // locks.
    if (lock == m_locked)
        return;
    m_locked = lock;
    if (lock) {
        SetEnabled(false);
        return;
    }
    try {
        // Events queued during the lock are handled while the form is still disabled, and an
        // exception from them is only shown as a notification.
        Application()->ProcessMessages();
    } catch (const std::exception &e) {
        ShowMsg(QStringLiteral("PeekMessage: \r\n") + UserLangErrorText(QString::fromUtf8(e.what())), mbkNotification);
    }
    // Focus is taken off before enabling and given back afterwards, but only if that control can
    // still take focus.
    TControl *active = ActiveControl();
    SetActiveControl(nullptr);
    SetEnabled(true);
    if (active && active->CanFocus())
        SetActiveControl(active);
}

QString TBaseForm::GetUniqueFileName(const QString &name)
{
    // UsesPlainFileFunctions decides between the plain file name and a unique one.
    return UsesPlainFileFunctions() ? ::GetFileName(name) : ::GetUniqueFileName(name);
}

namespace {

// The window the application's other windows go below: the main form, else
// the host's own main window (the console), when it is shown.
const QWidget *MainWindowWidget(const QWidget *of)
{
    // Null when there is no such window, when it is the asking window itself, or when it is
    // hidden.
    const TCustomForm *mainForm = Application()->MainForm();
    const QWidget *main = mainForm ? mainForm->Widget() : Application()->MainWindow();
    return main && main != of && main->isVisible() ? main : nullptr;
}

// The height a panel needs to show all of its content: what its layout asks
// for, or, for a panel whose controls are stacked from its top, down to its
// lowest control; 0 for a panel whose content stretches to its bottom.
int ContentHeight(const QWidget *panel)
{
    // Example: visible children at y 10 with height 20 and at y 40 with height 30 give 70. A child
    // whose bottom reaches the panel's last row makes the result 0, since such content stretches
    // with the panel.
    if (panel->layout())
        return panel->minimumSizeHint().height();
    int bottom = 0;
    for (const QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(panel))
            continue;
        if (child->geometry().bottom() >= panel->height() - 1)
            return 0;
        bottom = std::max(bottom, child->geometry().bottom() + 1);
    }
    return bottom;
}

// Whether the window, its client area `height` high, still shows each grid's
// heading and a few rows, and all of each panel beside a grid. The grids and
// the panels beside them take what the window gains or loses in height: the
// rest of a window keeps its size.
bool KeepsRowsAndPanels(const QWidget *window, int height)
{
    // loss is how much shorter the window would get, so keeping or growing the height always
    // passes. Example: a grid with a 24-pixel heading, 20-pixel rows and a 1-pixel frame needs 24
    // + 60 + 2 = 86, so a grid 200 high allows a loss of up to 114.
    constexpr int rows = 3;
    const int loss = window->height() - height;
    if (loss <= 0)
        return true;
    const auto grids = window->findChildren<QTableView *>();
    const auto panels = window->findChildren<QWidget *>();
    for (const QTableView *grid : grids) {
        if (!grid->isVisibleTo(window))
            continue;
        const int heading = grid->horizontalHeader()->isVisible() ? grid->horizontalHeader()->height() : 0;
        if (grid->height() - loss < heading + rows * grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth())
            return false;
        // A panel counts as beside the grid when it spans the grid's whole vertical band; such a
        // panel shrinks by the same loss and must still fit its ContentHeight.
        const QRect band(grid->mapTo(window, QPoint(0, 0)), grid->size());
        for (const QWidget *panel : panels) {
            if (!panel->isVisibleTo(window) || panel->isAncestorOf(grid) || grid->isAncestorOf(panel))
                continue;
            const QRect place(panel->mapTo(window, QPoint(0, 0)), panel->size());
            if (place.top() <= band.top() && place.bottom() >= band.bottom() &&
                place.height() - loss < ContentHeight(panel))
                return false;
        }
    }
    return true;
}

} // namespace

QRect TBaseForm::MaximizedBounds() const
{
    // Returns the client rectangle with the frame margins taken off: below the main window when
    // that fits, else the whole available area.
    const QWidget *widget = Widget();
    const QScreen *screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen->availableGeometry();
    // The frame the window manager draws round the client area.
    const QRect frame = widget->frameGeometry();
    const QRect client = widget->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    QRect area = work;
    // Only a visible main window on the same screen counts. Example: a work area of rows 0 to 1039
    // and a main frame ending at row 199 give top 200 and room 840. With frame margins of 30 and
    // 5, KeepsRowsAndPanels checks a client 805 high.
    if (const QWidget *main = MainWindowWidget(widget); main && main->screen() == screen) {
        const int top = main->frameGeometry().bottom() + 1;
        const int least = std::max(widget->minimumHeight(), widget->minimumSizeHint().height()) + margins.top() +
                          margins.bottom();
        const int room = work.bottom() + 1 - top;
        // Below a console in the middle of the screen a window would keep its
        // minimum height and show grids of no rows and cut panels: there it
        // takes the whole area.
        if (top >= work.top() && room >= least && KeepsRowsAndPanels(widget, room - margins.top() - margins.bottom()))
            area.setTop(top);
    }
    return area.marginsRemoved(margins);
}

bool TBaseForm::IsMaximized() const
{
    // Also true for a window placed below the main window, whose window state is no longer
    // maximised.
    return m_maximizedBelowMain || WindowState() == wsMaximized;
}

bool TBaseForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only events of this form's own widget are examined, and every event still goes on to
    // TComBaseForm.
    if (watched == Widget()) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            // spontaneous() tells a maximise from the window system apart from one the program
            // asked for.
            WindowStateChanged(event->spontaneous());
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // Moved or sized by the user: a window of its own size again.
            if (m_maximizedBelowMain && !m_placing && !m_echoPending && Widget()->geometry() != m_placedGeometry)
                m_maximizedBelowMain = false;
            break;
        default:
            break;
        }
    }
    return TComBaseForm::eventFilter(watched, event);
}

// Maximised over the whole available area the window manager's state
// serves. Below the main window the window places itself, and maximising it
// once more gives back the geometry it had. A maximise asked by the program
// comes back once more from the window system after the window has placed
// itself: that echo changes nothing.
void TBaseForm::WindowStateChanged(bool fromWindowSystem)
{
    QWidget *widget = Widget();
    // Only a change into the maximised state is handled.
    if (!widget->isMaximized())
        return;
    // The echo is answered by placing the window back where it was put, which clears the maximised
    // state again.
    if (fromWindowSystem && m_echoPending) {
        m_echoPending = false;
        Place(m_placedGeometry);
        return;
    }
    QRect target;
    // Trace: a first maximise stores the normal geometry, sets m_maximizedBelowMain and places the
    // window below the main one. A second maximise places it back at the stored geometry and
    // clears the flag.
    if (m_maximizedBelowMain) {
        target = m_restoredGeometry;
    } else {
        target = MaximizedBounds();
        const QScreen *screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
        const int frameTop = widget->geometry().top() - widget->frameGeometry().top();
        // Over the whole available area: the window manager's own maximise.
        if (target.top() - frameTop <= screen->availableGeometry().top())
            return;
        m_restoredGeometry = widget->normalGeometry().isValid() ? widget->normalGeometry() : widget->geometry();
    }
    // An echo is expected only after a maximise the program asked for.
    m_echoPending = !fromWindowSystem;
    m_maximizedBelowMain = !m_maximizedBelowMain;
    Place(target);
}

void TBaseForm::Place(const QRect &geometry)
{
    QWidget *widget = Widget();
    // m_placing keeps the Move and Resize events of this placement from clearing
    // m_maximizedBelowMain, and the maximised state is dropped before the geometry is set.
    m_placing = true;
    widget->setWindowState(widget->windowState() & ~Qt::WindowMaximized);
    widget->setGeometry(geometry);
    m_placing = false;
    // The geometry is read back after setting it, and later Move and Resize events are compared
    // against this value.
    m_placedGeometry = widget->geometry();
}

// --- glyphs and captions -----------------------------------------------------------------------

void TBaseForm::LoadGlyphs()
{
    TComBaseForm::LoadGlyphs();
    // The position in this array is the image index. Index 0, used by pFind, loads image 1, and
    // index 8, used by pFilter, loads image 4; every image is added with the same fixed mask
    // colour.
    static const int images[] = {1, 2, 3, 5, 6, 7, 8, 9, 4, 10, 11, 12};
    ImageList1->Clear();
    for (int number : images) {
        const QImage image = uOvxResLib::OvxResImage(number);
        ImageList1->AddMasked(QPixmap::fromImage(image), static_cast<TColor>(16711935));
    }
}

void TBaseForm::SetCaptions()
{
    TComBaseForm::SetCaptions();
    // Resource texts replace the literal captions and hints set in CreateComponents.
    const std::pair<TAction *, const TResString *> texts[] = {
        {pFind, &rstr_to_Search},      {pSort, &rstr_to_Sort},         {pReport, &rstrReport},
        {pFilter, &rstr_to_Filter},    {pFirst, &rstr_to_FirstRec},    {pPrev, &rstr_to_PriorRec},
        {pNext, &rstr_to_NextRec},     {pLast, &rstr_to_LastRec},      {pRefresh, &rstr_to_RefreshData},
    };
    for (const auto &[action, res] : texts) {
        action->SetCaption(ResStr(*res));
        action->SetHint(ResStr(*res));
    }
    // The form's own components, every popup item and every action are registered for translation.
    for (QObject *component : std::initializer_list<QObject *>{MainSession, ImageList1, OraQuery1, FrmQSearch1,
                                                               PopupMenu1, ActionList1})
        AddTranslatedComponent(component);
    for (int i = 0; i < PopupMenu1->Items()->Count(); ++i)
        AddTranslatedComponent(PopupMenu1->Items()->Items(i));
    for (int i = 0; i < ActionList1->ActionCount(); ++i)
        AddTranslatedComponent(ActionList1->Actions(i));
}

// --- events ----------------------------------------------------------------------------

void TBaseForm::FormCreate(QObject *sender)
{
    TComBaseForm::FormCreate(sender);
    // m_mainQueryFiltered starts out false at each creation.
    m_creationHandlersDone = true;
    m_mainQueryFiltered = false;
}

void TBaseForm::FormShow(QObject *sender)
{
    TComBaseForm::FormShow(sender);
    // Focus goes to the current data set's grid only when that grid can take it.
    if (TCustomDBGrid *grid = GetCurrentDataSetGrid(); grid && grid->CanFocus())
        grid->SetFocus();
}

void TBaseForm::FormCloseQuery(QObject *, bool &canClose)
{
    // Closing is refused until AfterConstruction has run, with a message saying the application is
    // busy.
    canClose = m_constructionFinished;
    if (!canClose)
        ShowMsgCaption(m_busyText, RusEng(QStringLiteral("Закрытие окна"), QStringLiteral("Closing of the window")),
                       mbkConfirmation);
}

bool TBaseForm::CloseQuery()
{
    // Calls OnCloseQuery directly; canClose starts true, so a handler that leaves it alone allows
    // closing.
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TBaseForm::FormClose(QObject *sender, TCloseAction &action)
{
    TComBaseForm::FormClose(sender, action);
    RunClosingSteps();
}

void TBaseForm::RunClosingSteps()
{
    // m_settingsSaved turns true only after SaveSettings returns, so if saving throws,
    // BeforeDestruction runs the steps again. Query order is saved only when IsOrderBySaved holds
    // and the query list still exists.
    m_settingsSaved = false;
    if (m_queries && IsOrderBySaved(m_schema))
        RunForEveryQuery([this](TOraQuery *query) { SaveQueryOrder(query); });
    SaveSettings();
    m_settingsSaved = true;
}

void TBaseForm::BeforeDestruction()
{
    // A window destroyed without being closed still saves its settings, but only once construction
    // has finished.
    if (m_constructed && !m_settingsSaved)
        RunClosingSteps();
    TComBaseForm::BeforeDestruction();
}

void TBaseForm::FormDestroy(QObject *sender)
{
    TComBaseForm::FormDestroy(sender);
    // QPointer entries for objects already deleted are null, and deleting null does nothing.
    for (const QPointer<TDBGridOfQuery> &button : m_gridsOfQuery)
        delete button.data();
    m_gridsOfQuery.clear();
    // Grid interface objects are told their owner is releasing before the lists that hold them are
    // destroyed.
    if (m_dbIntList)
        for (int i = 0; i < m_dbIntList->Count(); ++i)
            if (auto *object = dynamic_cast<TDBGridIntObj *>(m_dbIntList->Objects(i)))
                object->SetOwnerReleasing();
    m_chkStateList.reset();
    m_dbIntList.reset();
    // m_queries came from m_scrollList, so it is cleared before that list goes; RunClosingSteps
    // checks it for null.
    m_queries = nullptr;
    m_scrollList.reset();
    m_funcAccessList.reset();
}

void TBaseForm::AnotherBeforeConnect(TOraSession *session)
{
    // MainSession is set never to connect, so reaching this handler means a connection was
    // attempted; the message lists each data set attached to the session, one per line.
    QString text = RusEng(QStringLiteral("ВНИМАНИЕ: "), QStringLiteral("ATTENTION: ")) + Name() +
                   RusEng(QStringLiteral(". Прошел лишний коннект (TOraSession = "),
                          QStringLiteral(". Superfluous connection (TOraSession = ")) +
                   session->Name() + QStringLiteral(", Server = ") + session->Server() + QStringLiteral("),") +
                   QStringLiteral("\r\n") +
                   RusEng(QStringLiteral("для наборов данных: "), QStringLiteral("for data sets: ")) +
                   QStringLiteral("\r\n");
    for (TDataSet *dataSet : session->DataSets())
        text += dataSet->Name() + QStringLiteral("\r\n");
    ShowMsgCaption(text, QString(), mbkConfirmation);
}

// --- per-class set-up --------------------------------------------------------------------

void TBaseForm::QueryBeforeDelete(TDataSet *)
{
    // Every delete on a query given this handler is cancelled through EAbort.
    throw EAbort(QString());
}

void TBaseForm::SetQueryEvents(QObject *query)
{
    auto *dataSet = static_cast<TDataSet *>(query);
    // A BeforeDelete handler that is already set is kept.
    if (!dataSet->BeforeDelete)
        dataSet->BeforeDelete = TEvent<TDataSet *>(this, [this](TDataSet *ds) { QueryBeforeDelete(ds); });
}

void TBaseForm::SetupEdit(QObject *object)
{
    auto *edit = static_cast<TCustomEdit *>(object);
    // A disabled edit is only recoloured, and a read-only edit without a key handler beeps on each
    // key press.
    if (!edit->Enabled()) {
        edit->SetColor(clDisabled);
        return;
    }
    if (edit->ReadOnly() && !edit->OnKeyDown)
        edit->OnKeyDown = TKeyEvent(this, [](QObject *, quint16 &, TShiftState) { Application()->Beep(); });
}

void TBaseForm::SetupToolBar(QObject *object)
{
    auto *toolBar = static_cast<TToolBar *>(object);
    // Bottom tool bars get left, right and bottom edges, and no tool bar wraps.
    if (toolBar->Align() == alBottom)
        toolBar->SetEdgeBorders(ebLeft | ebRight | ebBottom);
    toolBar->SetWrapable(false);
    // The window's tool bars draw their buttons' images from the window's list.
    if (!toolBar->Images())
        toolBar->SetImages(ImageList1);
}

void TBaseForm::SetupNavigator(QObject *object)
{
    auto *navigator = static_cast<TDBNavigator *>(object);
    // A missing image resource is ignored, and the hints and translation are still applied.
    try {
        LoadNavButtonGlyphs(navigator);
    } catch (const EResNotFound &) {
        // Without the image library the navigator keeps its own images.
    }
    SetNavigatorHints(navigator);
    AddTranslatedComponent(navigator);
}
