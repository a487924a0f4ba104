// TBaseForm: grids, row marks, grid commands and query orders.
#include "uBaseForm.h"

#include "uBaseFormSettings.h"
#include "uChkCount.h"
#include "uComFormGFG.h"
#include "uComFunctionsMarks.h"
#include "uDastrelInt.h"
#include "uFieldLabels.h"
#include "uINIConfig.h"
#include "uTDBGridInterface_IMPL.h"

#include "Pelmora/Pelmora.h"
#include "data/DataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "ora/OraDataSet.h"
#include "ora/OraSession.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "vcl/ActnList.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>

#include <utility>
#include <vector>

namespace {

// True when the object descends, by class name, from either data grid family. A grid of any other
// class gets no interface and never counts as the form's active grid.
bool IsDataGrid(const QObject *grid)
{
    return InheritsFromClassName(grid, QStringLiteral("TCustomDBGrid")) ||
           InheritsFromClassName(grid, QStringLiteral("TwwCustomDBGrid"));
}

// The mark of a value as the mark column's type reads it.
bool MarkOfValue(const TField *field, const QVariant &value)
{
    // A null value, such as a NULL in the mark column, reads as unmarked whatever the field's
    // type.
    if (value.isNull())
        return false;
    // The type decides how a value marks. A string marks only as "+", and a boolean marks as
    // itself. A number marks only when it equals 1, so 1 and 1.0 mark while 2 or -1 do not. Any
    // other type, such as a date or a blob, never marks.
    const TFieldType type = field->DataType();
    if (IsStringFieldType(type))
        return value.toString() == QLatin1String("+");
    if (type == ftBoolean)
        return value.toBool();
    if (IsIntegerFieldType(type) || IsFloatFieldType(type))
        return value.toDouble() == 1.0;
    return false;
}

// A short list of drawn images kept by their look, compared field by field (a
// text key for the pixmap cache, made at each cell, cost as much as the copy);
// images outlive the application object. The oldest look goes first.
template <typename TLook, typename TDraw>
QImage KeptImage(std::vector<std::pair<TLook, QImage>> &kept, const TLook &look, TDraw draw)
{
    // The search is linear, so each cache stays at 16 looks.
    static constexpr size_t kKeptLooks = 16;
    for (const auto &[keptLook, image] : kept) {
        if (keptLook == look)
            return image;
    }
    // Eviction is by insertion order, not by use: a hit does not move its entry. With 16 looks
    // kept, a 17th drops the first one inserted, even if that look was drawn a moment ago.
    if (kept.size() == kKeptLooks)
        kept.erase(kept.begin());
    // draw runs only on a miss. The caller gets a QImage, which is implicitly shared, so handing
    // it out does not copy pixels.
    kept.emplace_back(look, draw());
    return kept.back().second;
}

// The style's check box of a mark cell, drawn once per style, application
// palette, size, pixel ratio and mark and kept: a grid draws a box in every
// visible row, and the style's own drawing (frame, gradient, tick) costs far
// more than a copy.
QImage MarkBoxImage(const QWidget *widget, int side, qreal ratio, bool marked)
{
    // A change of style object, style name or application palette gives a new look. A cell drawn
    // after such a change is therefore redrawn rather than taken from an older one.
    struct TBoxLook {
        const QStyle *style;
        QString styleName;
        qint64 palette;
        int side;
        qreal ratio;
        bool marked;
        bool operator==(const TBoxLook &) const = default;
    };
    // One static list serves every widget in the process, so grids on different forms share drawn
    // boxes.
    static std::vector<std::pair<TBoxLook, QImage>> kept;
    QStyle *style = widget->style();
    // A default-constructed QPalette is the application palette, so its cacheKey follows palette
    // changes made through QApplication.
    const TBoxLook look{style, style->name(), QPalette().cacheKey(), side, ratio, marked};
    return KeptImage(kept, look, [&] {
        // The image is sized in device pixels and then told its ratio, so the painter works in
        // logical units. For example, side 13 at ratio 1.5 gives 13 × 1.5 = 19.5, which QSize
        // rounds to a 20 × 20 image addressed as 13 × 13.
        QImage box(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
        box.setDevicePixelRatio(ratio);
        // The image starts transparent, so whatever the style leaves unpainted shows the cell fill
        // once MarkCellImage draws the box over it.
        box.fill(Qt::transparent);
        QPainter painter(&box);
        painter.setPen(Qt::black);
        QStyleOptionButton option;
        option.rect = QRect(0, 0, side, side);
        // Only the enabled flag and on or off are set, so a ticked box and an empty box differ by
        // the mark alone. Focus and hover are never shown.
        option.state = QStyle::State_Enabled | (marked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, widget);
        painter.end();
        return box;
    });
}

// A whole mark cell: the mark column's colour with the check box on it, as
// the cell is drawn (the fill, then the box over it at the cell's left), kept
// for the few cell sizes and colours a window shows: one copy draws a cell.
// On an opaque colour the cell is kept without an alpha channel: it is copied
// onto the window as it is, where a cell with one is blended pixel by pixel.
QImage MarkCellImage(const QWidget *widget, const QSize &cell, int side, qreal ratio, bool marked,
                     const QColor &background)
{
    // Compared in this order: what tells the kept cells of a window apart
    // first, the style's name (a text) last.
    struct TCellLook {
        bool marked;
        QSize cell;
        int side;
        qreal ratio;
        QRgb background;
        const QStyle *style;
        qint64 palette;
        QString styleName;
        bool operator==(const TCellLook &) const = default;
    };
    static std::vector<std::pair<TCellLook, QImage>> kept;
    QStyle *style = widget->style();
    // The colour is reduced to its ARGB value. Two QColors with the same channels but different
    // specs then match one kept cell.
    const TCellLook look{marked, cell, side, ratio, background.rgba(), style, QPalette().cacheKey(), style->name()};
    return KeptImage(kept, look, [&] {
        // The image is not cleared first, because the next fill covers the whole cell.
        QImage image(cell * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        painter.fillRect(QRect(QPoint(0, 0), cell), background);
        // The box sits 2 pixels from the cell's left edge and is centred vertically. For a cell 17
        // high and a box side of 13, the box's top is (17 − 13) / 2 = 2. The box comes from
        // MarkBoxImage's own cache, so cells of different widths share one box drawing.
        painter.drawImage(QPoint(2, (cell.height() - side) / 2), MarkBoxImage(widget, side, ratio, marked));
        painter.end();
        return background.alpha() == 255 ? image.convertToFormat(QImage::Format_RGB32) : image;
    });
}

// A field named `name`, case aside. Names of other lengths differ, and the
// mark column's field mostly carries the name as set: the case-blind
// compare, folding character by character, runs only when neither tells (a
// grid asks at every cell it draws, a click at its release).
bool FieldNamed(const TField *field, const QString &name)
{
    // For example, "rcheck" against "RCHECK" passes the length test and fails the exact compare.
    // The case-blind compare then accepts it.
    const QString &own = field->FieldName();
    if (own.size() != name.size())
        return false;
    return own == name || own.compare(name, Qt::CaseInsensitive) == 0;
}

// True for any letter in U+0410–U+044F or for U+0401 or U+0451. MarkDataFields uses this to tag
// hidden fields whose labels hold such letters.
bool HasRussianLetter(const QString &text)
{
    for (const QChar c : text)
        if ((c >= QChar(0x0410) && c <= QChar(0x044F)) || c == QChar(0x0401) || c == QChar(0x0451))
            return true;
    return false;
}

// These are the field types MarkDataFields may tag. Every other type is left with its tag
// untouched.
bool TaggableType(TFieldType type)
{
    switch (type) {
    case ftString: case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftFloat:
    case ftCurrency: case ftBCD: case ftDate: case ftTime: case ftDateTime: case ftBlob: case ftMemo:
    case ftFixedChar: case ftWideString: case ftLargeint: case ftTimeStamp: case ftFMTBcd: case ftWideMemo:
        return true;
    default:
        return false;
    }
}

// The names of the columns the query gives, also while it is closed.
QStringList QueryFieldNames(TOraQuery *query)
{
    // An open query, or one with defined fields, answers without a round trip to the server.
    QStringList names = query->FieldNames();
    if (!names.isEmpty())
        return names;
    TOraSession *session = query->UsedSession();
    // Without a connected session the list stays empty. BadOrderItem then rejects the first name
    // in a stored order.
    if (!session || !session->Connected())
        return names;
    // Wrapping the final SQL in a WHERE 1 = 0 select makes the server describe the columns without
    // returning rows, so the query itself stays closed. Errors from Select propagate, and
    // RestoreQueryOrder catches them.
    const TOraRowSet rows = session->Select(QStringLiteral("SELECT * FROM (") + query->FinalSQL() +
                                                QStringLiteral(") WHERE 1 = 0"),
                                            {}, QStringLiteral("TBaseForm.RestoreQueryOrder"));
    for (const TOraColumn &column : rows.Columns)
        names << column.Name;
    return names;
}

// A stored order is accepted only as "NAME [DESC], NAME [DESC] ...": every
// name one of the query's fields. Returns the first offending item, or an
// empty text when the order is sound.
QString BadOrderItem(const QString &order, const QStringList &fieldNames)
{
    // Each comma-separated item must be a single identifier, optionally followed by DESC. The
    // identifier starts with a letter or underscore and may continue with letters, digits, _, $ or
    // #. ASC, quoted names, expressions and column numbers all fail. For example, "NAME DESC, ID"
    // passes when both names are fields, while "NAME ASC" is returned as the bad item.
    static const QRegularExpression item(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_$#]*)(\\s+DESC)?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QString &part : order.split(QLatin1Char(','))) {
        const QRegularExpressionMatch match = item.match(part);
        // An empty item, as in "A,,B" or a trailing comma, is reported as ",". The caller
        // therefore always gets non-empty text for a failed order.
        if (!match.hasMatch())
            return part.trimmed().isEmpty() ? QStringLiteral(",") : part.trimmed();
        // The name is checked against the field list case-blind, so "name" matches a field NAME.
        if (!fieldNames.contains(match.captured(1), Qt::CaseInsensitive))
            return match.captured(1);
    }
    return {};
}

} // namespace

// --- grid interfaces --------------------------------------------------------------------

void TBaseForm::DynamicAssignGridIntClass(TWinControl *grid, bool &dbGridClass)
{
    // Only TDBGrid descendants are accepted here. The error text in CreateGridInterface points to
    // this procedure for other grid classes.
    dbGridClass = InheritsFromClassName(grid, QStringLiteral("TDBGrid"));
}

TInterfacePtr<IDBGrid> TBaseForm::CreateGridInterface(TCustomGrid *grid)
{
    // Grids that are not data grids get an empty interface and no entry in the list.
    if (!IsDataGrid(grid))
        return {};
    bool dbGridClass = false;
    DynamicAssignGridIntClass(grid, dbGridClass);
    // A data grid this procedure does not accept gets no interface. An error is shown only when
    // the grid or its parent has the class name TwwDBGrid; any other class is passed over
    // silently.
    if (!dbGridClass) {
        const QWidget *parentWidget = grid->Parent() ? grid->Parent()->Widget() : nullptr;
        Q_UNUSED(parentWidget);
        const bool ww = ClassNameOf(grid).compare(QStringLiteral("TwwDBGrid"), Qt::CaseInsensitive) == 0 ||
                        (grid->Parent() &&
                         ClassNameOf(grid->Parent()).compare(QStringLiteral("TwwDBGrid"), Qt::CaseInsensitive) == 0);
        if (ww)
            ShowError(RusEng(QStringLiteral("TBaseForm.AssignInterfacedClass: Класс интерфейса для компонента \""),
                             QStringLiteral("TBaseForm.AssignInterfacedClass: The class of the interface for the "
                                            "component \"")) +
                      ClassNameOf(grid) + RusEng(QStringLiteral("\" не определен."), QStringLiteral("\" is not defined.")) +
                      QStringLiteral("\r\n") +
                      RusEng(QStringLiteral("Переопределите процедуру TBaseForm.DynamicAssignGridIntClass"),
                             QStringLiteral("Reassign TBaseForm.DynamicAssignGridIntClass procedure!")));
        return {};
    }
    // The cast rests on the class checks above. Each call adds a new object to the list.
    auto *object = new TDBGridIntObj(static_cast<TCustomDBGrid *>(grid));
    m_dbIntList->Add(object); // the list holds the one reference
    return TInterfacePtr<IDBGrid>(static_cast<IDBGrid *>(object));
}

TInterfacePtr<IDBGrid> TBaseForm::GridInterface(TWinControl *grid) const
{
    // With no list, or no grid, lookups give an empty interface.
    if (!grid || !m_dbIntList)
        return {};
    // Only grids that passed through CreateGridInterface are found. Any other control gives an
    // empty interface.
    return m_dbIntList->FindByControl(grid);
}

TCustomDBGrid *TBaseForm::GetActiveGrid() const
{
    // When the form has no active control, the application's focus widget is mapped back to its
    // control.
    TControl *active = ActiveControl();
    if (!active)
        if (QWidget *focus = QApplication::focusWidget())
            active = FindControl(focus);
    // Only a data grid that lies on this very form counts. A focused grid on another form yields
    // null.
    if (active && IsDataGrid(active) && GetParentForm(active) == this)
        return static_cast<TCustomDBGrid *>(active);
    return nullptr;
}

TCustomDBGrid *TBaseForm::GetCurrentGrid()
{
    TCustomDBGrid *grid = GetActiveGrid();
    // The user is asked to select a table, and null is still returned, so every caller must check
    // the result.
    if (!grid)
        ShowMsg(ResStr(rstr_SelectTable), mbkConfirmation);
    return grid;
}

TDataSet *TBaseForm::GetGridDataSet(TWinControl *grid)
{
    // Exceptions from the interface are shown as an error message and turn into null, so the
    // command that asked simply stops.
    try {
        const TInterfacePtr<IDBGrid> intf = GridInterface(grid);
        return intf ? intf->GetDataSet() : nullptr;
    } catch (const std::exception &e) {
        ShowMsg(UserLangErrorText(QString::fromUtf8(e.what())), mbkError);
        return nullptr;
    }
}

TCustomDBGrid *TBaseForm::FindGridByQuery(TDataSet *query) const
{
    if (!query || !m_dbIntList)
        return nullptr;
    // The first interface whose dataset is the query wins, in the order the grids were set up.
    for (int i = 0; i < m_dbIntList->Count(); ++i) {
        const TInterfacePtr<IDBGrid> intf = m_dbIntList->GetItem(i);
        if (intf->GetDataSet() == query)
            return intf->GetGrid();
    }
    return nullptr;
}

TCustomDBGrid *TBaseForm::GetCurrentDataSetGrid() const
{
    // The result is null when there is no current dataset or no set-up grid shows it.
    return FindGridByQuery(m_currentDataSet);
}

TInterfacePtr<IDBGrid> TBaseForm::FindGridIntByDataSet(TDataSet *dataSet) const
{
    if (!dataSet || !m_dbIntList)
        return {};
    for (int i = 0; i < m_dbIntList->Count(); ++i) {
        TInterfacePtr<IDBGrid> intf = m_dbIntList->GetItem(i);
        // This matches through the grid's own data source, unlike FindGridByQuery, which asks the
        // interface for its dataset.
        if (TCustomDBGrid *grid = intf->GetGrid(); grid && grid->DataSource() && grid->DataSource()->DataSet() == dataSet)
            return intf;
    }
    return {};
}

void TBaseForm::SetCurrentDataSet(TDataSet *query)
{
    // Setting the same dataset again calls no hook and does not refresh the mark state.
    if (query == m_currentDataSet)
        return;
    // The hook runs before the field changes, so it can still read the old current dataset.
    BeforeSetCurrentDataSet(query);
    m_currentDataSet = query;
    if (m_chkStateList) {
        // The mark-state list follows the current dataset and then recomputes its state.
        m_chkStateList->SetActiveDataSet(query);
        m_chkStateList->UpdateState();
    }
}

TDataSet *TBaseForm::FindDetailQuery(TDataSet *dataSet) const
{
    if (!dataSet || !m_dbIntList)
        return nullptr;
    // The details are the datasets shown in set-up grids whose master source is dataSet.
    std::vector<TDataSet *> details;
    for (int i = 0; i < m_dbIntList->Count(); ++i) {
        TDataSet *shown = m_dbIntList->GetItem(i)->GetDataSet();
        if (shown && shown->MasterSource() && shown->MasterSource()->DataSet() == dataSet)
            details.push_back(shown);
    }
    if (details.empty())
        return nullptr;
    // The current dataset is preferred when it is one of the details; otherwise the first found is
    // used. For example, with detail grids A then B: if B is current, B is returned; if neither
    // is, A is.
    if (std::find(details.begin(), details.end(), m_currentDataSet.data()) != details.end())
        return m_currentDataSet;
    return details.front();
}

// --- grid set-up -----------------------------------------------------------------------------

void TBaseForm::SettDBGrid(QObject *object)
{
    auto *grid = static_cast<TCustomGrid *>(object);
    // Each wheel event moves exactly one record, whatever the size of delta. A negative delta,
    // meaning a turn toward the user, goes to the next record; any other delta goes to the prior
    // one.
    grid->OnMouseWheel = TMouseWheelEvent(this, [grid](QObject *, TShiftState, int delta, QPoint, bool &handled) {
        try {
            auto *dbGrid = qobject_cast<TCustomDBGrid *>(grid);
            TDataSet *dataSet = dbGrid ? dbGrid->DataSet() : nullptr;
            // With no dataset, or an inactive one, handled stays false, so the grid's own
            // scrolling runs.
            if (!dataSet || !dataSet->Active())
                return;
            if (delta < 0)
                dataSet->Next();
            else
                dataSet->Prior();
            handled = true;
        } catch (...) {
            // A wheel turn never raises.
        }
    });
    // The destructor runs on every exit from this method, including early returns and exceptions.
    // MarkDataFields therefore tags the fields of any data grid, even one that got no interface.
    struct TMarkFields {
        TBaseForm *form;
        TCustomGrid *grid;
        ~TMarkFields()
        {
            if (auto *dbGrid = qobject_cast<TCustomDBGrid *>(grid))
                form->MarkDataFields(dbGrid->DataSet());
        }
    } markFields{this, grid};

    const TInterfacePtr<IDBGrid> intf = CreateGridInterface(grid);
    if (!intf)
        return;
    // Editing and tabbing are switched off and the selection stays visible. Marks then change only
    // through the key and click handlers below.
    intf->SetOptions((intf->GetOptions() & ~(dgEditing | dgTabs)) | dgAlwaysShowSelection);
    // Every interface gets the form's mark-field name. HasRCheckField then tells whether this
    // grid's dataset has such a field.
    intf->SetRCheckFieldName(FRCheckFld);
    intf->GetFont()->SetStyle({});
    // A draw handler that is already set is kept, so DrawMarkCell is attached only to grids
    // without one.
    if (!intf->GetOnDrawCell()) {
        // The lambda keeps a raw pointer. It stays valid as long as m_dbIntList holds the object.
        IDBGrid *raw = intf.get();
        intf->SetOnDrawCell(TDBGridDrawCellEvent(
            this, [this, raw](QObject *sender, QPainter *painter, TGridDrawState state, const QRect &rect,
                              TField *field, bool &handled) {
                DrawMarkCell(raw, sender, painter, state, rect, field, handled);
            }));
    }
    if (intf->HasRCheckField()) {
        // The mark column is narrowed to 7 characters only when its display name equals the "into
        // report" resource text.
        if (TField *mark = intf->GetDataSet()->FindField(intf->GetRCheckFieldName());
            mark && mark->DisplayName() == ResStr(rstrIntoReport))
            mark->SetDisplayWidth(7);
        // The key and click handlers are attached only when none is set. They toggle the current
        // record's mark.
        if (!intf->GetOnKeyDown())
            intf->SetOnKeyDown(TKeyEvent(this, [this](QObject *s, quint16 &k, TShiftState sh) { GridKeyDown(s, k, sh); }));
        if (!intf->GetOnCellClick())
            intf->SetOnCellClick(TDBGridCellClickEvent(this, [this](QObject *g, TField *f) { GridCellClick(g, f); }));
    }
    TDataSet *dataSet = intf->GetDataSet();
    // Oracle datasets join the mark-state list, so SetCurrentDataSet can later make one of them
    // the active dataset there.
    if (dataSet && InheritsFromClassName(dataSet, QStringLiteral("TOraDataSet")) && m_chkStateList)
        m_chkStateList->AddDataSet(dataSet);
    auto *query = qobject_cast<TOraQuery *>(dataSet);
    if (!query)
        return;
    // The query is prepared only to learn whether it is PL/SQL. A failed prepare is reported, and
    // the query then does not qualify.
    const bool wasPrepared = query->Prepared();
    try {
        if (!wasPrepared)
            query->Prepare();
    } catch (const std::exception &e) {
        ShowPrepareError(query, e);
    }
    const bool qualifies = query->Prepared() && !query->IsPLSQL();
    // A query prepared only here is unprepared again, leaving it as it was found.
    if (!wasPrepared && query->Prepared())
        query->Unprepare();
    // A TDBGridOfQuery is made only for a non-PL/SQL query that prepared, and only once the
    // creation handlers are done. Grids set up earlier get none.
    if (qualifies && m_creationHandlersDone)
        m_gridsOfQuery.emplace_back(new TDBGridOfQuery(this, intf.get()));
}

void TBaseForm::ShowPrepareError(TOraQuery *query, const std::exception &error)
{
    const QString crlf2 = QStringLiteral("\r\n\r\n");
    QString text = QStringLiteral("\"") + query->Name().toUpper() + QStringLiteral("\"") + crlf2 +
                   RusEng(QStringLiteral("TBaseForm.SettDBGrid: Ошибка исполнения: "),
                          QStringLiteral("TBaseForm.SettDBGrid: Error of  executing: ")) +
                   Name() + QStringLiteral(".") + query->Name() + QStringLiteral(".Prepare:") + crlf2 +
                   UserLangErrorText(QString::fromUtf8(error.what())).trimmed() + crlf2 +
                   RusEng(QStringLiteral("Возможные причины ошибки:"), QStringLiteral("Possible reasons of error:")) +
                   QStringLiteral("\r\n1 - ") +
                   RusEng(QStringLiteral("Таблица или просмотр не существует;"),
                          QStringLiteral("Table or view does not exist; ")) +
                   RusEng(QStringLiteral("Неверно выбрана база данных;"),
                          QStringLiteral("Data base is not correctly selected; "));
    // In debug mode the message adds further causes, the SQL after macro substitution, and each
    // macro's name and value.
    if (GetDebugCAN()) {
        text += QStringLiteral("\r\n") +
                RusEng(QStringLiteral("2 - Права пользователя на соответствующие таблицы или просмотры БД не определены;\r\n"
                                      "3 - Некорректный SQL текст:\r\n"
                                      "   а) Схема для порсмотра или таблицы не определена;\r\n"
                                      "   б) Макросы не определены (пререкройте процедуру \"PrepareQueryMacros\" );"),
                       QStringLiteral("2 - The user rights for DB tables or views is not defined;\r\n"
                                      "3 - The incorrect SQL text:\r\n"
                                      "   a) The scheme for table or view is not defined;\r\n"
                                      "   b) The macro is not defined (Reassign \"PrepareQueryMacros\" procedure);"));
        text += crlf2 + QStringLiteral("---debug") + QString(100, QLatin1Char('-')) + crlf2;
        text += RusEng(QStringLiteral("компонент: \""), QStringLiteral("component: \"")) + query->Name() +
                QStringLiteral("\"") + crlf2 + QStringLiteral("SQL:") + crlf2 + query->FinalSQL() +
                QStringLiteral("\r\n");
        if (query->MacroCount() > 0) {
            text += RusEng(QStringLiteral("макросы:"), QStringLiteral("macros:")) + crlf2;
            for (const TOraMacro &macro : query->Macros())
                text += macro.Name() + QStringLiteral(" = ") + macro.Value() + QStringLiteral("\r\n");
        }
    }
    // The message box is shown with an empty caption.
    ShowMsgCaption(text, QString(), mbkError);
}

void TBaseForm::DrawMarkCell(IDBGrid *grid, QObject *sender, QPainter *painter, TGridDrawState state,
                             const QRect &rect, TField *field, bool &handled)
{
    // Clearing handled first lets the grid draw every cell this method does not take.
    handled = false;
    auto *dbGrid = qobject_cast<TCustomDBGrid *>(sender);
    TDataSet *dataSet = grid->GetDataSet();
    if (!field || !dbGrid || !dataSet)
        return;
    // The mark column is always drawn here, whether or not the dataset has rows.
    if (FieldNamed(field, grid->GetRCheckFieldName())) {
        DrawMarkBox(dbGrid, painter, rect, field, dataSet->IsEmpty());
        handled = true;
        return;
    }
    // In an empty dataset, an unselected cell is filled with the no-record colour, and its display
    // text is drawn at the top left.
    if (dataSet->IsEmpty() && !(state & gdSelected)) {
        painter->fillRect(rect, ColorToQColor(clNotRecord));
        painter->drawText(rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, field->DisplayText());
        handled = true;
    }
}

void TBaseForm::DrawMarkBox(TCustomDBGrid *grid, QPainter *painter, const QRect &rect, TField *field, bool empty)
{
    const QColor background = ColorToQColor(clMainBackground);
    // The box side is 2 pixels less than the row height, capped at 13. A row 17 high gives 13 and
    // a row 10 high gives 8; a row 2 high or less gives no box, only the fill.
    const int side = qMin(rect.height() - 2, 13);
    if (!empty && side > 0 && rect.width() > 0) {
        const bool marked = MarkOfValue(field, grid->DrawingValue(field));
        // While the grid draws a particular row, its own pixel ratio is used. Otherwise the
        // painter device's ratio is used, and 1 when there is no device.
        const qreal ratio = grid->DrawingRecNo() > 0 ? grid->DrawingPixelRatio()
                            : painter->device()               ? painter->device()->devicePixelRatio()
                                                              : 1.0;
        // The whole cell, fill and box together, goes out as one copied image.
        painter->drawImage(rect.topLeft(), MarkCellImage(grid->Widget(), rect.size(), side, ratio, marked, background));
        return;
    }
    // This path takes an empty dataset or a cell too small for a box. The background is filled; an
    // empty dataset then gets a button panel over the cell instead of a box.
    painter->fillRect(rect, background);
    if (!empty)
        return;
    painter->setPen(Qt::black);
    QStyleOptionButton option;
    option.rect = rect;
    grid->Widget()->style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, painter, grid->Widget());
}

// Returns true when it drew the mark cell. It returns false for any other column or missing input,
// so the caller draws the cell itself. The column is matched against the form's mark-field name.
bool TBaseForm::DrawRCheckColumn(TCustomDBGrid *grid, QPainter *painter, const QRect &rect, TColumn *column)
{
    TField *field = column ? column->Field() : nullptr;
    TDataSet *dataSet = grid ? grid->DataSet() : nullptr;
    if (!field || !dataSet || !painter || !FieldNamed(field, FRCheckFld))
        return false;
    DrawMarkBox(grid, painter, rect, field, dataSet->IsEmpty());
    return true;
}

QVariant TBaseForm::DrawnRowValue(const TCustomDBGrid *grid, const QString &fieldName)
{
    TDataSet *dataSet = grid ? grid->DataSet() : nullptr;
    TField *field = dataSet ? dataSet->FindField(fieldName) : nullptr;
    // A missing field, a closed dataset or an empty dataset gives a null value.
    if (!field || !dataSet->Active() || dataSet->IsEmpty())
        return {};
    // While a row is being drawn, its own value is returned rather than the current record's.
    // Drawn rows are not the current record.
    return grid->DrawingRecNo() > 0 ? grid->DrawingValue(field) : field->AsVariant();
}

bool TBaseForm::GridHasRows(const TCustomDBGrid *grid)
{
    const TDataSet *dataSet = grid ? grid->DataSet() : nullptr;
    return dataSet && dataSet->Active() && !dataSet->IsEmpty();
}

void TBaseForm::DrawCellOnColour(TCustomDBGrid *grid, QPainter *painter, const QRect &rect, TColumn *column,
                                 TGridDrawState state, TColor colour)
{
    if (!painter)
        return;
    // The brush is left set on the painter after the fill.
    painter->setBrush(ColorToQColor(colour));
    painter->fillRect(rect, painter->brush());
    TField *field = column ? column->Field() : nullptr;
    if (!field || !grid)
        return;
    // The text colour follows selection, and the text is inset 2 pixels on each side, centred
    // vertically.
    painter->setPen(ColorToQColor((state & gdSelected) ? clHighlightText : clWindowText));
    painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      field->FormatDisplayText(grid->DrawingRecNo() > 0 ? grid->DrawingValue(field) : field->AsVariant()));
}

