#pragma once
// The base of the card report modules that run their stored procedures once
// for the whole set of chosen cards (the server reads the cards from the
// "card_sel" list the main window sent): the template workbook, an empty DS
// before every count, the period on the main procedure, and the options of the
// owning main window.

#include "uEXLBaseQvComReport_Qel.h"

#include <QString>

class ICardsMainForm;
class TReportLinesDataSet;
class TClientDataSet;
class TMyParam;
class TOraStoredProc;

// "Tel.:(dddd) ddd-dddd;" from an eleven-digit number; a shorter one is padded
// with blanks in front, an empty one gives the empty text.
QString FormatPhoneNumber(const QString &phone);

// The option helpers both card bases share.
namespace QelCards {

// The owner as the card main window; an assertion with `text` when it is not.
ICardsMainForm *MainFormOf(QObject *owner, const QString &text);

// Sets the period on a procedure: the first of PDATEOFSTART, P_DATE_OF_START,
// P_DATE_BEGIN gets the begin, the first of PDATEOFEND, P_DATE_OF_END,
// P_DATE_END the end; a procedure with none of them gets nothing.
void SetPeriodParams(TCustomOraQuery *proc, const QDateTime &begin, const QDateTime &end);

// Sets a parameter when the procedure has it (prepared first).
void SetParamIfAny(TCustomOraQuery *proc, const QString &name, const QVariant &value);

// The value of a cursor field, failing the report with the field named when a
// required field arrives null.
QVariant Required(TDataSet *cursor, const QString &field, const QString &where);

} // namespace QelCards

class TEXLBaseQelRep_OthersCards : public TEXLBaseQvComReport_Qel {
    Q_OBJECT
public:
    using TEXLBaseQvComReport_Qel::TEXLBaseQvComReport_Qel;

    void Init() override;
    void Prepare() override;
    void SetItemParams(TDBItem *item) override;
    bool FillItemData(TDBItem *item) override;

    // --- virtual operations, in slot order ---
    virtual void SetParams_Cards();
    virtual void FillDS_Cards() {}
    virtual void DoCountData();

    ICardsMainForm *GetMainForm() const;
    // A report parameter of the main window (an unknown name raises).
    TMyParam *RepParam(const QString &name) const;
    // An option control of the main window.
    QVariant Option(const QString &control) const;

    TClientDataSet *DS = nullptr;

protected:
    // DS, which takes a cursor's lines in bulk.
    TReportLinesDataSet *LinesDS() const { return m_linesDS; }

    void CreateComponents() override;
    void DataModuleCreate() override;
    // A stored procedure of the module on QEL_CARD_PACK (the schema part is
    // replaced by the host's schema).
    TOraStoredProc *CardProc(const QString &componentName, const QString &procName);
    void SetProcParam(const QString &name, const QVariant &value);

private:
    TReportLinesDataSet *m_linesDS = nullptr;
};
