/*
 * Exercises the shared helpers of uComFunctions through what they visibly do. Message boxes go to
 * a recording sink installed by TMessageSinkScope, and files and settings live in a scratch host
 * folder from THostDirScope. Grids, datasets and the resource library are driven directly. Each
 * test checks one helper's results, including how it treats empty, missing, duplicate or
 * out-of-range input. Tests that touch shared state, such as the INI configuration, the trace hook
 * or the loaded resource library, reset it with the matching Finalize call so that the next test
 * starts from nothing.
 */
#include "uComFunctions.h"

#include "CoreATestSupport.h"
#include "uINIConfig.h"

#include "Pelmora/Pelmora.h"
#include "data/ClientDataSet.h"
#include "rtl/HostPaths.h"
#include "rtl/IniFile.h"
#include "vcl/Classes.h"
#include "vcl/DBGrids.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/WindowDriver.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class ComFunctionsBoxTest : public ::testing::Test {
protected:
    // Boxes that want a reply get IDOK from the sink, so every call returns without a user.
    void SetUp() override { m_sink.SetDefaultAnswer(IDOK); }
    TRecordingMessageSink m_sink;
    // Declared after m_sink, so the sink exists before the scope installs it, and the scope is
    // destroyed first.
    TMessageSinkScope m_scope{&m_sink};
};

TEST_F(ComFunctionsBoxTest, KindsChooseIconModalityAndCaption)
{
    struct {
        quint8 kind;
        TMsgIcon icon;
        bool topMost;
        bool taskModal;
        QString caption;
    } const cases[] = {
        {0, TMsgIcon::Warning, false, true, ResStr(rstrConfirmation)},
        {1, TMsgIcon::Error, true, true, ResStr(rstrError)},
        {2, TMsgIcon::Information, false, false, ResStr(rstrNotification)},
        {3, TMsgIcon::Information, true, true, ResStr(rstrConfirmation)},
        {4, TMsgIcon::Error, false, false, QString()},
    };
    // Each kind picks its icon, top-most flag, task modality and caption: kind 3 differs from kind
    // 0 only in icon and top-most, and kind 4 has no caption at all. Every kind shows a single OK
    // button and passes the text unchanged.
    for (const auto &c : cases) {
        ShowKindMessageBox(nullptr, QStringLiteral("text"), c.kind);
        const TMessageBoxRequest &box = m_sink.Last();
        EXPECT_EQ(box.Icon, c.icon) << int(c.kind);
        EXPECT_EQ(box.TopMost, c.topMost) << int(c.kind);
        EXPECT_EQ(box.TaskModal, c.taskModal) << int(c.kind);
        EXPECT_EQ(box.Caption, c.caption) << int(c.kind);
        EXPECT_EQ(box.Buttons, TMsgButtons::OK);
        EXPECT_EQ(box.Text, QStringLiteral("text"));
    }
    // Guards the table: an empty resource string would make the captions of kinds 0 and 3
    // indistinguishable from kind 4's empty caption.
    ASSERT_FALSE(ResStr(rstrConfirmation).isEmpty());
}

TEST_F(ComFunctionsBoxTest, CallerCaptionBoxesGiveTheErrorIconForKindThree)
{
    // With the caller's own caption, kind 3 gives the Error icon and is not top-most.
    // ShowKindMessageBox, for the same kind, shows an Information box that is top-most.
    ShowMessageBox(nullptr, QStringLiteral("t"), QStringLiteral("My caption"), 3);
    EXPECT_EQ(m_sink.Last().Icon, TMsgIcon::Error);
    EXPECT_FALSE(m_sink.Last().TopMost);
    EXPECT_EQ(m_sink.Last().Caption, QStringLiteral("My caption"));
    MsgBox(QStringLiteral("t"), QStringLiteral("c"), 1);
    EXPECT_EQ(m_sink.Last().Icon, TMsgIcon::Error);
    EXPECT_TRUE(m_sink.Last().TopMost);
    KindMsgBox(QStringLiteral("n"), 2);
    EXPECT_EQ(m_sink.Last().Caption, ResStr(rstrNotification));
    // One recorded request per call: each of the three helpers shows exactly one box.
    EXPECT_EQ(m_sink.Count(), 3);
}

