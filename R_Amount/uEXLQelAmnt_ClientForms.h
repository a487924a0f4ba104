#pragma once
// Card bonuses and questionnaire answers: each chosen client's cards with the
// bonus accrued on each in the period and, beside them, the client's answers to
// the questions chosen in the main window, one sheet column per question.

#include "uEXLBaseQelRep_Amount.h"

#include <QStringList>

class TEXLReport;
class TOraStoredProc;
class TWorksheet;

class TEXLQelAmnt_ClientForms : public TEXLBaseQelRep_Amount {
    Q_OBJECT
public:
    using TEXLBaseQelRep_Amount::TEXLBaseQelRep_Amount;

    // The first question column of the template sheet (J).
    static constexpr int kFirstQuestionCol = 10;

    void Init() override;
    void Prepare() override;
    TCustomOraQuery *GetMainProc() override;
    void AddCaptionGroups() override;
    bool FillItemData(TDBItem *item) override;
    void DoAfterBuild(TEXLReport *report, TWorksheet *sheet, int colCount, int rowCount) override;

    // The DS field of a question.
    static QString QuestionField(const QVariant &id);
    const QStringList &QuestionIds() const { return FQuestionIds; }
    // The letters of the last column of the widened bands.
    const QString &LastColumn() const { return FLastColumn; }

    TEXLReport *ExlRep = nullptr;
    TOraStoredProc *ospQuestions = nullptr;
    TOraStoredProc *ospGetClientsCards = nullptr;
    TOraStoredProc *ospGetForms = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void DefineFields();
    void AppendCardRows(TDBItem *item, bool withoutBonus, const QString &field, const QVariant &answer);
    void AddAnswer(TDBItem *item, const QString &field, const QString &answer);
    void FillEmptyAnswers();
    void WidenSheet(TWorksheet *sheet, int questions);
    void ExlRepBeforeBuild(TEXLReport *report);

    QStringList FQuestionIds;
    QString FLastColumn;
};
