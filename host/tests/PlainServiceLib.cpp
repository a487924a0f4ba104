// A test deliverable over the service frame with a plain window: it runs the
// console handshake itself, keeps the access string it was opened with and
// offers one control of every kind the scripted runs drive. RepBtn reports
// the window's state in an information box (or asks, fails or opens a dialog
// when edtName says so). Built twice (PLAIN_SERVICE_VARIANT 1 and 2) with other ids.

#include "uServiceFrame.h"

#include "OvxComponents/ReportSettings.h"
#include "OvxComponents/ScrollDateTime.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/SelectAllTool.h"
#include "vcl/StdCtrls.h"

#include <QPointer>

namespace {

#if PLAIN_SERVICE_VARIANT == 1
// Variant 1 is the build the script tests open as QelTestPlain and expect in the listing with this
// id and caption; the id list ends with nullptr.
const char *const ServiceIds[] = {"6A0C3F51-2B7E-4D0A-9C11-0E5F3D2A7B01", nullptr};
const TServiceAttrRecord ServiceAttrs[] = {{"Проверочный сервис", "Проверочный сервис", "ICON1"}};
const TServiceTable ServiceTable{ServiceIds, ServiceAttrs, "QelTestPlain"};
#else
// Variant 2 differs from variant 1 in id, caption and name, and is the only build that also
// exports the access list further down.
const char *const ServiceIds[] = {"6A0C3F51-2B7E-4D0A-9C11-0E5F3D2A7B02", nullptr};
const TServiceAttrRecord ServiceAttrs[] = {{"Second test service", "Second test service", "ICON1"}};
const TServiceTable ServiceTable{ServiceIds, ServiceAttrs, "QelTestPlain2"};
#endif

// Number of rows in cdsGroups; ScriptRunnerTest expects exactly "groups marked=300 of 300
// last=Группа 300", so changing it means changing that test too.
constexpr int kGroupCount = 300;

// Library-wide handshake state, as the real windows keep it.
bool g_connected = false;
// Copied from the host's WM_CONSOLE_SESSION message during Connect and read by every window's
// ReportState for the schema= and session= fields.
TConsoleSessionInfo g_session;
// Counts WM_CONSOLE_REQUEST sends. Because Connect returns early once g_connected is set, it stays
// at 1 for every later window in the same process, which the tests expect as requests=1.
int g_requests = 0;

// Plain window the frame creates with an access string, a host callback and a service id. The
// handshake runs first, so a host that is not the console makes construction throw. The destructor
// reports the close to the host.
class TPlainServiceForm : public TForm {
public:
    TPlainServiceForm(const QString &access, THostCallback *callback, const char *serviceId, const char *)
        : m_access(access), m_callback(callback), m_serviceId(QString::fromUtf8(serviceId))
    {
        // Runs before anything else, so a refused handshake throws out of the constructor.
        Connect();
        // The window is freed when it closes, so the destructor and its closed notification follow
        // a close.
        SetFreeOnClose(true);
    }
    ~TPlainServiceForm() override
    {
        // A window made without a callback has no one to notify and ends quietly.
        if (!m_callback)
            return;
        // The bytes are held in a local so that constData() stays valid for the whole call.
        const QByteArray id = m_serviceId.toUtf8();
        // Any answer other than NotifyServiceOk shows an error box rather than throwing out of a
        // destructor.
        if (m_callback->NotifyService(nullptr, id.constData(), NotifyServiceClosed) != NotifyServiceOk)
            MessageBox(nullptr, QStringLiteral("the host refused the notification"), QString(), MB_OK | MB_ICONERROR);
    }

protected:
    // The names given here (edtName, cmbKind, SelectionBox, PageControlItems, RepItemBox, DBGrid1,
    // RepBtn and the rest) are how scripts and the runner find controls. Renaming one breaks the
    // scripted tests.
    void CreateComponents() override
    {
        SetName(QStringLiteral("PlainServiceForm"));
        // Holds the edit and choice controls. Each is aligned to the top of this panel by the add
        // helper below.
        auto *top = new TPanel(this, this);
        top->SetAlign(alTop);
        top->SetHeight(200);
        // Names a control and aligns it to the top of its parent. Both the top panel's controls
        // and the form's own controls use it.
        auto add = [](TControl *control, const QString &name) {
            control->SetName(name);
            control->SetAlign(alTop);
        };
        m_accessEdit = new TEdit(this, top);
        add(m_accessEdit, QStringLiteral("edtAccess"));
        // Shows the access string the frame passed in; ReportState prints m_access itself, not
        // this edit's text.
        m_accessEdit->SetText(m_access);
        m_name = new TEdit(this, top);
        add(m_name, QStringLiteral("edtName"));
        m_option = new TCheckBox(this, top);
        add(m_option, QStringLiteral("chkOption"));
        m_kind = new TComboBox(this, top);
        add(m_kind, QStringLiteral("cmbKind"));
        // As a drop-down list, the combo accepts only its listed items, so "set cmbKind third" has
        // nothing to select and fails.
        m_kind->SetStyle(csDropDownList);
        m_kind->SetItemsList({QStringLiteral("first"), QStringLiteral("second")});
        m_group = new TRadioGroup(this, top);
        add(m_group, QStringLiteral("SelectionBox"));
        m_group->SetItemsList({QStringLiteral("Выделенные"), QStringLiteral("Невыделенные"), QStringLiteral("Все")});
        // Starts on the third item, index 2. "set SelectionBox Невыделенные" (or "Unmarked") moves
        // it to index 1, which ReportState prints as group=1.
        m_group->SetItemIndex(2);
        m_pages = new TPageControl(this, top);
        add(m_pages, QStringLiteral("PageControlItems"));
        // tsPos becomes index 0 and tsGroups index 1; the OnChange handler below swaps the grids
        // on index 1.
        for (const QString &page : {QStringLiteral("tsPos"), QStringLiteral("tsGroups")}) {
            auto *sheet = new TTabSheet(this);
            sheet->SetName(page);
            sheet->SetPageControl(m_pages);
        }
        m_reports = new TCheckListBox(this, top);
        add(m_reports, QStringLiteral("RepItemBox"));
        // The report names that "tick" addresses; "Оборот по картам" is also reachable by its
        // English name in the tests.
        m_reports->SetItemsList({QStringLiteral("Оборот по услугам"), QStringLiteral("Оборот по картам")});
        auto *selAll = new TButton(this, top);
        add(selAll, QStringLiteral("SelBtn"));
        // Checks every report, which gives "ticked=Оборот по услугам,Оборот по картам" after "tick
        // all".
        selAll->OnClick = TNotifyEvent(this, [this](QObject *) { m_reports->CheckAll(cbChecked); });
        // The period and report settings are parented to the form itself, not to the top panel.
        m_period = new TScrollDateTime(this, this);
        add(m_period, QStringLiteral("ScrollDateTime"));
        m_settings = new TReportSettings(this, this);
        add(m_settings, QStringLiteral("ReportSettings1"));
        // Email mode is switched off, so "mode email" fails with "does not offer mode email".
        // btnByEmail below is disabled to match.
        m_settings->SetModeAllowed(rmdByEmail, false);

        // cdsObjects has a one-character mark RCHECK ("+" marked, "-" not) and a NAME column. All
        // three rows start unmarked.
        m_data = new TClientDataSet(this);
        m_data->SetName(QStringLiteral("cdsObjects"));
        m_data->FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
        m_data->FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
        m_data->CreateDataSet();
        for (const char *name : {"АЗС 1", "АЗС 2", "АЗС 3"})
            m_data->AppendRecord({QStringLiteral("-"), QString::fromUtf8(name)});
        auto *source = new TDataSource(this);
        source->SetDataSet(m_data);
        auto *pages = new TPageControl(this, this);
        pages->SetName(QStringLiteral("MainPageControl"));
        pages->SetAlign(alClient);
        auto *sheet = new TTabSheet(this);
        sheet->SetName(QStringLiteral("TabSheet1"));
        sheet->SetPageControl(pages);
        // DBGrid1 fills TabSheet1. A cell click in the RCHECK column flips the current row's mark
        // through ToggleMark.
        m_grid = new TDBGrid(this, sheet);
        m_grid->SetName(QStringLiteral("DBGrid1"));
        m_grid->SetAlign(alClient);
        m_grid->SetDataSource(source);
        m_grid->OnCellClick = TDBGridClickEvent(this, [this](TColumn *column) { ToggleMark(m_data, column); });

        // The groups, a few hundred of them, in a grid of their own on the same
        // page: the tab "tsGroups" of PageControlItems shows it in place of the
        // objects' grid.
        m_groups = new TClientDataSet(this);
        m_groups->SetName(QStringLiteral("cdsGroups"));
        m_groups->FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
        m_groups->FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
        m_groups->CreateDataSet();
        // Rows "Группа 1" through "Группа 300" when kGroupCount is 300, all unmarked.
        for (int i = 1; i <= kGroupCount; ++i)
            m_groups->AppendRecord({QStringLiteral("-"), QStringLiteral("Группа %1").arg(i)});
        auto *groupSource = new TDataSource(this);
        groupSource->SetDataSet(m_groups);
        auto *groupGrid = new TDBGrid(this, sheet);
        groupGrid->SetName(QStringLiteral("DBGridGroups"));
        groupGrid->SetAlign(alClient);
        groupGrid->SetDataSource(groupSource);
        // Hidden until the tsGroups tab is chosen, so the objects' grid shows at first.
        groupGrid->SetVisible(false);
        groupGrid->OnCellClick = TDBGridClickEvent(this, [this](TColumn *column) {
            // Counted on every cell click, including clicks outside RCHECK that ToggleMark
            // ignores.
            ++m_groupClicks;
            ToggleMark(m_groups, column);
        });
        // The groups' select-all tool marks every group but the last one.
        auto *groupTools = new TToolBar(this, sheet);
        groupTools->SetName(QStringLiteral("ToolBarGroups"));
        groupTools->SetAlign(alTop);
        auto *markGroups = new TToolButton(this, groupTools);
        markGroups->SetName(QStringLiteral("tbGroupsCheckAll"));
        markGroups->OnClick = TNotifyEvent(this, [this](QObject *) {
            ++m_groupTools;
            // recNo runs while it is below RecordCount, so with 300 rows it marks rows 1 to 299
            // and leaves row 300. The tests expect the runner to click that last row itself
            // (clicks=1).
            for (int recNo = 1; recNo < m_groups->RecordCount(); ++recNo) {
                m_groups->SetRecNo(recNo);
                m_groups->Edit();
                m_groups->FieldByName(QStringLiteral("RCHECK"))->SetAsString(QStringLiteral("+"));
                m_groups->Post();
            }
        });
        // Pairs the groups' grid with tbGroupsCheckAll; the tests expect "mark all" on that grid
        // to press it once (group tool=1).
        SetSelectAllTool(groupGrid, markGroups);
        // The page control may change its page while the window's controls are freed.
        m_pages->OnChange = TNotifyEvent(this, [pages = QPointer<TPageControl>(m_pages), objects = QPointer<TDBGrid>(m_grid),
                                                groups = QPointer<TDBGrid>(groupGrid)](QObject *) {
            // A QPointer turns null once its object is destroyed, so a page change while the
            // window's controls are freed does nothing.
            if (!pages || !objects || !groups)
                return;
            // Index 1 is tsGroups; every other page shows the objects' grid.
            const bool showGroups = pages->ActivePageIndex() == 1;
            groups->SetVisible(showGroups);
            objects->SetVisible(!showGroups);
        });

        auto *bottom = new TPanel(this, this);
        bottom->SetAlign(alBottom);
        // Makes a button on the bottom panel, aligned left, whose OnClick calls the given
        // function.
        auto button = [this, bottom](const QString &name, std::function<void()> click) {
            auto *b = new TButton(this, bottom);
            b->SetName(name);
            b->SetAlign(alLeft);
            b->OnClick = TNotifyEvent(this, [click](QObject *) { click(); }, b);
            return b;
        };
        // The "run" step presses this button.
        button(QStringLiteral("RepBtn"), [this] { Run(); });
        // Has an empty handler and is disabled, so the "send" step fails with "btnByEmail is
        // disabled".
        auto *disabled = button(QStringLiteral("btnByEmail"), [] {});
        disabled->SetEnabled(false);
        // With chkOption checked, a close asks a yes/no question and closes only on IDYES.
        // Unchecked, it closes without asking; "answer no" then "close" leaves it open.
        OnCloseQuery = TCloseQueryEvent(this, [this](QObject *, bool &canClose) {
            if (m_option->Checked())
                canClose = MessageBox(nullptr, QStringLiteral("Закрыть окно?"), QString(), MB_YESNO | MB_ICONQUESTION) == IDYES;
        });
    }

private:
    // The handshake: a temporary window handle answers WM_CONSOLE_INFO and WM_CONSOLE_SESSION,
    // which the host can send to it while the request is being handled. The request goes to the
    // application's handle with that handle as WPARAM, and the handle is freed afterwards.
    void Connect()
    {
        // Once one window of this library has connected, later windows skip the handshake and
        // reuse g_session.
        if (g_connected)
            return;
        HWND own = AllocateHWnd([](TMessage &message) {
            if (message.Msg == WM_CONSOLE_INFO) {
                // The console info is accepted only when it says IsConsole.
                message.Result = LParamToPointer<TConsoleInfo>(message.LParam)->IsConsole ? ConsoleAccepted : ConsoleRefused;
            } else if (message.Msg == WM_CONSOLE_SESSION) {
                g_session = *LParamToPointer<TConsoleSessionInfo>(message.LParam);
                // The session is kept even when it is refused. It is accepted only when both
                // Session and Schema are non-null.
                message.Result = g_session.Session && g_session.Schema ? ConsoleAccepted : ConsoleRefused;
            }
        });
        ++g_requests;
        // The window is connected only when the request's result is ConsoleAccepted; any other
        // value counts as a refusal.
        g_connected = SendMessage(Application()->Handle(), WM_CONSOLE_REQUEST, static_cast<WPARAM>(own),
                                  WM_CONSOLE_REQUEST) == ConsoleAccepted;
        // The handle is freed before the possible throw, so a refusal leaves no handle allocated.
        DeallocateHWnd(own);
        if (!g_connected)
            throw Exception(QStringLiteral("TPlainServiceForm.Connect: the host is not the console"));
    }

