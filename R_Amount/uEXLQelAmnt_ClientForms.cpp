/*
 * Builds the questionnaire report. DS gets fixed client and card fields plus one text field per
 * question from the question cursor. For each client, the cards procedure supplies one row per
 * card and the forms procedure supplies answers, which are joined by line breaks into that
 * question's field on every row of the client. Before the build, nulls become empty text, the
 * template and report sheets are widened to one column per question from J, and the bands' last
 * column moves to match. Order matters: Prepare opens the questions before DefineFields reads
 * them, and FillEmptyAnswers fills FQuestionIds before WidenSheet indexes it.
 */
#include "uEXLQelAmnt_ClientForms.h"

#include "uItemID.h"

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "ora/OraParam.h"
#include "ora/OraStoredProc.h"
#include "xls/BandReport.h"
#include "xls/CellAddress.h"
#include "xls/Worksheet.h"

namespace {

// Columns are numbered from 1, so F is 6.
constexpr int kColF = 6;
constexpr int kColG = 7;
constexpr int kColH = 8;
// These match the Title band's last row (7) and the Detail band's row (9).
constexpr int kHeadingRow = 7;
constexpr int kDetailRow = 9;
// Excel's edges: left, top, bottom, right; a continuous thin line.
constexpr int kEdges[] = {7, 8, 9, 10};
constexpr int kContinuous = 1;
constexpr int kThin = 2;

TOraStoredProc *MakeProc(QObject *owner, TOraSession *session, const char *name, const char *proc)
{
    auto *sp = new TOraStoredProc(owner);
    sp->SetName(QLatin1String(name));
    sp->SetSession(session);
    sp->SetStoredProcName(QLatin1String(proc));
    return sp;
}

} // namespace

QString TEXLQelAmnt_ClientForms::QuestionField(const QVariant &id)
{
    return QStringLiteral("QUESTION_") + QString::number(qRound64(id.toDouble()));
}

void TEXLQelAmnt_ClientForms::CreateComponents()
{
    TEXLBaseQelRep_Amount::CreateComponents();
    ExlRep = new TEXLReport(this);
    ExlRep->SetName(QStringLiteral("ExlRep"));
    ExlRep->SetTemplate(QStringLiteral("QEL_AmountRep.xlsx"));
    ExlRep->SetTemplSheet(QStringLiteral("ClientForms"));
    TEXLReportBands &bands = ExlRep->Bands();
    bands.Add(xlrbtTitle, QStringLiteral("Title"), QStringLiteral("A1:I7"));
    bands.Add(xlrbtDetail, QStringLiteral("Detail"), QStringLiteral("A9:I9"));
    bands.Add(xlrbtSummary, QStringLiteral("Summary"), QStringLiteral("A11:I21"));

    ospQuestions = MakeProc(this, MainSession, "ospQuestions", "xxxx.QEL_REPORT_TEMP_PACK.GET_QUESTION_ALL");
    ospGetClientsCards = MakeProc(this, MainSession, "ospGetClientsCards", "xxxx.QEL_CLIENT_PACK.GET_CLIENT_CARDS");
    ospGetForms = MakeProc(this, MainSession, "ospGetForms", "xxxx.QEL_CLIENT_PACK.GET_CLIENT_FROMS");
}

void TEXLQelAmnt_ClientForms::DataModuleCreate()
{
    TEXLBaseQelRep_Amount::DataModuleCreate();
    // CreateComponents must already have made ExlRep for the handler to attach.
    ExlRep->OnBeforeBuild = TEvent<TEXLReport *>(this, &TEXLQelAmnt_ClientForms::ExlRepBeforeBuild);
}

void TEXLQelAmnt_ClientForms::Init()
{
    ExlReport = ExlRep;
    ExlRep->SetDataSet(DS);
    TEXLBaseQelRep_Amount::Init();
    ExlRep->SetTemplSheet(QStringLiteral("ClientForms"));
    // Cleared on each run so the question list cannot carry over from a previous build.
    FQuestionIds.clear();
}

TCustomOraQuery *TEXLQelAmnt_ClientForms::GetMainProc()
{
    return ospGetForms;
}

void TEXLQelAmnt_ClientForms::AddCaptionGroups()
{
    TEXLBaseQelRep_Amount::AddCaptionGroups();
    SetCaptionGroups(CaptionMask() | 0x1A08);
}

// The fixed fields, then one text field per question of the question cursor.
void TEXLQelAmnt_ClientForms::DefineFields()
{
    TFieldDefs &defs = DS->FieldDefs();
    // The definitions are rebuilt on each Prepare because the set of questions can change between
    // runs.
    defs.Clear();
    defs.Add(QStringLiteral("ID"), ftFloat);
    defs.Add(QStringLiteral("WHO"), ftFloat);
    for (const char *name : {"NAME", "ADDRESS", "PHONE", "FAX"})
        defs.Add(QLatin1String(name), ftString, 255);
    defs.Add(QStringLiteral("GRAPH_NUM"), ftLargeint);
    defs.Add(QStringLiteral("BONUS"), ftFloat);
    for (ospQuestions->First(); !ospQuestions->Eof(); ospQuestions->Next())
        defs.Add(QuestionField(ospQuestions->FieldByName(QStringLiteral("ID_QUESTION"))->Value()), ftString, 300);
    ospQuestions->First();
}

