/*
 * Tests TBaseForm through TTestBaseForm, a subclass that adds a points-of-service query with a
 * leading RCHECK mark column, a grid and data source over it, a read-only edit, and a settable
 * number of access functions whose callbacks record their grant state. The tests cover how the
 * schema and session are resolved, decoding of the access string, refusing to close during
 * construction, the grid interface set-up, toggling and drawing of the mark, the stored ORDER BY
 * keyed by QueryOrderKey, maximised geometry relative to the console window, and helpers such as
 * SetControlEnabled, CreateTopControlPanel and LockForm. Most tests create the form with Make
 * (access "111", schema "QEL") and count the texts gathered in m_sink.
 */
#include "uBaseForm.h"
#include "uTDBGridInterface_IMPL.h"

#include "FormServerFixture.h"

#include "OvxComponents/Edits.h"
#include "Pelmora/Pelmora.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "vcl/ActnList.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QHeaderView>
#include <QTableView>

namespace {

// A window with a grid over the points of service and two access functions.
class TTestBaseForm : public TBaseForm {
    Q_OBJECT
public:
    using TBaseForm::TBaseForm;

    // Query whose schema comes from the Shema macro and whose sort comes from the ORDER and FIELD
    // macros, defaulting to ORDER BY ID.
    TOraQuery *PosQuery = nullptr;
    TDataSource *PosSource = nullptr;
    TDBGrid *PosGrid = nullptr;
    TEdit *Edit1 = nullptr;
    // RegisterAccessFunctions sizes it to Functions; entry i is written by the callback of the
    // i-th access function.
    std::vector<int> Granted; // -1 never called, 0 false, 1 true
    // AccessTable sets this in its constructor body and expects it to be honoured, so the tests
    // rely on registration running after construction has finished.
    int Functions = 2;

protected:
    void CreateComponents() override
    {
        // The base's own components come first; the form then adds a query, its data source, the
        // grid bound to it and a read-only edit.
        TBaseForm::CreateComponents();
        PosQuery = new TOraQuery(this);
        PosQuery->SetName(QStringLiteral("PosQuery"));
        // RCHECK is a constant '-' column, the mark the grid toggles to '+'. The &ORDER &FIELD
        // macros let a stored order replace the sort column.
        PosQuery->SetSQL({QStringLiteral("SELECT '-' AS RCHECK, ID, NAME FROM &Shema.V_QEL_POS"),
                          QStringLiteral("&ORDER &FIELD")});
        // Shema is given no value here. SessionSchemaAndResource expects it to read the form's
        // schema after construction.
        PosQuery->MacroByName(QStringLiteral("Shema"));
        PosQuery->MacroByName(QStringLiteral("ORDER")).SetValue(QStringLiteral("ORDER BY"));
        PosQuery->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("ID"));
        PosSource = new TDataSource(this);
        PosSource->SetDataSet(PosQuery);
        PosGrid = new TDBGrid(this, this);
        PosGrid->SetName(QStringLiteral("PosGrid"));
        PosGrid->SetHint(QStringLiteral("Points"));
        PosGrid->SetAlign(alClient);
        PosGrid->SetDataSource(PosSource);
        Edit1 = new TEdit(this, this);
        Edit1->SetName(QStringLiteral("Edit1"));
        // ReadOnlyEditBeepsOnKeys checks that this read-only edit beeps on a key.
        Edit1->SetReadOnly(true);
        Edit1->SetAlign(alTop);
    }
    void RegisterAccessFunctions() override
    {
        // Every entry starts at -1, so a function whose callback never fires differs from one
        // turned off.
        Granted.assign(Functions, -1);
        for (int i = 0; i < Functions; ++i)
            FuncAccessList()->Add(TAccessFunc(this, [this, i](bool on) { Granted[i] = on ? 1 : 0; }));
    }
};

class BaseFormTest : public FormServerTest {
protected:
    // Defaults give full access and the "QEL" schema, the values most tests need.
    TTestBaseForm *Make(const QString &access = QStringLiteral("111"), const QString &schema = QStringLiteral("QEL"))
    {
        return Create<TTestBaseForm>(nullptr, access, m_session.get(), schema);
    }
};