TEST_F(ComFunctionsBoxTest, AskYesNo)
{
    // Queued answers are used in order, so the first call sees IDYES and returns true, and the
    // second sees IDNO and returns false.
    m_sink.Answer({IDYES, IDNO});
    EXPECT_TRUE(AskYesNo(QStringLiteral("Go?"), QStringLiteral("Q")));
    EXPECT_EQ(m_sink.Last().Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(m_sink.Last().Icon, TMsgIcon::Question);
    EXPECT_FALSE(AskYesNo(QStringLiteral("Go?"), QStringLiteral("Q")));
}

TEST(ComFunctionsTest, UserBreak)
{
    try {
        RaiseUserBreak();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("user break"));
        EXPECT_TRUE(IsUserBreak(e));
    }
    // The message check ignores case but needs the whole text, so a trailing '!' fails.
    // ETerminated counts whatever its message says, EAbort does not, and the check also works
    // through a plain std::exception reference.
    EXPECT_TRUE(IsUserBreak(Exception(QStringLiteral("USER BREAK"))));
    EXPECT_TRUE(IsUserBreak(ETerminated(QStringLiteral("anything"))));
    EXPECT_FALSE(IsUserBreak(Exception(QStringLiteral("user break!"))));
    EXPECT_FALSE(IsUserBreak(EAbort(QStringLiteral("x"))));
    const std::exception &asStd = ETerminated(QStringLiteral("x"));
    EXPECT_TRUE(IsUserBreak(asStd));

    int value = 0;
    // RaiseIfNil passes any non-null pointer and throws Exception on null.
    EXPECT_NO_THROW(RaiseIfNil(&value, QStringLiteral("no")));
    EXPECT_THROW(RaiseIfNil(nullptr, QStringLiteral("no")), Exception);
}

TEST(ComFunctionsTest, FileNameCleaning)
{
    // With the flag set, the drive colon and the backslash survive; without it they become
    // underscores too. Tab and Cyrillic letters are kept, so only the listed punctuation is
    // replaced.
    EXPECT_EQ(ReplaceForbiddenChars(QStringLiteral("C:\\a?b"), true), QStringLiteral("C:\\a_b"));
    EXPECT_EQ(ReplaceForbiddenChars(QStringLiteral("C:\\a?b"), false), QStringLiteral("C__a_b"));
    EXPECT_EQ(ReplaceForbiddenChars(QStringLiteral("\"*/:<>?[\\]|ok\tЖ"), false),
              QStringLiteral("___________ok\tЖ"));
    // SanitizeFileName leaves the folder part, space included, alone. In the name it replaces
    // spaces, '?', carriage returns, ':' and '|'.
    EXPECT_EQ(SanitizeFileName(QStringLiteral("/x y/a b?.xls")), QStringLiteral("/x y/a_b_.xls"));
    EXPECT_EQ(SanitizeFileName(QStringLiteral("a\rb:c|d.xls")), QStringLiteral("a_b_c_d.xls"));
    // True for a Cyrillic letter, false for plain ASCII up to '~'.
    EXPECT_TRUE(HasHighChars(QStringLiteral("abcЖ")));
    EXPECT_FALSE(HasHighChars(QStringLiteral("abc~")));
}

