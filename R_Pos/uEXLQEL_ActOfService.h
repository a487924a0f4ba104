#pragma once
// Act of services: per selected group of points of service, the act of
// delivery and acceptance of services between the emitent and the group's
// agent firm, with both parties' requisites and the agent's fee for the period
// and the value-added tax in it, in figures and in words. Group mode only.
// Money is kept in exact fixed point (TCurrency) and rounded to the kopeck
// with halves to even.

#include "uEXLBaseQelRep_POS.h"

#include "rtl/Currency.h"

#include <QDate>
#include <QStringList>

#include <vector>

class TEXLReport;
class TOraStoredProc;

class TfrmEXLQEL_ActOfService : public TEXLBaseQelRep_POS {
    Q_OBJECT
public:
    using TEXLBaseQelRep_POS::TEXLBaseQelRep_POS;

    void Prepare() override;
    TCustomOraQuery *GetMainProc() override;
    void SetParams_GrPos(TDBItem *item) override;
    void FillDS_GrPos(TDBItem *item) override;

    // An amount rounded to hundredths, a half going to the even kopeck.
    static TCurrency Round2(long double tenThousandths);
    // The fee and its tax over rows of (point of service, sum before, sum after),
    // by the percent of the sum after or, with the base price, by runs of
    // consecutive rows of one point of service.
    struct TFeeRow {
        int Pos;
        TCurrency Before;
        TCurrency After;
    };
    struct TFee {
        TCurrency Fee;
        TCurrency Tax;
    };
    static TFee ComputeFee(const std::vector<TFeeRow> &rows, double percent, double nds, bool useBasePrice);

    // The groups (as their acts name them) whose acts lack part of the agent's
    // contract data: the contract number, a requisite or the signatory.
    const QStringList &IncompleteActs() const { return m_incompleteActs; }

    // --- fields, set by the report start ---
    double FEmitentId = -1;
    double FNDS = 0;
    double FAgentPercent = 0;
    QDate FFormingDate;
    bool FPercentGiven = false;
    bool FUseBasePrice = false;
    bool FUseCardGroup = false;
    bool FIncludeOther = true;
    int FCurPos = 0;

    TEXLReport *EXLRep = nullptr;
    TOraStoredProc *spServiceBalance = nullptr;
    TOraStoredProc *spInfEmitent = nullptr;
    TOraStoredProc *ospBankEmitent = nullptr;
    TOraStoredProc *spGetNDS = nullptr;

protected:
    void CreateComponents() override;
    void DataModuleCreate() override;

private:
    void OpenBank(const QVariant &firmId);
    QString BankText(const char *field) const;
    QString InWords(TCurrency amount);

    QStringList m_incompleteActs;
};
