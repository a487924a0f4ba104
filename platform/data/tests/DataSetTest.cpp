#include "TestData.h"

#include "data/DataSource.h"
#include "rtl/FormatSettings.h"
#include "rtl/LongWork.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace {

TEST(DataSet, NavigatesWithEofBofAndRecNo)
{
    auto ds = MakeSample();
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->RecNo(), 1);
    QStringList seen;
    for (ds->First(); !ds->Eof(); ds->Next())
        seen.append(ds->FieldByName(QStringLiteral("id"))->AsString());
    EXPECT_EQ(seen, QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(ds->RecNo(), 5);
    ds->Prior();
    EXPECT_EQ(ds->RecNo(), 4);
    EXPECT_EQ(ds->MoveBy(-10), -3);
    EXPECT_TRUE(ds->Bof());
    ds->SetRecNo(3);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    ds->Last();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecordCount(), 5);

    TClientDataSet empty;
    empty.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    empty.CreateDataSet();
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.Eof() && empty.Bof());
    EXPECT_EQ(empty.RecNo(), 0);
}

// Names asked for before are remembered with their answer: the answers
// follow fields that are created, opened and destroyed after the question.
TEST(DataSet, FieldLookupFollowsFieldsThatComeAndGo)
{
    TClientDataSet ds;
    ds.SetName(QStringLiteral("DS"));
    ds.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    const QStringList spellings = {QStringLiteral("Extra"), QStringLiteral("EXTRA"), QStringLiteral(" extra ")};
    for (const QString &name : spellings)
        EXPECT_EQ(ds.FindField(name), nullptr) << name.toStdString();
    EXPECT_EQ(ds.FindField(QStringLiteral("id")), nullptr);

    auto *extra = new TField(&ds, QStringLiteral("EXTRA"), ftString, 10, fkCalculated);
    for (const QString &name : spellings)
        EXPECT_EQ(ds.FindField(name), extra) << name.toStdString();
    EXPECT_THROW(TField(&ds, QStringLiteral(" extra"), ftString, 10, fkCalculated), EDatabaseError);

    ds.CreateDataSet(); // the default field ID comes before the calculated one
    EXPECT_EQ(ds.FindField(QStringLiteral("id")), ds.Fields().at(0));
    EXPECT_EQ(ds.FindField(QStringLiteral("Extra")), extra);
    ds.Close();
    delete extra;
    for (const QString &name : spellings)
        EXPECT_EQ(ds.FindField(name), nullptr) << name.toStdString();
}

// Many names asked in turn, more than a window asks at a move, each again and
// again: every answer is the field of that name, also after the fields go
// with a close and a field of a name asked for in vain comes.
TEST(DataSet, ManyNamesAskedInTurnEachFindTheirOwnField)
{
    TClientDataSet ds;
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        names << QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
        ds.FieldDefs().Add(names.last(), ftInteger);
    }
    ds.CreateDataSet();
    const QStringList missing = {QStringLiteral("G00"), QStringLiteral("G01")};
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < names.size(); ++i) {
            EXPECT_EQ(ds.FindField(names[i]), ds.Fields().at(i)) << names[i].toStdString();
            EXPECT_EQ(ds.FindField(names[i].toLower()), ds.Fields().at(i)) << names[i].toStdString();
        }
        for (const QString &name : missing)
            EXPECT_EQ(ds.FindField(name), nullptr) << name.toStdString();
    }
    ds.Close();
    for (const QString &name : names)
        EXPECT_EQ(ds.FindField(name), nullptr) << name.toStdString();
    auto *late = new TField(&ds, QStringLiteral("G01"), ftString, 10, fkCalculated);
    EXPECT_EQ(ds.FindField(missing[1]), late);
    EXPECT_EQ(ds.FindField(missing[0]), nullptr);
    ds.CreateDataSet();
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(ds.FindField(names[i]), ds.Fields().at(i)) << names[i].toStdString();
    EXPECT_EQ(ds.FindField(missing[1]), late);
    ds.Close();
    delete late;
    EXPECT_EQ(ds.FindField(missing[1]), nullptr);
}

