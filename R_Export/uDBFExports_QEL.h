#pragma once
// The three data exports. Each runs its cursor of QEL_EXPORT_DATA_PACK over the
// period (the window has sent the client, point-of-service and service lists)
// and writes one dBase IV table with the columns the layout marks, one record
// per cursor row. They differ only in their procedure, so the table writing
// lives in TDBFExport_QEL and each export names its procedure.
//
// A cursor without rows writes no file and clears FExportFileName. A failure
// after the table was created (a missing cursor column, a value the column
// cannot hold, a write error) destroys the table without finishing it: no file
// of that name appears and an older file of that name keeps its content.

#include "uEXLBaseExport_QEL.h"

#include <memory>

class TDbf;
class TEXLReport;
class TOraStoredProc;

class TDBFExport_QEL : public TEXLBaseExport_QEL {
    Q_OBJECT
public:
    TDBFExport_QEL(QObject *owner, const QString &schema, TOraSession *session);
    ~TDBFExport_QEL() override;

    void Init() override;
    void Prepare() override;
    bool ProcessItem(TDBItem *) override { return true; }
    TCustomOraQuery *GetMainProc() override;

    // The table component's text hook: into the OEM code page when FInOemCoding,
    // else unchanged, whatever the direction.
    void OutDbfTranslate(TDbf *dbf, const QString &source, QString &dest, bool toFile);

    // The table being written (between the creation of the table and its close).
    TDbf *OutDbf() const { return m_outDbf.get(); }

    // Form resource.
    TEXLReport *EXLRep = nullptr;
    TOraStoredProc *ExportProc = nullptr;

protected:
    void CreateComponents() override;
    // The procedure ("QEL_EXPORT_DATA_PACK.BONUS_CARD") and its cursor parameter.
    virtual QString ExportProcName() const = 0;
    virtual QString CursorParamName() const { return QStringLiteral("P_DATA_SET"); }

private:
    std::unique_ptr<TDbf> NewTable();
    void WriteRecords(TDbf &dbf);
    // Refuses, before anything is written, a whole number of the cursor (a
    // card number of up to 19 digits) that its number column cannot hold:
    // the column keeps the width its layout gives, and a number is never cut.
    void CheckWholeNumbersFit(const TDbf &dbf);

    std::unique_ptr<TDbf> m_outDbf;
};

class TDBFCardClient_QEL : public TDBFExport_QEL {
    Q_OBJECT
public:
    using TDBFExport_QEL::TDBFExport_QEL;

protected:
    QString ExportProcName() const override { return QStringLiteral("QEL_EXPORT_DATA_PACK.BONUS_CARD"); }
};

class TDBFCardBonusWrOff : public TDBFExport_QEL {
    Q_OBJECT
public:
    using TDBFExport_QEL::TDBFExport_QEL;

protected:
    QString ExportProcName() const override { return QStringLiteral("QEL_EXPORT_DATA_PACK.BONUS_CARD_WR_OFF"); }
};

class TDBFCardBonusTrn : public TDBFExport_QEL {
    Q_OBJECT
public:
    using TDBFExport_QEL::TDBFExport_QEL;

protected:
    QString ExportProcName() const override { return QStringLiteral("QEL_EXPORT_DATA_PACK.GET_BONUS_TRN"); }
    QString CursorParamName() const override { return QStringLiteral("DATASET"); }
};
