/*
 * Tests the mark helpers, which read and write a mark on a text, integer, float or boolean field,
 * build the filter term that selects marked rows, and add that term through scoped filter objects
 * that put the old filter back. They also cover RcheckAssign, which copies marks between data sets
 * by key, and the mirroring of each mark change into the server table X$ORDER_LINES_REPORT. The
 * local fixtures build in-memory client data sets whose rows alternate between marked and
 * unmarked. The server fixture opens queries on a session and reads that table back. Broken
 * arguments are seen as assertion texts, and server failures as message boxes collected by the
 * fixture's sink.
 */
#include "uComFunctionsMarks.h"

#include "CoreCServerFixture.h"

#include "data/ClientDataSet.h"
#include "rtl/IniFile.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Runs the callable and returns the message of an EAssertionFailed it throws. If it returns
// normally, the result is the fixed text "<no assertion>", so a startsWith check fails instead of
// passing. Exceptions of any other type are not caught and leave the test.
QString AssertionText(const std::function<void()> &run)
{
    try {
        run();
    } catch (const EAssertionFailed &e) {
        return e.message();
    }
    return QStringLiteral("<no assertion>");
}

// A data set with a mark column of every kind and one of no mark kind.
class MarkFieldsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FinalizeComFunctions is called here and again in TearDown, so every test starts and ends
        // with the same call.
        FinalizeComFunctions();
        m_data.SetName(QStringLiteral("Marks"));
        m_data.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        m_data.FieldDefs().Add(QStringLiteral("rs"), ftString, 1);
        m_data.FieldDefs().Add(QStringLiteral("RI"), ftInteger);
        m_data.FieldDefs().Add(QStringLiteral("RF"), ftFloat);
        m_data.FieldDefs().Add(QStringLiteral("RB"), ftBoolean);
        m_data.FieldDefs().Add(QStringLiteral("RD"), ftDateTime);
        m_data.CreateDataSet();
        // Four rows. The odd IDs 1 and 3 hold the mark value in every mark column ("+", 1, 1.0,
        // true), and the even IDs 2 and 4 hold the unmarked one ("-", 0, 0.0, false). RD is a null
        // date-time in all rows, so each mark filter below lets exactly 2 rows through.
        for (int id = 1; id <= 4; ++id)
            m_data.AppendRecord({id, id % 2 ? QStringLiteral("+") : QStringLiteral("-"), id % 2, id % 2 ? 1.0 : 0.0,
                                 id % 2 == 1, QDateTime()});
        // Leaves the cursor on row 1, a marked row, which the tests below rely on without moving
        // there first.
        m_data.First();
    }
    void TearDown() override { FinalizeComFunctions(); }
    TField *F(const char *name) { return m_data.FieldByName(QString::fromLatin1(name)); }
    // Counts only the rows the current filter lets through, as the filter checks below show.
    int Shown() { return m_data.RecordCount(); }

    THostDirScope m_host;
    TClientDataSet m_data;
};

TEST_F(MarkFieldsTest, ValuesAndFilterTermsByType)
{
    // The text field's term names the field as RS and quotes "+". The integer, float and boolean
    // terms compare with 1, and the date-time field has no term at all.
    struct {
        const char *field;
        QString term;
    } const cases[] = {
        {"rs", QStringLiteral("RS='+'")},
        {"RI", QStringLiteral("RI=1")},
        {"RF", QStringLiteral("RF=1")},
        {"RB", QStringLiteral("RB=1")},
        {"RD", QString()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetCheckFilterText(F(c.field)), c.term) << c.field;
        m_data.First();
        // A field with a term reads row 1 as marked. The date field has no term, so it reads as
        // unmarked even on row 1.
        EXPECT_EQ(GetCheckFldValue(F(c.field)), c.term.size() > 0) << c.field << " row 1 is marked";
        m_data.Next();
        EXPECT_FALSE(GetCheckFldValue(F(c.field))) << c.field;
        if (c.term.isEmpty())
            continue;
        // The term filters the marked rows on this data-set layer.
        m_data.SetFilter(c.term);
        // The term shows rows 1 and 3, the two odd IDs. Filtering is switched off again before the
        // next case.
        m_data.SetFiltered(true);
        EXPECT_EQ(Shown(), 2) << c.field;
        m_data.SetFiltered(false);
    }
    m_data.First();
    m_data.Edit();
    // 1.5 is neither 0 nor 1, and it must not read as marked. Cancel drops the value so row 1
    // keeps its set-up values.
    F("RF")->SetAsFloat(1.5);
    EXPECT_FALSE(GetCheckFldValue(F("RF"))) << "a float mark is exactly 1";
    m_data.Cancel();

    // A null field is rejected by an assertion. Only the prefix of its text is compared, since the
    // rest of the message may carry more.
    EXPECT_TRUE(AssertionText([] { GetCheckFldValue(nullptr); }).startsWith(QStringLiteral("TBaseForm.GetCheckFldValue: pFld=nil")));
    EXPECT_TRUE(AssertionText([] { GetCheckFilterText(nullptr); }).startsWith(QStringLiteral("TBaseForm.GetCheckFldValue: pFld=nil")));
    EXPECT_TRUE(AssertionText([] { SetCheckFldValue(nullptr, true); }).startsWith(QStringLiteral("TBaseForm.SetCheckFldValue: pFld=nil")));

    // A filter of blanks counts as none, so the term comes back alone. Any other filter is wrapped
    // in parentheses before the AND, so an OR inside it keeps its scope.
    EXPECT_EQ(AddFilterTerm(QStringLiteral("  "), QStringLiteral("RS='+'")), QStringLiteral("RS='+'"));
    EXPECT_EQ(AddFilterTerm(QStringLiteral("ID=1 OR ID=2"), QStringLiteral("RS='+'")),
              QStringLiteral("(ID=1 OR ID=2) AND RS='+'"));
}