void TBaseForm::GridCellClick(QObject *gridObject, TField *field)
{
    auto *grid = qobject_cast<TCustomDBGrid *>(gridObject);
    TDataSet *dataSet = grid ? grid->DataSet() : nullptr;
    // Clicks on an inactive or empty dataset do nothing. DoCheckIfNeed toggles only when the
    // clicked field is the mark column.
    if (dataSet && dataSet->Active() && !dataSet->IsEmpty())
        DoCheckIfNeed(field);
}

void TBaseForm::AfterTranslate()
{
    TComBaseForm::AfterTranslate();
    // The base translation runs first, then every display label on the form is passed through
    // TranslateText.
    TranslateDisplayLabels(this, [this](const QString &text) { return TranslateText(text); });
}

void TBaseForm::MarkDataFields(TDataSet *dataSet)
{
    if (!dataSet)
        return;
    // A field already tagged, or with a blank label, is skipped, so tags set elsewhere are never
    // overwritten.
    for (TField *field : dataSet->Fields()) {
        if (field->Tag() != 0 || field->DisplayLabel().trimmed().isEmpty())
            continue;
        // A hidden field is tagged only when its label holds a Cyrillic letter.
        if (!field->Visible() && !HasRussianLetter(field->DisplayLabel()))
            continue;
        if (!TaggableType(field->DataType()))
            continue;
        // Calculated and lookup fields, and a field named RCHECK in any case, get only option 3;
        // the rest get all three. The name compared is the literal RCHECK, not FRCheckFld.
        const bool narrow = field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup ||
                            field->FieldName().compare(QStringLiteral("RCHECK"), Qt::CaseInsensitive) == 0;
        field->SetTag(GridFieldTag(narrow ? gfoOption3 : (gfoOption1 | gfoOption2 | gfoOption3)));
    }
}

