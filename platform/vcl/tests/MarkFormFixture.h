#pragma once
// The mark form of the grid tests: a picker-like dialog whose grid over a
// small data set has a mark column the form draws itself, and the steps a
// user takes on it (clicks, presses and drags on cells), with what the
// window shows of a widget and what a whole repaint of it draws.

#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/Forms.h"

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTableView>

#include <functional>
#include <optional>
#include <utility>

// A picker-like dialog: a grid over a data set with a row-mark column that
// the form draws itself and toggles on click and Space.
class TMarkForm : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
    TClientDataSet *Data = nullptr;
    TDataSource *Source = nullptr;
    TDBGrid *Grid = nullptr;
    TDBEdit *NameEdit = nullptr;
    TDBNavigator *Navigator = nullptr;
    int drawnMarks = 0;
    int scrolls = 0;
    bool nameShowsMark = false;   // a marked row's name is drawn on another colour
    // Run on the painter after each cell is drawn (a drawing event that
    // leaves the painter changed).
    std::function<void(QPainter *, const QRect &)> afterCell;
    // Notes the painter's state as each cell is handed it.
    std::function<void(const QPainter *)> beforeCell;

protected:
    void CreateComponents() override
    {
        SetName(QStringLiteral("MarkForm"));
        SetCaption(QStringLiteral("Points of service"));
        SetClientSize(420, 260);
        Data = new TClientDataSet(this);
        Data->SetName(QStringLiteral("Data"));
        Data->FieldDefs().Add(QStringLiteral("RCHECK"), ftBoolean);
        Data->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        Data->FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
        Data->CreateDataSet();
        const char *names[] = {"North", "South", "East", "West"};
        for (int i = 0; i < 4; ++i)
            Data->AppendRecord({false, i + 1, QString::fromLatin1(names[i])});
        Data->First();
        Data->AfterScroll = TEvent<TDataSet *>(this, [this](TDataSet *) { ++scrolls; });
        Source = new TDataSource(this);
        Source->SetDataSet(Data);

        Navigator = new TDBNavigator(this, this);
        Navigator->SetName(QStringLiteral("Navigator"));
        Navigator->SetAlign(alTop);
        Navigator->SetDataSource(Source);
        NameEdit = new TDBEdit(this, this);
        NameEdit->SetName(QStringLiteral("NameEdit"));
        NameEdit->SetAlign(alBottom);
        NameEdit->SetDataSource(Source);
        NameEdit->SetDataField(QStringLiteral("NAME"));
        Grid = new TDBGrid(this, this);
        Grid->SetName(QStringLiteral("Grid"));
        Grid->SetAlign(alClient);
        Grid->SetDataSource(Source);
        TColumn *mark = Grid->Columns()->Add();
        mark->SetFieldName(QStringLiteral("RCHECK"));
        mark->Title()->SetCaption(QStringLiteral("Mark"));
        mark->SetWidth(40);
        TColumn *name = Grid->Columns()->Add();
        name->SetFieldName(QStringLiteral("NAME"));
        name->Title()->SetCaption(QStringLiteral("Name"));
        name->SetWidth(200);
        TColumn *id = Grid->Columns()->Add();
        id->SetFieldName(QStringLiteral("ID"));
        id->SetVisible(false);
        Grid->SetDefaultDrawing(false);
        Grid->OnDrawColumnCell = TDrawColumnCellEvent(this, &TMarkForm::DrawCell);
        Grid->OnCellClick = TDBGridClickEvent(this, &TMarkForm::CellClick);
        Grid->OnKeyDown = TKeyEvent(this, &TMarkForm::GridKeyDown);
    }

    void DrawCell(QObject *sender, QPainter *painter, const QRect &rect, int dataCol, TColumn *column,
                  TGridDrawState state)
    {
        if (beforeCell)
            beforeCell(painter);
        DrawCellAlone(sender, painter, rect, dataCol, column, state);
        if (afterCell)
            afterCell(painter, rect);
    }
    void DrawCellAlone(QObject *, QPainter *painter, const QRect &rect, int dataCol, TColumn *column,
                       TGridDrawState state)
    {
        if (column->FieldName() != QLatin1String("RCHECK")) {
            Grid->DefaultDrawColumnCell(painter, rect, dataCol, column, state);
            if (state & gdFocused)
                painter->drawRect(rect.adjusted(1, 1, -2, -2));
            if (nameShowsMark && Grid->DrawingValue(Data->FieldByName(QStringLiteral("RCHECK"))).toBool())
                painter->fillRect(rect.adjusted(0, 0, 0, -rect.height() / 2), Qt::yellow);
            return;
        }
        ++drawnMarks;
        painter->fillRect(rect, ColorToQColor(clMainBackground));
        const QRect box(rect.x() + 4, rect.y() + (rect.height() - 12) / 2, 12, 12);
        painter->setPen(Qt::black);
        painter->drawRect(box);
        if (Grid->DrawingValue(column->Field()).toBool()) {
            painter->drawLine(box.topLeft() + QPoint(2, 6), box.topLeft() + QPoint(5, 9));
            painter->drawLine(box.topLeft() + QPoint(5, 9), box.topLeft() + QPoint(10, 2));
        }
    }
    void ToggleMark()
    {
        Data->Edit();
        Data->FieldByName(QStringLiteral("RCHECK"))->SetAsBoolean(!Data->FieldByName(QStringLiteral("RCHECK"))->AsBoolean());
        Data->Post();
    }
    void CellClick(TColumn *column)
    {
        if (column && column->FieldName() == QLatin1String("RCHECK"))
            ToggleMark();
    }
    void GridKeyDown(QObject *, quint16 &key, TShiftState)
    {
        if (key == VK_SPACE) {
            ToggleMark();
            key = 0;
        }
    }
};

