// TDecoratedMainBaseForm_1: structure, report list, parameter pages, period,
// object filter and server-side marking.
#include "uDecoratedMainBaseForm1.h"

#include "uChkCount.h"
#include "uComFormGFG.h"
#include "uComFuncOfServices.h"
#include "uComFunctionsMarks.h"
#include "uFilesForEMail.h"
#include "uFormGlyphs.h"
#include "uINIConfig.h"
#include "uItemID.h"
#include "uOvxResLib.h"
#include "uParams.h"
#include "uRCheckingObject.h"
#include "uRcheckObjectsDM.h"
#include "uScrollComponents.h"

#include "OvxComponents/LocaleFormats.h"
#include "OvxComponents/ReportSettings.h"
#include "OvxComponents/ScrollDateTime.h"
#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraPackage.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Layouts.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>

#include <algorithm>

namespace {

// The selected report's title wraps at the width of the report list and
// takes the lines it needs: a long title no longer ends at the panel's edge.
void FitSelectedReportTitle(TStaticText *title, TPanel *panel)
{
    // The cast gives null when the static text is not shown by a QLabel; such a title cannot wrap,
    // and its height is left as it is.
    auto *label = qobject_cast<QLabel *>(title->Widget());
    if (!label)
        return;
    label->setWordWrap(true);
    const int lineHeight = label->fontMetrics().height();
    // The width is floored at 1, so a panel collapsed to zero width never asks heightForWidth for
    // a zero or negative width.
    const int width = std::max(1, panel->ClientWidth());
    // An empty caption keeps one line of height, so the strip does not vanish and jump back later.
    // Otherwise the title takes the wrapped height but never less than a line: with a 16-pixel
    // line and a title that wraps to three lines, heightForWidth gives about 48, and 48 is set.
    const int height = title->Caption().isEmpty() ? lineHeight : std::max(lineHeight, label->heightForWidth(width));
    // The height is set only when it differs, so a resize that keeps the same number of lines
    // changes nothing.
    if (title->Height() != height)
        title->SetHeight(height);
}

// The gap on each side of the top strip's line between prefix and value.
constexpr int kTopPanelGap = 4;

// Returns true at the first character in the run U+0410..U+044F (А..я) or at Ё (U+0401) or ё
// (U+0451), which lie outside that run. Returns false for empty text. TranslateReportTexts uses it
// to decide whether a report text goes through translation.
bool HasRussianLetter(const QString &text)
{
    for (const QChar c : text)
        if ((c >= QChar(0x0410) && c <= QChar(0x044F)) || c == QChar(0x0401) || c == QChar(0x0451))
            return true;
    return false;
}

// Sets the component's object name from a Latin-1 literal and returns the same pointer, so
// creating, naming and assigning a member fit in one expression.
template <typename T>
T *Named(T *component, const char *name)
{
    component->SetName(QString::fromLatin1(name));
    return component;
}

} // namespace

// Only forwards to the base. The components are built later, in CreateComponents, and the owned
// helpers in FormCreate and AfterCreate.
TDecoratedMainBaseForm_1::TDecoratedMainBaseForm_1(const QString &accessMode, THostCallback *hostCallback,
                                                   const char *serviceId, const char *iconName)
    : TMainBaseForm(accessMode, hostCallback, serviceId, iconName)
{
}

// The parameter pages get their own page-change handler back before the
// components go: their destruction changes pages, which must not reach this
// half-destroyed window.
TDecoratedMainBaseForm_1::~TDecoratedMainBaseForm_1()
{
    // A handler was replaced only when a control was set, so only then is there anything to put
    // back.
    if (m_paramPageControl)
        m_paramPageControl->OnChange = m_savedPageChange;
}

// --- form resource --------------------------------------------------------------------------

