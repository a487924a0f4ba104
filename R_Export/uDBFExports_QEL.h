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

#include "rtl/Exception.h"

#include <memory>

class TDbf;
class TDbfField;
class TEXLReport;
class TField;
class TOraStoredProc;

// A text that the table's code page cannot hold refuses the export: the text
// is not changed to fit. UserText() names the client, the field and the
// character in the user's language; the run lists it and goes on with its
// other exports.
class EDbfTextRefused : public Exception {
public:
    explicit EDbfTextRefused(const QString &userText);
    const QString &UserText() const { return m_userText; }
    QString className() const override { return QStringLiteral("EDbfTextRefused"); }
    bool inheritsFrom(const QString &name) const override;

private:
    QString m_userText;
};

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

private:
    std::unique_ptr<TDbf> NewTable();
    void WriteRecords(TDbf &dbf);
    // Raises EDbfTextRefused for the text of the current cursor row that the
    // table's column refused.
    [[noreturn]] void RefuseText(const TDbfField &target, const TField &source) const;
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
};
