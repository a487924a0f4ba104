#include "uReportLinesDataSet.h"

#include "data/DB.h"
#include "data/Field.h"
#include "rtl/LongWork.h"

#include <algorithm>
#include <exception>

TReportLinesDataSet::TAppend::TAppend(TReportLinesDataSet &set, int count) : m_set(set), m_count(std::max(count, 0))
{
    m_set.MakeRoom(m_count);
    m_columns = m_set.BeginColumnFill(m_count);
    m_exceptions = std::uncaught_exceptions();
    if (!m_columns)
        m_record.resize(m_set.FieldDefs().Count());
}

TReportLinesDataSet::TAppend::~TAppend()
{
    // A failed append leaves out the records it was filling.
    if (m_columns && std::uncaught_exceptions() == m_exceptions) {
        m_set.EndColumnFill();
        m_set.FetchedMore();
    }
}

void TReportLinesDataSet::TAppend::Set(int def, const QVariant &value)
{
    if (m_columns) {
        // The records were made when the append began: a record past them
        // would be lost, so it is an error, not dropped.
        if (m_row >= m_count)
            throw EDatabaseError(QStringLiteral("TReportLinesDataSet.TAppend.Set: more records than the %1 announced").arg(m_count));
        Fill(def, value);
    } else if (def >= 0 && def < m_record.size()) {
        m_record[def] = value;
    }
}

void TReportLinesDataSet::TAppend::Fill(int def, const QVariant &value)
{
    // The typed fills store a value as FillValue does, without converting it
    // through the field first; a null needs nothing (the record starts null).
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return;
    case QMetaType::Double:
        return m_set.FillFloat(def, m_row, value.toDouble());
    case QMetaType::QString:
        return m_set.FillText(def, m_row, value.toString());
    case QMetaType::QDateTime:
        return m_set.FillDateTime(def, m_row, value.toDateTime());
    default:
        return value.isNull() ? void() : m_set.FillValue(def, m_row, value);
    }
}

void TReportLinesDataSet::TAppend::Next()
{
    if (!m_columns) {
        // Stored as a posted record (its computed fields too), without the
        // insert, the post and their events.
        m_set.AppendRecordValues(m_record);
        std::fill(m_record.begin(), m_record.end(), QVariant());
    }
    // A long fill lets the windows paint and ends at a cancel.
    if ((++m_row & 4095) == 0)
        LongWorkCheckpoint();
}

// An append makes room for exactly its records; the room grows here by half
// of what the set holds when it runs out, so that many small appends copy the
// store a few times, not once each.
void TReportLinesDataSet::MakeRoom(int count)
{
    const int held = RecordCount();
    if (held == 0)
        m_room = 0;
    if (held + count <= m_room)
        return;
    m_room = std::max(held + count, held + held / 2);
    ReserveRecords(m_room - held);
}