TEST_F(BaseFormTest, SessionSchemaAndResource)
{
    // A blank schema of two spaces counts as empty and is replaced by the session's user name.
    auto *form = Make(QStringLiteral("111"), QStringLiteral("  "));
    EXPECT_EQ(form->GetShema(), QStringLiteral("QEL")) << "an empty schema takes the session's user name";
    EXPECT_EQ(form->GetSession(), m_session.get());
    EXPECT_EQ(TOraSession::DefaultSession(), m_session.get());
    EXPECT_EQ(form->PosQuery->Session(), m_session.get());
    EXPECT_EQ(form->PosQuery->MacroByName(QStringLiteral("Shema")).Value(), QStringLiteral("QEL"));
    EXPECT_TRUE(form->ConstructionFinished());
    // Find is Ctrl+F and Refresh is Ctrl+Alt+R, and Find's caption comes from the resource
    // strings.
    EXPECT_EQ(form->pFind->ShortCut(), ShortCutOf('F', ssCtrl));
    EXPECT_EQ(form->pRefresh->ShortCut(), ShortCutOf('R', ssCtrl | ssAlt));
    EXPECT_EQ(form->pFind->Caption(), ResStr(rstr_to_Search));
    EXPECT_EQ(form->CurrentDataSet(), form->OraQuery1);
    EXPECT_TRUE(static_cast<bool>(form->PosQuery->BeforeDelete)) << "rows of a query cannot be deleted";
    form->Free();
}

TEST_F(BaseFormTest, MissingSessionAndSchemaGiveTheirBoxes)
{
    // No session and an empty schema: three texts are expected, in the order shown below.
    auto *form = Create<TTestBaseForm>(nullptr, QStringLiteral("111"), nullptr, QString());
    EXPECT_EQ(form->GetSession(), nullptr);
    EXPECT_TRUE(form->GetShema().isEmpty());
    // The grid's query cannot be prepared without a session: its box first.
    ASSERT_EQ(m_sink.Count(), 3) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(m_sink.Texts().at(0).contains(QStringLiteral("TBaseForm.SettDBGrid: ")));
    EXPECT_TRUE(m_sink.Texts().at(0).contains(QStringLiteral("TestBaseForm.PosQuery.Prepare:")));
    EXPECT_TRUE(m_sink.Texts().at(1).startsWith(QStringLiteral("TBaseForm.GetSession: ")));
    EXPECT_TRUE(m_sink.Texts().at(2).startsWith(QStringLiteral("TBaseForm.GetShema: ")));
    form->Free();
}

// Mode is the access string, Functions the number registered, Granted the expected record, Raises
// whether creation throws, and Box whether one message text is expected.
struct AccessCase {
    const char *Mode;
    int Functions;
    std::vector<int> Granted;
    bool Raises;
    bool Box;
};

// Called by gtest to print a parameter in failure messages.
void PrintTo(const AccessCase &c, std::ostream *os)
{
    *os << '"' << c.Mode << "\" with " << c.Functions << " functions";
}

class AccessTable : public BaseFormTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(AccessTable, DecodesTheAccessString)
{
    const AccessCase &c = GetParam();
    // Local subclass so each case can set its own number of functions.
    struct TFunctions : TTestBaseForm {
        TFunctions(int n, const QString &mode, TOraSession *s) : TTestBaseForm(nullptr, mode, s, QStringLiteral("QEL"))
        {
            Functions = n;
        }
    };
    if (c.Raises) {
        // When creation throws there is no form pointer to free, so the case ends here.
        EXPECT_THROW(Create<TFunctions>(c.Functions, QString::fromLatin1(c.Mode), m_session.get()), Exception);
        return;
    }
    auto *form = Create<TFunctions>(c.Functions, QString::fromLatin1(c.Mode), m_session.get());
    EXPECT_EQ(form->Granted, c.Granted);
    EXPECT_EQ(m_sink.Count(), c.Box ? 1 : 0);
    form->Free();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AccessTable,
    ::testing::Values(AccessCase{"1", 0, {}, false, false}, AccessCase{"101", 2, {0, 1}, false, false},
                      AccessCase{"111", 2, {1, 1}, false, false}, AccessCase{"10", 2, {}, true, false},
                      // Not starting with 1, or empty: the box (not for empty) and no callback at all.
                      AccessCase{"001", 2, {-1, -1}, false, true}, AccessCase{"211", 2, {-1, -1}, false, true},
                      AccessCase{"", 2, {-1, -1}, false, false}),
    [](const ::testing::TestParamInfo<AccessCase> &info) {
        // Gives names such as "Mode101_Functions2". The empty mode becomes "Empty" because a gtest
        // name cannot be empty.
        const std::string mode = info.param.Mode;
        return (mode.empty() ? std::string("Empty") : "Mode" + mode) + "_Functions" +
               std::to_string(info.param.Functions);
    });

TEST_F(BaseFormTest, WrongLengthRaisesTheAccessRightsText)
{
    try {
        // "1111" has one character too many for two functions. The message is the two resource
        // texts joined by CRLF.
        Make(QStringLiteral("1111"));
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), ResStr(rstr_msg_IncorrectAccessRights) + QStringLiteral("\r\n") +
                                   ResStr(rstr_msg_FulfilServiceRewrite));
    }
}