// --- marks ------------------------------------------------------------------------------------------

bool TBaseForm::GetRCheckValue(TField *field)
{
    return GetCheckFldValue(field);
}

void TBaseForm::SetRCheckValue(TField *field, bool value)
{
    SetCheckFldValue(field, value);
}

void TBaseForm::GridKeyDown(QObject *sender, quint16 &key, TShiftState)
{
    // Only the space key toggles a mark. key is left unchanged, so the grid sees the space as
    // well.
    if (key != VK_SPACE)
        return;
    auto *grid = qobject_cast<TCustomDBGrid *>(sender);
    if (grid && grid->DataSet())
        SetRCheck(grid->DataSet());
}

void TBaseForm::DoCheckIfNeed(TField *field)
{
    // A null field is an error. A field other than the mark column is ignored.
    if (!field)
        throw Exception(QStringLiteral("TBaseForm.DoCheckIfNeed: \r\n fld = nil"));
    if (!FieldNamed(field, FRCheckFld))
        return;
    if (!field->DataSet())
        throw Exception(QStringLiteral("TBaseForm.DoCheckIfNeed: \r\n fld.DataSet = nil"));
    SetRCheck(field->DataSet());
}

void TBaseForm::SetRCheck(TDataSet *dataSet)
{
    if (!dataSet)
        throw Exception(QStringLiteral("TBaseForm.SetRCheck: \r\nDS = nil"));
    // An empty dataset has no record to mark.
    if (dataSet->IsEmpty())
        return;
    // An Oracle dataset whose ReadOnly property is true is skipped.
    if (dataSet->inherits("TOraDataSet") && dataSet->property("ReadOnly").toBool())
        return;
    TField *field = dataSet->FindField(FRCheckFld);
    if (!field)
        return;
    // If Edit leaves the dataset inserting a row, that insert is cancelled and no mark is toggled.
    dataSet->Edit();
    if (dataSet->State() == dsInsert) {
        dataSet->Cancel();
        return;
    }
    SetRCheckValue(field, !GetRCheckValue(field));
    // The change is posted only when the dataset is in edit state, so the toggle is written at
    // once.
    if (dataSet->State() == dsEdit)
        dataSet->Post();
}