// Names match without case in every alphabet, names of plain letters and
// others alike, and a second name that differs only in case is refused; the
// fields made again on each opening answer to the same names.
TEST(DataSet, FieldNamesMatchWithoutCaseInEveryAlphabet)
{
    TClientDataSet ds;
    ds.SetName(QStringLiteral("DS"));
    const QStringList names = {QStringLiteral("Sum_1"), QStringLiteral("Сумма"), QStringLiteral("Œuvre"),
                               QStringLiteral("ÄPFEL")};
    for (const QString &name : names)
        ds.FieldDefs().Add(name, ftString, 10);
    for (int round = 0; round < 2; ++round) {
        ds.CreateDataSet();
        for (int i = 0; i < names.size(); ++i) {
            for (const QString &spelling : {names[i], names[i].toUpper(), names[i].toLower(), u' ' + names[i]})
                EXPECT_EQ(ds.FindField(spelling), ds.Fields().at(i)) << spelling.toStdString();
        }
        EXPECT_EQ(ds.FindField(QStringLiteral("Сумм")), nullptr);
        EXPECT_THROW(TField(&ds, QStringLiteral("сУММА"), ftString, 10, fkCalculated), EDatabaseError);
        EXPECT_THROW(TField(&ds, QStringLiteral("sum_1"), ftString, 10, fkCalculated), EDatabaseError);
        ds.Close();
    }
}

// A set opened again on the same definitions (a query opened once per object
// of a report) takes back the default fields of its last open when no one
// changed them; a changed field or other definitions give fields made anew.
TEST(DataSet, DefaultFieldsAsMadeAreTakenBackByAnOpenOnTheSameDefinitions)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 10);
    ds.CreateDataSet();
    TField *id = ds.Fields().at(0);
    const QPointer<TField> kept(id);
    ds.Close();
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(ds.FieldCount(), 0);
    EXPECT_EQ(ds.FindField(QStringLiteral("ID")), nullptr);

    ds.CreateDataSet();
    ASSERT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.Fields().at(0), id);
    EXPECT_EQ(ds.FindField(QStringLiteral("id")), id);
    EXPECT_EQ(id->FieldNo(), 1);
    ds.AppendRecord({7, QStringLiteral("seven and more")});
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), 7);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("seven and "));

    // Changed fields are not kept: the next open shows fields as made.
    using TChange = std::function<void(TField *)>;
    const std::vector<std::pair<const char *, TChange>> changes = {
        {"label", [](TField *f) { f->SetDisplayLabel(QStringLiteral("Имя")); }},
        {"hidden", [](TField *f) { f->SetVisible(false); }},
        {"format", [](TField *f) { f->SetDisplayFormat(QStringLiteral("0.00")); }},
        {"tag", [](TField *f) { f->SetTag(3); }},
        {"event", [](TField *f) { f->OnChange = TEvent<TField *>(f, [](TField *) {}); }},
    };
    for (const auto &[what, change] : changes) {
        const QPointer<TField> changed(ds.FieldByName(QStringLiteral("NAME")));
        change(changed);
        ds.Close();
        EXPECT_TRUE(changed.isNull()) << what;
        ds.CreateDataSet();
        const TField *name = ds.FieldByName(QStringLiteral("NAME"));
        EXPECT_EQ(name->DisplayLabel(), QStringLiteral("NAME")) << what;
        EXPECT_TRUE(name->Visible()) << what;
        EXPECT_TRUE(name->DisplayFormat().isEmpty()) << what;
        EXPECT_EQ(name->Tag(), 0) << what;
        EXPECT_FALSE(name->OnChange.Assigned()) << what;
    }

    // Other definitions: fields of those.
    ds.Close();
    ds.FieldDefs().Clear();
    ds.FieldDefs().Add(QStringLiteral("ID"), ftString, 5);
    ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 10);
    ds.CreateDataSet();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->DataType(), ftString);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->Size(), 5);
    ds.Close(); // the set goes with fields kept aside
}