TEST(ComFunctionsTest, ShortenFilePath)
{
    const QString ext = QStringLiteral(".xlsx");
    // Short paths stay as they are.
    QString path = QStringLiteral("/tmp/report.xlsx");
    ShortenFilePath(path);
    EXPECT_EQ(path, QStringLiteral("/tmp/report.xlsx"));

    // A long name in a short folder is cut to fit.
    const QString folder = QStringLiteral("/tmp/reports/");
    // The folder is kept whole and the name is cut from its end, so folder, name and .xlsx
    // together come to exactly MaxShortPathLength characters.
    path = folder + QString(300, QLatin1Char('n')) + ext;
    ShortenFilePath(path);
    EXPECT_EQ(path.size(), MaxShortPathLength);
    EXPECT_TRUE(path.startsWith(folder));
    EXPECT_TRUE(path.endsWith(ext));

    // A long folder: its last folders are dropped until the path fits.
    const QString deep = QStringLiteral("/r/") + QString(100, QLatin1Char('a')) + QLatin1Char('/')
                         + QString(100, QLatin1Char('b')) + QLatin1Char('/') + QString(30, QLatin1Char('c'))
                         + QLatin1Char('/');
    // The deep folder is 236 characters: 3 for "/r/", 101 each for the a and b folders with their
    // slashes, and 31 for the c folder. With "name.xlsx" (9), dropping the c folder leaves 214,
    // which is kept. With a 25-character name, dropping it still leaves 230, so the b folder goes
    // too and 129 remain.
    path = deep + QStringLiteral("name") + ext;
    ShortenFilePath(path);
    EXPECT_EQ(path, QStringLiteral("/r/") + QString(100, QLatin1Char('a')) + QLatin1Char('/')
                        + QString(100, QLatin1Char('b')) + QStringLiteral("/name") + ext);
    path = deep + QString(20, QLatin1Char('n')) + ext;
    ShortenFilePath(path);
    EXPECT_EQ(path, QStringLiteral("/r/") + QString(100, QLatin1Char('a')) + QLatin1Char('/')
                        + QString(20, QLatin1Char('n')) + ext);

    // A long folder and a very long name: the name alone, cut, at the root.
    path = deep + QString(250, QLatin1Char('z')) + ext;
    // Dropping every folder is not enough here, so the result is '/' plus the name cut to 210
    // characters before its five-character extension.
    ShortenFilePath(path);
    EXPECT_EQ(path, QLatin1Char('/') + QString(215 - 5, QLatin1Char('z')) + ext);

    // A name without an extension keeps its name.
    path = QStringLiteral("/tmp/README");
    ShortenFilePath(path);
    EXPECT_EQ(path, QStringLiteral("/tmp/README"));

    // A name holding its own extension: a short path stays, a long one is cut
    // at the last extension only, never to another file's name.
    path = QStringLiteral("/r/x.xls_old.xls");
    ShortenFilePath(path);
    EXPECT_EQ(path, QStringLiteral("/r/x.xls_old.xls"));
    // Only the final ".xls" counts as the extension. The folder takes 13 characters, "x.xls_"
    // takes 6 and ".xls" takes 4, so the o's are cut to MaxShortPathLength minus 23.
    path = folder + QStringLiteral("x.xls_") + QString(300, QLatin1Char('o')) + QStringLiteral(".xls");
    ShortenFilePath(path);
    EXPECT_EQ(path, folder + QStringLiteral("x.xls_") + QString(MaxShortPathLength - 13 - 6 - 4, QLatin1Char('o'))
                        + QStringLiteral(".xls"));
}

TEST(ComFunctionsTest, CommaTextAndFileLists)
{
    // Spaces split items as commas do unless quoted, and a doubled quote inside quotes gives one
    // quote. The two trailing commas add two empty items, and empty input gives an empty list.
    EXPECT_EQ(ParseCommaText(QStringLiteral("a,b c,\"d e\",\"f\"\"g\",,")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d e"),
                           QStringLiteral("f\"g"), QString(), QString()}));
    EXPECT_TRUE(ParseCommaText(QString()).isEmpty());

    // Files are made in the scratch host folder; the space in "a file.txt" makes CommaText quote
    // that entry.
    THostDirScope host;
    const QString a = host.Path() + QStringLiteral("/a file.txt");
    const QString b = host.Path() + QStringLiteral("/b.txt");
    for (const QString &name : {a, b}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TStringList list;
    list.Add(a);
    list.Add(host.Path() + QStringLiteral("/missing.txt"));
    // The missing file is still listed, since parsing does not check that files exist, so the
    // count is 2.
    const auto parsed = CommaTextToList(list.CommaText());
    EXPECT_EQ(parsed->Count(), 2);
    // Deletes the file that exists and passes over the missing entry without raising.
    DeleteFilesOfCommaText(list.CommaText());
    EXPECT_FALSE(QFile::exists(a));
    TStringList second;
    second.Add(b);
    DeleteFileList(&second);
    EXPECT_FALSE(QFile::exists(b));
    // A null list fails an assertion whose message starts with the parameter's name.
    try {
        DeleteFileList(nullptr);
        FAIL();
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("pFiles=nil")));
    }

    // DebugIniExists looks for Debug.ini in the host folder, so it turns true once the empty file
    // is made.
    EXPECT_FALSE(DebugIniExists());
    QFile debug(host.Path() + QStringLiteral("/Debug.ini"));
    ASSERT_TRUE(debug.open(QIODevice::WriteOnly));
    debug.close();
    EXPECT_TRUE(DebugIniExists());
}