// A text mark is marked only as "+" itself, as the field reads it: the stored
// value of a browsed row, the pending value of a row being edited.
TEST_F(MarkFieldsTest, ATextMarkIsMarkedAsTheFieldReadsIt)
{
    struct {
        const char *name;
        QVariant stored;
        bool marked;
    } const cases[] = {
        {"plus", QStringLiteral("+"), true},     {"minus", QStringLiteral("-"), false},
        {"null", QVariant(), false},             {"empty", QString(), false},
        {"other text", QStringLiteral("x"), false},
    };
    // Each value is checked while it is pending, after the post, while the opposite mark is
    // pending, and after the cancel. The reading must follow the field's current value each time.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_data.First();
        m_data.Edit();
        F("rs")->SetAsVariant(c.stored);
        EXPECT_EQ(GetCheckFldValue(F("rs")), c.marked) << "pending";
        m_data.Post();
        EXPECT_EQ(GetCheckFldValue(F("rs")), c.marked) << "stored";
        m_data.Edit();
        // The opposite of each case: "-" for the marked case, and "+" for every unmarked one,
        // including null, empty and "x".
        F("rs")->SetAsString(c.marked ? QStringLiteral("-") : QStringLiteral("+"));
        EXPECT_EQ(GetCheckFldValue(F("rs")), !c.marked) << "changed in the edit";
        m_data.Cancel();
        EXPECT_EQ(GetCheckFldValue(F("rs")), c.marked) << "after the cancel";
    }
}

// SetCheckFldValue writes only when the mark differs. On a browsing row it posts at once, and
// inside an open edit it leaves the post to the caller.
TEST_F(MarkFieldsTest, SetCheckFldValueWritesOnlyChangesAndPostsUnlessEditing)
{
    m_data.First(); // marked in every column
    SetCheckFldValue(F("rs"), true);
    // Row 1 already holds "+", so the expected state afterwards is still browsing.
    EXPECT_EQ(m_data.State(), dsBrowse) << "already marked: nothing written";

    SetCheckFldValue(F("RB"), false);
    EXPECT_EQ(m_data.State(), dsBrowse);
    EXPECT_FALSE(F("RB")->AsBoolean()) << "written and posted";
    // A second unmark of the same field changes nothing and also leaves the set browsing.
    SetCheckFldValue(F("RB"), false);
    EXPECT_EQ(m_data.State(), dsBrowse);

    m_data.Edit();
    // The unmarked values written are 0, 0.0 and "-", the same values the even rows got in SetUp.
    SetCheckFldValue(F("RI"), false);
    SetCheckFldValue(F("RF"), false);
    SetCheckFldValue(F("rs"), false);
    EXPECT_EQ(m_data.State(), dsEdit) << "an open row stays open";
    EXPECT_EQ(F("RI")->AsInteger(), 0);
    EXPECT_EQ(F("RF")->AsFloat(), 0.0);
    EXPECT_EQ(F("rs")->AsString(), QStringLiteral("-"));
    m_data.Post();

    // RD has no mark values, so a mark request leaves its null date as it was.
    SetCheckFldValue(F("RD"), true);
    EXPECT_TRUE(F("RD")->IsNull()) << "no mark values for a date field";
}

