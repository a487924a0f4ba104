#pragma once
// TFrmSel_Question: builds the set of questionnaire questions kept on the
// server (X$ARRAY under QEL_PARAM_PACK.dtQUESTIONS) and gives it as items
// (GetQuestionsList). The set outlives the dialog: Cancel keeps what was
// added; only the remove actions shrink it.

#include "uSelectBaseFrm.h"

class TBitBtn;
class TDBGrid;
class TOraPackage;
class TPanel;

class TFrmSel_Question : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;

    std::unique_ptr<TDBItem> GetDBItem() override;
    // The data type of the set (QEL_PARAM_PACK.dtQUESTIONS), read at each call.
    QString DataType();

    void actAddQuestionExecute(QObject *sender);
    void actAddFormExecute(QObject *sender);
    void actDelQuestionExecute(QObject *sender);
    void actDelFormExecute(QObject *sender);

    TOraQuery *oqForms = nullptr;
    TOraQuery *oqQuestions = nullptr;
    TDataSource *dsForms = nullptr;
    TDataSource *dsQuestions = nullptr;
    TDBGrid *DBGridCards = nullptr;
    TDBGrid *DBGrid2 = nullptr;
    TDBGrid *DBGrid1 = nullptr;
    TOraPackage *opQELTemp = nullptr;
    TOraPackage *opQELParamPack = nullptr;
    TAction *actAddQuestion = nullptr;
    TAction *actAddForm = nullptr;
    TAction *actDelQuestion = nullptr;
    TAction *actDelForm = nullptr;

protected:
    void CreateComponents() override;
    void BeforeDestruction() override;
    void FormShow(QObject *sender) override;
    void ActionList1Update(TAction *action, bool &handled) override;

private:
    void FilterSet();
    void ReopenSet();
    bool MarkInSet(int question, int form);
};

bool SelectQuestions(TOraSession *session, const QString &shema, TDBItemList *list);