void TEXLQelAmnt_ClientForms::Prepare()
{
    // The questions are reopened so DefineFields sees the current set. DS is closed before its
    // definitions change, and the base Prepare then recreates it with them.
    ospQuestions->Close();
    ospQuestions->Prepare();
    ospQuestions->Open();
    DS->Close();
    DefineFields();
    // The ID;WHO index keeps a client's rows together, which the scan in AddAnswer relies on.
    DS->SetIndexFieldNames(QStringLiteral("ID;WHO"));
    TEXLBaseQelRep_Amount::Prepare();
}

// A row per card of the client (only those with a bonus when `withoutBonus`
// is false), with `answer` in `field` when a field is given.
void TEXLQelAmnt_ClientForms::AppendCardRows(TDBItem *item, bool withoutBonus, const QString &field, const QVariant &answer)
{
    TOraStoredProc *cards = ospGetClientsCards;
    // Rewound on each call because the cursor may already have been walked.
    for (cards->First(); !cards->Eof(); cards->Next()) {
        const QVariant bonus = cards->FieldByName(QStringLiteral("TERMINALBONUS"))->Value();
        // A null bonus converts to 0 too. Example: card bonuses 0 and 15 with withoutBonus false
        // give one row.
        if (!withoutBonus && bonus.toDouble() == 0)
            continue;
        DS->Append();
        DS->FieldByName(QStringLiteral("ID"))->SetValue(ClientItemValue(item, 0));
        DS->FieldByName(QStringLiteral("WHO"))->SetValue(ClientItemValue(item, 2).toDouble());
        DS->FieldByName(QStringLiteral("NAME"))->SetValue(ClientItemValue(item, 1));
        DS->FieldByName(QStringLiteral("ADDRESS"))->SetValue(ClientItemValue(item, 4));
        DS->FieldByName(QStringLiteral("PHONE"))->SetValue(ClientItemValue(item, 5));
        DS->FieldByName(QStringLiteral("FAX"))->SetValue(ClientItemValue(item, 7));
        DS->FieldByName(QStringLiteral("GRAPH_NUM"))->SetValue(cards->FieldByName(QStringLiteral("GRAPH_NUMBER"))->Value());
        DS->FieldByName(QStringLiteral("BONUS"))->SetValue(bonus);
        if (!field.isEmpty())
            DS->FieldByName(field)->SetValue(answer);
        DS->Post();
    }
}

// Adds an answer to every row of the client; the client's first answer makes
// its rows, one per card whatever its bonus.
void TEXLQelAmnt_ClientForms::AddAnswer(TDBItem *item, const QString &field, const QString &answer)
{
    const QVariant id = ClientItemValue(item, 0);
    const double who = ClientItemValue(item, 2).toDouble();
    // Not finding the client means this is its first answer, so the card rows are made carrying
    // it.
    if (!DS->Locate(QStringLiteral("ID;WHO"), QVariant(QVariantList{id, who}))) {
        AppendCardRows(item, true, field, answer);
        return;
    }
    TField *const idField = DS->FieldByName(QStringLiteral("ID"));
    TField *const whoField = DS->FieldByName(QStringLiteral("WHO"));
    TField *const target = DS->FieldByName(field);
    // The scan runs from the located row to the end and skips other clients' rows.
    for (; !DS->Eof(); DS->Next()) {
        if (idField->AsFloat() != id.toDouble() || whoField->AsFloat() != who)
            continue;
        const QString text = target->AsString();
        DS->Edit();
        // Example: answers "yes" then "no" give "yes\nno".
        target->SetValue(text.isEmpty() ? answer : text + u'\n' + answer);
        DS->Post();
    }
}

bool TEXLQelAmnt_ClientForms::FillItemData(TDBItem *item)
{
    const bool result = TEXLBaseQelRep_Amount::FillItemData(item);
    // With no questions, no client gets any rows.
    if (ospQuestions->IsEmpty())
        return result;
    TOraStoredProc *cards = ospGetClientsCards;
    // The cursor is closed and reopened for each client so the new ID, WHO and period take effect.
    cards->Close();
    if (!cards->Prepared())
        cards->Prepare();
    cards->ParamByName(QStringLiteral("PID_CLIENT")).SetValue(ClientItemValue(item, 0).toDouble());
    cards->ParamByName(QStringLiteral("PWHO")).SetValue(ClientItemValue(item, 2).toDouble());
    cards->ParamByName(QStringLiteral("PDATEOFSTART")).SetValue(DT1());
    cards->ParamByName(QStringLiteral("PDATEOFEND")).SetValue(DT2());
    cards->Open();
    TOraStoredProc *answers = ospGetForms;
    // A client without answers gets rows only for cards with a nonzero bonus, whose question
    // fields remain null until FillEmptyAnswers. A client with answers gets every card.
    if (answers->IsEmpty()) {
        AppendCardRows(item, false, QString(), QVariant());
        return result;
    }
    for (; !answers->Eof(); answers->Next()) {
        const QString field = QuestionField(answers->FieldByName(QStringLiteral("ID_QUESTION"))->Value());
        // An answer to a question that was not chosen has no column: it is
        // left out rather than ending the report.
        if (!DS->FindField(field))
            continue;
        AddAnswer(item, field, answers->FieldByName(QStringLiteral("ANSWER"))->AsString());
    }
    return result;
}