TEST_F(MarkFieldsTest, DSFiltrateAddsTheTermAndRestores)
{
    {
        // Apply sets the given filter and turns filtering on. The destructor at the end of this
        // scope puts back the previous text and flag.
        TDSFiltrate filtrate(&m_data, QStringLiteral("ID>2"));
        filtrate.Apply();
        EXPECT_TRUE(m_data.Filtered());
        EXPECT_EQ(m_data.Filter(), QStringLiteral("ID>2"));
        // IsModified is true because the filter was changed. IsChangedOutside is false because
        // nothing else touched it.
        EXPECT_TRUE(filtrate.IsModified());
        EXPECT_FALSE(filtrate.IsChangedOutside());
    }
    EXPECT_FALSE(m_data.Filtered()) << "restored on destruction";
    EXPECT_EQ(m_data.Filter(), QString());

    // An OR in the filter keeps its meaning: the term applies to all of it.
    m_data.SetFilter(QStringLiteral("ID=1 OR ID=2"));
    // The mark term is ANDed onto the whole disjunction. Without the parentheses, "ID=1 OR ID=2
    // AND RS='+'" would also let row 2 through.
    m_data.SetFiltered(true);
    {
        TRcheckFiltrate marked(&m_data, F("rs"));
        marked.Apply();
        // Rows 1 and 2 pass the filter, and only row 1 holds "+".
        EXPECT_EQ(Shown(), 1) << "only row 1 is both in the filter and marked";
    }
    EXPECT_EQ(m_data.Filter(), QStringLiteral("ID=1 OR ID=2"));
    EXPECT_EQ(Shown(), 2);

    // The saved filter goes back as it was written (a value in small letters).
    m_data.SetFilter(QStringLiteral("rs = '-'"));
    {
        // The saved filter does not mention RI, so the RI term is added. Every row with rs "-" has
        // RI 0, so no row is shown.
        TRcheckFiltrate marked(&m_data, F("RI"));
        marked.Apply();
        EXPECT_EQ(Shown(), 0);
        // An early Restore puts the filter back, and Restored reports it. The destructor then
        // leaves the filter as Restore left it.
        marked.Restore();
        EXPECT_TRUE(marked.Restored());
    }
    EXPECT_EQ(m_data.Filter(), QStringLiteral("rs = '-'"));
    EXPECT_TRUE(m_data.Filtered());
    // Rows 2 and 4 hold rs "-".
    EXPECT_EQ(Shown(), 2);
}

TEST_F(MarkFieldsTest, RcheckFiltrateKeepsAFilterThatNamesTheFieldAndLeavesOutsideChanges)
{
    // This filter already mentions rs and is active when the mark object for rs is applied.
    m_data.SetFilter(QStringLiteral("ID>1 AND rs='+'"));
    m_data.SetFiltered(true);
    {
        TRcheckFiltrate marked(&m_data, F("rs"));
        marked.Apply();
        // The filter mentions rs, so Apply leaves the text unchanged and IsModified stays false.
        EXPECT_EQ(m_data.Filter(), QStringLiteral("ID>1 AND rs='+'")) << "the filter already names the field";
        EXPECT_FALSE(marked.IsModified());
    }
    // With filtering off, the term replaces the old text instead of being ANDed to it, as the
    // resulting "RB=1" shows.
    m_data.SetFiltered(false);
    {
        TRcheckFiltrate marked(&m_data, F("RB"));
        marked.Apply();
        EXPECT_EQ(m_data.Filter(), QStringLiteral("RB=1"));
        // Replacing the filter inside the scope makes the destructor leave both the text and the
        // Filtered flag as they were set here.
        m_data.SetFilter(QStringLiteral("ID=4")); // someone else's filter
    }
    EXPECT_EQ(m_data.Filter(), QStringLiteral("ID=4")) << "changed outside: not restored";
    EXPECT_TRUE(m_data.Filtered());

    // A data set whose field belongs to neither set is used to check that a field from another set
    // is rejected.
    TClientDataSet other;
    other.FieldDefs().Add(QStringLiteral("X"), ftInteger);
    other.CreateDataSet();
    // A null field, a field of another data set and a null data set each assert. Each text starts
    // with the routine and the condition it broke.
    EXPECT_TRUE(AssertionText([&] { TRcheckFiltrate f(&m_data, nullptr); })
                    .startsWith(QStringLiteral("uComFunctions.TRcheckFilter.Create: ARcheckField = nil")));
    EXPECT_TRUE(AssertionText([&] { TRcheckFiltrate f(&m_data, other.FieldByName(QStringLiteral("X"))); })
                    .startsWith(QStringLiteral("uComFunctions.TRcheckFilter.Create: ARcheckField.DataSet <> ADataset")));
    EXPECT_TRUE(AssertionText([&] { TDSFiltrate f(nullptr); })
                    .startsWith(QStringLiteral("uComFunctions.TDSFiltrate.Create: ADataset = nil")));
}