TEST_F(BaseFormTest, ClosingDuringConstructionIsRefused)
{
    struct TEarlyClose : TTestBaseForm {
        using TTestBaseForm::TTestBaseForm;
        bool Refused = false;
        // CloseQuery here runs before construction has finished, so it refuses and shows BusyText.
        // Once the form is built, CloseQuery returns true.
        void AfterCreate() override { Refused = !CloseQuery(); }
    };
    auto *form = Create<TEarlyClose>(nullptr, QStringLiteral("111"), m_session.get(), QStringLiteral("QEL"));
    EXPECT_TRUE(form->Refused);
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, form->BusyText());
    EXPECT_TRUE(form->CloseQuery());
    form->Free();
}

TEST_F(BaseFormTest, GridSetUpGivesInterfaceMarksAndFilterButton)
{
    auto *form = Make();
    // The form holds one grid interface, for its one grid.
    ASSERT_EQ(form->DBIntList()->Count(), 1);
    const TInterfacePtr<IDBGrid> intf = form->GridInterface(form->PosGrid);
    ASSERT_TRUE(intf);
    EXPECT_EQ(intf->GetRCheckFieldName(), QStringLiteral("RCHECK"));
    // Editing and tabbing are off, the selection always shows, and a cell-drawing handler is set,
    // which draws the mark.
    EXPECT_EQ(intf->GetOptions() & (dgEditing | dgTabs), 0u);
    EXPECT_TRUE(intf->GetOptions() & dgAlwaysShowSelection);
    EXPECT_TRUE(static_cast<bool>(intf->GetOnDrawCell()));
    EXPECT_FALSE(form->PosQuery->Prepared()) << "a query prepared for the check is unprepared again";
    // The filter-button helper is created as a child of the form.
    EXPECT_NE(form->findChild<TDBGridOfQuery *>(), nullptr);
    form->Free();
}

TEST_F(BaseFormTest, SpaceAndClickToggleTheMarkOfTheCurrentRow)
{
    auto *form = Make();
    form->PosQuery->Open();
    TField *mark = form->PosQuery->FieldByName(QStringLiteral("RCHECK"));
    ASSERT_EQ(mark->AsString(), QStringLiteral("-"));
    quint16 key = VK_SPACE;
    // Space toggles the current row's mark from '-' to '+'. DoCheckIfNeed toggles only when given
    // the mark field, and throws on null.
    form->GridKeyDown(form->PosGrid, key, 0);
    EXPECT_EQ(mark->AsString(), QStringLiteral("+"));
    form->DoCheckIfNeed(mark);
    EXPECT_EQ(mark->AsString(), QStringLiteral("-"));
    form->DoCheckIfNeed(form->PosQuery->FieldByName(QStringLiteral("NAME")));
    EXPECT_EQ(mark->AsString(), QStringLiteral("-")) << "other columns leave the mark alone";
    EXPECT_THROW(form->DoCheckIfNeed(nullptr), Exception);
    form->Free();
}