void TDecoratedMainBaseForm_1::CreateComponents()
{
    // The base goes first: ActionList1, Panel1, OraQuery1 and MainSession, which are used below,
    // are not created in this method.
    TMainBaseForm::CreateComponents();
    SetClientSize(900, 600);

    actSendReports = Named(new TAction(this), "actSendReports");
    actSendReports->SetCaption(QStringLiteral("Отправить"));
    // Sending starts disabled and hidden, and ReportSettings1 below does not allow the e-mail mode
    // either.
    actSendReports->SetEnabled(false);
    actSendReports->SetVisible(false);
    actSendReports->SetActionList(ActionList1);
    // Each handler is a lambda bound to this form, so the event calls the member with the original
    // sender.
    actSendReports->OnExecute = TNotifyEvent(this, [this](QObject *s) { actSendReportsExecute(s); });
    actRunReports = Named(new TAction(this), "actRunReports");
    actRunReports->SetActionList(ActionList1);
    actRunReports->OnExecute = TNotifyEvent(this, [this](QObject *s) { actRunReportsExecute(s); });

    // RepBtn has no caption of its own. It shows the caption of actRunReports, which
    // ReportSettings1ChangeMode sets from the report mode, together with its glyph. As the default
    // button, it answers Enter.
    RepBtn = Named(new TBitBtn(this, Panel1), "RepBtn");
    RepBtn->SetAction(actRunReports);
    RepBtn->SetDefault(true);
    RepBtn->SetNumGlyphs(2);
    RepBtn->SetBounds(8, 6, 111, 30);

    // Holds a split button: the wide button sends, and the narrow one at its right opens
    // pmenuByEmailOperation. FormShow removes this panel's bevels so the pair reads as one
    // control.
    pnlEmailOperation = Named(new TPanel(this, Panel1), "pnlEmailOperation");
    pnlEmailOperation->SetCaption(QString());
    pnlEmailOperation->SetBounds(128, 4, 140, 34);
    btnByEmail = Named(new TBitBtn(this, pnlEmailOperation), "btnByEmail");
    btnByEmail->SetAction(actSendReports);
    btnByEmail->SetCaption(QStringLiteral("Отправить"));
    btnByEmail->SetBounds(2, 2, 110, 30);
    btnByEmailOperation = Named(new TBitBtn(this, pnlEmailOperation), "btnByEmailOperation");
    btnByEmailOperation->SetBounds(114, 2, 22, 30);
    // The narrow button opens a menu below it: it shows an arrow pointing there.
    btnByEmailOperation->SetGlyph(QApplication::style()->standardIcon(QStyle::SP_ArrowDown).pixmap(16, 16));
    btnByEmailOperation->OnClick = TNotifyEvent(this, [this](QObject *s) { btnByEmailOperationClick(s); });

    // The strip shows the current object. ReportSettings1CurrentRecChange switches its colour
    // between clMoneyGreen and clSkyBlue.
    TopPanel = Named(new TPanel(this, this), "TopPanel");
    TopPanel->SetAlign(alTop);
    TopPanel->SetHeight(21);
    TopPanel->SetBevelOuter(bvLowered);
    TopPanel->SetColor(clMoneyGreen);
    TopPanel->Font()->SetColor(clNavy);
    TopPanel->SetCaption(QString());
    sttxtTopPanelL = Named(new TStaticText(this, TopPanel), "sttxtTopPanelL");
    sttxtTopPanelL->SetCaption(QStringLiteral("Prefix"));
    sttxtTopPanel = Named(new TStaticText(this, TopPanel), "sttxtTopPanel");
    // The prefix takes the width of its text, which changes with the mode and
    // the language; the caption has the rest of the strip. A bevel line and a
    // gap on each side of it keep the prefix ("Гр. номер") apart from the value.
    // The caption follows the current record at every move of the list (every
    // marking click): its new text repaints it but lays out nothing.
    bvlTopPanel = Named(new TBevel(this, TopPanel), "bvlTopPanel");
    bvlTopPanel->SetShape(bsLeftLine);
    // A fixed width of 2 keeps the line thin while the row stretches the value beside it.
    bvlTopPanel->Widget()->setFixedWidth(2);
    QVBoxLayout *strip = SetColumnLayout(TopPanel, 0);
    QHBoxLayout *captions = MakeRow({});
    captions->setSpacing(kTopPanelGap);
    AddControl(captions, sttxtTopPanelL);
    AddControl(captions, bvlTopPanel);
    AddChangingText(captions, sttxtTopPanel, 1);
    strip->addLayout(captions);

    // Fills the window. TabSheet1 carries the mark filter at its right, and TabSheet2 the report
    // list and the parameter pages.
    MainPageControl = Named(new TPageControl(this, this), "MainPageControl");
    MainPageControl->SetAlign(alClient);
    TabSheet1 = Named(new TTabSheet(this), "TabSheet1");
    TabSheet1->SetPageControl(MainPageControl);
    pnlFilter = Named(new TPanel(this, TabSheet1), "pnlFilter");
    pnlFilter->SetAlign(alRight);
    // 145 is only a floor: FitFilterPanelToCount widens the panel and never narrows it.
    pnlFilter->SetWidth(145);
    pnlFilter->SetCaption(QString());
    SelectionBox = Named(new TRadioGroup(this, pnlFilter), "SelectionBox");
    SelectionBox->SetAlign(alTop);
    SelectionBox->SetHeight(90);
    SelectionBox->SetCaption(QStringLiteral(" В отчет "));
    // The order of the items is a contract with GetRCheckFilter: index 0 filters on '+', index 1
    // on '-', and index 2 ("all") adds no term.
    SelectionBox->SetItemsList({QStringLiteral("Выделенные"), QStringLiteral("Невыделенные"), QStringLiteral("Все")});
    SelectionBox->SetItemIndex(2);
    SelectionBox->OnClick = TNotifyEvent(this, [this](QObject *s) { SelectionBoxClick(s); });
    labRecCount = Named(new TLabel(this, pnlFilter), "labRecCount");
    labRecCount->SetAlign(alTop);
    // The record count is one line across the filter panel: it is never made
    // lower than a line of its text.
    if (QWidget *count = labRecCount->Widget())
        count->setMinimumHeight(count->fontMetrics().height() + count->contentsMargins().top() + count->contentsMargins().bottom());

    TabSheet2 = Named(new TTabSheet(this), "TabSheet2");
    TabSheet2->SetPageControl(MainPageControl);
    TabSheet2->SetCaption(QStringLiteral("Параметры отчетов"));
    Panel4 = Named(new TPanel(this, TabSheet2), "Panel4");
    Panel4->SetAlign(alRight);
    // 450 is a floor that FitParamPanelToCaptions may widen to fit the longest report title.
    Panel4->SetWidth(450);
    Panel4->SetCaption(QString());
    Panel5 = Named(new TPanel(this, Panel4), "Panel5");
    Panel5->SetAlign(alTop);
    Panel5->SetHeight(63);
    Panel5->SetCaption(QString());
    GroupBox1 = Named(new TGroupBox(this, Panel5), "GroupBox1");
    GroupBox1->SetAlign(alClient);
    GroupBox1->SetCaption(QStringLiteral(" Период "));
    ScrollDateTime = Named(new TScrollDateTime(this, GroupBox1), "ScrollDateTime");
    ScrollDateTime->SetAlign(alClient);
    // This format lasts only until SetCaptions replaces it with the user's locale format.
    ScrollDateTime->SetFormat(QStringLiteral("dd-MM-yyyy HH*mm*ss"));
    pnlRepParams = Named(new TPanel(this, Panel4), "pnlRepParams");
    pnlRepParams->SetAlign(alClient);
    pnlRepParams->SetCaption(QString());
    // The built-in pages. AdoptParamPages may put another control in their place, and ParamPages
    // returns whichever one is in use.
    ParamPageControl = Named(new TPageControl(this, pnlRepParams), "ParamPageControl");
    ParamPageControl->SetAlign(alClient);
    TabSheet3 = Named(new TTabSheet(this), "TabSheet3");
    TabSheet3->SetPageControl(ParamPageControl);
    // A group box aligned to the client area is what GetItemBox looks for, so this box receives
    // the selected report's caption.
    ReportItemBox = Named(new TGroupBox(this, TabSheet3), "ReportItemBox");
    ReportItemBox->SetAlign(alClient);

    pnlLeft = Named(new TPanel(this, TabSheet2), "pnlLeft");
    pnlLeft->SetAlign(alClient);
    pnlLeft->SetCaption(QString());
    ST_RepHeader = Named(new TStaticText(this, pnlLeft), "ST_RepHeader");
    ST_RepHeader->SetAlign(alTop);
    ST_RepHeader->SetCaption(QStringLiteral("Отчеты"));
    // These colours hold only until SetCaptions sets clHotCaption and clPaleBackground.
    ST_RepHeader->SetColor(static_cast<TColor>(14541798));
    ST_RepHeader->Font()->SetColor(clBlue);
    ReportSettings1 = Named(new TReportSettings(this, pnlLeft), "ReportSettings1");
    ReportSettings1->SetAlign(alBottom);
    // E-mail is not offered as a report mode, in line with the hidden send action.
    ReportSettings1->SetModeAllowed(rmdByEmail, false);
    ReportSettings1->SetNewFileName(true);
    ReportSettings1->SetShortStyle(true);
    ReportSettings1->SetEMailIndex(-1);
    ReportSettings1->OnChangeMode = TNotifyEvent(this, [this](QObject *s) { ReportSettings1ChangeMode(s); });
    ReportSettings1->OnCurrentRecChange =
        TNotifyEvent(this, [this](QObject *s) { ReportSettings1CurrentRecChange(s); });
    stSelectedRep = Named(new TStaticText(this, pnlLeft), "stSelectedRep");
    stSelectedRep->SetAlign(alBottom);
    // Every resize of the left panel refits the selected report's title to the new width.
    pnlLeft->OnResize = TNotifyEvent(this, [this](QObject *) { FitSelectedReportTitle(stSelectedRep, pnlLeft); });
    ToolBar1 = Named(new TToolBar(this, pnlLeft), "ToolBar1");
    ToolBar1->SetAlign(alBottom);
    SelBtn = Named(new TToolButton(this, ToolBar1), "SelBtn");
    SelBtn->SetHint(QStringLiteral("Выделить все"));
    SelBtn->SetImageIndex(9);
    SelBtn->OnClick = TNotifyEvent(this, [this](QObject *s) { SelBtnClick(s); });
    DisSelBtn = Named(new TToolButton(this, ToolBar1), "DisSelBtn");
    DisSelBtn->SetHint(QStringLiteral("Снять выделение"));
    DisSelBtn->SetImageIndex(10);
    DisSelBtn->OnClick = TNotifyEvent(this, [this](QObject *s) { DisSelBtnClick(s); });
    InvertBtn = Named(new TToolButton(this, ToolBar1), "InvertBtn");
    InvertBtn->SetHint(QStringLiteral("Обратить выделение"));
    InvertBtn->SetImageIndex(11);
    InvertBtn->OnClick = TNotifyEvent(this, [this](QObject *s) { InvertBtnClick(s); });
    RepItemBox = Named(new TCheckListBox(this, pnlLeft), "RepItemBox");
    RepItemBox->SetAlign(alClient);
    RepItemBox->OnDblClick = TNotifyEvent(this, [this](QObject *s) { RepItemBoxDblClick(s); });

    // A one-row query over sys.dual. It carries the &shema macro and an RCHECK column that is
    // always '+'.
    OraQuery1->SetSQL({QStringLiteral("SELECT '' as &shema,"), QStringLiteral("       '+' as RCHECK"),
                       QStringLiteral("FROM sys.dual"), QStringLiteral("where rownum <=1 ")});

    pmenuByEmailOperation = Named(new TPopupMenu(this), "pmenuByEmailOperation");
    // Creates each item, captions it and appends it in call order, so the menu shows the items in
    // the order of the calls below. The "-" caption makes N2 a separator, as VCL menus treat that
    // caption.
    const auto item = [this](TMenuItem *&target, const char *name, const QString &caption) {
        target = Named(new TMenuItem(this), name);
        target->SetCaption(caption);
        pmenuByEmailOperation->Items()->Add(target);
    };
    item(pmenuEMailItemViewList, "pmenuEMailItemViewList", QStringLiteral("Очередь заданий на отправку"));
    item(N2, "N2", QStringLiteral("-"));
    item(pmenuEMailItemDelReports, "pmenuEMailItemDelReports", QStringLiteral("Удалить подготовленные отчеты"));
    item(pmenuEMailItemCancelSend, "pmenuEMailItemCancelSend", QStringLiteral("Отменить задания"));
    pmenuEMailItemViewList->OnClick = TNotifyEvent(this, [this](QObject *s) { pmenuEMailItemViewListClick(s); });
    pmenuEMailItemDelReports->OnClick = TNotifyEvent(this, [this](QObject *s) { pmenuEMailItemDelReportsClick(s); });
    pmenuEMailItemCancelSend->OnClick = TNotifyEvent(this, [this](QObject *s) { pmenuEMailItemCancelSendClick(s); });

    // OraPackage1 is bound to QEL.TEMP_SELECT_PACK. opMENUPACK answers the rights check in
    // SetReportItems.
    OraPackage1 = Named(new TOraPackage(this), "OraPackage1");
    OraPackage1->SetSession(MainSession);
    OraPackage1->SetPackageName(QStringLiteral("QEL.TEMP_SELECT_PACK"));
    opMENUPACK = Named(new TOraPackage(this), "opMENUPACK");
    opMENUPACK->SetSession(MainSession);
    opMENUPACK->SetPackageName(QStringLiteral("QEL.MENUPACK"));

    // m_objectsDataSet starts on this empty dataset, so it points at a dataset from the end of
    // construction on.
    m_emptyObjects = new TClientDataSet(this);
    MarkInternal(m_emptyObjects);
    m_objectsDataSet = m_emptyObjects;
}