// --- RcheckAssign --------------------------------------------------------------------

class RcheckAssignTest : public MarkFieldsTest {
protected:
    // Target has IDs 1, 1, 2, 3, 5, all unmarked "-". Select has keys 1, 1, 2, 3, 4 with marks +,
    // +, -, +, +. Key 4 has no target row, and ID 5 has no selection row.
    void SetUp() override
    {
        MarkFieldsTest::SetUp();
        m_target.SetName(QStringLiteral("Target"));
        m_target.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        m_target.FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
        m_target.CreateDataSet();
        for (int id : {1, 1, 2, 3, 5})
            m_target.AppendRecord({id, QStringLiteral("-")});
        m_select.SetName(QStringLiteral("Select"));
        m_select.FieldDefs().Add(QStringLiteral("KEY"), ftInteger);
        m_select.FieldDefs().Add(QStringLiteral("MARK"), ftString, 1);
        m_select.CreateDataSet();
        for (const auto &[key, mark] : {std::pair{1, "+"}, {1, "+"}, {2, "-"}, {3, "+"}, {4, "+"}})
            m_select.AppendRecord({key, QString::fromLatin1(mark)});
        // The target cursor starts on row 4, so the test can check it ends on the same row.
        m_target.SetRecNo(4);
    }
    // Reads RCHECK by 1-based row number through FieldValueAt, without SetRecNo. The test checks
    // the target's cursor position right after calling it.
    QList<int> MarkedTargetRows()
    {
        QList<int> rows;
        for (int r = 1; r <= m_target.RecordCount(); ++r) {
            if (m_target.FieldValueAt(r, m_target.FieldByName(QStringLiteral("RCHECK"))).toString() == QStringLiteral("+"))
                rows << r;
        }
        return rows;
    }
    TClientDataSet m_target;
    TClientDataSet m_select;
};

TEST_F(RcheckAssignTest, MarksTheFirstMatchOfEachMarkedKeyOnce)
{
    // Trace: the two key-1 rows are consecutive, so one search marks only the first target row
    // with ID 1, which is row 1 and not row 2. Key 2 is unmarked, key 3 marks row 4 and key 4
    // finds nothing, giving rows 1 and 4.
    RcheckAssign(&m_target, &m_select, QStringLiteral("ID"), QStringLiteral("KEY"), nullptr, QStringLiteral("MARK"), false);
    EXPECT_EQ(MarkedTargetRows(), (QList<int>{1, 4})) << "key 1 twice in a row is searched once; 2 is not marked";
    EXPECT_EQ(m_target.RecNo(), 4);
    // Controls are enabled again and the cursor is back on row 4. The selection's filter, here
    // none and off, is put back.
    EXPECT_FALSE(m_target.ControlsDisabled());
    EXPECT_FALSE(m_select.Filtered()) << "the selection's filter is put back";
    EXPECT_EQ(m_select.Filter(), QString());
}

TEST_F(RcheckAssignTest, AllMatchesMarksEveryRowOfAKey)
{
    // The filter KEY<4 drops key 4. With all matches on, key 1 marks both rows 1 and 2, key 3
    // marks row 4, and key 2 stays unmarked.
    m_select.SetFilter(QStringLiteral("KEY<4"));
    m_select.SetFiltered(true);
    RcheckAssign(&m_target, &m_select, QStringLiteral("ID"), QStringLiteral("KEY"), nullptr, QStringLiteral("MARK"), true);
    EXPECT_EQ(MarkedTargetRows(), (QList<int>{1, 2, 4}));
    EXPECT_EQ(m_select.Filter(), QStringLiteral("KEY<4"));
    EXPECT_TRUE(m_select.Filtered());

    // Every argument error starts with this prefix. A missing field is named as data-set name and
    // field name, and the mark field belongs to the selection, so a bad mark name also reports
    // Select.
    const QString prefix = QStringLiteral("uComFunctions.RcheckAssign: ");
    auto run = [&](TDataSet *t, TDataSet *s, const char *tk, const char *sk, const char *sm) {
        return AssertionText([&] {
            RcheckAssign(t, s, QString::fromLatin1(tk), QString::fromLatin1(sk), nullptr, QString::fromLatin1(sm), false);
        });
    };
    EXPECT_TRUE(run(nullptr, &m_select, "ID", "KEY", "MARK").startsWith(prefix + QStringLiteral("TargetDS = nil !")));
    EXPECT_TRUE(run(&m_target, nullptr, "ID", "KEY", "MARK").startsWith(prefix + QStringLiteral("SelectDS = nil !")));
    EXPECT_TRUE(run(&m_target, &m_select, "NOPE", "KEY", "MARK")
                    .startsWith(prefix + QStringLiteral("\"Target.NOPE\" field is not exists")));
    EXPECT_TRUE(run(&m_target, &m_select, "ID", "NOPE", "MARK")
                    .startsWith(prefix + QStringLiteral("\"Select.NOPE\" field is not exists")));
    EXPECT_TRUE(run(&m_target, &m_select, "ID", "KEY", "NOPE")
                    .startsWith(prefix + QStringLiteral("\"Select.NOPE\" field is not exists")));
}