// The mark cell shows the style's check box of the row's mark on the mark
// column's colour, after every change of the mark.
TEST_F(BaseFormTest, MarkCellShowsTheStyleCheckBoxOfTheMark)
{
    auto *form = Make();
    form->PosQuery->Open();
    form->Show();
    QTableView *view = form->PosGrid->View();
    TColumn *column = form->PosGrid->Columns()->FindByFieldName(QStringLiteral("RCHECK"));
    ASSERT_NE(column, nullptr);
    // Row 0 of the mark column; ViewColumnOf converts the grid's column to the view's column
    // index.
    const QRect cell = view->visualRect(view->model()->index(0, form->PosGrid->ViewColumnOf(column)));
    ASSERT_TRUE(cell.isValid());
    // Builds the expected cell: the mark column's colour, with the style's check box at x = 2,
    // vertically centred. The box side is min(height - 2, 13); for a 20-pixel cell that gives side
    // 13 and top (20 - 13) / 2 = 3.
    const auto expected = [&](bool marked) {
        QImage image(cell.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.fillRect(image.rect(), ColorToQColor(clMainBackground));
        const int side = qMin(cell.height() - 2, 13);
        QImage box(QSize(side, side), QImage::Format_ARGB32_Premultiplied);
        box.fill(Qt::transparent);
        QPainter boxPainter(&box);
        boxPainter.setPen(Qt::black);
        QStyleOptionButton option;
        option.rect = box.rect();
        option.state = QStyle::State_Enabled | (marked ? QStyle::State_On : QStyle::State_Off);
        view->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &boxPainter, view);
        boxPainter.end();
        painter.drawImage(QPoint(2, (cell.height() - side) / 2), box);
        return image;
    };
    // Pending events are processed so the repaint happens before the grab. The result is converted
    // to the same format so QImage equality compares pixels.
    const auto shown = [&] {
        QApplication::processEvents();
        return view->viewport()->grab(cell).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    TField *mark = form->PosQuery->FieldByName(QStringLiteral("RCHECK"));
    // The sequence runs both transitions twice. The mark is toggled only when it differs from the
    // wanted state.
    for (const bool marked : {false, true, false, true}) {
        SCOPED_TRACE(marked ? "marked" : "not marked");
        if ((mark->AsString() == QLatin1String("+")) != marked)
            form->DoCheckIfNeed(mark);
        EXPECT_EQ(shown(), expected(marked));
    }
    // Guards against a style that draws both states alike, which would let the loop pass without
    // telling them apart.
    EXPECT_NE(expected(true), expected(false));
    form->Free();
}

TEST_F(BaseFormTest, MarkAllOnTheClientAndBeepWithoutMarkColumn)
{
    auto *form = Make();
    form->PosQuery->Open();
    // Every row's mark is set without locking the form.
    form->CheckAllRecords(form->PosGrid);
    int marked = 0;
    for (form->PosQuery->First(); !form->PosQuery->Eof(); form->PosQuery->Next())
        marked += form->PosQuery->FieldByName(QStringLiteral("RCHECK"))->AsString() == QLatin1String("+");
    EXPECT_EQ(marked, form->PosQuery->RecordCount());
    EXPECT_FALSE(form->Locked());
    const int beeps = Application()->BeepCount();
    // With the mark column hidden, marking all rows only beeps.
    form->PosQuery->FieldByName(QStringLiteral("RCHECK"))->SetVisible(false);
    form->CheckAllRecords(form->PosGrid);
    EXPECT_EQ(Application()->BeepCount(), beeps + 1);
    form->Free();
}

TEST_F(BaseFormTest, OrderKeyHashesTheSqlAndNamesTheOwner)
{
    // Both owners use the same query name and SQL, so the two keys differ only in the owner
    // prefix.
    TComponent ownerA, ownerB;
    ownerA.SetName(QStringLiteral("A"));
    ownerB.SetName(QStringLiteral("B"));
    auto *qa = new TOraQuery(&ownerA);
    auto *qb = new TOraQuery(&ownerB);
    for (TOraQuery *q : {qa, qb}) {
        q->SetName(QStringLiteral("Q"));
        q->SetSQL({QStringLiteral("SELECT 1")});
    }
    // "SELECT 1\r\n": XOR over (position + byte).
    quint32 sum = 0;
    // The stored SQL text ends each line with CRLF.
    const QByteArray bytes("SELECT 1\r\n");
    for (int i = 0; i < bytes.size(); ++i)
        sum ^= static_cast<quint32>(i + 1) + static_cast<quint8>(bytes[i]);
    // Four upper-case hex digits, zero-padded. The width is only a minimum, so a larger sum prints
    // more digits.
    const QString hash = QStringLiteral("%1").arg(sum, 4, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(TBaseForm::QueryOrderKey(qa), QStringLiteral("A.Q.") + hash);
    EXPECT_NE(TBaseForm::QueryOrderKey(qa), TBaseForm::QueryOrderKey(qb));
}

struct OrderCase {
    const char *Name; // the case's name in the test list
    const char *Stored;
    bool Accepted;
};

class StoredOrder : public BaseFormTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(StoredOrder, OnlyFieldsOfTheQueryEnterOrderBy)
{
    // The first window stores its default; the user-writable file then holds the order.
    auto *first = Make();
    // The key and form name come from a first form, so the second form looks up the value stored
    // under them.
    const QString key = TBaseForm::QueryOrderKey(first->PosQuery);
    const QString formName = first->Name();
    first->Free();
    SetOrderBy(formName, key, QString::fromUtf8(GetParam().Stored));
    // Texts from the first form are cleared, so the counts below cover only the second form.
    m_sink.Clear();
    auto *form = Make();
    const QString field = form->PosQuery->MacroByName(QStringLiteral("FIELD")).Value();
    QString stored;
    const bool kept = GetOrderBy(formName, key, stored);
    // An accepted order enters the FIELD macro and the query opens. A rejected one falls back to
    // ID, gives one NotFindFieldForOrder text and is removed from storage.
    if (GetParam().Accepted) {
        EXPECT_EQ(field, QString::fromUtf8(GetParam().Stored));
        EXPECT_EQ(m_sink.Count(), 0);
        form->PosQuery->Open();
        EXPECT_TRUE(form->PosQuery->Active());
    } else {
        EXPECT_EQ(field, QStringLiteral("ID"));
        ASSERT_EQ(m_sink.Count(), 1);
        EXPECT_TRUE(m_sink.Last().Text.startsWith(QStringLiteral("TBaseForm.NotFindFieldForOrder: ")));
        EXPECT_FALSE(kept) << "the stored order is removed";
    }
    form->Free();
}

// Accepted cases are query fields in any case, each with at most one DESC. Rejected cases are an
// unknown field, a second statement, a subquery and a doubled direction.
INSTANTIATE_TEST_SUITE_P(Orders, StoredOrder,
                         ::testing::Values(OrderCase{"FieldDescending", "NAME DESC", true},
                                           OrderCase{"TwoFieldsLowerCase", "name, ID desc", true},
                                           OrderCase{"UnknownField", "MISSING", false},
                                           OrderCase{"SecondStatement", "ID; DELETE FROM T_QEL_POS", false},
                                           OrderCase{"SubQuery", "(SELECT 1)", false},
                                           OrderCase{"DirectionTwice", "ID DESC DESC", false}),
                         [](const ::testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.Name); });

TEST_F(BaseFormTest, ChangedOrderIsStoredAtClosingAndRestoredNextTime)
{
    auto *form = Make();
    const QString key = TBaseForm::QueryOrderKey(form->PosQuery);
    const QString formName = form->Name();
    // Changing the FIELD macro is enough: freeing the form stores it, and the next form starts
    // with it.
    form->PosQuery->MacroByName(QStringLiteral("FIELD")).SetValue(QStringLiteral("NAME"));
    form->Free();
    QString stored;
    ASSERT_TRUE(GetOrderBy(formName, key, stored));
    EXPECT_EQ(stored, QStringLiteral("NAME"));
    auto *again = Make();
    EXPECT_EQ(again->PosQuery->MacroByName(QStringLiteral("FIELD")).Value(), QStringLiteral("NAME"));
    again->Free();
}

TEST_F(BaseFormTest, ReadOnlyEditBeepsOnKeys)
{
    auto *form = Make();
    const int beeps = Application()->BeepCount();
    quint16 key = 'A';
    // The key handler is called directly with a letter.
    form->Edit1->OnKeyDown(form->Edit1, key, 0);
    EXPECT_EQ(Application()->BeepCount(), beeps + 1);
    form->Free();
}

TEST_F(BaseFormTest, CommandsWithoutAFocusedGridSayChooseATable)
{
    auto *form = Make();
    // Find with no grid focused shows the SelectTable text.
    form->Find();
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, ResStr(rstr_SelectTable));
    form->Free();
}

