/*
 * Picker that edits a set of questions held on the server as X$ARRAY rows under the data type read
 * from QEL_PARAM_PACK. The upper grids show questionnaires and their questions that are still
 * outside the set. OraQuery1 in the lower grid holds the same rows from another view, filtered to
 * those inside it. Each command calls a QEL_REPORT_TEMP_PACK procedure, then refreshes both
 * queries and restores the cursor row and the '+' filter. GetList finally takes the chosen
 * questions from OraQuery1.
 */
#include "uFrmSel_Question.h"

#include "uPickerFields.h"

#include "Pelmora/Pelmora.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraPackage.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"

#include <QFontMetrics>
#include <QScopeGuard>
#include <QWidget>

namespace {
// RCHECK is '+' when a question has an X$ARRAY row for the current data type and '-' otherwise.
// These filters split the rows by that mark.
const QString kInSet = QStringLiteral("RCHECK='+'");
const QString kNotInSet = QStringLiteral("RCHECK='-'");
} // namespace

void TFrmSel_Question::CreateComponents()
{
    TSelectBaseFrm::CreateComponents();
    SetCaption(QStringLiteral("Выбор вопросов"));
    SetClientSize(818, 728);
    ToolBar3->SetVisible(false);

    opQELTemp = Named(new TOraPackage(this), "opQELTemp");
    opQELTemp->SetSession(MainSession);
    opQELTemp->SetPackageName(QStringLiteral("QEL.QEL_REPORT_TEMP_PACK"));
    opQELParamPack = Named(new TOraPackage(this), "opQELParamPack");
    opQELParamPack->SetSession(MainSession);
    opQELParamPack->SetPackageName(QStringLiteral("QEL.QEL_PARAM_PACK"));

    oqForms = Named(new TOraQuery(this), "oqForms");
    oqForms->SetSession(MainSession);
    oqForms->SetSQL({QStringLiteral("SELECT v.* "), QStringLiteral("FROM &shema.v_qel_forms v"), QStringLiteral("&ORDER &FIELD")});
    oqForms->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    oqForms->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("id_form"));
    oqForms->AfterOpen = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        ShowOnlyFields(ds, {{QStringLiteral("ID_FORM"), QStringLiteral("Номер")}, {QStringLiteral("NAME"), QStringLiteral("Анкета")}});
    });
    dsForms = Named(new TDataSource(this), "dsForms");
    dsForms->SetDataSet(oqForms);

    oqQuestions = Named(new TOraQuery(this), "oqQuestions");
    oqQuestions->SetSession(MainSession);
    // The outer joins (+) keep every question. XA.ID is NULL when the question is not in the set,
    // which gives RCHECK '-'.
    oqQuestions->SetSQL({QStringLiteral("SELECT DECODE(XA.ID, NULL, '-', '+') AS RCHECK,"),
                         QStringLiteral("       t.id_question as ID, "), QStringLiteral("       t.id_form, "),
                         QStringLiteral("       t.question_number, "), QStringLiteral("       t.question as question_name "),
                         QStringLiteral("FROM &shema.v_qel_questions t, &shema.X$ARRAY XA"),
                         QStringLiteral("WHERE t.id_question = XA.ID(+) "), QStringLiteral("  AND t.id_form = XA.SUB_ID(+)"),
                         QStringLiteral("  AND XA.DATA_TYPE(+) = :p_data_type"), QStringLiteral("&ORDER &FIELD")});
    oqQuestions->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("order by"));
    oqQuestions->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("id_question, id_form"));
    // Master-detail link on ID_FORM: the question list shows only the questions of the
    // questionnaire under the cursor in dsForms.
    oqQuestions->SetMasterSource(dsForms);
    oqQuestions->SetIndexFieldNames(QStringLiteral("ID_FORM"));
    oqQuestions->SetMasterFields(QStringLiteral("ID_FORM"));
    // Only questions still outside the set are listed, so a question disappears from here once it
    // is added.
    oqQuestions->SetFilter(kNotInSet);
    oqQuestions->SetFiltered(true);
    oqQuestions->AfterOpen = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        ShowOnlyFields(ds, {{QStringLiteral("QUESTION_NUMBER"), QStringLiteral("Номер")},
                            {QStringLiteral("QUESTION_NAME"), QStringLiteral("Вопрос")}});
    });
    dsQuestions = Named(new TDataSource(this), "dsQuestions");
    dsQuestions->SetDataSet(oqQuestions);
    // A null field means the question list moved or was reloaded rather than one field changing.
    // The set is then reopened to follow the server.
    dsQuestions->OnDataChange = TEvent<QObject *, TField *>(this, [this](QObject *, TField *field) {
        if (!field)
            ReopenSet();
    });

    // Same outer-join scheme as the question list, but over V_QEL_QUESTIONS_SELECT with all its
    // columns. Sorted by questionnaire and then question number.
    OraQuery1->SetSQL({QStringLiteral("SELECT DECODE(XA.ID, NULL,'-','+') AS RCHECK,"), QStringLiteral("       v.* "),
                       QStringLiteral("FROM &SHEMA.V_QEL_QUESTIONS_SELECT v,"), QStringLiteral("     &SHEMA.X$ARRAY XA"),
                       QStringLiteral("WHERE v.ID = XA.ID(+)"), QStringLiteral("  AND v.id_form =XA.SUB_ID(+)"),
                       QStringLiteral("  AND XA.DATA_TYPE(+)=:P_DATA_TYPE"), QStringLiteral("&ORDER &FIELD")});
    OraQuery1->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
    OraQuery1->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID_FORM, QUESTION_NUMBER"));
    OraQuery1->AfterOpen = TEvent<TDataSet *>(this, [](TDataSet *ds) {
        ShowOnlyFields(ds, {{QStringLiteral("QUESTION_FULL_NAME"), QStringLiteral("[№ Анкеты, № Вопроса] Вопрос")}});
    });

    // Takes the member pointer by reference, so each call fills the named action member. The
    // handler is called through the member-function pointer.
    const auto action = [this](TAction *&a, const char *name, const QString &caption, int image,
                               void (TFrmSel_Question::*handler)(QObject *)) {
        a = Named(new TAction(this), name);
        a->SetCaption(caption);
        a->SetHint(caption);
        a->SetImageIndex(image);
        a->SetCategory(QStringLiteral("select"));
        a->SetActionList(ActionList1);
        a->OnExecute = TNotifyEvent(this, [this, handler](QObject *s) { (this->*handler)(s); });
    };
    action(actAddQuestion, "actAddQuestion", QStringLiteral("Добавить выбранный вопрос в набор"), 15,
           &TFrmSel_Question::actAddQuestionExecute);
    action(actAddForm, "actAddForm", QStringLiteral("Добавить все вопросы из анкеты в набор"), 17,
           &TFrmSel_Question::actAddFormExecute);
    action(actDelQuestion, "actDelQuestion", QStringLiteral("Убрать выбранный вопрос из набора"), 16,
           &TFrmSel_Question::actDelQuestionExecute);
    action(actDelForm, "actDelForm", QStringLiteral("Убрать все вопросы из набора"), 14,
           &TFrmSel_Question::actDelFormExecute);

    // Upper half: questionnaires and their questions; the commands; the set below.
    auto *upper = Named(new TPanel(this, this), "PanelUpper");
    upper->SetAlign(alTop);
    upper->SetHeight(330);
    upper->SetCaption(QString());
    DBGridCards = Named(new TDBGrid(this, upper), "DBGridCards");
    DBGridCards->SetAlign(alLeft);
    DBGridCards->SetWidth(300);
    DBGridCards->SetHint(QStringLiteral("Анкеты"));
    DBGridCards->SetDataSource(dsForms);
    DBGrid2 = Named(new TDBGrid(this, upper), "DBGrid2");
    DBGrid2->SetAlign(alClient);
    DBGrid2->SetHint(QStringLiteral("Вопросы"));
    DBGrid2->SetDataSource(dsQuestions);
    DBGrid2->OnDblClick = TNotifyEvent(this, [this](QObject *) { actAddQuestion->Execute(); });
    auto *commands = Named(new TPanel(this, this), "PanelCommands");
    commands->SetAlign(alTop);
    commands->SetCaption(QString());
    int widest = 0;
    const QFontMetrics metrics(Widget() ? Widget()->font() : QFont());
    QList<TBitBtn *> buttons;
    for (TAction *a : {actAddQuestion, actAddForm, actDelQuestion, actDelForm}) {
        // The button name is "btn" plus the action name without its first three characters. For
        // example, actAddQuestion gives btnAddQuestion.
        auto *button = Named(new TBitBtn(this, commands), ("btn" + a->Name().mid(3)).toLatin1().constData());
        button->SetAction(a);
        widest = std::max(widest, metrics.horizontalAdvance(a->Caption()));
        buttons << button;
    }
    const int width = widest + 48;
    // Two buttons per row, each as wide as the widest caption plus 48. Buttons 0 and 1 sit at y=4
    // and buttons 2 and 3 at y=34; the second column starts at 16 + width.
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->SetBounds(8 + (i % 2) * (width + 8), 4 + (i / 2) * 30, width, 26);
    // Two rows of 26 at y=4 and y=34 end at 60, which fits this height.
    commands->SetHeight(66);
    DBGrid1 = Named(new TDBGrid(this, this), "DBGrid1");
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetHint(QStringLiteral("Выбранные вопросы"));
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->OnDblClick = TNotifyEvent(this, [this](QObject *) { actDelQuestion->Execute(); });
    // FKeyField is set to ID.
    FKeyField = QStringLiteral("ID");
}