void TDecoratedMainBaseForm_1::LoadGlyphs()
{
    TMainBaseForm::LoadGlyphs();
    // The base has loaded its images by now, so the mode handler can load RepBtn's glyph and
    // caption for the current mode.
    ReportSettings1ChangeMode(ReportSettings1);
    LoadButtonGlyph(btnByEmail, 64);
}

void TDecoratedMainBaseForm_1::SetCaptions()
{
    TMainBaseForm::SetCaptions();
    ST_RepHeader->Font()->SetColor(clHotCaption);
    ST_RepHeader->SetColor(clPaleBackground);
    stSelectedRep->SetColor(clPaleBackground);
    btnByEmail->SetCaption(ResStr(rstr_to_Send));
    SelectionBox->SetCaption(QStringLiteral(" ") + ResStr(rstrIntoReport) + QStringLiteral(" "));
    SelectionBox->SetItemsList({ResStr(rstrSelected), ResStr(rstrUnSelected), ResStr(rstrAll)});
    // Rebuilding the items at every caption pass puts the filter back on "all" (index 2).
    SelectionBox->SetItemIndex(2);
    TabSheet2->SetCaption(ResStr(rstrReportsParams));
    GroupBox1->SetCaption(QStringLiteral(" ") + ResStr(rstrPeriod) + QStringLiteral(" "));
    SelBtn->SetHint(ResStr(rstr_to_SelectAll));
    DisSelBtn->SetHint(ResStr(rstr_to_Unselect));
    InvertBtn->SetHint(ResStr(rstr_to_InvertSelect));
    actSendReports->SetCaption(ResStr(rstr_to_Send));
    actSendReports->SetHint(QString());
    // The run action's caption comes from the report mode in ReportSettings1ChangeMode, not from
    // here.
    actRunReports->SetCaption(QString());
    actRunReports->SetHint(QString());
    pmenuEMailItemViewList->SetCaption(ResStr(rstrJobsStackOfSending));
    pmenuEMailItemDelReports->SetCaption(ResStr(rstr_to_DelPreparedReports));
    pmenuEMailItemCancelSend->SetCaption(ResStr(rstr_to_DelJobs));
    btnByEmailOperation->SetHint(RusEng(QStringLiteral("Очередь отправки, удаление отчетов и заданий"),
                                        QStringLiteral("Send queue, deletion of reports and jobs")));
    btnByEmailOperation->SetShowHint(true);
    SelectionBox->SetHint(RusEng(QStringLiteral("Какие строки показывает таблица: выделенные, невыделенные или все"),
                                 QStringLiteral("Which rows the grid shows: marked, unmarked or all")));
    SelectionBox->SetShowHint(true);
    // From here on, the period editor shows dates in the user's locale format.
    ScrollDateTime->SetFormat(GetLocaleDateTimeFormat());
    // The report list holds report texts, translated once when the reports
    // were listed, and the selected report's label shows a title the code has
    // translated already: the window's pass must not take them for application
    // texts and translate them again. The top panel shows the current object,
    // which is data.
    for (QObject *component : ComponentsOf(this))
        if (component != RepItemBox && component != stSelectedRep && component != sttxtTopPanel)
            AddTranslatedComponent(component);
}