// A maximised window lies wholly on its screen: below the console when the
// console leaves room for the window's minimum height and for three rows of its
// grid, else over the whole available area. Maximised below the console, maximising it again (the same
// button) gives back its former geometry.
TEST_F(BaseFormTest, MaximisedWindowLiesOnTheScreenBelowTheConsole)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    TCustomForm *keptMainForm = Application()->MainForm();
    // The main form is cleared for the test and restored at its end.
    Application()->SetMainForm(nullptr);
    QWidget console;
    console.setWindowTitle(QStringLiteral("console"));
    auto *form = Make();
    form->Show();
    form->Widget()->setGeometry(work.left() + 40, work.top() + 60, 500, 320);
    const QRect former = form->Widget()->geometry();
    QApplication::processEvents();
    // The larger of the widget's minimum height and its minimum size hint.
    const int least = std::max(form->Widget()->minimumHeight(), form->Widget()->minimumSizeHint().height());
    // The least client height that keeps the grid's heading and three rows.
    const QTableView *grid = form->PosGrid->View();
    // The window height minus the grid height (what surrounds the grid), plus the header, three
    // default rows and both frames. For a 320 window, 250 grid, 22 header, 30 rows and a frame of
    // 1: 70 + 22 + 90 + 2 = 184.
    const int rows = form->Widget()->height() - grid->height() + grid->horizontalHeader()->height() +
                     3 * grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth();
    // This keeps the last two cases apart, since it leaves a gap between least and rows.
    ASSERT_GT(rows, least + 40) << "the test needs a window whose grid rows ask for more than its minimum";
    struct TCase {
        const char *what;
        bool console;
        int consoleTop;   // from the work area's top
        bool below;
    } cases[] = {
        {"no console", false, 0, false},
        {"the console at the top", true, 0, true},
        {"the console so low that the minimum height does not fit", true, work.height() - 150 - least / 2, false},
        {"room below for the minimum height but not for three rows of the grid", true,
         work.height() - 150 - (least + rows) / 2, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        console.setGeometry(work.left(), work.top() + c.consoleTop, 420, 150);
        console.setVisible(c.console);
        Application()->SetMainWindow(c.console ? &console : nullptr);
        // The bounds are read before maximising and must equal the geometry the window then gets.
        const QRect bounds = form->MaximizedBounds();
        form->SetWindowState(wsMaximized);
        QApplication::processEvents();
        EXPECT_TRUE(form->IsMaximized());
        EXPECT_EQ(form->Widget()->geometry(), bounds);
        // The window with its frame lies on the work area, as wide as it and
        // down to its bottom.
        const QRect frame = form->Widget()->frameGeometry();
        EXPECT_EQ(frame.left(), work.left());
        EXPECT_EQ(frame.right(), work.right());
        EXPECT_EQ(frame.bottom(), work.bottom());
        // Below the console, the frame starts one pixel under the console's frame; otherwise it
        // starts at the work area's top.
        EXPECT_EQ(frame.top(), c.below ? console.frameGeometry().bottom() + 1 : work.top());
        EXPECT_GE(form->Widget()->height(), std::max(least, rows));
        // Restored: by the same button below the console, by the window
        // manager's restore otherwise.
        form->SetWindowState(c.below ? wsMaximized : wsNormal);
        QApplication::processEvents();
        EXPECT_FALSE(form->IsMaximized());
        EXPECT_EQ(form->Widget()->geometry(), former);
    }
    // Moved by the user after it was maximised below the console, it is a
    // window of its own size again.
    console.setGeometry(work.left(), work.top(), 420, 150);
    console.setVisible(true);
    Application()->SetMainWindow(&console);
    form->SetWindowState(wsMaximized);
    QApplication::processEvents();
    ASSERT_TRUE(form->IsMaximized());
    // Moving the window by 10 pixels ends the maximised state.
    form->Widget()->move(form->Widget()->pos() + QPoint(0, 10));
    QApplication::processEvents();
    EXPECT_FALSE(form->IsMaximized());
    // A panel beside the grid with its choices stacked from its top: below
    // the console only where all of them stay in view.
    form->Widget()->setGeometry(former);
    auto *side = new TPanel(form, form);
    side->SetAlign(alRight);
    side->SetWidth(80);
    auto *choices = new TPanel(form, side);
    choices->SetAlign(alTop);
    choices->SetHeight(rows + 60);
    QApplication::processEvents();
    // The height the window needs for the side panel's choices to show in full.
    const int sideNeeds = form->Widget()->height() - side->Height() + choices->Height();
    // This leaves (rows + sideNeeds) / 2 below the console. That is enough for the grid's rows but
    // not for the choices, which are rows + 60 high.
    console.setGeometry(work.left(), work.top() + work.height() - 150 - (rows + sideNeeds) / 2, 420, 150);
    form->SetWindowState(wsMaximized);
    QApplication::processEvents();
    EXPECT_EQ(form->Widget()->frameGeometry().top(), work.top()) << "the panel's choices would be cut below the console";
    form->SetWindowState(wsNormal);
    QApplication::processEvents();
    // With the console back at the top there is room for the choices, so the window goes below it
    // and the side panel holds them.
    console.setGeometry(work.left(), work.top(), 420, 150);
    QApplication::processEvents();
    form->SetWindowState(wsMaximized);
    QApplication::processEvents();
    EXPECT_EQ(form->Widget()->frameGeometry().top(), console.frameGeometry().bottom() + 1);
    EXPECT_GE(side->Height(), choices->Height());
    // Application state is restored, so later tests see no console and their former main form.
    Application()->SetMainWindow(nullptr);
    Application()->SetMainForm(keptMainForm);
    form->Free();
}

