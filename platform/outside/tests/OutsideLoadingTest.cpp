// Loading the outside libraries from the host executable's folder, as the
// deliverables do: present, absent, and Dastrel without one procedure.

#include "Dastrel/Dastrel.h"
#include "OutsideLib.h"
#include "OvxRes/OvxRes.h"
#include "Trelby/Trelby.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {


// A host folder of its own, with copies of the chosen libraries; the
// environment points the host folder there while the object lives.
class THostFolder {
public:
    // The build's host folder is read in the initialiser list, before the body points QEL_HOST_DIR
    // at the fresh temporary folder, so Put copies from the build and not from the empty folder.
    THostFolder()
        : m_previous(qgetenv("QEL_HOST_DIR")), m_buildHost(OutsideHostDir())
    {
        qputenv("QEL_HOST_DIR", m_dir.path().toLocal8Bit());
    }
    // The destructor body runs before the members are destroyed, so the variable is restored while
    // the folder still exists; an unset previous value and an empty one are both restored as
    // unset.
    ~THostFolder()
    {
        if (m_previous.isEmpty())
            qunsetenv("QEL_HOST_DIR");
        else
            qputenv("QEL_HOST_DIR", m_previous);
    }
    // Copies <build host folder>/<from> as <to>.
    void Put(const QString &from, const QString &to)
    {
        // The build's own host folder holds the libraries.
        const QDir build(m_buildHost);
        // A failed copy, such as a missing source or a target that already exists, fails the test
        // and names the source; ASSERT_TRUE leaves only Put, and the calling test goes on.
        ASSERT_TRUE(QFile::copy(build.filePath(from), m_dir.filePath(to))) << from.toStdString();
    }
    QString Path(const QString &name) const { return m_dir.filePath(name); }

private:
    // Declared first, so it exists before the constructor body reads its path; it is removed, with
    // its copies, when the object dies.
    QTemporaryDir m_dir;
    // Value of QEL_HOST_DIR before this object; empty when the variable was unset.
    QByteArray m_previous;
    QString m_buildHost;
};

// Each name must resolve to a non-null symbol once the library is loaded.
const char *const kDastrelProcedures[] = {"_SortDBGridB", "_FindByDBGridExB", "_FilterByDBGridD", "GridReport",
                                          "RunSelectGrid", "RunMySelect", "_DlgSendingFilesByEMail_A",
                                          "_RunMailSenderEx", "_RunMailSender", "ShowGIFEx", "RunSelectDS"};

TEST(DastrelLoading, PresentLibraryGivesEveryProcedureAndTheyWork)
{
    THostFolder host;
    // The copy keeps the real file name, so a lookup by that name alone can find it.
    host.Put(QStringLiteral("Dastrel.so"), QStringLiteral("Dastrel.so"));
    TOutsideLibrary lib;
    ASSERT_TRUE(lib.LoadFromHostDir(QLatin1String(DastrelFileName))) << lib.Error().toStdString();
    // The resolved path is expected inside the temporary host folder, not the build folder.
    EXPECT_EQ(lib.Path(), host.Path(QStringLiteral("Dastrel.so")));
    for (const char *name : kDastrelProcedures)
        EXPECT_NE(lib.Symbol(name), nullptr) << name;

    TClientDataSet ds;
    // One string column of width 1 with three rows, each holding a minus, gives RunSelectDS
    // something to mark.
    ds.FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
    ds.CreateDataSet();
    for (int i = 0; i < 3; ++i)
        ds.AppendRecord({QStringLiteral("-")});
    auto select = lib.Proc<DastrelRunSelectDSProc>("RunSelectDS");
    // With dsmCheckAll on RCHECK, every row's minus is expected to become a plus; the loop below
    // walks all rows from First to Eof.
    select(&ds, dsmCheckAll, QStringLiteral("RCHECK"), true);
    for (ds.First(); !ds.Eof(); ds.Next())
        EXPECT_EQ(ds.FieldByName(QStringLiteral("RCHECK"))->AsString(), QStringLiteral("+"));
}

TEST(DastrelLoading, AbsentLibraryIsReportedWithItsFullPath)
{
    // Nothing is put in the folder, so the load must fail.
    THostFolder host;
    TOutsideLibrary lib;
    EXPECT_FALSE(lib.LoadFromHostDir(QLatin1String(DastrelFileName)));
    EXPECT_FALSE(lib.IsLoaded());
    // The error must name the full path in the host folder, not only the bare file name.
    EXPECT_TRUE(lib.Error().contains(host.Path(QStringLiteral("Dastrel.so")))) << lib.Error().toStdString();
    // A library that failed to load answers null for any symbol.
    EXPECT_EQ(lib.Symbol("_SortDBGridB"), nullptr);
}

TEST(DastrelLoading, CopyWithoutOneProcedureLacksExactlyThatOne)
{
    THostFolder host;
    // A test build lacking _SortDBGridB is copied under the real name, so loading by name still
    // succeeds.
    host.Put(QStringLiteral(QEL_TEST_BIN_DIR "/DastrelNoSort.so"), QStringLiteral("Dastrel.so"));
    TOutsideLibrary lib;
    ASSERT_TRUE(lib.LoadFromHostDir(QLatin1String(DastrelFileName))) << lib.Error().toStdString();
    // Only the missing procedure is null; the others still resolve.
    EXPECT_EQ(lib.Symbol("_SortDBGridB"), nullptr);
    EXPECT_NE(lib.Symbol("_FindByDBGridExB"), nullptr);
    EXPECT_NE(lib.Symbol("RunSelectDS"), nullptr);
}