bool TBaseForm::IsServerRCheck(TDataSet *query, int kind)
{
    // A kind counts as server-side only when GetRCheckServerHandler gives a set event. The
    // handlers here return empty events, so with them MarkAll uses the interface's plain calls.
    return static_cast<bool>(GetRCheckServerHandler(query, kind));
}

TDataSetEvent TBaseForm::GetRCheckAfterHandler(TDataSet *, int)
{
    return {};
}

TDataSetEvent TBaseForm::GetRCheckServerHandler(TDataSet *, int)
{
    return {};
}

void TBaseForm::MarkAll(TCustomDBGrid *grid, int kind)
{
    const TInterfacePtr<IDBGrid> intf = GridInterface(grid);
    // A beep answers a grid with no interface or no mark column.
    if (!intf || !intf->HasRCheckField()) {
        Application()->Beep();
        return;
    }
    // The form stays locked while marks change. TUnlock releases it on every exit, exceptions
    // included.
    LockForm(true);
    struct TUnlock {
        TBaseForm *form;
        ~TUnlock() { form->LockForm(false); }
    } unlock{this};
    TDataSet *dataSet = intf->GetDataSet();
    if (IsServerRCheck(dataSet, kind)) {
        const TDataSetEvent after = GetRCheckAfterHandler(dataSet, kind);
        const TDataSetEvent server = GetRCheckServerHandler(dataSet, kind);
        // Any kind other than check all or uncheck all inverts, an unknown value among them.
        switch (kind) {
        case rckCheckAll: intf->CheckAllEx(after, server); break;
        case rckUnCheckAll: intf->UnCheckAllEx(after, server); break;
        default: intf->InvertCheckEx(after, server); break;
        }
        return;
    }
    switch (kind) {
    case rckCheckAll: intf->CheckAll(); break;
    case rckUnCheckAll: intf->UnCheckAll(); break;
    default: intf->InvertCheck(); break;
    }
}