// --- mirroring marks on the server ---------------------------------------------------

class MarkMirrorTest : public CoreCServerTest {
protected:
    // Marks or unmarks a row of the query on the server as a click does; its key.
    static QString MarkRow(TOraQuery *query, int recNo, bool marked)
    {
        query->SetRecNo(recNo);
        // The key is read after the call, so it is the key of the row just marked or unmarked.
        Set_ORDER_LINES_REPORT(query, marked);
        return query->FieldByName(QStringLiteral("ROWID_QUERY"))->AsString();
    }
};

// With StoreSelect on, a mark inserts one server row under the query's name and the row's
// ROWID_QUERY. An unmark deletes it, and a repeated mark sends nothing.
TEST_F(MarkMirrorTest, MarksAndUnmarksGoToTheServerSelection)
{
    QObject owner;
    TOraQuery *query = MakePosQuery(&owner, QStringLiteral("PosQuery"), QStringLiteral("1=1"));
    query->Open();
    // The rest of the test needs a mirrored query, so it stops here if this one is not.
    ASSERT_TRUE(IsStoredSelectQuery(query));
    TField *mark = query->FieldByName(QStringLiteral("RCHECK"));
    query->First();
    const QString rowId = query->FieldByName(QStringLiteral("ROWID_QUERY"))->AsString();
    EXPECT_FALSE(GetCheckFldValue(mark));

    SetCheckFldValue(mark, true); // INS_ORDER_LINES_REPORT
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery"), rowId), 1);
    SetCheckFldValue(mark, true); // already marked: the server is not asked again
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), 1);

    query->Close();
    // After the query is opened again, RCHECK reads as marked from the server's selection.
    query->Open();
    EXPECT_TRUE(GetCheckFldValue(query->FieldByName(QStringLiteral("RCHECK")))) << "the query reads the server's mark";

    SetCheckFldValue(query->FieldByName(QStringLiteral("RCHECK")), false); // DEL_ORDER_LINES_REPORT
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), 0);
    // m_sink holds the message boxes shown. None means no server call failed.
    EXPECT_EQ(m_sink.Count(), 0);

    // With StoreSelect off the marks stay on the client.
    ComFunctionsSettingsIni().WriteBool(QStringLiteral("COM_SETTINGS"), QStringLiteral("StoreSelect"), false);
    // With StoreSelect written as false to the settings file, the next mark stays on the client:
    // no server row is made, yet the field reads as marked.
    EXPECT_FALSE(StoreSelectEnabled());
    SetCheckFldValue(query->FieldByName(QStringLiteral("RCHECK")), true);
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), 0);
    EXPECT_TRUE(GetCheckFldValue(query->FieldByName(QStringLiteral("RCHECK"))));

    // A data set that is no server-mirrored query is left alone.
    TClientDataSet plain;
    plain.FieldDefs().Add(QStringLiteral("ROWID_QUERY"), ftString, 10);
    plain.CreateDataSet();
    // Having a ROWID_QUERY field is not enough for a client data set to count as a mirrored query.
    EXPECT_FALSE(IsStoredSelectQuery(&plain));
}

