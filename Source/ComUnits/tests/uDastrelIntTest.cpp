/*
 * Tests uDastrelInt, which loads the Dastrel shared library from the host folder on first use and
 * calls its procedures, plus two small helpers, GridFieldTag and TStringObject. TOutsideHostFolder
 * points the host folder at a scratch directory. A test can then leave the library out, put a
 * non-library file in its place, or copy in a build without the sort procedure. TearDown calls
 * FinalizeDastrelInt so each test starts with nothing loaded, which the load-state checks depend
 * on.
 */
#include "uDastrelInt.h"

#include "CoreATestSupport.h"
#include "GridStub.h"
#include "OutsideHostFolder.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "rtl/Exception.h"
#include "vcl/Classes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(GridFieldTagTest, Table)
{
    struct Case {
        unsigned options;
        int tag;
    } const cases[] = {
        {0, 0},
        {gfoOption1 | gfoOption2 | gfoOption3, 0xFF},
        {gfoOption3, 0xFC},
        {gfoOption1, 0xF9},
        {gfoOption2, 0xFA},
        {gfoOption1 | gfoOption2, 0xFB},
        {gfoNone, 0},
        {gfoNone | gfoOption3, 0},
        {gfoNone | gfoOption1 | gfoOption2 | gfoOption3, 0},
    };
    // Any set of options that includes gfoNone gives tag 0; each other combination maps to its own
    // value.
    for (const Case &c : cases)
        EXPECT_EQ(GridFieldTag(c.options), c.tag) << "options " << c.options;
}

TEST(StringObjectTest, TravelsAsTheLinesObject)
{
    TStringList addresses;
    // The string travels in the list's object slot, and FromObject gets the same text back.
    addresses.AddObject(QStringLiteral("a@example.org"), TStringObject(QStringLiteral("r1.xlsx,r2.xlsx")).AsObject());
    EXPECT_EQ(TStringObject::FromObject(addresses.Objects(0)).Str, QStringLiteral("r1.xlsx,r2.xlsx"));
}

class DastrelIntTest : public ::testing::Test {
protected:
    void TearDown() override { uDastrelInt::FinalizeDastrelInt(); }

    // Three records with RCHECK 0. marked() sums RCHECK, so it counts the checked records.
    static std::unique_ptr<TClientDataSet> markedSet()
    {
        auto ds = std::make_unique<TClientDataSet>();
        ds->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        ds->FieldDefs().Add(QStringLiteral("RCHECK"), ftInteger);
        ds->CreateDataSet();
        for (int i = 1; i <= 3; ++i)
            ds->AppendRecord({i, 0});
        return ds;
    }
    static int marked(TDataSet *ds)
    {
        int count = 0;
        for (ds->First(); !ds->Eof(); ds->Next())
            count += ds->FieldByName(QStringLiteral("RCHECK"))->AsInteger();
        return count;
    }
};

TEST_F(DastrelIntTest, AbsentLibraryRaisesNamingTheFullPathAndNothingIsLoadedBefore)
{
    TOutsideHostFolder host;
    EXPECT_FALSE(uDastrelInt::IsLoaded());
    try {
        // The first call loads the library on demand. With no Dastrel.so, the error names the full
        // path, and the failed load leaves IsLoaded false.
        uDastrelInt::SortDBGridB(nullptr, QString());
        FAIL() << "no exception";
    } catch (const EDastrelLoadError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("uDastrelInt.LoadLib: \"%1\" library is not found")
                                   .arg(host.Path(QStringLiteral("Dastrel.so"))));
    }
    EXPECT_FALSE(uDastrelInt::IsLoaded());
}

TEST_F(DastrelIntTest, FileThatIsNoLibraryRaisesTheLoadersError)
{
    TOutsideHostFolder host;
    QFile file(host.Path(QStringLiteral("Dastrel.so")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();
    try {
        // A file that exists but is not a library fails with the loader's own message, not the
        // not-found text, and nothing stays loaded.
        uDastrelInt::LoadLib();
        FAIL() << "no exception";
    } catch (const EDastrelLoadError &e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_FALSE(e.message().contains(QStringLiteral("library is not found"))) << e.message().toStdString();
    }
    EXPECT_FALSE(uDastrelInt::IsLoaded());
}

// Loads a second copy of the library objects (the test copy without the sort
// procedure) beside the linked one: under AddressSanitizer run it with
// ASAN_OPTIONS=detect_odr_violation=0.
TEST_F(DastrelIntTest, MissingProcedureIsAnAssertionNamingIt)
{
    TOutsideHostFolder host;
    ASSERT_TRUE(host.Put(QStringLiteral(QEL_TEST_BIN_DIR "/DastrelNoSort.so"), QStringLiteral("Dastrel.so")));
    try {
        uDastrelInt::SortDBGridB(nullptr, QString());
        FAIL() << "no exception";
    } catch (const EAssertionFailed &e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("uDastrelInt: \"_SortDBGridB\" procedure not found in Dastrel.so")))
            << e.message().toStdString();
    }
    // The library itself did load, so IsLoaded stays true even though looking up the procedure
    // failed.
    EXPECT_TRUE(uDastrelInt::IsLoaded());
}

TEST_F(DastrelIntTest, LoadedOnceFromTheHostFolderAndCalled)
{
    // The build's host folder holds Dastrel.so (the copy the deliverables
    // also link, so no second copy of the library enters the process).
    auto ds = markedSet();
    uDastrelInt::RunSelectDS(ds.get(), dsmCheckAll, QStringLiteral("RCHECK"), true);
    EXPECT_EQ(marked(ds.get()), 3);
    // Later calls use the loaded library, whatever the host folder holds now.
    {
        TOutsideHostFolder empty;
        // Once loaded, the library stays in use; dsmInvert flips all three marks back to 0.
        uDastrelInt::RunSelectDS(ds.get(), dsmInvert, QStringLiteral("RCHECK"), true);
        EXPECT_EQ(marked(ds.get()), 0);
    }

    // The grid interface crosses into the library.
    TDataSource source;
    source.SetDataSet(ds.get());
    TDBGrid grid;
    grid.SetDataSource(&source);
    // TGridStub wraps the grid as IDBGrid, so the library reaches the dataset through the grid's
    // data source.
    TInterfacePtr<IDBGrid> intf(new TGridStub(&grid));
    uDastrelInt::RunSelectGrid(intf.get(), dsmCheckAll, QStringLiteral("RCHECK"), true);
    EXPECT_EQ(marked(ds.get()), 3);
}

} // namespace