// Unanswered questions show an empty text, not a null.
void TEXLQelAmnt_ClientForms::FillEmptyAnswers()
{
    // FQuestionIds is filled in cursor order with one integer text per question (12.0 gives "12").
    // WidenSheet takes its k-th entry for the k-th column.
    FQuestionIds.clear();
    for (ospQuestions->First(); !ospQuestions->Eof(); ospQuestions->Next()) {
        const QVariant id = ospQuestions->FieldByName(QStringLiteral("ID_QUESTION"))->Value();
        TField *const field = DS->FieldByName(QuestionField(id));
        for (DS->First(); !DS->Eof(); DS->Next()) {
            if (!field->IsNull())
                continue;
            DS->Edit();
            field->SetValue(QString());
            DS->Post();
        }
        FQuestionIds << QString::number(qRound64(id.toDouble()));
    }
    // Rewound so the build starts at the first row.
    DS->First();
}

// One column per question from J on: its name in row 7 (always as text, so a
// name beginning with "=" is no formula) framed by a thin line, its field in
// row 9.
void TEXLQelAmnt_ClientForms::WidenSheet(TWorksheet *sheet, int questions)
{
    // J's width is read before any insertion, so every question column gets it. Example: 3
    // questions insert 2 columns at K, giving question columns J, K and L. With 0 or 1 question
    // nothing is inserted.
    const double width = sheet->ColumnWidth(kFirstQuestionCol);
    if (questions > 1)
        sheet->InsertColumns(kFirstQuestionCol + 1, questions - 1);
    int k = 0;
    for (ospQuestions->First(); !ospQuestions->Eof(); ospQuestions->Next(), ++k) {
        const int col = kFirstQuestionCol + k;
        sheet->SetColumnWidth(col, width);
        sheet->SetText(kHeadingRow, col, ospQuestions->FieldByName(QStringLiteral("NAME"))->AsString());
        // A detail cell such as "#DS.QUESTION_12" names the DS field whose value fills that
        // column.
        sheet->SetText(kDetailRow, col, QStringLiteral("#DS.") + QuestionField(FQuestionIds.at(k)));
        TCellRange cell;
        cell.row1 = cell.row2 = kHeadingRow;
        cell.col1 = cell.col2 = col;
        // Each edge is set by its own call on the single heading cell.
        for (const int edge : kEdges)
            sheet->SetBorder(TRangeList{cell}, edge, kContinuous, kThin);
    }
}

void TEXLQelAmnt_ClientForms::ExlRepBeforeBuild(TEXLReport *)
{
    FillEmptyAnswers();
    const int questions = int(FQuestionIds.size());
    // Either sheet may be null and is then skipped.
    for (TWorksheet *sheet : {ExlRep->TemplateSheet(), ExlRep->ReportSheet()})
        if (sheet)
            WidenSheet(sheet, questions);
    // Example: 3 questions pass 13, the column just past L.
    FLastColumn = ColumnLetters(kFirstQuestionCol + questions);
    TEXLReportBands &bands = ExlRep->Bands();
    bands.FindBand(QStringLiteral("Title"))->SetRange(QStringLiteral("A1:") + FLastColumn + u'7');
    bands.FindBand(QStringLiteral("Detail"))->SetRange(QStringLiteral("A9:") + FLastColumn + u'9');
    bands.FindBand(QStringLiteral("Summary"))->SetRange(QStringLiteral("A11:") + FLastColumn + QStringLiteral("21"));
    if (TWorksheet *sheet = ExlRep->TemplateSheet()) {
        // Rows 4 and 5 are unmerged together and merged again as two single-row ranges, so each
        // spans the widened width.
        sheet->UnMerge(QStringLiteral("C4:") + FLastColumn + u'5');
        sheet->Merge(QStringLiteral("C4:") + FLastColumn + u'4');
        sheet->Merge(QStringLiteral("C5:") + FLastColumn + u'5');
    }
}

// Without the address the address, telephone and fax columns go; with it the
// telephone and fax columns go when they are not chosen.
void TEXLQelAmnt_ClientForms::DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount)
{
    TEXLBaseQelRep_Amount::DoAfterBuild(report, sheet, colCount, rowCount);
    // Example: mask 5 (address and fax) hides only G, while mask 2 hides F, G and H.
    if ((FClientInfoMask & 1) == 0) {
        for (const int col : {kColF, kColG, kColH})
            sheet->SetColumnWidth(col, 0);
        return;
    }
    if ((FClientInfoMask & 2) == 0)
        sheet->SetColumnWidth(kColG, 0);
    if ((FClientInfoMask & 4) == 0)
        sheet->SetColumnWidth(kColH, 0);
}