void TDecoratedMainBaseForm_1::AfterTranslate()
{
    TMainBaseForm::AfterTranslate();
    // Translation can change texts, so the header, the filter panel width and the parameter panel
    // width are computed again from the translated strings.
    PageChanged();
    FitFilterPanelToCount();
    FitParamPanelToCaptions();
    QString caption;
    GetObjectsCaption(caption);
    // The prefix is translated again from the name field's display name, because the translation
    // pass skips sttxtTopPanel but not this label.
    sttxtTopPanelL->SetCaption(TranslateText(caption));
}

// The record count below the mark filter reads whole for a list of up to
// six-digit length (the count shown changes with every filter): the filter
// panel is as wide as that text needs in the user's language.
void TDecoratedMainBaseForm_1::FitFilterPanelToCount()
{
    QWidget *count = labRecCount->Widget();
    if (!count || labRecCount->Caption().isEmpty())
        return;
    QString widest = labRecCount->Caption();
    // Every run of digits becomes six zeros, so the width is measured as if each number had six
    // digits. For example, "Записей: 42" is measured as "Записей: 000000".
    widest.replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("000000"));
    const QFontMetrics metrics = count->fontMetrics();
    constexpr int panelFrame = 4;
    // The label's hint width is adjusted by the difference between the widest text and the text
    // shown, plus a 4-pixel frame. With a hint of 80, an advance of 95 for the widest text and 60
    // for the shown text, the result is 80+95-60+4 = 119.
    const int needed = count->sizeHint().width() + metrics.horizontalAdvance(widest) -
                       metrics.horizontalAdvance(labRecCount->Caption()) + panelFrame;
    // The panel only grows, so the count shrinking to fewer digits never makes the panel jump
    // narrower.
    pnlFilter->SetWidth(std::max(pnlFilter->Width(), needed));
}

// A parameter page's box is captioned with its report's title: the panel of
// the pages is as wide as the longest title needs in the user's language.
void TDecoratedMainBaseForm_1::FitParamPanelToCaptions()
{
    TPageControl *pages = ParamPages();
    if (!pages)
        return;
    constexpr int panelFrame = 24;
    // Starting from the current width means the panel only grows, even when every caption is
    // short.
    int needed = Panel4->Width();
    for (int i = 0; i < pages->PageCount(); ++i) {
        TGroupBox *box = GetItemBox(pages->Pages(i));
        // Pages without a client-aligned group box do not count. Each box counts by its minimum
        // hint width plus a 24-pixel frame.
        if (box && box->Widget())
            needed = std::max(needed, box->Widget()->minimumSizeHint().width() + panelFrame);
    }
    Panel4->SetWidth(needed);
}

// --- events -------------------------------------------------------------------------------------

void TDecoratedMainBaseForm_1::FormCreate(QObject *sender)
{
    TMainBaseForm::FormCreate(sender);
    // The item list, the parameters and the checking object are owned here and released in
    // FormDestroy.
    m_itemList = std::make_unique<TDBItemList>();
    m_params = std::make_unique<TMyParams>();
    // Server-side marking is off until it is switched on. Once on, it applies only to lists of at
    // least 50 rows (see IsServerRCheck).
    m_serverMarking = false;
    m_serverThreshold = 50;
    NameField = QStringLiteral("NAME");
    ST_RepHeader->SetCaption(QString());
    // The list's own handlers are kept so ReportListClick can call them after it has updated the
    // title and the page. Both events lead to ReportListClick.
    m_savedListClick = RepItemBox->OnClick;
    m_savedListClickCheck = RepItemBox->OnClickCheck;
    RepItemBox->OnClick = TNotifyEvent(this, [this](QObject *) { ReportListClick(); });
    RepItemBox->OnClickCheck = TNotifyEvent(this, [this](QObject *) { ReportListClick(); });
    RepItemBox->OnMouseWheel = TMouseWheelEvent(
        this, [this](QObject *, TShiftState, int delta, QPoint, bool &handled) { RepItemBoxMouseWheel(delta, handled); });
    MainPageControl->SetActivePageIndex(0);
    QVariant filtered;
    try {
        // A missing or unreadable setting must not stop the window from opening, so any error
        // counts as "not filtered".
        GetSetting(Name(), QString(), QStringLiteral("ShowFiltered"), filtered, QString(), gvtBoolean, false);
    } catch (...) {
        filtered = false;
    }
    SetMainQueryFiltered(filtered.toBool());
}

void TDecoratedMainBaseForm_1::FormShow(QObject *sender)
{
    TMainBaseForm::FormShow(sender);
    // The tabs are hidden and the box captions set before the first report is selected, so the
    // first report's page shows with its caption.
    PrepareParamPages();
    if (RepItemBox->Count() > 0) {
        RepItemBox->SetItemIndex(0);
        // QStringList::value gives an empty string when no titles were set, so the label is
        // cleared instead of reading out of range.
        stSelectedRep->SetCaption(TranslateText(m_titles.value(0)));
        FitSelectedReportTitle(stSelectedRep, pnlLeft);
        TReportObject *object = ReportObject(0);
        // The page is taken from the report object; if there is none, page 0 is shown.
        SetActiveParamPage(object ? object->PageIndex : 0);
        RefreshPageCaption();
    }
    SetDefaultPeriod();
    // The mark counter writes its count into labRecCount, which FitFilterPanelToCount measures
    // below.
    if (ChkStateList())
        ChkStateList()->SetLabel(labRecCount);
    // The stored filter is applied before the query opens, and only then does ApplyFilter add the
    // mark term to it.
    if (MainQuery() && MainQueryFiltered())
        Filter();
    if (MainQuery() && !MainQuery()->Active())
        MainQuery()->Open();
    ApplyFilter();
    FilterRadioButtonClick(SelectionBox);
    PrepareSettingsPanel();
    pnlEmailOperation->SetBevelOuter(bvNone);
    pnlEmailOperation->SetBevelInner(bvNone);
    btnByEmailOperation->SetCaption(QString());
    // The prefix is cleared, so UpdateTopPanel's cache no longer matches and the prefix is
    // translated afresh.
    sttxtTopPanelL->SetCaption(QString());
    UpdateTopPanel();
    FitFilterPanelToCount();
    FitParamPanelToCaptions();
    // The top strip shows only while the report settings show the current record.
    TopPanel->SetVisible(ReportSettings1->CurrentRecordVisible());
    m_runStart = QDateTime();
    m_lastRunEnd = QDateTime();
    m_lastClick = QDateTime();
}

