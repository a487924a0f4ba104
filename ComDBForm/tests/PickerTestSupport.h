#pragma once
// The pickers' tests: a demo database per program, a session per test (rolled
// back afterwards), a host folder with the form library, a recording message
// sink, and helpers that drive a picker from inside the modal hook.

#include "ServerSessionTest.h"

#include "uDastrelInt.h"
#include "uItemID.h"
#include "uOvxResLib.h"
#include "uRcheckObjectsDM.h"

#include "data/DataSet.h"
#include "data/Field.h"
#include "vcl/DBGrids.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <QImage>
#include <QPainter>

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
        // The service whose server-held marks the pickers use, as the
        // library's own service list gives it.
        SetRcheckServiceGUID(QStringLiteral("FF0499BB-A10C-485E-AD76-59B5DEE665E7"));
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
    // The column of a grid that shows the field.
    static TColumn *ColumnOf(TDBGrid *grid, const QString &fieldName)
    {
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            if (TColumn *column = grid->Columns()->Items(i); column->Field() && column->Field()->FieldName() == fieldName)
                return column;
        return nullptr;
    }
    // The brush the grid's drawing handler takes for a cell of the current
    // row in that column and state, and the colour of the cell's corner.
    struct TDrawnCell {
        QColor Brush;
        QColor Corner;
    };
    static TDrawnCell DrawCell(TDBGrid *grid, TColumn *column, TGridDrawState state)
    {
        QImage image(40, 16, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        grid->OnDrawColumnCell(grid, &painter, QRect(0, 0, 40, 16), 0, column, state);
        const QColor brush = painter.brush().style() == Qt::NoBrush ? QColor() : painter.brush().color();
        painter.end();
        return {brush, image.pixelColor(39, 15)};
    }
    QList<int> Ints(const QString &sql) const
    {
        QList<int> values;
        for (const QVariantList &row : m_session->Select(sql, {}).Rows)
            values << row.value(0).toInt();
        return values;
    }
};