void TBaseForm::CheckAllRecords(TCustomDBGrid *grid) { MarkAll(grid, rckCheckAll); }
void TBaseForm::UnCheckAllRecords(TCustomDBGrid *grid) { MarkAll(grid, rckUnCheckAll); }
void TBaseForm::InvertCheckRecords(TCustomDBGrid *grid) { MarkAll(grid, rckInvert); }

void TBaseForm::SetAllRecordsChecked(TDataSet *dataSet, bool flag)
{
    // The rckCheckAll handlers are used whatever flag is, and flag is passed on unchanged.
    if (IsServerRCheck(dataSet, rckCheckAll))
        uDastrelInt::RunMySelect(dataSet, rckCheckAll, GetRCheckServerHandler(dataSet, rckCheckAll),
                                 GetRCheckAfterHandler(dataSet, rckCheckAll), FRCheckFld, flag);
    else
        uDastrelInt::RunSelectDS(dataSet, rckCheckAll, FRCheckFld, flag);
}

// This works through the given window's handlers and mark-field name rather than through this
// form's.
void TBaseForm::SetAllRecordsUnchecked(TBaseForm *window, TDataSet *dataSet, bool flag)
{
    if (window->IsServerRCheck(dataSet, rckUnCheckAll))
        uDastrelInt::RunMySelect(dataSet, rckUnCheckAll, window->GetRCheckServerHandler(dataSet, rckUnCheckAll),
                                 window->GetRCheckAfterHandler(dataSet, rckUnCheckAll), window->FRCheckFld, flag);
    else
        uDastrelInt::RunSelectDS(dataSet, rckUnCheckAll, window->FRCheckFld, flag);
}