void TDecoratedMainBaseForm_1::FormDestroy(QObject *sender)
{
    TMainBaseForm::FormDestroy(sender);
    // The report objects and the list entries are dropped together, while the list box still
    // exists.
    ClearReportObjects();
    try {
        // The filter state is written back under the window's name, so the next FormCreate reads
        // it.
        SetSetting(Name(), QString(), QStringLiteral("ShowFiltered"), QString(), MainQueryFiltered());
    } catch (...) {
        // The settings file may be gone; nothing to keep then.
    }
    m_checking.reset();
    m_itemList.reset();
    m_params.reset();
    // The e-mail preparation is undone only if it was done.
    if (m_mailPrepared)
        UnPrepareByEmail();
}

// --- report list --------------------------------------------------------------------------------

void TDecoratedMainBaseForm_1::TranslateReportTexts(int, const QString &caption, const QString &title,
                                                    QString &listCaption, QString &outTitle)
{
    // The report kind is ignored. The caption alone decides: when translation is on and the
    // caption has a Russian letter, both the caption and the title are translated, even if the
    // title has no such letter. Otherwise both pass through unchanged.
    if (RepTranslation() && HasRussianLetter(caption)) {
        listCaption = TranslateRepText(caption);
        outTitle = TranslateRepText(title);
        return;
    }
    listCaption = caption;
    outTitle = title;
}

void TDecoratedMainBaseForm_1::ClearReportObjects()
{
    // The objects and the list entries are always cleared together, so position i in the list
    // stays object i. m_titles is not cleared here.
    m_reportObjects.clear();
    RepItemBox->Clear();
}

void TDecoratedMainBaseForm_1::AddReportEntry(std::unique_ptr<TReportObject> object)
{
    // The list entry is added before the object moves into the vector, so both grow in step and
    // share indexes.
    RepItemBox->Items()->Add(object->ListCaption);
    m_reportObjects.push_back(std::move(object));
}

TReportObject *TDecoratedMainBaseForm_1::ReportObject(int index) const
{
    // An index outside the vector gives null instead of undefined access. Callers fall back to the
    // list's own text or index.
    return index >= 0 && index < static_cast<int>(m_reportObjects.size()) ? m_reportObjects[index].get() : nullptr;
}

void TDecoratedMainBaseForm_1::SetReportItems(const TReportDecl *declarations, int highIndex, bool rightsCheck)
{
    ClearReportObjects();
    const TReportTextsCallback callback = [this](int kind, const QString &c, const QString &t, QString &l,
                                                 QString &o) { TranslateReportTexts(kind, c, t, l, o); };
    // highIndex is used as a count: declarations 0..highIndex-1 are read.
    for (int i = 0; i < highIndex; ++i) {
        const TReportDecl &decl = declarations[i];
        const QString name = QString::fromUtf8(decl.Name);
        if (rightsCheck) {
            const QVariant allowed =
                opMENUPACK->CallFunction(QStringLiteral("GET_ACTIVE_RIGHTS_REP"), {name});
            // With the rights check on, a report is listed only when the package function returns
            // exactly 1. Any other value, or a null, skips it.
            if (allowed.toInt() != 1)
                continue;
        }
        // The declaration index i is passed even after skipped reports, so it can differ from the
        // list position. If declaration 0 is denied, declaration 1 becomes entry 0 but is built
        // with index 1.
        auto object = std::make_unique<TReportObject>(name, QString::fromUtf8(decl.Caption),
                                                      QString::fromUtf8(decl.Title), i, callback);
        m_titles << object->Title;
        PhraseList() << object->Title;
        AddReportEntry(std::move(object));
    }
}

void TDecoratedMainBaseForm_1::SetReportCaptions(const QStringList &captions)
{
    ClearReportObjects();
    // Titles are paired by position only when there are exactly as many as captions. Otherwise
    // every object gets an empty title.
    const bool withTitles = m_titles.size() == captions.size();
    const TReportTextsCallback callback = [this](int kind, const QString &c, const QString &t, QString &l,
                                                 QString &o) { TranslateReportTexts(kind, c, t, l, o); };
    for (int i = 0; i < captions.size(); ++i) {
        auto object = std::make_unique<TReportObject>(QString(), captions[i], withTitles ? m_titles[i] : QString(),
                                                      i, callback);
        // The stored title is replaced by the one the object produced, so the list label shows the
        // object's text.
        if (withTitles)
            m_titles[i] = object->Title;
        AddReportEntry(std::move(object));
    }
}

void TDecoratedMainBaseForm_1::SetReportTitles(const QStringList &titles)
{
    // With a different count, or with no objects yet, the titles are only appended to m_titles,
    // where SetReportCaptions can later pair them with captions.
    if (RepItemBox->Count() != titles.size() || !ReportObject(0)) {
        m_titles << titles;
        return;
    }
    const TReportTextsCallback callback = [this](int kind, const QString &c, const QString &t, QString &l,
                                                 QString &o) { TranslateReportTexts(kind, c, t, l, o); };
    for (int i = 0; i < titles.size(); ++i) {
        const TReportObject *old = ReportObject(i);
        // Each object is rebuilt with its old name and list caption and the new title. The list
        // box entries stay as they are.
        auto object = std::make_unique<TReportObject>(old->Name, old->ListCaption, titles[i], i, callback);
        m_titles << object->Title;
        m_reportObjects[i] = std::move(object);
    }
}

void TDecoratedMainBaseForm_1::SetReportFormatName(const QString &name)
{
    m_formatNames.clear();
    // Every listed report gets the same format name, one per list entry. An empty list leaves the
    // list of names empty.
    for (int i = 0; i < RepItemBox->Count(); ++i)
        m_formatNames << name;
}

void TDecoratedMainBaseForm_1::SelectReportItem(int index)
{
    // An index outside the list is ignored.
    if (index < 0 || index >= RepItemBox->Count())
        return;
    RepItemBox->SetItemIndex(index);
    SetActiveParamPage(index);
    // Calling the list's handlers runs the same path as a user click: ReportListClick, which then
    // calls the chained handlers.
    RepItemBox->OnClick(RepItemBox);
    RepItemBox->OnClickCheck(RepItemBox);
    RefreshPageCaption();
}

void TDecoratedMainBaseForm_1::ReportListClick()
{
    const int index = RepItemBox->ItemIndex();
    // A list index without a matching title clears the label.
    stSelectedRep->SetCaption(index >= 0 && index < m_titles.size() ? TranslateText(m_titles[index]) : QString());
    FitSelectedReportTitle(stSelectedRep, pnlLeft);
    if (index >= 0) {
        const TReportObject *object = ReportObject(index);
        // The object's page index wins. Without an object, the list index is used as the page.
        SetActiveParamPage(object ? object->PageIndex : index);
        RefreshPageCaption();
    }
    m_savedListClick(RepItemBox);
    // The saved check handler is called only when it differs from the click handler, so one
    // handler set for both events runs once per click.
    if (!(m_savedListClickCheck == m_savedListClick))
        m_savedListClickCheck(RepItemBox);
}