TEST(DataSet, FieldsByNameTypesAndTexts)
{
    auto ds = MakeSample();
    EXPECT_EQ(ds->FieldCount(), 6);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("name")), ds->Fields().at(1));
    EXPECT_EQ(ds->FindField(QStringLiteral("nope")), nullptr);
    try {
        ds->FieldByName(QStringLiteral("NOPE"));
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QLatin1String("TClientDataSet.FieldByName: DS: Field 'NOPE' not found"));
    }
    TField *amount = ds->FieldByName(QStringLiteral("AMOUNT"));
    EXPECT_DOUBLE_EQ(amount->AsFloat(), 10.5);
    EXPECT_EQ(amount->AsInteger(), 10); // half to even, as Delphi rounds
    EXPECT_EQ(ds->FieldByName(QStringLiteral("FLAG"))->AsString(), QLatin1String("True"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("DATEOF"))->AsDateTime(), QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
    {
        TFormatSettingsScope russian(RussianFormatSettings());
        amount->SetDisplayFormat(QStringLiteral("#,##0.00"));
        EXPECT_EQ(amount->DisplayText(), QStringLiteral("10,50"));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("DATEOF"))->DisplayText(), QLatin1String("15.01.2024"));
        ds->FieldByName(QStringLiteral("DATEOF"))->SetDisplayFormat(QStringLiteral("d mmmm yyyy"));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("DATEOF"))->DisplayText(), QStringLiteral("15 января 2024"));
        ds->Edit();
        amount->SetAsString(QStringLiteral("1234,5"));
        EXPECT_EQ(amount->DisplayText(), QStringLiteral("1 234,50").replace(QLatin1Char(' '), RussianFormatSettings().ThousandSeparator));
        ds->Cancel();
    }
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->DisplayWidth(), 20);
    EXPECT_EQ(amount->DisplayLabel(), QLatin1String("AMOUNT"));

    // Text longer than the field is cut; null and empty text stay apart.
    TField *name = ds->FieldByName(QStringLiteral("NAME"));
    ds->Edit();
    name->SetAsString(QStringLiteral("12345678901234567890TAIL"));
    EXPECT_EQ(name->AsString(), QLatin1String("12345678901234567890"));
    name->SetAsString(QString(""));
    ds->Post();
    EXPECT_FALSE(name->IsNull());
    ds->Edit();
    name->Clear();
    ds->Post();
    EXPECT_TRUE(name->IsNull());

    ds->Edit();
    EXPECT_THROW(ds->FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("x1")), EConvertError);
    ds->Cancel();
    EXPECT_THROW(name->SetAsString(QStringLiteral("browse")), EDatabaseError);
}

TEST(DataSet, EditInsertAppendPostCancelDelete)
{
    auto ds = MakeSample();
    QStringList events;
    auto log = [&events](const char *name) {
        return TEvent<TDataSet *>(nullptr, [&events, name](TDataSet *) { events.append(QLatin1String(name)); },
                                  name);
    };
    ds->BeforePost = log("BeforePost");
    ds->AfterPost = log("AfterPost");
    ds->BeforeDelete = log("BeforeDelete");
    ds->AfterScroll = log("AfterScroll");

    ds->SetRecNo(2);
    ds->Insert();
    EXPECT_EQ(ds->State(), dsInsert);
    ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(10);
    ds->Post();
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"1", "10", "2", "3", "4", "5"}));
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(events, QStringList({"AfterScroll", "AfterScroll", "BeforePost", "AfterPost"}));

    ds->Append();
    ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(11);
    ds->Cancel();
    EXPECT_EQ(ds->RecordCount(), 6);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 10);

    ds->Edit();
    ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(12);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->OldValue().toInt(), 10);
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 10);

    ds->Delete();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    ds->Last();
    ds->Delete();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 4);
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"1", "2", "3", "4"}));

    // An untouched new record is dropped by scrolling, even with defaults from OnNewRecord.
    ds->OnNewRecord = TEvent<TDataSet *>(nullptr, [](TDataSet *set) {
        set->FieldByName(QStringLiteral("RCHECK"))->SetAsString(QStringLiteral("-"));
    });
    ds->Append();
    EXPECT_FALSE(ds->Modified());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("RCHECK"))->AsString(), QLatin1String("-"));
    ds->First();
    EXPECT_EQ(ds->RecordCount(), 4);
    ds->OnNewRecord = nullptr;

    // Scrolling posts a pending edit.
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("First"));
    ds->Next();
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(Column(*ds, "NAME").first(), QLatin1String("First"));
}