// A browsing row's mark is edited and posted, with the same events whether the
// set has a post handler or not, and reaches the server selection.
TEST_F(MarkMirrorTest, AMarkIsPostedWithTheSameEventsWhateverTheHandlers)
{
    // Runs once without and once with an AfterPost handler. The event counts must be the same in
    // both runs, and AfterPost fires once only when it is assigned.
    for (const bool postHandler : {false, true}) {
        SCOPED_TRACE(postHandler ? "post handler" : "no handler");
        QObject owner;
        TOraQuery *query = MakePosQuery(&owner, QStringLiteral("PosQuery"), QStringLiteral("1=1"));
        query->Open();
        query->First();
        int posts = 0, recordChanges = 0, others = 0;
        if (postHandler)
            query->AfterPost = TEvent<TDataSet *>(nullptr, [&](TDataSet *) { ++posts; });
        // Counts record-change events apart from all other data events raised during the mark.
        QObject::connect(query, &TDataSet::dataEvent, [&](TDataEvent event, TField *) {
            (event == deRecordChange ? recordChanges : others) += 1;
        });
        TField *mark = query->FieldByName(QStringLiteral("RCHECK"));
        const QString rowId = query->FieldByName(QStringLiteral("ROWID_QUERY"))->AsString();
        SetCheckFldValue(mark, true);
        EXPECT_TRUE(GetCheckFldValue(mark));
        EXPECT_EQ(query->State(), dsBrowse);
        EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery"), rowId), 1);
        EXPECT_EQ(recordChanges, 1);
        EXPECT_EQ(posts, postHandler ? 1 : 0);
        // One mark raises exactly one record change and four other events.
        EXPECT_EQ(others, 4) << "state, field and update events";
        // Unmarking leaves the server list empty for the next run.
        SetCheckFldValue(mark, false);
        EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), 0);
    }
    EXPECT_EQ(m_sink.Count(), 0);
}

// The server hears the key the field reads: the stored one of a browsed row
// (a long one after a short one and back), the pending one of a row whose key
// is being edited, and none (an empty text) for a row without a key.
TEST_F(MarkMirrorTest, TheServerHearsTheKeyTheFieldReads)
{
    struct {
        const char *name;
        int recNo;
        bool edit;
        QVariant key; // written first; an invalid one leaves the stored key
    } const cases[] = {
        {"browsed", 1, false, QVariant()},
        {"browsed, long", 2, false, QStringLiteral("POS-000000000002-LONG")},
        {"browsed, short after long", 3, false, QVariant()},
        {"edited key", 1, true, QStringLiteral("EDITED-1")},
        {"no key", 2, false, QVariant(QMetaType(QMetaType::QString))},
    };
    QObject owner;
    TOraQuery *query = MakePosQuery(&owner, QStringLiteral("PosQuery"), QStringLiteral("1=1"));
    query->Open();
    TField *mark = query->FieldByName(QStringLiteral("RCHECK"));
    TField *key = query->FieldByName(QStringLiteral("ROWID_QUERY"));
    // The expected key is what the field reads at the moment of marking. Each case unmarks
    // afterwards, so the first server row always belongs to the current case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        query->SetRecNo(c.recNo);
        // An invalid variant keeps the stored key. A valid one is written and posted unless the
        // case keeps the edit open. The "no key" case writes a null string and expects an empty
        // text.
        if (c.key.isValid()) {
            query->Edit();
            key->SetAsVariant(c.key);
            if (!c.edit)
                query->Post();
        }
        const QString expected = key->AsString();
        SetCheckFldValue(mark, true);
        const QVariantList row = m_session->Select(QStringLiteral("SELECT ROWID_QUERY FROM X$ORDER_LINES_REPORT"), {})
                                     .Rows.value(0);
        EXPECT_EQ(row.value(0).toString().toStdString(), expected.toStdString());
        EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), 1);
        SetCheckFldValue(mark, false);
        EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), 0);
        // Only the edited-key case leaves an open edit. Cancel drops its pending key, so row 1
        // keeps its stored key.
        if (query->State() == dsEdit)
            query->Cancel();
    }
    EXPECT_EQ(m_sink.Count(), 0);
}

TEST_F(MarkMirrorTest, CopiedMarksReachTheServerToo)
{
    QObject owner;
    TOraQuery *query = MakePosQuery(&owner, QStringLiteral("PosQuery"), QStringLiteral("1=1"));
    query->Open();
    TClientDataSet chosen;
    chosen.FieldDefs().Add(QStringLiteral("POS_ID"), ftFloat);
    chosen.FieldDefs().Add(QStringLiteral("CHOSEN"), ftBoolean);
    chosen.CreateDataSet();
    chosen.AppendRecord({2.0, true});
    chosen.AppendRecord({3.0, false});
    chosen.AppendRecord({4.0, true});
    // POS_ID 2 and 4 are chosen and 3 is not, so two server rows are expected. One of them has the
    // key of the query row with ID 2.
    RcheckAssign(query, &chosen, QStringLiteral("ID"), QStringLiteral("POS_ID"), nullptr, QStringLiteral("CHOSEN"), false);
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), 2);
    const QVariant pos2 = query->Lookup(QStringLiteral("ID"), 2, QStringLiteral("ROWID_QUERY"));
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery"), pos2.toString()), 1);
    EXPECT_EQ(m_sink.Count(), 0);
}

