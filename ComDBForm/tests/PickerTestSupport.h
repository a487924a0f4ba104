#pragma once
// The pickers' tests: a demo database per program, a session per test (rolled
// back afterwards), a host folder with the form library, a recording message
// sink, and helpers that drive a picker from inside the modal hook.

#include "ParamsTestSupport.h"

#include "uDastrelInt.h"
#include "uItemID.h"
#include "uOvxResLib.h"

#include "data/DataSet.h"
#include "data/Field.h"
#include "vcl/Forms.h"

#include <QFile>

class PickerTest : public ServerSessionTest {
protected:
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        // The form library and the button images, as beside the host.
        for (const char *name : {"/Dastrel.so", "/OvxRes.so"})
            QFile::link(QStringLiteral(QEL_TEST_HOST_DIR) + QLatin1String(name), m_host.Path() + QLatin1String(name));
        uOvxResLib::FinalizeOvxResLib();
        uOvxResLib::InitOvxResLib();
    }
    void TearDown() override
    {
        uDastrelInt::FinalizeDastrelInt();
        uOvxResLib::FinalizeOvxResLib();
        TOraSession::SetDefaultSession(nullptr);
        ServerSessionTest::TearDown();
    }

    // The IDs of the rows of a data set whose RCHECK is "+", in row order.
    static QList<int> MarkedIds(TDataSet *dataSet, const QString &key = QStringLiteral("ID"))
    {
        QList<int> ids;
        const TBookmark keep = dataSet->GetBookmark();
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
            if (dataSet->FieldByName(QStringLiteral("RCHECK"))->AsString() == QLatin1String("+"))
                ids << dataSet->FieldByName(key)->AsInteger();
        }
        if (dataSet->BookmarkValid(keep))
            dataSet->GotoBookmark(keep);
        return ids;
    }
    // The element `index` of every item's ID as integers.
    static QList<int> ItemIds(const TDBItemList &list, int index = 0)
    {
        QList<int> ids;
        for (int i = 0; i < list.Count(); ++i)
            ids << list.GetItem(i)->ID().toList().value(index).toInt();
        return ids;
    }
    QList<int> Ints(const QString &sql) const
    {
        QList<int> values;
        for (const QVariantList &row : m_session->Select(sql, {}).Rows)
            values << row.value(0).toInt();
        return values;
    }
};