// --- commands -------------------------------------------------------------------------------------

void TBaseForm::Find()
{
    TCustomDBGrid *grid = GetCurrentGrid();
    const TInterfacePtr<IDBGrid> intf = GridInterface(grid);
    if (!intf)
        return;
    TDataSet *dataSet = intf->GetDataSet();
    if (!dataSet || dataSet->IsEmpty())
        return;
    int fieldIndex = 0;
    // With no selected field, the search starts from index 0. A selected field missing from the
    // dataset's list gives -1.
    if (TField *selected = grid->SelectedField())
        fieldIndex = dataSet->Fields().indexOf(selected);
    uDastrelInt::FindByDBGridExB(dataSet, grid->Hint(), fieldIndex);
}

void TBaseForm::Sort()
{
    TCustomDBGrid *grid = GetCurrentGrid();
    if (!grid)
        return;
    TDataSet *dataSet = GetGridDataSet(grid);
    // Only a TOraQuery can be sorted. A null dataset fails the cast too and gets the same message.
    if (!qobject_cast<TOraQuery *>(dataSet)) {
        ShowMsg(ResStr(rstr_msg_ImpossibleDatasForSorting), mbkConfirmation);
        return;
    }
    uDastrelInt::SortDBGridB(dataSet, grid->Hint());
}