TEST(DataSet, RequiredFieldsAreCheckedOnPost)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("ID"), ftInteger, 0, true);
    ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 10);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("x"));
    try {
        ds.Post();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QLatin1String("TClientDataSet.Post: Field 'ID' must have a value"));
    }
    EXPECT_EQ(ds.State(), dsInsert);
    ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(DataSet, LocateAndLookup)
{
    auto ds = MakeSample();
    EXPECT_TRUE(ds->Locate(QStringLiteral("NAME"), QStringLiteral("alpha")));
    EXPECT_EQ(ds->RecNo(), 4);
    EXPECT_FALSE(ds->Locate(QStringLiteral("NAME"), QStringLiteral("ALPHA")));
    EXPECT_EQ(ds->RecNo(), 4); // a failed search does not move
    EXPECT_TRUE(ds->Locate(QStringLiteral("NAME"), QStringLiteral("ALPHA"), loCaseInsensitive));
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_TRUE(ds->Locate(QStringLiteral("name"), QStringLiteral("Gam"), loPartialKey));
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_FALSE(ds->Locate(QStringLiteral("NAME"), QStringLiteral("Gam")));
    EXPECT_TRUE(ds->Locate(QStringLiteral("NAME"), QStringLiteral("gAM"), loPartialKey | loCaseInsensitive));
    EXPECT_TRUE(ds->Locate(QStringLiteral("RCHECK;FLAG"), QVariantList{QStringLiteral("+"), false}));
    EXPECT_EQ(ds->RecNo(), 4);
    EXPECT_TRUE(ds->Locate(QStringLiteral("NAME"), QVariant()));
    EXPECT_EQ(ds->RecNo(), 5);
    EXPECT_TRUE(ds->Locate(QStringLiteral("ID"), QStringLiteral("2")));
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_THROW(ds->Locate(QStringLiteral("ID;NAME"), 1), EDatabaseError);

    ds->First();
    EXPECT_EQ(ds->Lookup(QStringLiteral("ID"), 3, QStringLiteral("NAME")).toString(), QLatin1String("Gamma"));
    EXPECT_EQ(ds->Lookup(QStringLiteral("ID"), 3, QStringLiteral("NAME;RCHECK")).toList(),
              QVariantList({QStringLiteral("Gamma"), QStringLiteral("-")}));
    EXPECT_TRUE(ds->Lookup(QStringLiteral("ID"), 99, QStringLiteral("NAME")).isNull());
    EXPECT_EQ(ds->RecNo(), 1);
}

TEST(DataSet, BookmarksSurviveEditsInsertsSortingAndFilters)
{
    auto ds = MakeSample();
    ds->SetRecNo(3);
    const TBookmark gamma = ds->GetBookmark();
    ds->First();
    ds->Insert();
    ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(0);
    ds->Post();
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Zero"));
    ds->Post();
    ds->SetIndexFieldNames(QStringLiteral("AMOUNT"));
    ds->SetFilter(QStringLiteral("ID > 1"));
    ds->SetFiltered(true);
    ASSERT_TRUE(ds->BookmarkValid(gamma));
    ds->GotoBookmark(gamma);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QLatin1String("Gamma"));
    EXPECT_EQ(ds->RecNo(), 2); // ID 5 (amount 0) comes first

    // Filtered out: not valid while hidden.
    ds->SetFilter(QStringLiteral("ID > 3"));
    EXPECT_FALSE(ds->BookmarkValid(gamma));
    EXPECT_THROW(ds->GotoBookmark(gamma), EDatabaseError);
    ds->SetFiltered(false);
    ds->GotoBookmark(gamma);
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(gamma));
    TBookmark none;
    EXPECT_FALSE(ds->BookmarkValid(none));
    TBookmark other = ds->GetBookmark();
    ds->FreeBookmark(other);
    EXPECT_TRUE(other.IsNull());
    ds->EmptyDataSet();
    EXPECT_TRUE(ds->IsEmpty());
}

