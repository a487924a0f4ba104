#pragma once
// The bands of a band report: blocks of template rows that the builder copies
// into the report sheet once (title, summary), per group (headers, footers) or
// per record (detail). The list keeps type order: titles, group headers,
// details, group footers, summaries; within one type, the order of adding.

#include "xls/CellAddress.h"
#include "xls/XlsTypes.h"

#include <QString>

#include <memory>
#include <vector>

// Errors of the band report: unusable template, bands or data references.
QEL_EXCEPTION_CLASS(EBandReportError, EWorkbookError);

// The report needs more rows than one sheet holds. Raised before the build
// writes its first row when the data set's records and the bands' rows tell
// it, else before the band that would cross the sheet's last row; callers
// tell the user in the user's language (RowsNeeded, XlsMaxRows).
class EReportTooLarge : public EBandReportError {
public:
    EReportTooLarge(const QString &message, qint64 rowsNeeded)
        : EBandReportError(message), m_rowsNeeded(rowsNeeded)
    {
    }
    QString className() const override { return QStringLiteral("EReportTooLarge"); }
    bool inheritsFrom(const QString &name) const override
    {
        return name.compare(QStringLiteral("EReportTooLarge"), Qt::CaseInsensitive) == 0 ||
               EBandReportError::inheritsFrom(name);
    }
    // The rows the report would take: at least this many.
    qint64 RowsNeeded() const { return m_rowsNeeded; }

private:
    qint64 m_rowsNeeded = 0;
};

// Band type numbers.
enum TxlrBandType : int {
    xlrbtTitle = 0,
    xlrbtGroupHeader = 1,
    xlrbtDetail = 2,
    xlrbtGroupFooter = 6,
    xlrbtSummary = 7,
};

class TEXLReportBand {
public:
    TEXLReportBand(const QString &name, int bandType) : m_name(name), m_bandType(bandType) {}

    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    int BandType() const { return m_bandType; }

    // The template cells of the band in A1 form ("A10:Q11"); may change at any
    // time, also while a report is built. A text that is no range raises
    // EBandReportError naming the band; an empty text leaves the band empty.
    const QString &Range() const { return m_rangeText; }
    void SetRange(const QString &range);
    bool HasRange() const { return m_hasRange; }
    const TCellRange &CellRange() const { return m_range; }
    int LastRow() const { return m_range.row2; }

    // Group headers and footers: the group's number (1 = outermost).
    int GroupNumber() const { return m_groupNumber; }
    void SetGroupNumber(int number) { m_groupNumber = number; }
    // Group headers: the data set field whose change starts a new group, and
    // the name of the footer band that closes the group (empty: none).
    const QString &GroupField() const { return m_groupField; }
    void SetGroupField(const QString &field) { m_groupField = field; }
    const QString &FooterBand() const { return m_footerBand; }
    void SetFooterBand(const QString &name) { m_footerBand = name; }

private:
    QString m_name;
    int m_bandType;
    QString m_rangeText;
    TCellRange m_range;
    bool m_hasRange = false;
    int m_groupNumber = 0;
    QString m_groupField;
    QString m_footerBand;
};

class TEXLReportBands {
public:
    int Count() const { return int(m_bands.size()); }
    TEXLReportBand *Items(int index) const;
    int IndexOf(const TEXLReportBand *band) const;

    // A new band, placed after the last band of the same or a lower type.
    // The type must be one of the TxlrBandType numbers.
    TEXLReportBand *Add(int bandType, const QString &name, const QString &range = QString());

    // First band of that name (exact comparison), or nullptr.
    TEXLReportBand *FindBand(const QString &name) const;
    // The n-th band (from 1) of that type in list order, or nullptr.
    TEXLReportBand *FindBandByType(int bandType, int n = 1) const;

    void Delete(int index);
    // Removes the band of that name; false when there is none.
    bool Delete(const QString &name);
    void Clear() { m_bands.clear(); }

private:
    std::vector<std::unique_ptr<TEXLReportBand>> m_bands;
};