// The wheel walks the report list one entry at a time: towards the user (a negative delta) to
// the next entry, away from the user to the previous one. At either end the event is left to
// the list itself.
void TDecoratedMainBaseForm_1::RepItemBoxMouseWheel(int wheelDelta, bool &handled)
{
    if (wheelDelta == 0)
        return;
    // A positive delta moves up. With entry 3 selected and a delta of +120, entry 2 is selected.
    const int index = RepItemBox->ItemIndex() + (wheelDelta > 0 ? -1 : 1);
    if (index < 0 || index >= RepItemBox->Count())
        return;
    RepItemBox->SetItemIndex(index);
    ReportListClick();
    // The event is marked handled only when the selection actually moved.
    handled = true;
}

void TDecoratedMainBaseForm_1::RepItemBoxDblClick(QObject *)
{
    const int index = RepItemBox->ItemIndex();
    // With no selection (-1) or a disabled entry, nothing toggles.
    if (index >= 0 && RepItemBox->ItemEnabled(index))
        RepItemBox->ToggleCheck(index);
}

void TDecoratedMainBaseForm_1::SelBtnClick(QObject *)
{
    // Disabled entries keep their check state.
    for (int i = 0; i < RepItemBox->Count(); ++i)
        if (RepItemBox->ItemEnabled(i))
            RepItemBox->SetChecked(i, true);
}

void TDecoratedMainBaseForm_1::DisSelBtnClick(QObject *)
{
    // All entries are unchecked, disabled ones too, unlike select-all and invert.
    for (int i = 0; i < RepItemBox->Count(); ++i)
        RepItemBox->SetChecked(i, false);
}

void TDecoratedMainBaseForm_1::InvertBtnClick(QObject *)
{
    for (int i = 0; i < RepItemBox->Count(); ++i)
        if (RepItemBox->ItemEnabled(i))
            RepItemBox->SetChecked(i, !RepItemBox->Checked(i));
}

// --- parameter pages ------------------------------------------------------------------------------

// The page control set by SetParamPageControl heads the report list; the
// report options live on the parameter pages, which follow the selected
// report.
TPageControl *TDecoratedMainBaseForm_1::ParamPages() const
{
    // An adopted control is used while m_adoptedPages still holds it. Once that becomes null, the
    // built-in ParamPageControl is used again.
    return m_adoptedPages ? m_adoptedPages.data() : ParamPageControl;
}

static TPageControl *ActivePages(TDecoratedMainBaseForm_1 *form)
{
    return form->ParamPages();
}

void TDecoratedMainBaseForm_1::PrepareParamPages()
{
    TPageControl *pages = ActivePages(this);
    // Tabs are hidden so a page changes only when a report is selected, never by a tab click.
    for (int i = 0; i < pages->PageCount(); ++i)
        pages->Pages(i)->SetTabVisible(false);
    // Captions go on only when pages and reports match one to one, page i belonging to report i.
    if (pages->PageCount() != RepItemBox->Count())
        return;
    // Only a page's own report box (the box that fills it) takes its report's
    // text: the boxes that stand on a page for one choice keep their captions.
    for (int i = 0; i < pages->PageCount(); ++i)
        if (TGroupBox *box = GetItemBox(pages->Pages(i)))
            box->SetCaption(RepItemBox->Items()->Strings(i));
}

void TDecoratedMainBaseForm_1::AdoptParamPages(TPageControl *pages)
{
    // A null control or the built-in one changes nothing.
    if (!pages || pages == ParamPageControl)
        return;
    m_adoptedPages = pages;
    // The built-in pages are hidden so only the adopted pages show, with their tabs hidden as
    // well.
    ParamPageControl->SetVisible(false);
    for (int i = 0; i < pages->PageCount(); ++i)
        pages->Pages(i)->SetTabVisible(false);
}

void TDecoratedMainBaseForm_1::SetActiveParamPage(int index)
{
    TPageControl *pages = ActivePages(this);
    if (index < 0 || pages->PageCount() == 0)
        return;
    // A larger index is clamped to the last page: with 3 pages, index 5 shows page 2.
    pages->SetActivePageIndex(qMin(index, pages->PageCount() - 1));
}

TGroupBox *TDecoratedMainBaseForm_1::GetItemBox(TTabSheet *sheet)
{
    QEL_ASSERT(sheet != nullptr, QStringLiteral("TDecoratedMainBaseForm_1.GetItemBox: tb_sheet=nil"));
    // The first direct control that is a client-aligned group box is returned. Null means the page
    // has no such box.
    for (const QPointer<TControl> &control : sheet->ControlList())
        if (auto *box = qobject_cast<TGroupBox *>(control.data()); box && box->Align() == alClient)
            return box;
    return nullptr;
}

void TDecoratedMainBaseForm_1::RefreshPageCaption()
{
    TPageControl *pages = ActivePages(this);
    TTabSheet *page = pages->ActivePage();
    TGroupBox *box = page ? GetItemBox(page) : nullptr;
    const int index = RepItemBox->ItemIndex();
    if (!box || index < 0)
        return;
    const TReportObject *object = ReportObject(index);
    // The spaces pad the text inside the group box's frame. The object's display caption is
    // preferred over the list's text.
    box->SetCaption(QStringLiteral(" ") + (object ? object->DisplayCaption : RepItemBox->Items()->Strings(index)) +
                    QStringLiteral(" "));
}

// The caption of the active page of the control that heads the report list
// (SetParamPageControl), in double quotes.
void TDecoratedMainBaseForm_1::GetActivePageCaption(QString &text)
{
    TPageControl *pages = m_paramPageControl;
    // Empty when no control is set or the control has no active page.
    text = pages && pages->ActivePage() ? QStringLiteral("\"") + pages->ActivePage()->Caption() + QStringLiteral("\"")
                                        : QString();
}

void TDecoratedMainBaseForm_1::PageChanged()
{
    if (!m_paramPageControl)
        return;
    QString caption;
    GetActivePageCaption(caption);
    ST_RepHeader->SetCaption(caption);
}

void TDecoratedMainBaseForm_1::SetParamPageControl(TPageControl *pageControl)
{
    // Wrapping the same control again would store this form's own wrapper as the saved handler,
    // and the wrapper would then call itself.
    if (pageControl == m_paramPageControl)
        return;
    // The previous control gets its own handler back before the new one is wrapped.
    if (m_paramPageControl)
        m_paramPageControl->OnChange = m_savedPageChange;
    ST_RepHeader->SetVisible(pageControl != nullptr);
    m_paramPageControl = pageControl;
    if (!pageControl) {
        m_savedPageChange = {};
        ST_RepHeader->SetCaption(QString());
        return;
    }
    m_savedPageChange = pageControl->OnChange;
    // The header is updated first, then the control's own handler runs with the original sender.
    pageControl->OnChange = TNotifyEvent(this, [this](QObject *sender) {
        PageChanged();
        m_savedPageChange(sender);
    });
    // The header shows the new control's active page at once, without waiting for a page change.
    PageChanged();
}