TEST(DataSet, DisableControlsNestsAndSilencesDataSources)
{
    auto ds = MakeSample();
    TDataSource source;
    source.SetDataSet(ds.get());
    int changes = 0;
    source.OnDataChange = TEvent<QObject *, TField *>(nullptr, [&changes](QObject *, TField *) { ++changes; });
    ds->DisableControls();
    ds->DisableControls();
    EXPECT_TRUE(ds->ControlsDisabled());
    for (ds->First(); !ds->Eof(); ds->Next()) {
    }
    ds->EnableControls();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(ds->ControlsDisabled());
    ds->EnableControls();
    EXPECT_FALSE(ds->ControlsDisabled());
    EXPECT_EQ(changes, 1);
    ds->First();
    EXPECT_EQ(changes, 2);
}

TEST(DataSet, CalculatedAndLookupFields)
{
    TClientDataSet names;
    names.FieldDefs().Add(QStringLiteral("CODE"), ftInteger);
    names.FieldDefs().Add(QStringLiteral("TITLE"), ftString, 10);
    names.CreateDataSet();
    names.AppendRecord({1, QStringLiteral("one")});
    names.AppendRecord({2, QStringLiteral("two")});

    TClientDataSet ds;
    ds.AddField(QStringLiteral("ID"), ftInteger);
    ds.AddField(QStringLiteral("CODE"), ftInteger);
    TField *caption = ds.AddField(QStringLiteral("Caption"), ftString, 30, fkCalculated);
    TField *title = ds.AddField(QStringLiteral("Title"), ftString, 10, fkLookup);
    title->SetLookupDataSet(&names);
    title->SetKeyFields(QStringLiteral("CODE"));
    title->SetLookupKeyFields(QStringLiteral("CODE"));
    title->SetLookupResultField(QStringLiteral("TITLE"));
    ds.OnCalcFields = TEvent<TDataSet *>(nullptr, [](TDataSet *set) {
        set->FieldByName(QStringLiteral("Caption"))
            ->SetAsString(QStringLiteral("[%1]").arg(set->FieldByName(QStringLiteral("ID"))->AsInteger()));
    });
    ds.CreateDataSet();
    EXPECT_EQ(ds.FieldDefs().Count(), 2);
    ds.AppendRecord({7, 2});
    EXPECT_EQ(caption->AsString(), QLatin1String("[7]"));
    EXPECT_EQ(title->AsString(), QLatin1String("two"));
    EXPECT_TRUE(caption->Calculated());
    ds.SetFilter(QStringLiteral("Caption = '[7]'"));
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(DataSet, FieldDefinitionsCanBeRebuiltAndRecordsSurviveClose)
{
    auto ds = MakeSample();
    ds->Close();
    EXPECT_EQ(ds->FieldCount(), 0);
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 5);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QLatin1String("Alpha"));

    ds->Close();
    ds->FieldDefs().Clear();
    ds->FieldDefs().Add(QStringLiteral("CODE"), ftString, 5);
    ds->CreateDataSet();
    EXPECT_EQ(ds->FieldCount(), 1);
    EXPECT_TRUE(ds->IsEmpty());

    TClientDataSet never;
    never.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    EXPECT_THROW(never.Open(), EDatabaseError);
}

// A data set that brings its rows from elsewhere, the way a query does.
class SourceDataSet : public TDataSet {
public:
    QList<QVariantList> rows;
    QStringList log;
    bool refusePost = false;

    void FetchMore(const QVariantList &row)
    {
        AppendRecordValues(row);
        FetchedMore();
    }

protected:
    void InternalInitFieldDefs() override
    {
        FieldDefs().Clear();
        FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        FieldDefs().Add(QStringLiteral("NAME"), ftString, 10);
    }
    void InternalOpen() override
    {
        for (const QVariantList &row : std::as_const(rows))
            AppendRecordValues(row);
    }
    void InternalPost(bool inserting) override
    {
        log.append(QStringLiteral("%1 %2").arg(inserting ? "insert" : "update", FieldByName("NAME")->AsString()));
        if (refusePost)
            throw EDatabaseError(QStringLiteral("refused"));
    }
    void InternalDelete() override { log.append(QStringLiteral("delete %1").arg(FieldByName("ID")->AsInteger())); }
    void InternalRefresh() override
    {
        ClearRecords();
        InternalOpen();
    }
};