TEST(ComFunctionsTest, ExcelFileExtFollowsTheExportType)
{
    THostDirScope host;
    FinalizeINIConfig();
    // With no export type stored the extension is .xlsx, and Export_Type 2 gives .xlsm. Only the
    // extension changes; the folder and name stay.
    EXPECT_EQ(ExcelFileExt(QStringLiteral("/r/a.txt")), QStringLiteral("/r/a.xlsx"));
    TIniFile(SettingsIniFileName()).WriteInteger(QStringLiteral("EXPORT_SETTINGS"), QStringLiteral("Export_Type"), 2);
    EXPECT_EQ(ExcelFileExt(QStringLiteral("/r/a.txt")), QStringLiteral("/r/a.xlsm"));
    FinalizeINIConfig();
}

TEST(ComFunctionsTest, AccessListGrowsByTen)
{
    TAccessList list;
    EXPECT_EQ(list.Count(), 0);
    int calls = 0;
    bool last = false;
    for (int i = 0; i < 10; ++i)
        list.Add(TAccessFunc(&list, [&](bool enabled) { ++calls; last = enabled; }));
    // Capacity grows in steps of ten: ten items fill it and the eleventh raises it to 20.
    EXPECT_EQ(list.Capacity(), 10);
    list.Add(TAccessFunc(&list, [&](bool enabled) { calls += 100; last = enabled; }));
    EXPECT_EQ(list.Capacity(), 20);
    EXPECT_EQ(list.Count(), 11);
    // Only the eleventh callback runs, so calls is exactly 100 and the first ten were never
    // invoked. The bool argument reaches the lambda.
    list.GetItems(10)(true);
    EXPECT_EQ(calls, 100);
    EXPECT_TRUE(last);
    // Valid indexes run from 0 to Count()-1, so both -1 and 11 fail, with the index in the
    // message.
    for (int bad : {-1, 11}) {
        try {
            list.GetItems(bad);
            FAIL() << bad;
        } catch (const EAssertionFailed &e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("uComFunctions;TAccessList.GetItems: Incorrect index: i = %1").arg(bad)));
        }
    }
}

TEST(ComFunctionsTest, StringSet)
{
    // Built from an empty string the set is empty. Add drops duplicates and the empty string, and
    // keeps items sorted.
    TSDF empty(QString{});
    EXPECT_EQ(empty.Count(), 0);
    empty.Add(QStringLiteral("b"));
    empty.Add(QStringLiteral("a"));
    empty.Add(QStringLiteral("b"));
    empty.Add(QString());
    EXPECT_EQ(empty.GetCommaText(), QStringLiteral("a,b"));
    // Duplicates are matched regardless of case, so "X Y" is not added. Comma text quotes the item
    // that holds a space.
    TSDF set(QStringLiteral("x y"));
    set.Add(QStringLiteral("X Y"));
    set.Add(QStringLiteral("c"));
    EXPECT_EQ(set.GetCommaText(), QStringLiteral("c,\"x y\""));
}