void TDecoratedMainBaseForm_1::ShowParamPage()
{
    TPageControl *pages = ActivePages(this);
    if (!pages)
        return;
    MainPageControl->SetActivePage(TabSheet2);
    if (TTabSheet *page = pages->ActivePage()) {
        // Focus goes to the page only when it can take it. A hidden or disabled page simply stays
        // shown.
        if (page->CanFocus())
            page->SetFocus();
        return;
    }
    // With no active page, page 0 becomes active.
    pages->SetActivePageIndex(0);
}

// --- period ---------------------------------------------------------------------------------------

QDateTime TDecoratedMainBaseForm_1::GetBeginDate() { return ScrollDateTime->DateTime1(); }
QDateTime TDecoratedMainBaseForm_1::GetEndDate() { return ScrollDateTime->DateTime2(); }

void TDecoratedMainBaseForm_1::SetBeginDate(const QDateTime &date)
{
    ScrollDateTime->SetDateTime1(date);
    // The period members are read back from the editor after each set, so they hold what it shows,
    // not necessarily the argument.
    m_periodBegin = ScrollDateTime->DateTime1();
    m_periodEnd = ScrollDateTime->DateTime2();
}

void TDecoratedMainBaseForm_1::SetEndDate(const QDateTime &date)
{
    ScrollDateTime->SetDateTime2(date);
    m_periodBegin = ScrollDateTime->DateTime1();
    m_periodEnd = ScrollDateTime->DateTime2();
}

void TDecoratedMainBaseForm_1::SetDefaultPeriod()
{
    QDateTime start, end;
    struct TApply {
        TDecoratedMainBaseForm_1 *form;
        QDateTime &start, &end;
        // Runs when SetDefaultPeriod leaves, even by an exception from GetFormPeriod. The editor
        // then gets whatever start and end hold, the begin date first.
        ~TApply()
        {
            form->SetBeginDate(start);
            form->SetEndDate(end);
        }
    } apply{this, start, end};
    GetFormPeriod(start, end, Name());
}

void TDecoratedMainBaseForm_1::SaveSettings()
{
    TMainBaseForm::SaveSettings();
    SetStartingDate(Name(), GetBeginDate());
    SetEndingDate(Name(), GetEndDate());
    // The closing date is today, recorded with the period under the window's name.
    SetClosingDate(Name(), QDate::currentDate());
    SetSetting(Name(), QString(), ReportSettings1->Name(), QString(), ReportSettings1->ShortStyle());
    SaveReportSettings(Name(), ReportSettings1);
}

// --- objects and filter ------------------------------------------------------------------------------

void TDecoratedMainBaseForm_1::GetRCheckFilter(QString &term)
{
    switch (SelectionBox->ItemIndex()) {
    // With FRCheckFld set to RCHECK, this gives "RCHECK='+'".
    case 0: term = FRCheckFld + QStringLiteral("='+'"); break;
    case 1: term = FRCheckFld + QStringLiteral("='-'"); break;
    default: term.clear(); break;
    }
}

void TDecoratedMainBaseForm_1::ApplyFilter()
{
    QString leading, mark, trailing;
    GetLeadingFilter(leading);
    GetRCheckFilter(mark);
    GetTrailingFilter(trailing);
    QStringList terms;
    // Empty terms are dropped. A leading "A=1", the mark "RCHECK='+'" and an empty trailing term
    // give "A=1 AND RCHECK='+'".
    for (const QString &term : {leading, mark, trailing})
        if (!term.isEmpty())
            terms << term;
    const QString filter = terms.join(QStringLiteral(" AND "));
    TOraQuery *query = MainQuery();
    // An unchanged filter returns early, so the query is not filtered again for nothing. When
    // every term is empty, the filter becomes empty but Filtered is still set.
    if (!query || filter == query->Filter())
        return;
    query->SetFilter(filter);
    query->SetFiltered(true);
}

void TDecoratedMainBaseForm_1::SelectionBoxClick(QObject *sender)
{
    // The radio handler runs before the filter is rebuilt from the new choice.
    FilterRadioButtonClick(sender);
    ApplyFilter();
}

// Returns NameField, "NAME" from FormCreate on, whatever dataset is passed.
QString TDecoratedMainBaseForm_1::GetNameField(TDataSet *) { return NameField; }

void TDecoratedMainBaseForm_1::GetObjectsCaption(QString &text)
{
    TOraQuery *query = MainQuery();
    TField *field = query ? query->FindField(GetNameField(query)) : nullptr;
    // Empty when there is no query or no name field.
    text = field ? field->DisplayName() : QString();
}

void TDecoratedMainBaseForm_1::UpdateTopPanel()
{
    TOraQuery *query = MainQuery();
    TField *field = query ? query->FindField(GetNameField(query)) : nullptr;
    QString text;
    // The value is taken from the name field only when the query is open, has rows and has that
    // field. Otherwise the text for no objects is shown.
    if (query && query->Active() && !query->IsEmpty() && field)
        text = field->DisplayText();
    else
        GetNoObjectsText(text);
    sttxtTopPanel->SetCaption(text);
    // The prefix names the list's name field: at a move of the list it is
    // the one shown already, translated as before.
    QString caption;
    GetObjectsCaption(caption);
    const bool russian = IsUserLangRussian();
    // Translation is skipped when the source text, the language and the shown prefix are all as
    // last time. The check of the shown text catches other code that rewrote the prefix, such as
    // FormShow clearing it.
    if (caption == m_topPrefixSource && russian == m_topPrefixRussian && sttxtTopPanelL->Caption() == m_topPrefixShown)
        return;
    sttxtTopPanelL->SetCaption(TranslateText(caption));
    m_topPrefixSource = caption;
    m_topPrefixRussian = russian;
    m_topPrefixShown = sttxtTopPanelL->Caption();
}

void TDecoratedMainBaseForm_1::ReportSettings1CurrentRecChange(QObject *)
{
    TopPanel->SetColor(ReportSettings1->UseCurrentRecord() ? clSkyBlue : clMoneyGreen);
}

void TDecoratedMainBaseForm_1::ReportSettings1ChangeMode(QObject *)
{
    static const std::pair<const TResString *, int> modes[] = {
        {&rstr_to_View, 55}, {&rstr_to_Save, 65}, {&rstr_to_Prepare, 66}};
    // The mode is clamped to the three table rows (view, save, prepare): a mode of 5 shows the
    // prepare caption.
    const int mode = qBound(0, ReportSettings1->Mode(), 2);
    RepBtn->SetCaption(ResStr(*modes[mode].first));
    actRunReports->SetCaption(ResStr(*modes[mode].first));
    // The glyph is loaded only when the resource handle exists. The caption is set either way.
    if (uOvxResLib::OvxResHandle())
        LoadButtonGlyph(RepBtn, modes[mode].second);
}