TEST(DataSet, SubclassSuppliesRowsThroughHooks)
{
    SourceDataSet ds;
    ds.rows = {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}};
    int fetched = 0;
    ds.AfterFetch = TEvent<TDataSet *>(nullptr, [&fetched](TDataSet *) { ++fetched; });
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.FetchMore({3, QStringLiteral("c")});
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(fetched, 1);

    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("A"));
    ds.Post();
    ds.refusePost = true;
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("X"));
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QLatin1String("A"));
    ds.Delete();
    EXPECT_EQ(ds.log, QStringList({"update A", "update X", "delete 1"}));

    ds.Close();
    ds.rows = {{9, QStringLiteral("z")}};
    ds.Open();
    EXPECT_EQ(Column(ds, "ID"), QStringList({"9"}));

    // Refresh fetches the rows again and keeps the position by number.
    ds.rows = {{7, QStringLiteral("x")}, {8, QStringLiteral("y")}, {9, QStringLiteral("z")}};
    ds.Refresh();
    EXPECT_EQ(Column(ds, "ID"), QStringList({"7", "8", "9"}));
    ds.Last();
    ds.rows = {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}};
    ds.Refresh();
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
}

// A rewritten column changes every record, the filtered-out ones too, without
// edits, posts or field events; the order and the filter follow the new
// values, the current record stays, the data sources hear one change.
TEST(DataSet, RewriteColumnChangesEveryRecordInOneChange)
{
    auto ds = MakeSample();
    TField *mark = ds->FieldByName(QStringLiteral("RCHECK"));
    ds->SetIndexFieldNames(QStringLiteral("RCHECK;ID"));
    ds->SetFilter(QStringLiteral("ID <> 5"));
    ds->SetFiltered(true);
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"1", "4", "2", "3"}));
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 2));
    int posts = 0, changes = 0, events = 0;
    ds->AfterPost = TEvent<TDataSet *>(nullptr, [&](TDataSet *) { ++posts; });
    mark->OnChange = TEvent<TField *>(nullptr, [&](TField *) { ++changes; });
    QObject::connect(ds.get(), &TDataSet::dataEvent, [&](TDataEvent event, TField *) { events += event == deDataSetChange; });
    ds->RewriteColumn(mark, [](const QVariant &value) {
        return QVariant(value.toString() == QLatin1String("+") ? QStringLiteral("-") : QStringLiteral("+"));
    });
    EXPECT_EQ(Column(*ds, "RCHECK"), QStringList({"+", "+", "-", "-"}));
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"2", "3", "1", "4"}));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_EQ(posts + changes, 0);
    EXPECT_EQ(events, 1);
    ds->SetFiltered(false);
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 5));
    EXPECT_EQ(mark->AsString(), QLatin1String("+"));
    EXPECT_THROW(ds->RewriteColumn(nullptr, [](const QVariant &value) { return value; }), EDatabaseError);
}

