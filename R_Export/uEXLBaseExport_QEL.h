#pragma once
// The common base of the data exports: a regional report module that writes no
// workbook, only the field definitions of one dBase table, read from the
// report's export-file layout (V_VDQEL_EXPORT_DATA) for its report GUID. The
// window sets the folder, file name, GUID and OEM flag before Prepare.
//
// A layout without rows, or with none marked, is refused with an error naming
// the export: a table without columns is no export.

#include "uEXLBaseQvComReport_Qel.h"

#include "data/DB.h"
#include "rtl/SafeFile.h"

#include <QString>

class TClientDataSet;
class TOraQuery;

class TEXLBaseExport_QEL : public TEXLBaseQvComReport_Qel {
    Q_OBJECT
public:
    TEXLBaseExport_QEL(QObject *owner, const QString &schema, TOraSession *session);
    ~TEXLBaseExport_QEL() override;

    void Init() override;
    void FillLegend() override {}
    void Prepare() override;
    bool ProcessItem(TDBItem *) override { return true; }

    // The field type of a layout row: "N" without a comma a 64-bit integer when
    // FUseLargeint (else a 32-bit one); "N" with a comma currency when the part
    // after it is an integer below 3, else float; "D" a date; any other type text.
    TFieldType ExportFieldDataType(const QString &fieldType, const QString &fieldLength) const;
    // Adds one field definition to DS.
    void AddExportFieldDef(TFieldType dataType, const QString &name, int size);

    // --- set by the window before Prepare ---
    QString FExportFolder;   // ends with a separator when not empty
    QString FExportFileName; // cleared by Prepare when there is nothing to write
    // With the new-name option: the file replaces nothing; it takes
    // FExportFileName only while nothing exists under it, else the full name
    // this answers (asked again while names are taken), which Prepare then
    // puts into FExportFileName. Empty: an existing file is replaced.
    TNameChooser FNextNewName;
    QString FReportGuid;
    bool FInOemCoding = false;
    bool FUseLargeint = false;

    // Form resource.
    TOraQuery *oqStruct = nullptr;
    TClientDataSet *DS = nullptr;

protected:
    void CreateComponents() override;

private:
    [[noreturn]] void RefuseLayout(const QString &what) const;
};