// --- the grid interface -------------------------------------------------------------------------

TEST_F(BaseFormTest, ScrollHidesChildrenUntilTheScrollIsHandled)
{
    auto *form = Make();
    auto *child = new TEdit(form, form->PosGrid);
    child->SetVisible(true);
    bool seenHidden = false;
    // A recording procedure stands behind a fresh interface's own.
    const HWND handle = form->PosGrid->Handle();
    // The handler is saved so it can be put back after the interface is gone. The recording
    // handler notes whether the child was hidden when a message reached it.
    const TWndMethod previous = GetWindowHandler(handle);
    SetWindowHandler(handle, [&](TMessage &) { seenHidden = !child->Visible(); });
    {
        // The interface exists only in this scope. While it handles a line scroll the child is
        // hidden, and afterwards it is shown again.
        TDBGridIntObj outer(form->PosGrid);
        SendMessage(handle, WM_VSCROLL, SB_LINEDOWN, 0);
        EXPECT_TRUE(seenHidden);
        EXPECT_TRUE(child->Visible());
        seenHidden = false;
        SendMessage(handle, WM_VSCROLL, SB_ENDSCROLL, 0);
        EXPECT_FALSE(seenHidden) << "the end of a scroll hides nothing";
    }
    // Restored after the interface's destruction, so the grid's handler is what it was before.
    SetWindowHandler(handle, previous);
    form->Free();
}