// A value written into the current record is an edit, the field's write and a
// post, whatever handlers the set has: the data sources hear the same events
// in the same order as for an explicit edit and post, and a handler added to
// the set later changes none of them.
TEST(DataSet, WriteCurrentValueIsAnEditAndAPostWhateverTheHandlers)
{
    struct TCase {
        const char *name;
        std::function<void(TClientDataSet &, int &)> arrange;
    };
    const std::vector<TCase> cases = {
        {"no handler", [](TClientDataSet &, int &) {}},
        {"post handler", [](TClientDataSet &ds, int &calls) {
             ds.AfterPost = TEvent<TDataSet *>(nullptr, [&calls](TDataSet *) { ++calls; });
         }},
        {"edit handler", [](TClientDataSet &ds, int &calls) {
             ds.BeforeEdit = TEvent<TDataSet *>(nullptr, [&calls](TDataSet *) { ++calls; });
         }},
        {"field change handler", [](TClientDataSet &ds, int &calls) {
             ds.FieldByName(QStringLiteral("RCHECK"))->OnChange = TEvent<TField *>(nullptr, [&calls](TField *) { ++calls; });
         }},
    };
    // What the data sources of a set hear from `write`.
    const auto heardFrom = [](TClientDataSet &ds, const std::function<void()> &write) {
        TDataSource source;
        source.SetDataSet(&ds);
        QStringList heard;
        QObject::connect(&source, &TDataSource::dataEvent, [&](TDataEvent event, TField *field) {
            heard << QStringLiteral("%1:%2").arg(int(event)).arg(field ? field->FieldName() : QString());
        });
        write();
        return heard;
    };
    auto posted = MakeSample();
    posted->SetRecNo(2);
    const QStringList editAndPost = heardFrom(*posted, [&] {
        posted->Edit();
        posted->FieldByName(QStringLiteral("RCHECK"))->SetAsString(QStringLiteral("+"));
        posted->Post();
    });
    ASSERT_GT(editAndPost.size(), 1);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = MakeSample();
        ds->SetRecNo(2);
        int calls = 0;
        c.arrange(*ds, calls);
        const QStringList heard = heardFrom(*ds, [&] {
            ASSERT_TRUE(ds->WriteCurrentValue(ds->FieldByName(QStringLiteral("RCHECK")), QStringLiteral("+")));
        });
        EXPECT_EQ(heard, editAndPost);
        EXPECT_EQ(Column(*ds, "RCHECK"), Column(*posted, "RCHECK"));
        EXPECT_EQ(ds->State(), dsBrowse);
        EXPECT_EQ(ds->RecNo(), 2);
        EXPECT_EQ(calls, c.name == std::string("no handler") ? 0 : 1);
    }
}

// A refused value cancels the edit: the record keeps its old value, the set
// is browsing, the refusal is raised. A set that is not browsing, or has no
// current record, is written nothing.
TEST(DataSet, WriteCurrentValueRefusedOrOutOfPlaceWritesNothing)
{
    auto ds = MakeSample();
    ds->SetRecNo(2);
    TField *mark = ds->FieldByName(QStringLiteral("RCHECK"));
    mark->OnValidate = TEvent<TField *>(nullptr, [](TField *) { throw EDatabaseError(QStringLiteral("no")); });
    EXPECT_THROW(ds->WriteCurrentValue(mark, QStringLiteral("+")), EDatabaseError);
    EXPECT_EQ(mark->AsString(), QLatin1String("-"));
    EXPECT_EQ(ds->State(), dsBrowse);

    mark->OnValidate = TEvent<TField *>();
    ds->Edit();
    EXPECT_FALSE(ds->WriteCurrentValue(mark, QStringLiteral("+")));
    ds->Cancel();
    ds->SetFilter(QStringLiteral("ID = 99"));
    ds->SetFiltered(true);
    EXPECT_FALSE(ds->WriteCurrentValue(mark, QStringLiteral("+")));
    ds->SetFiltered(false);
    EXPECT_EQ(Column(*ds, "RCHECK"), QStringList({"+", "-", "-", "+", "-"}));
}

// A record that leaves the filter with its new value leaves the rows shown,
// as after a post.
TEST(DataSet, WriteCurrentValueOutOfTheFilterChangesTheRows)
{
    auto ds = MakeSample();
    ds->SetFilter(QStringLiteral("RCHECK = '+'"));
    ds->SetFiltered(true);
    ASSERT_EQ(Column(*ds, "ID"), QStringList({"1", "4"}));
    ds->SetRecNo(2);
    int rowsChanged = 0;
    QObject::connect(ds.get(), &TDataSet::dataEvent, [&](TDataEvent event, TField *) { rowsChanged += event == deDataSetChange; });
    ASSERT_TRUE(ds->WriteCurrentValue(ds->FieldByName(QStringLiteral("RCHECK")), QStringLiteral("-")));
    EXPECT_EQ(rowsChanged, 1);
    EXPECT_EQ(Column(*ds, "ID"), QStringList({"1"}));
    ds->SetFiltered(false);
    EXPECT_EQ(Column(*ds, "RCHECK"), QStringList({"+", "-", "-", "-", "-"}));
}

} // namespace