TEST_F(MarkMirrorTest, AServerFailureIsShownAndTheClientMarkStays)
{
    QObject owner;
    TOraQuery *query = MakePosQuery(&owner, QStringLiteral("PosQuery"), QStringLiteral("1=1"));
    query->Open();
    // Pointing the Shema macro at a schema that does not exist makes the insert on the server
    // fail.
    query->MacroByName(QStringLiteral("Shema")).SetValue(QStringLiteral("NOSUCHSCHEMA"));
    TField *mark = query->FieldByName(QStringLiteral("RCHECK"));
    SetCheckFldValue(mark, true);
    // The failure shows one information box captioned Error. Its text starts with the routine and
    // the failed package call and ends with the setting that turned mirroring on. The client mark
    // stays, and no server row exists.
    ASSERT_EQ(m_sink.Count(), 1);
    const TMessageBoxRequest &box = m_sink.Last();
    EXPECT_EQ(box.Caption, QStringLiteral("Error"));
    EXPECT_EQ(box.Icon, TMsgIcon::Information);
    EXPECT_TRUE(box.Text.startsWith(QStringLiteral(
        "uComFunctions.Set_ORDER_LINES_REPORT: Error execution TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT:\r\n")))
        << box.Text.toStdString();
    EXPECT_TRUE(box.Text.endsWith(QStringLiteral("\r\n\"Settings.ini\": [COM_SETTINGS] StoreSelect=1")));
    EXPECT_TRUE(GetCheckFldValue(mark));
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), 0);
}

// Marks of two queries, a query named in another case and a second service,
// marked, unmarked and marked again, through the kept calls of a marking click:
// after each step the server's list holds exactly the marks given.
TEST_F(MarkMirrorTest, EachMarkReachesTheServerListExactly)
{
    // A second service, given to one query through its GUID_SERVICE macro as a quoted SQL text.
    const QString otherService = QStringLiteral("{00000000-1111-2222-3333-444444444444}");
    QObject owner;
    TOraQuery *pos = MakePosQuery(&owner, QStringLiteral("PosQuery"), QStringLiteral("1=1"));
    TOraQuery *other = MakePosQuery(&owner, QStringLiteral("OtherQuery"), QStringLiteral("1=1"));
    // The same query name in capitals. The steps expect its marks to land on PosQuery's rows.
    TOraQuery *upper = MakePosQuery(&owner, QStringLiteral("POSQUERY"), QStringLiteral("1=1"));
    TOraQuery *elsewhere = MakePosQuery(&owner, QStringLiteral("PosQuery"), QStringLiteral("1=1"));
    elsewhere->MacroByName(QStringLiteral("GUID_SERVICE")).SetValue(QLatin1Char('\'') + otherService + QLatin1Char('\''));
    for (TOraQuery *query : {pos, other, upper, elsewhere})
        query->Open();
    const auto rowId = [](TOraQuery *query, int recNo) {
        query->SetRecNo(recNo);
        return query->FieldByName(QStringLiteral("ROWID_QUERY"))->AsString();
    };
    // Renders the server table as sorted "service name key" lines joined by "; ". The test's own
    // service is shown as main and any other as other.
    const auto list = [&] {
        QStringList marks;
        for (const QVariantList &row : m_session->Select(QStringLiteral("SELECT GUID_SERVICE, NAME_QUERY, ROWID_QUERY "
                                                                          "FROM X$ORDER_LINES_REPORT"), {}).Rows)
            marks << QStringLiteral("%1 %2 %3").arg(row.at(0).toString() == kTestServiceGUID ? QStringLiteral("main") : QStringLiteral("other"),
                                                   row.at(1).toString(), row.at(2).toString());
        marks.sort();
        return marks.join(QStringLiteral("; ")).toStdString();
    };
    // The keys come from pos, and the expected lines use the same keys for the other queries' rows
    // 1 and 2.
    const QString r1 = rowId(pos, 1), r2 = rowId(pos, 2);
    struct TStep {
        TOraQuery *query;
        int recNo;
        bool marked;
        std::string expected;
    };
    const auto mark = [&](const char *name, const QString &id) { return QStringLiteral("%1 %2").arg(QLatin1String(name), id); };
    const std::string m1 = mark("main PosQuery", r1).toStdString(), m2 = mark("main PosQuery", r2).toStdString();
    const std::string o1 = mark("main OtherQuery", r1).toStdString(), e2 = mark("other PosQuery", r2).toStdString();
    // The expected lists are sorted as the list's lines are.
    const QList<TStep> steps = {
        {pos, 1, true, m1},
        {pos, 2, true, m1 + "; " + m2},
        {other, 1, true, o1 + "; " + m1 + "; " + m2},
        {pos, 1, false, o1 + "; " + m2},
        {pos, 1, true, o1 + "; " + m1 + "; " + m2},
        {upper, 1, true, o1 + "; " + m1 + "; " + m2},      // the same query, named in another case
        {elsewhere, 2, true, o1 + "; " + m1 + "; " + m2 + "; " + e2},
        {upper, 2, false, o1 + "; " + m1 + "; " + e2},     // unmarks the same query's row
        {elsewhere, 2, false, o1 + "; " + m1},
        {other, 1, false, m1},
        {pos, 1, false, ""},
        {pos, 1, true, m1},
    };
    // Each step marks or unmarks one row and compares the whole table, so a stray or missing row
    // fails at the step that caused it.
    for (int i = 0; i < steps.size(); ++i) {
        const TStep &step = steps[i];
        MarkRow(step.query, step.recNo, step.marked);
        EXPECT_EQ(list(), step.expected) << "step " << i + 1;
    }
    EXPECT_EQ(m_sink.Count(), 0);
}