void TBaseForm::Filter()
{
    TCustomDBGrid *grid = GetCurrentGrid();
    const TInterfacePtr<IDBGrid> intf = GridInterface(grid);
    if (!intf)
        return;
    // Mode is 0 for the unfiltered main query, 1 for the filtered main query and 2 for any other
    // dataset. After the call, the main query's flag is set from whether mode is 1.
    const bool main = intf->GetDataSet() == m_mainQuery;
    int mode = main ? (m_mainQueryFiltered ? 1 : 0) : 2;
    uDastrelInt::FilterByDBGridD(mode, intf.get(), grid->Hint());
    if (main)
        m_mainQueryFiltered = mode == 1;
}

void TBaseForm::GridReport()
{
    TCustomDBGrid *grid = GetCurrentGrid();
    TDataSet *dataSet = GetGridDataSet(grid);
    if (!dataSet || dataSet->IsEmpty())
        return;
    // The detail grid comes from FindDetailQuery, so the current dataset is preferred when it is a
    // detail of this one.
    TDataSet *detail = FindDetailQuery(dataSet);
    TCustomDBGrid *detailGrid = detail ? FindGridByQuery(detail) : nullptr;
    GridReportMasterDetail(grid, detailGrid);
}

void TBaseForm::GridReportMasterDetail(TCustomDBGrid *master, TCustomDBGrid *detail)
{
    if (!master)
        return;
    const TInterfacePtr<IDBGrid> masterIntf = GridInterface(master);
    QEL_ASSERT(static_cast<bool>(masterIntf), QStringLiteral("grid1 = nil"));
    TDataSet *masterSet = masterIntf->GetDataSet();
    if (!masterSet || masterSet->IsEmpty())
        return;
    // The master's data source is kept and set back after a master-detail report, so the grid is
    // tied to its source again.
    TDataSource *source = masterIntf->GetDataSource();
    const TInterfacePtr<IDBGrid> detailIntf = GridInterface(detail);
    TDataSet *detailSet = detailIntf ? detailIntf->GetDataSet() : nullptr;
    // The grids' hints and the form caption are passed along with the datasets.
    uDastrelInt::GridReport(masterSet, detailSet, master->Hint(), detail ? detail->Hint() : QString(), Caption());
    if (detailSet)
        masterIntf->SetDataSource(source);
}