inline QStringList markedNames(TClientDataSet *data)
{
    QStringList names;
    for (int recNo = 1; recNo <= data->RecordCount(); ++recNo) {
        if (data->FieldValueAt(recNo, data->FieldByName(QStringLiteral("RCHECK"))).toBool())
            names << data->FieldValueAt(recNo, data->FieldByName(QStringLiteral("NAME"))).toString();
    }
    return names;
}


// A press and a release on a cell, as the window system hands a click to the grid.
inline void ClickViewCell(QTableView *view, int row, int column)
{
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
}

// A press at a point of a cell (from its top left corner; {-1, -1}: the grid
// line at its bottom right), optionally moved with the button held into
// another cell's centre, and a release there.
inline void PressAndDrag(QTableView *view, int row, int column, QPoint offset, std::optional<std::pair<int, int>> to = {})
{
    const QRect cell = view->visualRect(view->model()->index(row, column));
    const QPoint at = offset == QPoint(-1, -1) ? cell.bottomRight() + QPoint(1, 1) : cell.topLeft() + offset;
    const QPoint end = to ? view->visualRect(view->model()->index(to->first, to->second)).center() : at;
    const auto send = [view](QEvent::Type type, QPoint point, Qt::MouseButtons held) {
        QMouseEvent event(type, point, view->viewport()->mapToGlobal(point), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          held, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    if (to)
        send(QEvent::MouseMove, end, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::NoButton);
}

// What the window shows of `widget` (the screen's copy) and what a whole
// repaint of it draws.
inline QImage ShownPart(QWidget *widget)
{
    const QRect area(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    return QGuiApplication::primaryScreen()
        ->grabWindow(widget->window()->winId())
        .toImage()
        .copy(area)
        .convertToFormat(QImage::Format_RGB32);
}
inline QImage RepaintedWhole(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The mark form shown, its cells drawn by the form or the grid's default way.
inline TMarkForm *ShownMarkForm(bool drawnByForm)
{
    auto *form = CreateForm<TMarkForm>(nullptr);
    if (!drawnByForm) {
        form->Grid->OnDrawColumnCell = {};
        form->Grid->SetDefaultDrawing(true);
    }
    form->Show();
    return form;
}

// Appends rows after the form's four, the first row staying current.
inline void AddRows(TMarkForm *form, int count)
{
    for (int i = 0; i < count; ++i)
        form->Data->AppendRecord({i % 3 == 0, 10 + i, QStringLiteral("Row %1").arg(i)});
    form->Data->First();
}

// The box around the pixels that differ between two pictures of one size
// (empty when none does).
inline QRect DifferingPixels(const QImage &a, const QImage &b)
{
    QRect box;
    if (a.size() != b.size())
        return QRect(QPoint(0, 0), a.size().expandedTo(b.size()));
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Lets the event loop run the repaints and posted calls a step left.
inline void ProcessPasses()
{
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
}