// Records posted one by one are long work too: a fill of a few thousand beats
// several times, so that the windows repaint meanwhile.
TEST(DataSet, AFillOfSomeThousandRecordsBeats)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    ds.CreateDataSet();
    int beats = 0;
    const TLongWorkBeat kept = SetLongWorkBeat([&] { ++beats; });
    for (int i = 0; i < 3000; ++i)
        ds.AppendRecord({i, QStringLiteral("card")});
    SetLongWorkBeat(kept);
    EXPECT_EQ(ds.RecordCount(), 3000);
    EXPECT_GE(beats, 2);
}

namespace {

// The stored values a walk reads are the field's own values: numbers, texts
// and the day of dates and moments as the field reads them, null as null;
// kinds kept otherwise, and a record being edited, answer through the field.
TEST(DataSet, StoredValuesAreTheFieldsValues)
{
    using TKind = TDataSet::TStoredValue::TKind;
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("I"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("L"), ftLargeint);
    ds.FieldDefs().Add(QStringLiteral("F"), ftFloat);
    ds.FieldDefs().Add(QStringLiteral("C"), ftCurrency);
    ds.FieldDefs().Add(QStringLiteral("S"), ftString, 5);
    ds.FieldDefs().Add(QStringLiteral("D"), ftDate);
    ds.FieldDefs().Add(QStringLiteral("T"), ftDateTime);
    ds.FieldDefs().Add(QStringLiteral("B"), ftBoolean);
    ds.CreateDataSet();
    const QDateTime moment(QDate(2026, 11, 3), QTime(23, 59, 59));
    ds.AppendRecord({-7, qlonglong(1) << 40, 2.5, 12.345, QStringLiteral("Ёлка и ель"), QDate(1, 1, 1), moment, true});
    ds.AppendRecord({QVariant(), QVariant(), QVariant(), QVariant(), QString(), QVariant(),
                     QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC), QVariant()});
    for (ds.First(); !ds.Eof(); ds.Next()) {
        SCOPED_TRACE(ds.RecNo());
        for (TField *field : ds.Fields()) {
            SCOPED_TRACE(field->FieldName().toStdString());
            const TDataSet::TStoredValue value = ds.StoredValue(field);
            if (field->IsNull()) {
                EXPECT_EQ(value.Kind, TKind::Null);
                continue;
            }
            switch (field->DataType()) {
            case ftInteger:
            case ftLargeint:
                ASSERT_EQ(value.Kind, TKind::Integer);
                EXPECT_EQ(value.Integer, field->AsLargeInt());
                break;
            case ftFloat:
            case ftCurrency:
                ASSERT_EQ(value.Kind, TKind::Float);
                EXPECT_EQ(value.Float, field->AsFloat());
                break;
            case ftString:
                ASSERT_EQ(value.Kind, TKind::Text);
                EXPECT_EQ(value.Text, field->AsString());
                break;
            case ftDate:
            case ftDateTime:
                ASSERT_EQ(value.Kind, TKind::JulianDay);
                EXPECT_EQ(value.Integer, field->AsDateTime().date().toJulianDay());
                break;
            default:
                EXPECT_EQ(value.Kind, TKind::Other);
                break;
            }
        }
    }
    ds.First();
    ds.Edit();
    EXPECT_EQ(ds.StoredValue(ds.FieldByName(QStringLiteral("I"))).Kind, TKind::Other);
    ds.Cancel();
    EXPECT_EQ(ds.StoredValue(ds.FieldByName(QStringLiteral("I"))).Kind, TKind::Integer);
}

// A stored text is a string of its own: it stays what it was when the set
// goes on writing (texts that make the store move its characters), as a value
// read through the field does.
TEST(DataSet, AStoredTextOutlivesTheWritesAfterIt)
{
    auto ds = MakeSample();
    const TDataSet::TStoredValue stored = ds->StoredValue(ds->FieldByName(QStringLiteral("NAME")));
    ASSERT_EQ(stored.Kind, TDataSet::TStoredValue::TKind::Text);
    for (int i = 0; i < 200; ++i)
        ds->AppendRecord({100 + i, QStringLiteral("Name %1").arg(i), 1.0, QDate(2024, 1, 1), false, QStringLiteral("-")});
    EXPECT_EQ(stored.Text, QStringLiteral("Alpha"));
}

} // namespace