// --- server-side marking -------------------------------------------------------------------------------

void TDecoratedMainBaseForm_1::AfterCreate()
{
    TMainBaseForm::AfterCreate();
    // Built after the base's AfterCreate, from its session, scroll list and schema. InitQueries
    // must run before any marking call.
    m_checking = std::make_unique<TRCheckingObject>(GetSession(), ScrollList(), GetShema());
    m_checking->InitQueries();
    RememberedKeyField = QStringLiteral("ROWID_QUERY");
}

void TDecoratedMainBaseForm_1::PrepareQueryMacros(TOraQuery *query, TOraMacro &macro)
{
    TMainBaseForm::PrepareQueryMacros(query, macro);
    // Macro names match without regard to case. GUID_SERVICE gets the service's GUID, NAME_QUERY
    // the query's component name, and other macros keep what the base gave them.
    if (macro.Name().compare(QStringLiteral("GUID_SERVICE"), Qt::CaseInsensitive) == 0)
        SetRcheckMacroText(macro, RcheckServiceGUID());
    else if (macro.Name().compare(QStringLiteral("NAME_QUERY"), Qt::CaseInsensitive) == 0)
        SetRcheckMacroText(macro, query->Name());
}

void TDecoratedMainBaseForm_1::SetupLabel(QObject *object)
{
    // The object must be a TLabel. Only a label captioned "%NoRepParams", in any case, is changed.
    auto *label = static_cast<TLabel *>(object);
    if (label->Caption().compare(QStringLiteral("%NoRepParams"), Qt::CaseInsensitive) != 0)
        return;
    label->SetCaption(ResStr(rstr_msg_NoReportParams));
    if (TWinControl *parent = label->Parent())
        label->SetLeft((parent->ClientWidth() - label->Width()) / 2);
    AddTranslatedComponent(label);
}

void TDecoratedMainBaseForm_1::BeforeSetCurrentDataSet(TDataSet *query)
{
    const QString head = QStringLiteral("TDecoratedMainBaseForm_1.BeforeSetCurrentDataSet: CurrentDataSet := ");
    // Four preconditions are checked in order: a dataset is given, FRCheckFld is set, the field
    // exists, and it is a data field rather than a calculated or lookup field.
    QEL_ASSERT(query != nullptr, head + QStringLiteral("nil"));
    QEL_ASSERT(!FRCheckFld.isEmpty(), head + query->Name() + QStringLiteral("\r\nvar FRCheckFld is not define"));
    TField *field = query->FindField(FRCheckFld);
    QEL_ASSERT(field != nullptr, head + query->Name() + QStringLiteral(", \"") + FRCheckFld +
                                     QStringLiteral("\" field not found"));
    QEL_ASSERT(field->FieldKind() == fkData,
               head + query->Name() + QStringLiteral(" , ") + FRCheckFld + QStringLiteral(".FieldKind <> fkData"));
}

bool TDecoratedMainBaseForm_1::IsServerRCheck(TDataSet *dataSet, int kind)
{
    auto *query = qobject_cast<TOraQuery *>(dataSet);
    // Server marking must be on, the checking object built and the dataset an Oracle query.
    // Otherwise marking stays on the client.
    if (!m_serverMarking || !m_checking || !query)
        return false;
    // A list below the threshold (50 by default), say 40 rows, is marked on the client.
    if (query->RecordCount() < m_serverThreshold)
        return false;
    // A query text longer than 3993 characters is marked on the client.
    if (m_checking->GetQueryText(query).size() > 3993)
        return false;
    if (!m_checking->CanRChecking(query))
        return false;
    // Only after all the checks here pass does the base decide.
    return TMainBaseForm::IsServerRCheck(dataSet, kind);
}

void TDecoratedMainBaseForm_1::ReloadAfterServerMarking(TDataSet *dataSet)
{
    auto *query = qobject_cast<TOraQuery *>(dataSet);
    if (!query)
        return;
    // With a server selection in place, every row must be fetched. A query not fetching all is
    // closed, switched to fetching all and opened again; one that already fetches all is
    // refreshed.
    if (m_checking->HasServerSelection(query->Name())) {
        if (!query->FetchAll()) {
            query->Close();
            query->SetFetchAll(true);
            query->Open();
        } else {
            query->Refresh();
        }
        return;
    }
    // Without a server selection, fetching all is switched off before the refresh.
    if (query->FetchAll())
        query->SetFetchAll(false);
    query->Refresh();
}

// The marking statement changed only the marks of the list's rows: where the
// list would be fetched again as it stands (every row fetched, the server's
// selection joined), its rows take the marks that fetch would give them, as the
// mark join writes them ("+" and "-"), and the list keeps its current row.
bool TDecoratedMainBaseForm_1::MarkFetchedRows(TOraQuery *query, int kind)
{
    // Only a query that fetches all rows and has a server selection is updated in place. Otherwise
    // false makes the caller reload.
    if (!query->FetchAll() || !m_checking->HasServerSelection(query->Name()))
        return false;
    TField *field = query->FindField(FRCheckFld);
    // The mark column must be a string data field to take "+" and "-".
    if (!field || field->FieldKind() != fkData || !IsStringFieldType(field->DataType()))
        return false;
    const QVariant marked(QStringLiteral("+"));
    const QVariant unmarked(QStringLiteral("-"));
    query->RewriteColumn(field, [&](const QVariant &mark) {
        // Invert turns "+" into "-" and any other value into "+". Check-all writes "+" and
        // uncheck-all writes "-".
        if (kind == rckInvert)
            return mark.toString() == QLatin1String("+") ? unmarked : marked;
        return kind == rckCheckAll ? marked : unmarked;
    });
    return true;
}

TDataSetEvent TDecoratedMainBaseForm_1::GetRCheckServerHandler(TDataSet *, int kind)
{
    // Only check-all, uncheck-all and invert have a server handler. Other kinds get an empty one.
    if (kind != rckCheckAll && kind != rckUnCheckAll && kind != rckInvert)
        return {};
    return TDataSetEvent(this, [this, kind](TDataSet *dataSet) {
        auto *query = qobject_cast<TOraQuery *>(dataSet);
        // The marks run on the server first. When that succeeds and the fetched rows can be
        // updated in place, nothing is reloaded. In every other case, including a dataset that is
        // not an Oracle query, the reload path runs.
        if (query && m_checking->RunRCHECK(query, kind) && MarkFetchedRows(query, kind))
            return;
        ReloadAfterServerMarking(dataSet);
    });
}

TDataSetEvent TDecoratedMainBaseForm_1::GetRCheckAfterHandler(TDataSet *, int kind)
{
    // The same three kinds get a handler that does nothing after marking, and the other kinds get
    // an empty one.
    if (kind != rckCheckAll && kind != rckUnCheckAll && kind != rckInvert)
        return {};
    return TDataSetEvent(this, [](TDataSet *) {});
}