TEST(DastrelLoading, NeverByABareNameOrAnotherFolder)
{
    THostFolder host; // empty: a copy in the build folder must not be found
    TOutsideLibrary lib;
    // A bare file name is refused by Load, and LoadFromHostDir fails because the host folder is
    // empty.
    EXPECT_FALSE(lib.Load(QStringLiteral("Dastrel.so")));
    EXPECT_FALSE(lib.LoadFromHostDir(QStringLiteral("Dastrel.so")));
}

TEST(TrelbyLoading, AbsentMeansNoWithoutAnyMessage)
{
    THostFolder host;
    // The sink records every message shown while the scope lives; an absent Trelby must show none.
    TRecordingMessageSink sink;
    TMessageSinkScope scope(&sink);
    TOutsideLibrary lib;
    EXPECT_FALSE(lib.LoadFromHostDir(QLatin1String(TrelbyFileName)));
    EXPECT_EQ(sink.Count(), 0);
}

TEST(TrelbyLoading, PresentKeepsItsSwitchesAndAnswersTheDialog)
{
    THostFolder host;
    host.Put(QStringLiteral("Trelby.so"), QStringLiteral("Trelby.so"));
    TOutsideLibrary lib;
    ASSERT_TRUE(lib.LoadFromHostDir(QLatin1String(TrelbyFileName))) << lib.Error().toStdString();
    auto isEnable = lib.Proc<TrelbyIsEnableProc>("_TrelbyIsEnable");
    auto setEnable = lib.Proc<TrelbySetIsEnableProc>("_SetTrelbyIsEnable");
    auto isBefore = lib.Proc<TrelbyIsBeforeReportProc>("_TrelbyIsBeforeReport");
    auto setBefore = lib.Proc<TrelbySetIsBeforeReportProc>("_SetTrelbyIsBeforeReport");
    auto dialog = lib.Proc<TrelbyCnfDebugOptionsExtProc>("_CnfDebugOptionsExt");
    // A null pointer from any lookup stops the test before anything is called.
    ASSERT_TRUE(isEnable && setEnable && isBefore && setBefore && dialog);
    // A freshly loaded library starts disabled; both setters are then read back through their
    // getters.
    EXPECT_FALSE(isEnable());
    setEnable(true);
    setBefore(true);
    EXPECT_TRUE(isEnable());
    EXPECT_TRUE(isBefore());

    {
        // The hook runs while the dialog is modal: it clicks the named control on the form, and
        // the form's modal result becomes the dialog's outcome.
        TModalHookScope hook([](TCustomForm &form) {
            ClickButton(&form, QStringLiteral("btnSkip"));
            return form.ModalResult();
        });
        int code = 0;
        // Skip counts as success and writes trSkipReport into code.
        EXPECT_TRUE(dialog(code));
        EXPECT_EQ(code, trSkipReport);
    }
    {
        TModalHookScope hook([](TCustomForm &form) {
            // Clearing the check box and then cancelling must leave BeforeReport on, because
            // Cancel discards the dialog's changes.
            ClickButton(&form, QStringLiteral("chkBeforeReport")); // switched off in the dialog
            ClickButton(&form, QStringLiteral("btnCancel"));
            return form.ModalResult();
        });
        // Code starts at 5, so the expected 0 shows that the dialog wrote it.
        int code = 5;
        EXPECT_FALSE(dialog(code));
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(isBefore()) << "a cancelled dialog changes nothing";
    }
}

TEST(OvxResLoading, AbsentMeansNoImages)
{
    THostFolder host;
    TOutsideLibrary lib;
    EXPECT_FALSE(lib.LoadFromHostDir(QLatin1String(OvxResFileName)));
}

TEST(OvxResLoading, PresentDrawsEveryNumberedImage)
{
    THostFolder host;
    host.Put(QStringLiteral("OvxRes.so"), QStringLiteral("OvxRes.so"));
    TOutsideLibrary lib;
    ASSERT_TRUE(lib.LoadFromHostDir(QLatin1String(OvxResFileName))) << lib.Error().toStdString();
    auto image = lib.Proc<OvxResImageProc>("OvxResImage");
    ASSERT_NE(image, nullptr);
    // The numbers the library must draw; 54 is checked at the end as one it refuses.
    const int wanted[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 51, 52, 53, 55, 64, 65, 66,
                          101, 102, 103, 104, 105, 106, 107, 108, 109, 110};
    for (int n : wanted) {
        QImage img;
        // Each image is asked for at size 16 and must come back 16 by 16, with more than ten
        // pixels of non-zero alpha.
        ASSERT_TRUE(image(n, 16, img)) << n;
        EXPECT_EQ(img.size(), QSize(16, 16));
        int painted = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                painted += qAlpha(img.pixel(x, y)) > 0;
        EXPECT_GT(painted, 10) << "image " << n << " is blank";
    }
    QImage none;
    // An unknown number returns false and leaves the image null.
    EXPECT_FALSE(image(54, 16, none));
    EXPECT_TRUE(none.isNull());
}

} // namespace