    // Only a click in the RCHECK column changes anything, and a null column is ignored. "+"
    // becomes "-", and any other value, including "-", becomes "+".
    static void ToggleMark(TClientDataSet *data, TColumn *column)
    {
        if (!column || column->FieldName() != QLatin1String("RCHECK"))
            return;
        TField *mark = data->FieldByName(QStringLiteral("RCHECK"));
        data->Edit();
        mark->SetAsString(mark->AsString() == QLatin1String("+") ? QStringLiteral("-") : QStringLiteral("+"));
        data->Post();
    }

    // Moves the current record through every row from 1 to RecordCount and collects NAME where
    // RCHECK is "+". It leaves the current record on the last row, and gives an empty list for an
    // empty dataset.
    static QStringList Marked(TClientDataSet *data)
    {
        QStringList marked;
        for (int recNo = 1; recNo <= data->RecordCount(); ++recNo) {
            data->SetRecNo(recNo);
            if (data->FieldByName(QStringLiteral("RCHECK"))->AsString() == QLatin1String("+"))
                marked << data->FieldByName(QStringLiteral("NAME"))->AsString();
        }
        return marked;
    }

    // RepBtn: by the name edit, an ignored click, a question, an error, a
    // dialog of its own, or the window's state in an information box.
    void Run()
    {
        // "ignore" plays a click that the window ignores, as a report window's
        // click guard does.
        setProperty("lastClickIgnored", m_name->Text() == QLatin1String("ignore"));
        // lastClickIgnored was set above on every press and is true only for "ignore", so a later
        // press with another name clears it.
        if (m_name->Text() == QLatin1String("ignore"))
            return;
        // The question has yes, no and cancel buttons; the chosen button's value is shown. For
        // example, cancel shows "answered" followed by IDCANCEL.
        if (m_name->Text() == QLatin1String("ask")) {
            const int answer = MessageBox(nullptr, QStringLiteral("Продолжить?"), QStringLiteral("Вопрос"),
                                          MB_YESNOCANCEL | MB_ICONQUESTION);
            ShowMessage(QStringLiteral("answered %1").arg(answer));
            return;
        }
        // The exception leaves the click handler; the tests expect it to surface as an error box
        // with this text.
        if (m_name->Text() == QLatin1String("fail"))
            throw Exception(QStringLiteral("TPlainServiceForm.Run: it failed"));
        // A modal child form named SomeDialog, freed once ShowModal returns; the tests expect a
        // script run to stop at it as an unexpected dialog.
        if (m_name->Text() == QLatin1String("dialog")) {
            auto *dialog = CreateForm<TForm>(this);
            dialog->SetName(QStringLiteral("SomeDialog"));
            dialog->ShowModal();
            dialog->Free();
            return;
        }
        // Any other name text, including an empty one, shows the state.
        ReportState();
    }