// The question list stops following the set before the components go: closing
// the queries on the way out would otherwise reopen the set on a half-destroyed
// window.
void TFrmSel_Question::BeforeDestruction()
{
    dsQuestions->OnDataChange = {};
    TSelectBaseFrm::BeforeDestruction();
}

QString TFrmSel_Question::DataType()
{
    // Read from the package variable on each call, so every query and procedure uses the value
    // current at that moment.
    return opQELParamPack->VariableByName(QStringLiteral("dtQUESTIONS")).AsString();
}

void TFrmSel_Question::FormShow(QObject *sender)
{
    TSelectBaseFrm::FormShow(sender);
    OraQuery1->SetFilter(kInSet);
    if (!oqForms->Active())
        oqForms->Open();
    // The data-type parameter has to be set before the question list opens, because its join
    // depends on it.
    oqQuestions->ParamByName(QStringLiteral("p_data_type")).SetValue(DataType());
    if (!oqQuestions->Active())
        oqQuestions->Open();
    ReopenSet();
    FilterSet();
    // The columns are rebuilt after all three queries are open.
    for (TDBGrid *grid : {DBGridCards, DBGrid2, DBGrid1})
        grid->Columns()->RebuildColumns();
}

void TFrmSel_Question::FilterSet()
{
    OraQuery1->SetFilter(kInSet);
    OraQuery1->SetFiltered(true);
}

