#pragma once
// Common types of the data-set layer: field types and kinds, data-set states,
// option sets, the data-set error class and the opaque bookmark.

#include "rtl/Exception.h"

#include <QFlags>
#include <cstdint>

// Errors of data sets and fields: "TDataSet.FieldByName: ...".
QEL_EXCEPTION_CLASS(EDatabaseError, Exception);

enum TFieldType {
    ftUnknown,
    ftString,
    ftFixedChar,
    ftWideString,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftWord,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftFMTBcd,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftTimeStamp,
    ftMemo,
    ftWideMemo,
    ftBlob,
    ftAutoInc,
};

// Type families, as the mark functions and the grids ask them.
bool IsStringFieldType(TFieldType type);   // string, fixed char, wide string, memo, wide memo
bool IsIntegerFieldType(TFieldType type);  // small, integer, large, word, auto-increment
bool IsFloatFieldType(TFieldType type);    // float, currency, BCD, FMT BCD

enum TFieldKind { fkData, fkCalculated, fkLookup, fkAggregate };

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter };

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum TFilterOption { foCaseInsensitive = 0x1, foNoPartialCompare = 0x2 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

enum TIndexOption {
    ixPrimary = 0x1,
    ixUnique = 0x2,
    ixDescending = 0x4,
    ixCaseInsensitive = 0x8,
};
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

// What a data set tells its data sources.
enum TDataEvent {
    deFieldChange,    // a field of the current record changed (info: the field)
    deRecordChange,   // the current record's values changed (posted, cancelled)
    deDataSetChange,  // rows, order or filter changed: show everything anew
    deDataSetScroll,  // the current record moved
    deLayoutChange,   // fields added, removed or changed their look
    deUpdateRecord,   // controls should write their pending edits now
    deUpdateState,    // the state changed (open, close, edit, insert, browse)
};

// A record's place that survives edits, inserts, sorting and filtering; it
// becomes invalid when the record is deleted or the data set is emptied.
class TBookmark {
public:
    TBookmark() = default;
    bool IsNull() const { return m_generation == 0; }
    bool operator==(const TBookmark &other) const = default;

private:
    friend class TDataSet;
    friend class TDataSetPrivate;
    TBookmark(std::uint32_t slot, std::uint32_t generation) : m_slot(slot), m_generation(generation) {}
    std::uint32_t m_slot = 0;
    std::uint32_t m_generation = 0; // 0: no bookmark
};