    // Builds one information box, one line per group of fields. The tests match these lines as
    // exact substrings, so changing the wording or the separators breaks them.
    void ReportState()
    {
        QStringList ticked;
        // Only the checked reports are collected, in list order, joined below with commas.
        for (int i = 0; i < m_reports->Count(); ++i) {
            if (m_reports->Checked(i))
                ticked << m_reports->Items()->Strings(i);
        }
        // Marked moves the current record of both datasets as a side effect.
        const QStringList marked = Marked(m_data);
        const QStringList groups = Marked(m_groups);
        // For example, ticking "Оборот по картам" and marking rows 2 and 3 gives "ticked=Оборот по
        // картам" and "marked=АЗС 2,АЗС 3". With no group marked, groups.value(-1) gives an empty
        // last=.
        const QStringList state{
            QStringLiteral("schema=%1 session=%2 requests=%3")
                .arg(QString::fromUtf8(g_session.Schema))
                .arg(g_session.Session ? QStringLiteral("yes") : QStringLiteral("no"))
                .arg(g_requests),
            QStringLiteral("access=%1").arg(m_access),
            QStringLiteral("ticked=%1").arg(ticked.join(QLatin1Char(','))),
            QStringLiteral("marked=%1").arg(marked.join(QLatin1Char(','))),
            QStringLiteral("groups marked=%1 of %2 last=%3").arg(groups.size()).arg(m_groups->RecordCount()).arg(groups.value(groups.size() - 1)),
            QStringLiteral("group tool=%1 clicks=%2").arg(m_groupTools).arg(m_groupClicks),
            QStringLiteral("period=%1..%2")
                .arg(m_period->DateTime1().toString(Qt::ISODate), m_period->DateTime2().toString(Qt::ISODate)),
            QStringLiteral("mode=%1 save=%2").arg(m_settings->Mode()).arg(m_settings->SaveFolder()),
            QStringLiteral("name=%1 option=%2 kind=%3 group=%4 page=%5")
                .arg(m_name->Text())
                .arg(m_option->Checked())
                .arg(m_kind->Text())
                .arg(m_group->ItemIndex())
                .arg(m_pages->ActivePageIndex()),
        };
        // Newline-joined, so each field group is its own line in the box.
        ShowMessage(state.join(QLatin1Char('\n')));
    }