TEST(ComFunctionsTest, OrderPairAndTrace)
{
    QDateTime a(QDate(2024, 5, 2), QTime(0, 0));
    QDateTime b(QDate(2024, 5, 1), QTime(0, 0));
    // OrderPair swaps its arguments when the first is later, for QDateTime and QDate alike.
    OrderPair(a, b);
    EXPECT_LT(a, b);
    QDate d1(2024, 1, 1), d2(2023, 1, 1);
    OrderPair(d1, d2);
    EXPECT_EQ(d1, QDate(2023, 1, 1));

    DebugTrace(QStringLiteral("nobody listens")); // no hook: nothing happens
    QStringList traced;
    // TraceHook returns a reference, so assigning to it installs the handler. FinalizeComFunctions
    // then clears the hook, and the second trace reaches no one.
    TraceHook() = TEvent<const QString &>(&traced, [&](const QString &t) { traced << t; });
    DebugTrace(QStringLiteral("one"));
    EXPECT_EQ(traced, QStringList{QStringLiteral("one")});
    FinalizeComFunctions();
    DebugTrace(QStringLiteral("two"));
    EXPECT_EQ(traced.size(), 1);
}

class ComFunctionsGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        m_grid = std::make_unique<TDBGrid>();
        m_grid->SetName(QStringLiteral("PosGrid"));
        m_grid->SetWidth(500);
        // Three columns of 100, 120 and 10 in a 500-wide grid leave 280 for the last column,
        // before the grid's own border and indicator are taken off.
        for (int width : {100, 120, 10})
            m_grid->Columns()->Add()->SetWidth(width);
    }
    std::unique_ptr<TDBGrid> m_grid;
};

TEST_F(ComFunctionsGridTest, ResizeColumnTakesTheFreeWidth)
{
    m_grid->SetOptions(m_grid->Options() | dgIndicator);
    // The column gets the larger of the requested width and the room the others leave. With the
    // indicator, 280 less 38 gives 242; a request of 300 is kept as asked; without the indicator
    // only 25 is taken off, giving 255.
    fResizeColumn(m_grid.get(), 2, 20);
    EXPECT_EQ(m_grid->Columns()->Items(2)->Width(), 242);
    fResizeColumn(m_grid.get(), 2, 300);
    EXPECT_EQ(m_grid->Columns()->Items(2)->Width(), 300);
    m_grid->SetOptions(m_grid->Options() & ~dgIndicator);
    fResizeColumn(m_grid.get(), 2, 20);
    EXPECT_EQ(m_grid->Columns()->Items(2)->Width(), 255);
}

TEST_F(ComFunctionsGridTest, ResizeColumnOutsideShowsAnErrorBox)
{
    TRecordingMessageSink sink;
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope scope(&sink);
    // Index 3 is past the last column. There is no exception, only one error box naming the grid,
    // the column count and the index, and the widths stay as they were.
    fResizeColumn(m_grid.get(), 3, 20);
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Caption, QStringLiteral("uComFunctions.fResizeColumn"));
    EXPECT_EQ(sink.Last().Text, QStringLiteral("PosGrid\nColumns.Count = 3\nColumn №3 is not exists"));
    EXPECT_EQ(sink.Last().Icon, TMsgIcon::Error);
    EXPECT_EQ(m_grid->Columns()->Items(2)->Width(), 10);
}

TEST(ComFunctionsTest, RestoreRecordPos)
{
    TClientDataSet data;
    data.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    data.CreateDataSet();
    for (int i = 1; i <= 5; ++i)
        data.AppendRecord({i});
    data.SetRecNo(2);
    // The bookmark is taken at record 2, then the cursor moves to the first record so the restore
    // has to move it back.
    TBookmark mark = data.GetBookmark();
    data.First();
    RestoreRecordPos(&data, &mark, 2);
    EXPECT_EQ(data.RecNo(), 2);
    // An invalid bookmark: the record number alone.
    TBookmark none;
    // An empty bookmark falls back to the record number.
    RestoreRecordPos(&data, &none, 4);
    EXPECT_EQ(data.RecNo(), 4);
    RestoreRecordPos(&data, nullptr, 5); // not below the record count: stays
    EXPECT_EQ(data.RecNo(), 4);
}