// The set follows the server: reopened with the data type, back on its row.
void TFrmSel_Question::ReopenSet()
{
    OraQuery1->ParamByName(QStringLiteral("P_DATA_TYPE")).SetValue(DataType());
    // With no current row (closed query, or RecNo of 0 or less) there is no position to keep, so
    // the set is just opened or reopened.
    if (!OraQuery1->Active() || OraQuery1->RecNo() <= 0) {
        if (!OraQuery1->Active())
            OraQuery1->Open();
        else {
            OraQuery1->Close();
            OraQuery1->Open();
        }
        return;
    }
    const int row = OraQuery1->RecNo();
    OraQuery1->Close();
    OraQuery1->Open();
    if (!OraQuery1->IsEmpty())
        OraQuery1->SetRecNo(std::min(row, OraQuery1->RecordCount()));
}

bool TFrmSel_Question::MarkInSet(int question, int form)
{
    // If no row of OraQuery1 matches ID and ID_FORM, nothing is marked, the server is not called,
    // and the result is false.
    if (!OraQuery1->Locate(QStringLiteral("ID;ID_FORM"), QVariantList{question, form}))
        return false;
    OraQuery1->Edit();
    OraQuery1->FieldByName(QStringLiteral("RCHECK"))->SetAsString(QStringLiteral("+"));
    OraQuery1->Post();
    // After the local row is marked '+', the X$ARRAY row is written on the server with two empty
    // strings between the form and the data type.
    opQELTemp->CallProcedure(QStringLiteral("INS_X$ARRAY"), {question, form, QString(), QString(), DataType()});
    return true;
}

void TFrmSel_Question::actAddQuestionExecute(QObject *)
{
    if (oqQuestions->IsEmpty())
        return;
    // The '+' filter is dropped so that rows still marked '-' can be found by Locate in MarkInSet.
    // FilterSet puts it back at the end.
    OraQuery1->Refresh();
    OraQuery1->SetFiltered(false);
    const int row = oqQuestions->RecNo();
    MarkInSet(oqQuestions->FieldByName(QStringLiteral("ID"))->AsInteger(),
              oqQuestions->FieldByName(QStringLiteral("ID_FORM"))->AsInteger());
    // After the refresh the added question has an X$ARRAY row, so the '-' filter hides it. The old
    // row number is then clamped to the shorter list.
    oqQuestions->Refresh();
    if (!oqQuestions->IsEmpty())
        oqQuestions->SetRecNo(std::min(row, oqQuestions->RecordCount()));
    FilterSet();
}