TEST_F(BaseFormTest, StretchColumnTakesTheFreeWidthOnlyAboveTheMinimum)
{
    auto *form = Make();
    form->PosQuery->Open();
    // The indicator is removed so the data columns fill the client width.
    form->PosGrid->SetOptions(form->PosGrid->Options() & ~dgIndicator);
    form->PosGrid->SetBounds(0, 0, 400, 200);
    const TInterfacePtr<IDBGrid> intf = form->GridInterface(form->PosGrid);
    const int count = intf->GetColumnCount();
    ASSERT_GE(count, 2);
    int others = 0;
    for (int i = 0; i < count - 1; ++i)
        others += intf->GetColumnWidth(i);
    // Client width less the other columns and count + 1. With 400, columns of 100 and 150 and
    // count 3, this gives 400 - 250 - 4 = 146.
    const int free = form->PosGrid->ClientWidth() - others - (count + 1);
    const int before = intf->GetColumnWidth(count - 1);
    // A minimum one above the free width leaves the last column unchanged. With minimum 0 and at
    // least 20 free, the column takes exactly the free width.
    intf->StretchLastColumn(free + 1);
    EXPECT_EQ(intf->GetColumnWidth(count - 1), before);
    if (free >= 20) {
        intf->StretchLastColumn(0);
        EXPECT_EQ(intf->GetColumnWidth(count - 1), free);
    }
    form->Free();
}

TEST_F(BaseFormTest, FilterButtonFollowsTheServerFilter)
{
    auto *form = Make();
    auto *button = form->findChild<TDBGridOfQuery *>();
    ASSERT_NE(button, nullptr);
    // This always-true filter, written in mixed case, shows no button. A real filter shows the
    // button while the query is open, and closing hides it.
    form->PosQuery->SetFilterSQL(QStringLiteral("((1=1)aNd(1=1))"));
    form->PosQuery->Open();
    EXPECT_FALSE(button->Button()->Visible());
    form->PosQuery->Close();
    form->PosQuery->SetFilterSQL(QStringLiteral("ID > 0"));
    form->PosQuery->Open();
    EXPECT_TRUE(button->Button()->Visible());
    // The button is named after the grid, followed by "_SQLFilterButton".
    EXPECT_EQ(button->Button()->Name(), QStringLiteral("PosGrid_SQLFilterButton"));
    form->PosQuery->Close();
    EXPECT_FALSE(button->Button()->Visible());
    form->Free();
}