TEST(ComFunctionsTest, InheritsFromClassNameByMetaObject)
{
    EnsureTestApplication();
    TDBGrid grid;
    // Matching goes by meta-object, so a direct or distant ancestor counts and an unrelated class
    // does not.
    EXPECT_TRUE(InheritsFromClassName(&grid, TCustomDBGrid::staticMetaObject));
    EXPECT_TRUE(InheritsFromClassName(&grid, QObject::staticMetaObject));
    EXPECT_FALSE(InheritsFromClassName(&grid, TForm::staticMetaObject));
}

} // namespace

#include "uOvxResLib.h"
#include "vcl/Buttons.h"
#include "vcl/DBCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <QIcon>
#include <QToolButton>

namespace {

class NavGlyphsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        // The resource library is unloaded before and after each test, so each test loads it
        // afresh and MissingImageLibraryIsAnError finds nothing left over from an earlier test.
        uOvxResLib::FinalizeOvxResLib();
        m_panel = std::make_unique<TPanel>();
        new TLabel(m_panel.get(), m_panel.get()); // not a speed button: skipped
        for (int i = 0; i < 10; ++i)
            m_buttons.push_back(new TSpeedButton(m_panel.get(), m_panel.get()));
    }
    void TearDown() override { uOvxResLib::FinalizeOvxResLib(); }
    std::unique_ptr<TPanel> m_panel;
    std::vector<TSpeedButton *> m_buttons;
};

TEST_F(NavGlyphsTest, ButtonsGetTheirImagesInPanelOrder)
{
    ASSERT_TRUE(QFile::exists(HostExeDir() + QStringLiteral("/OvxRes.so")))
        << "OvxRes.so, a build dependency of the tests, is missing from the host folder";
    LoadNavButtonGlyphs(m_panel.get());
    // Resource numbers in the order the panel's speed buttons were added; the label is skipped, so
    // button i gets numbers[i].
    const int numbers[] = {101, 102, 103, 104, 106, 108, 107, 109, 110, 105};
    for (int i = 0; i < 10; ++i) {
        const QImage expected = uOvxResLib::OvxResImage(numbers[i]).convertToFormat(QImage::Format_ARGB32);
        const QImage glyph = m_buttons[size_t(i)]->Glyph().toImage().convertToFormat(QImage::Format_ARGB32);
        // Each glyph holds two images side by side, and the left one is the resource image
        // unchanged.
        EXPECT_EQ(m_buttons[size_t(i)]->NumGlyphs(), 2);
        EXPECT_EQ(glyph.width(), 2 * expected.width());
        EXPECT_EQ(glyph.copy(0, 0, expected.width(), expected.height()), expected) << i;
    }
}

// The data navigator's own buttons (first, prior, next, last, insert, delete,
// edit, post, cancel, refresh) show the library's images for what they do.
TEST_F(NavGlyphsTest, ANavigatorsButtonsGetTheImagesOfWhatTheyDo)
{
    ASSERT_TRUE(QFile::exists(HostExeDir() + QStringLiteral("/OvxRes.so")))
        << "OvxRes.so, a build dependency of the tests, is missing from the host folder";
    TDBNavigator navigator(nullptr, m_panel.get());
    LoadNavButtonGlyphs(&navigator);
    const int numbers[] = {101, 102, 103, 104, 106, 108, 107, 109, 110, 105};
    // The TNavigateBtn value itself indexes the same numbers table, so the navigator's buttons get
    // the same images as the panel buttons in the same positions.
    for (int i = nbFirst; i <= nbRefresh; ++i) {
        const QImage expected = uOvxResLib::OvxResImage(numbers[i]).convertToFormat(QImage::Format_ARGB32);
        const QIcon icon = navigator.Button(static_cast<TNavigateBtn>(i))->icon();
        ASSERT_FALSE(icon.isNull()) << i;
        EXPECT_EQ(icon.pixmap(expected.size(), 1.0).toImage().convertToFormat(QImage::Format_ARGB32), expected) << i;
    }
}

TEST_F(NavGlyphsTest, MissingImageLibraryIsAnError)
{
    THostDirScope emptyHost;
    // An empty host folder has no OvxRes.so, and loading the glyphs raises EResNotFound.
    EXPECT_THROW(LoadNavButtonGlyphs(m_panel.get()), EResNotFound);
}

} // namespace