void TFrmSel_Question::actAddFormExecute(QObject *)
{
    const int row = oqQuestions->RecNo();
    oqQuestions->DisableControls();
    OraQuery1->DisableControls();
    // The guard re-enables the controls and restores the '+' filter on every exit, including an
    // exception inside the loop.
    auto enable = qScopeGuard([this] {
        OraQuery1->EnableControls();
        oqQuestions->EnableControls();
        FilterSet();
    });
    OraQuery1->Refresh();
    OraQuery1->SetFiltered(false);
    // The master-detail link and the '-' filter limit the walk to the current questionnaire's
    // questions that are not yet in the set.
    for (oqQuestions->First(); !oqQuestions->Eof(); oqQuestions->Next())
        MarkInSet(oqQuestions->FieldByName(QStringLiteral("ID"))->AsInteger(),
                  oqQuestions->FieldByName(QStringLiteral("ID_FORM"))->AsInteger());
    oqQuestions->Refresh();
    if (!oqQuestions->IsEmpty())
        oqQuestions->SetRecNo(std::min(std::max(row, 1), oqQuestions->RecordCount()));
}

void TFrmSel_Question::actDelQuestionExecute(QObject *)
{
    if (OraQuery1->IsEmpty())
        return;
    const int row = OraQuery1->RecNo();
    // The server row is deleted first. The refresh of the question list then shows the question
    // there again.
    opQELTemp->CallProcedure(QStringLiteral("DEL_ID_X$ARRAY"),
                             {OraQuery1->FieldByName(QStringLiteral("ID"))->AsInteger(),
                              OraQuery1->FieldByName(QStringLiteral("ID_FORM"))->AsInteger(), DataType()});
    oqQuestions->Refresh();
    // The local mark is set to '-' and the set refreshed, so the '+' filter drops the question
    // from the lower grid. The old row is clamped to what remains.
    OraQuery1->Edit();
    OraQuery1->FieldByName(QStringLiteral("RCHECK"))->SetAsString(QStringLiteral("-"));
    OraQuery1->Post();
    OraQuery1->Refresh();
    if (!OraQuery1->IsEmpty())
        OraQuery1->SetRecNo(std::min(row, OraQuery1->RecordCount()));
}

void TFrmSel_Question::actDelFormExecute(QObject *)
{
    // Clears every X$ARRAY row of the current data type on the server, then refreshes both lists
    // and restores the '+' filter.
    opQELTemp->CallProcedure(QStringLiteral("CLEAR_OF_DATATYPE"), {DataType()});
    oqQuestions->Refresh();
    OraQuery1->Refresh();
    FilterSet();
}

void TFrmSel_Question::ActionList1Update(TAction *action, bool &handled)
{
    TSelectBaseFrm::ActionList1Update(action, handled);
    // The add commands need at least one listed question, and the remove commands need a row in
    // the set.
    const bool questions = oqQuestions->Active() && !oqQuestions->IsEmpty();
    const bool set = OraQuery1->Active() && !OraQuery1->IsEmpty();
    actAddQuestion->SetEnabled(questions);
    actAddForm->SetEnabled(questions);
    actDelQuestion->SetEnabled(set);
    actDelForm->SetEnabled(set);
}

std::unique_ptr<TDBItem> TFrmSel_Question::GetDBItem()
{
    TDataSet *q = Query();
    const QString full = q->FieldByName(QStringLiteral("QUESTION_FULL_NAME"))->AsString();
    const QString name = q->FieldByName(QStringLiteral("QUESTION_NAME"))->AsString();
    // Both IDs are read as integers here, unlike the float IDs of the other pickers. The value is
    // [ID, ID_FORM, QUESTION_NAME, QUESTION_FULL_NAME].
    const QVariantList ids{q->FieldByName(QStringLiteral("ID"))->AsInteger(), q->FieldByName(QStringLiteral("ID_FORM"))->AsInteger(),
                           name, full};
    // The full name is the caption, and the short name goes in the fourth argument.
    return std::make_unique<TDBItem>(QVariant(ids), full, QString(), name);
}

bool SelectQuestions(TOraSession *session, const QString &shema, TDBItemList *list)
{
    auto *picker = Create<TFrmSel_Question>(Application(), true, shema, session);
    // The guard frees the form on every exit, including an exception from GetList.
    auto release = qScopeGuard([picker] { picker->Free(); });
    picker->SetCaption(ResStr(rstr_SelectQuestion));
    const bool result = picker->GetList(list);
    // SetPosSubParam(-1) is called on the list only when a list was passed. GetList's result is
    // returned unchanged.
    if (list)
        list->SetPosSubParam(-1);
    return result;
}