TDataSet *TBaseForm::CurrentGridDataSet()
{
    // Any exception, including one from the prompt, gives null, so the navigation commands do
    // nothing.
    try {
        TCustomDBGrid *grid = GetCurrentGrid();
        return grid ? grid->DataSet() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

void TBaseForm::pFindExecute(QObject *) { Find(); }
void TBaseForm::pSortExecute(QObject *) { Sort(); }
void TBaseForm::pReportExecute(QObject *) { GridReport(); }
void TBaseForm::pFilterExecute(QObject *) { Filter(); }

void TBaseForm::pFirstExecute(QObject *)
{
    if (TDataSet *ds = CurrentGridDataSet())
        ds->First();
}
void TBaseForm::pPrevExecute(QObject *)
{
    if (TDataSet *ds = CurrentGridDataSet())
        ds->Prior();
}
void TBaseForm::pNextExecute(QObject *)
{
    if (TDataSet *ds = CurrentGridDataSet())
        ds->Next();
}
void TBaseForm::pLastExecute(QObject *)
{
    if (TDataSet *ds = CurrentGridDataSet())
        ds->Last();
}
void TBaseForm::pRefreshExecute(QObject *)
{
    if (TDataSet *ds = CurrentGridDataSet())
        ds->Refresh();
}

void TBaseForm::UpdateGridActions(TDataSet *dataSet)
{
    // Bof and Eof together mean no rows, and then Find and Report are hidden. They are updated
    // only while an active grid exists.
    const bool rows = dataSet && !(dataSet->Bof() && dataSet->Eof());
    pFind->SetVisible(rows);
    pReport->SetVisible(rows);
}

void TBaseForm::ActionList1Update(TAction *, bool &)
{
    if (TCustomDBGrid *grid = GetActiveGrid())
        UpdateGridActions(grid->DataSet());
}

void TBaseForm::RefreshDataSet(TDataSet *dataSet)
{
    if (!dataSet)
        return;
    QVariant value;
    QString name;
    // The first field's value is remembered so the cursor can return near it after the refresh. A
    // null value skips the Locate.
    if (dataSet->FieldCount() > 0) {
        value = dataSet->Fields().first()->AsVariant();
        name = dataSet->Fields().first()->FieldName();
    }
    // Controls stay disabled across the refresh and the Locate. TEnable re-enables them even when
    // either throws.
    dataSet->DisableControls();
    struct TEnable {
        TDataSet *ds;
        ~TEnable() { ds->EnableControls(); }
    } enable{dataSet};
    dataSet->Refresh();
    if (!value.isNull())
        dataSet->Locate(name, value, loPartialKey);
}

void TBaseForm::RefreshDataSetToLast(TDataSet *dataSet)
{
    if (!dataSet)
        return;
    dataSet->DisableControls();
    struct TEnable {
        TDataSet *ds;
        ~TEnable() { ds->EnableControls(); }
    } enable{dataSet};
    dataSet->Refresh();
    dataSet->Last();
}

void TBaseForm::SetNavigatorHints(TDBNavigator *navigator)
{
    // The texts follow the navigator's button order: first, prior, next, last, insert, delete,
    // edit, post, cancel, refresh.
    const TResString *texts[] = {&rstr_to_FirstRec, &rstr_to_PriorRec, &rstr_to_NextRec, &rstr_to_LastRec,
                                 &rstr_to_Add,      &rstr_to_Delete,   &rstr_to_Change,  &rstr_to_Save,
                                 &rstr_to_Cancel,   &rstr_to_RefreshData};
    QStringList hints;
    for (const TResString *res : texts)
        hints << ResStr(*res);
    navigator->SetHints(hints);
    navigator->SetShowHint(true);
}

QStringList TBaseForm::GetAllFilterCaptions()
{
    // Both the resource text and the fixed Russian literal count as meaning no filter.
    return {ResStr(rstrAll), QStringLiteral("Все")};
}

void TBaseForm::FilterRadioButtonClick(QObject *sender)
{
    auto *group = qobject_cast<TCustomRadioGroup *>(sender);
    QEL_ASSERT(group != nullptr, QStringLiteral("TBaseForm.FilterRadioButtonClick: Sender <> TRadioGroup!!!"));
    const QStringList noFilter = GetAllFilterCaptions();
    for (int i = 0; i < group->ButtonCount(); ++i) {
        TRadioButton *button = group->Buttons(i);
        // Only the chosen button is highlighted, and only when its caption is not a no-filter
        // caption. Every other button is reset to the window text colour.
        const bool hot = i == group->ItemIndex() && !noFilter.contains(button->Caption());
        button->Font()->SetColor(hot ? clHotCaption : clWindowText);
        button->Repaint();
    }
}

// --- query orders -----------------------------------------------------------------------------------

QString TBaseForm::QueryOrderKey(const TOraQuery *query)
{
    // The key reads owner name, query name and checksum, as in "Owner.Query.XXXX". The owner part
    // is left out when the owner has no name.
    QString key;
    if (const QObject *owner = query->parent(); owner && !owner->objectName().isEmpty())
        key = owner->objectName() + QStringLiteral(".");
    key += query->Name() + QStringLiteral(".");
    QString text;
    for (const QString &line : query->SQL())
        text += line + QStringLiteral("\r\n");
    // The checksum runs over the Windows-1251 bytes, so keys stored by the
    // original program still match.
    const QByteArray bytes = EncodeText(text, TCodePage::Windows1251);
    // Each byte is added to its 1-based position and XORed into the sum. For bytes 0x41, 0x42: (1
    // + 0x41) = 0x42 and (2 + 0x42) = 0x44, and 0x42 XOR 0x44 = 0x06, written "0006".
    quint32 sum = 0;
    for (int i = 0; i < bytes.size(); ++i)
        sum ^= static_cast<quint32>(i + 1) + static_cast<quint8>(bytes.at(i));
    // The sum is padded to at least 4 upper-case hex digits; larger sums give more digits.
    return key + QStringLiteral("%1").arg(sum, 4, 16, QLatin1Char('0')).toUpper();
}

bool TBaseForm::TakesPartInOrders(const TOraQuery *query)
{
    // A query takes part only when it has both an ORDER and a FIELD macro, and ORDER's value
    // starts with "ORDER" in any case.
    const TOraMacro *order = query->Macros().FindMacro(QStringLiteral("ORDER"));
    const TOraMacro *field = query->Macros().FindMacro(QStringLiteral("FIELD"));
    return order && field && order->Value().startsWith(QStringLiteral("ORDER"), Qt::CaseInsensitive);
}

void TBaseForm::RestoreQueryOrder(TOraQuery *query)
{
    if (!TakesPartInOrders(query))
        return;
    const QString key = QueryOrderKey(query);
    TOraMacro &field = query->MacroByName(QStringLiteral("FIELD"));
    TOraMacro &order = query->MacroByName(QStringLiteral("ORDER"));
    // The current FIELD value is stored as the default before anything changes. SaveQueryOrder
    // later compares against it.
    SetOrderByDefault(Name(), key, field.Value());
    QString stored;
    // With nothing stored, the query keeps its own order.
    if (!GetOrderBy(Name(), key, stored))
        return;
    if (!stored.trimmed().isEmpty()) {
        QString bad;
        try {
            // If listing the columns throws, the whole stored text is reported as bad.
            bad = BadOrderItem(stored, QueryFieldNames(query));
        } catch (const std::exception &) {
            bad = stored.trimmed();
        }
        // A bad order is reported and deleted, so the next run falls back to the query's default.
        if (!bad.isEmpty()) {
            ShowMsgCaption(QStringLiteral("TBaseForm.NotFindFieldForOrder: ") +
                               Format(ResStr(rstr_fmtmsg_IncorrectSortingField), {query->Name() + QStringLiteral(".") + bad}),
                           ResStr(rstrError), mbkError);
            DeleteOrderBy(Name(), key);
            return;
        }
    }
    // An open query is closed and reopened so the new macro values take effect.
    const bool active = query->Active();
    if (active)
        query->Close();
    // An empty stored order turns both macros off and clears FIELD.
    order.SetActive(!stored.trimmed().isEmpty());
    field.SetActive(!stored.trimmed().isEmpty());
    field.SetValue(stored);
    if (active)
        query->Open();
}

void TBaseForm::SaveQueryOrder(TOraQuery *query)
{
    if (!TakesPartInOrders(query))
        return;
    const QString key = QueryOrderKey(query);
    QString def;
    if (!GetOrderByDefault(Name(), key, def))
        return;
    const QString current = query->MacroByName(QStringLiteral("FIELD")).Value();
    // An order that differs from the default is stored. One equal to the default is removed, so
    // later runs follow the query's own order.
    if (current != def)
        SetOrderBy(Name(), key, current);
    else
        DeleteOrderBy(Name(), key);
    // The default is always removed, so a second save without a restore in between does nothing.
    DeleteOrderByDefault(Name(), key);
}