TEST_F(BaseFormTest, SetDataSetFiresOnlyOnAChange)
{
    auto *form = Make();
    const TInterfacePtr<IDBGrid> intf = form->GridInterface(form->PosGrid);
    int changes = 0;
    // The previous handler is wrapped, so the base behaviour still runs and only the calls are
    // counted. It is restored at the end.
    const TDBGridDataSetChangeEvent previous = intf->GetOnDataSetChange();
    intf->SetOnDataSetChange(TDBGridDataSetChangeEvent(form, [&](IDBGrid *g, TDataSet *d) {
        ++changes;
        previous(g, d);
    }));
    // Setting the same data set fires nothing. A different one fires once and moves the data
    // source to it.
    intf->SetDataSet(form->PosQuery);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(form->PosSource->DataSet(), form->PosQuery);
    intf->SetDataSet(form->OraQuery1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(form->PosSource->DataSet(), form->OraQuery1);
    intf->SetOnDataSetChange(previous);
    form->Free();
}

TEST_F(BaseFormTest, SetControlEnabledColoursEditsAndLabels)
{
    auto *form = Make();
    auto *label = new TLabel(form, form);
    // Disabling makes the edit read-only and disabled with clBtnFace; enabling makes it editable
    // again with clWindow.
    SetControlEnabled(form->Edit1, false, false);
    EXPECT_TRUE(form->Edit1->ReadOnly());
    EXPECT_FALSE(form->Edit1->Enabled());
    EXPECT_EQ(form->Edit1->Color(), clBtnFace);
    SetControlEnabled(form->Edit1, true, false);
    EXPECT_FALSE(form->Edit1->ReadOnly());
    EXPECT_EQ(form->Edit1->Color(), clWindow);
    // A label stays enabled; only its font colour changes.
    SetControlEnabled(label, false, false);
    EXPECT_TRUE(label->Enabled()) << "a label only changes its colour";
    EXPECT_EQ(label->Font()->Color(), static_cast<TColor>(0xFF000003u));
    form->Free();
}

TEST_F(BaseFormTest, SetControlEnabledTurnsAnEditPanelAndItsMemo)
{
    auto *form = Make();
    auto *panel = new TEditPanel(form, form);
    // The panel and its memo follow the same rule as an edit.
    SetControlEnabled(panel, false, false);
    EXPECT_FALSE(panel->Enabled());
    EXPECT_TRUE(panel->Memo()->ReadOnly());
    EXPECT_FALSE(panel->Memo()->Enabled());
    EXPECT_EQ(panel->Memo()->Color(), clBtnFace);
    SetControlEnabled(panel, true, false);
    EXPECT_TRUE(panel->Enabled());
    EXPECT_FALSE(panel->Memo()->ReadOnly());
    EXPECT_TRUE(panel->Memo()->Enabled());
    EXPECT_EQ(panel->Memo()->Color(), clWindow);
    form->Free();
}

TEST_F(BaseFormTest, TopControlPanelCollapsesAndExpandsItsPanel)
{
    auto *form = Make();
    auto *panel = new TPanel(form, form);
    panel->SetBounds(0, 0, 200, 100);
    // The strip takes 18 pixels, growing the panel from 100 to 118. Collapse fires OnToggle once
    // and does nothing when already collapsed; Toggle expands back to 118.
    TTopControlPanel *strip = CreateTopControlPanel(panel, QStringLiteral("Filter"), QStringLiteral("Hint"));
    EXPECT_TRUE(strip->Expanded());
    EXPECT_EQ(panel->Height(), 118) << "the panel grows by the strip";
    int toggles = 0;
    strip->OnToggle = TNotifyEvent(form, [&](QObject *) { ++toggles; });
    strip->Collapse();
    EXPECT_FALSE(strip->Expanded());
    EXPECT_EQ(toggles, 1);
    EXPECT_LT(panel->Height(), 118);
    strip->Collapse();
    EXPECT_EQ(toggles, 1) << "collapsing a collapsed panel changes nothing";
    strip->Toggle();
    EXPECT_TRUE(strip->Expanded());
    EXPECT_EQ(panel->Height(), 118);
    EXPECT_EQ(strip->ControlButton->Hint(), ResStr(rstr_to_Minimize));
    form->Free();
}

// A collapsed panel shows none of its content (nothing of it is squeezed
// into the strip); expanding shows again what was shown before.
TEST_F(BaseFormTest, CollapsedPanelHidesItsContentUntilExpanded)
{
    auto *form = Make();
    auto *panel = new TPanel(form, form);
    panel->SetBounds(0, 0, 200, 100);
    auto *shown = new TLabel(form, panel);
    shown->SetCaption(QStringLiteral("Current bonus :"));
    auto *hidden = new TLabel(form, panel);
    hidden->SetVisible(false);
    TTopControlPanel *strip = CreateTopControlPanel(panel, QStringLiteral("Information"), QStringLiteral("Hint"));
    // Collapsing hides every control on the panel, while the strip itself stays visible.
    strip->Collapse();
    EXPECT_TRUE(strip->Visible());
    EXPECT_FALSE(shown->Visible());
    EXPECT_FALSE(hidden->Visible());
    // Expanding shows only what was shown before, and neither state leaves clipped text.
    strip->Toggle();
    EXPECT_TRUE(shown->Visible());
    EXPECT_FALSE(hidden->Visible()) << "a control hidden before stays hidden";
    form->Show();
    EXPECT_EQ(ClippedTexts(form), QStringList());
    strip->Collapse();
    EXPECT_EQ(ClippedTexts(form), QStringList()) << "the collapsed content is hidden, not squeezed";
    form->Free();
}

TEST_F(BaseFormTest, LockFormDisablesAndUnlockProcessesWaitingEvents)
{
    auto *form = Make();
    form->Show();
    bool ran = false;
    form->LockForm(true);
    EXPECT_FALSE(form->Enabled());
    // The queued call has run by the time LockForm(false) returns, so unlocking processes pending
    // events.
    QMetaObject::invokeMethod(form, [&] { ran = true; }, Qt::QueuedConnection);
    form->LockForm(false);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(form->Enabled());
    form->Free();
}

} // namespace

#include "uBaseFormTest.moc"