// A session closed and opened again, and a list made anew, take the next marks.
TEST_F(MarkMirrorTest, MarksGoOnAfterTheSessionIsOpenedAgain)
{
    QObject owner;
    TOraQuery *query = MakePosQuery(&owner, QStringLiteral("PosQuery"), QStringLiteral("1=1"));
    query->Open();
    MarkRow(query, 1, true);
    // Reconnecting gives a session whose list starts empty. Only the mark made after reconnecting
    // is counted.
    m_session->Disconnect();
    m_session->Connect();
    // The query is opened again on the new connection before the next mark.
    query->Open();
    const QString second = MarkRow(query, 2, true);
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), 1) << "a session's list is its own";
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery"), second), 1);
    MarkRow(query, 2, false);
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), 0);
    EXPECT_EQ(m_sink.Count(), 0);
}

// The list made anew in another shape takes the next mark; a mark the server
// refuses is shown as any server error and leaves the other marks as they were.
TEST_F(MarkMirrorTest, AMarkAfterTheListChangedIsWrittenOrShownAsRefused)
{
    QObject owner;
    TOraQuery *query = MakePosQuery(&owner, QStringLiteral("PosQuery"), QStringLiteral("1=1"));
    query->Open();
    const QString first = MarkRow(query, 1, true);
    // The temp table is dropped and made again with a key on service, name and row key. NAME_QUERY
    // is compared without case.
    m_session->Execute(QStringLiteral("DROP TABLE temp.X$ORDER_LINES_REPORT"), {});
    m_session->Execute(QStringLiteral("CREATE TEMP TABLE X$ORDER_LINES_REPORT (ROWID_QUERY TEXT NOT NULL, "
                                      "NAME_QUERY TEXT NOT NULL COLLATE NOCASE, GUID_SERVICE TEXT NOT NULL, "
                                      "PRIMARY KEY (GUID_SERVICE, NAME_QUERY, ROWID_QUERY)) WITHOUT ROWID"),
                       {});
    // The server refuses the first row from now on.
    const QByteArray refuse = QStringLiteral("CREATE TEMP TRIGGER REFUSE_FIRST BEFORE INSERT ON X$ORDER_LINES_REPORT "
                                             "WHEN NEW.ROWID_QUERY = '%1' BEGIN SELECT RAISE(ABORT, 'the first row is refused'); END")
                                  .arg(first)
                                  .toUtf8();
    // The trigger is installed through the SQLite handle directly. It aborts any insert of the
    // first row's key.
    ASSERT_EQ(sqlite3_exec(m_session->Handle(), refuse.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    // The first mark after the table was remade is written, and no box is shown.
    const QString second = MarkRow(query, 2, true);
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery"), second), 1);
    EXPECT_EQ(m_sink.Count(), 0);

    // Marking row 1 again hits the trigger. One error box shows the trigger's text, and the server
    // count stays at 1.
    MarkRow(query, 1, true);
    ASSERT_EQ(m_sink.Count(), 1);
    const QString text = m_sink.Last().Text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("uComFunctions.Set_ORDER_LINES_REPORT: Error execution TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT:\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("the first row is refused"))) << text.toStdString();
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), 1);
    // The same statement takes the next marks.
    MarkRow(query, 3, true);
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), 2);
    MarkRow(query, 2, false);
    EXPECT_EQ(ServerMarks(QStringLiteral("PosQuery")), 1);
    EXPECT_EQ(m_sink.Count(), 1);
}

} // namespace
