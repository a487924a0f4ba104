#pragma once
// The data set a report module builds its sheet from: a client data set that
// also takes a cursor's rows in one bulk append. The values go straight into
// the set's columns, each stored as AppendRecord stores it, without an insert,
// a post and their events for every row. Appended records take their place in
// the set's index as posted ones do: after the records with equal keys already
// there, in the order they were appended.

#include "data/ClientDataSet.h"

#include <QVariant>

class TReportLinesDataSet : public TClientDataSet {
public:
    using TClientDataSet::TClientDataSet;

    // Appends `count` records: Set gives the values of the current one (by
    // field definition, in FieldDefs() order; a value not given stays null),
    // Next moves on to the following one. The records become part of the set
    // when the append ends, every one of them given or not. A set that computes
    // fields of its records takes each record as it is given, its fields
    // computed as a posted record's are. A long append beats now and then and
    // ends with the user break at a cancel of the progress window.
    class TAppend {
    public:
        TAppend(TReportLinesDataSet &set, int count);
        ~TAppend();
        TAppend(const TAppend &) = delete;
        TAppend &operator=(const TAppend &) = delete;

        void Set(int def, const QVariant &value);
        void Next();

    private:
        void Fill(int def, const QVariant &value);

        TReportLinesDataSet &m_set;
        bool m_columns = false;
        int m_row = 0;
        int m_count = 0;
        int m_exceptions = 0;
        // When the set takes records one by one: the record being given, by
        // field definition.
        QVariantList m_record;
    };

private:
    // Makes room for `count` more records ahead of an append.
    void MakeRoom(int count);

    // The records the store has room for since the set was last empty.
    int m_room = 0;
};
