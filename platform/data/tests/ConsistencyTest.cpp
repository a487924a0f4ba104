// Random edits, inserts, deletes, filters and index changes against a plain
// list of the same rows: the rows shown must always be the rows that pass the
// filter, in index order, and the cursor must stand on a shown row.

#include "data/ClientDataSet.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>
#include <map>

namespace {

struct Row {
    int key;
    int group;
};

TEST(Consistency, ShownRowsFollowEveryChange)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("KEY"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("GRP"), ftInteger);
    ds.AddAggregateField(QStringLiteral("S"), QStringLiteral("SUM(KEY)"));
    ds.SetAggregatesActive(true);
    ds.CreateDataSet();

    std::map<int, Row> rows; // ID -> values
    QRandomGenerator random(20240501);
    int nextId = 1;
    bool filtered = false;
    bool indexed = false;

    for (int step = 0; step < 3000; ++step) {
        const int op = int(random.bounded(10));
        if (op <= 3 || ds.IsEmpty()) {
            const Row row{int(random.bounded(50)), int(random.bounded(3))};
            if (op == 0 && !ds.IsEmpty())
                ds.Insert();
            else
                ds.Append();
            ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(nextId);
            ds.FieldByName(QStringLiteral("KEY"))->SetAsInteger(row.key);
            ds.FieldByName(QStringLiteral("GRP"))->SetAsInteger(row.group);
            ds.Post();
            rows[nextId++] = row;
        } else if (op <= 5) {
            ds.SetRecNo(1 + int(random.bounded(ds.RecordCount())));
            const int id = ds.FieldByName(QStringLiteral("ID"))->AsInteger();
            const int key = int(random.bounded(50));
            ds.Edit();
            ds.FieldByName(QStringLiteral("KEY"))->SetAsInteger(key);
            ds.Post();
            rows[id].key = key;
        } else if (op == 6) {
            ds.SetRecNo(1 + int(random.bounded(ds.RecordCount())));
            rows.erase(ds.FieldByName(QStringLiteral("ID"))->AsInteger());
            ds.Delete();
        } else if (op == 7) {
            filtered = !filtered;
            ds.SetFilter(QStringLiteral("GRP <> 1"));
            ds.SetFiltered(filtered);
        } else if (op == 8) {
            indexed = !indexed;
            ds.SetIndexFieldNames(indexed ? QStringLiteral("KEY") : QString());
        } else {
            ds.MoveBy(int(random.bounded(7)) - 3);
        }

        // Expected: IDs that pass the filter; with the index, keys ascending.
        std::vector<int> expectedIds;
        double expectedSum = 0;
        for (const auto &[id, row] : rows) {
            if (!filtered || row.group != 1) {
                expectedIds.push_back(id);
                expectedSum += row.key;
            }
        }
        ASSERT_EQ(ds.RecordCount(), int(expectedIds.size())) << "step " << step;
        std::vector<int> shownIds;
        int previousKey = -1;
        for (int recNo = 1; recNo <= ds.RecordCount(); ++recNo) {
            const int id = ds.FieldValueAt(recNo, ds.FieldByName(QStringLiteral("ID"))).toInt();
            const int key = ds.FieldValueAt(recNo, ds.FieldByName(QStringLiteral("KEY"))).toInt();
            ASSERT_EQ(rows.at(id).key, key) << "step " << step;
            if (indexed) {
                ASSERT_LE(previousKey, key) << "step " << step;
            }
            previousKey = key;
            shownIds.push_back(id);
        }
        std::sort(shownIds.begin(), shownIds.end());
        ASSERT_EQ(shownIds, expectedIds) << "step " << step;
        if (!expectedIds.empty()) {
            ASSERT_GE(ds.RecNo(), 1);
            ASSERT_LE(ds.RecNo(), ds.RecordCount());
            const int id = ds.FieldByName(QStringLiteral("ID"))->AsInteger();
            ASSERT_EQ(ds.FieldValueAt(ds.RecNo(), ds.FieldByName(QStringLiteral("ID"))).toInt(), id);
            ASSERT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("S"))->AsFloat(), expectedSum) << "step " << step;
        }
    }
}

} // namespace