    // Access string from the frame. It is shown in edtAccess and printed as access=.
    QString m_access;
    // Host callback. When it is null, the window closes without notifying anyone.
    THostCallback *m_callback;
    // The id the window was opened under, sent back in the closed notification.
    QString m_serviceId;
    TEdit *m_accessEdit = nullptr;
    TEdit *m_name = nullptr;
    TCheckBox *m_option = nullptr;
    TComboBox *m_kind = nullptr;
    TRadioGroup *m_group = nullptr;
    TPageControl *m_pages = nullptr;
    TCheckListBox *m_reports = nullptr;
    TScrollDateTime *m_period = nullptr;
    TReportSettings *m_settings = nullptr;
    // cdsObjects, shown by DBGrid1.
    TClientDataSet *m_data = nullptr;
    TDBGrid *m_grid = nullptr;
    // cdsGroups, shown by DBGridGroups.
    TClientDataSet *m_groups = nullptr;
    int m_groupTools = 0;    // presses of the groups' select-all tool
    int m_groupClicks = 0;   // clicks on the groups' grid
};

#if PLAIN_SERVICE_VARIANT == 2
// Both rights name this build's own service id. The list ends with nullptr.
const char *const RightServices[] = {ServiceIds[0], nullptr};
// The table ends with an entry of -1 and null pointers.
const AccessRight AccessTable[] = {
    {1, RightServices, "Первое право"},
    {2, RightServices, "Второе право"},
    {-1, nullptr, nullptr},
};
#endif

} // namespace

// Gives the frame macro this build's table and window class, so the host lists and opens it under
// QelTestPlain or QelTestPlain2.
QEL_SERVICE_FRAME(ServiceTable, TPlainServiceForm)

#if PLAIN_SERVICE_VARIANT == 2
extern "C" __attribute__((visibility("default"))) const AccessRight *GetAccessList(const char *)
{
    // Only variant 2 exports this; it returns the same table for any argument.
    return AccessTable;
}
#endif
