// Loading the service libraries of the host folder, their services, the
// access strings, and opening and closing service windows made by the frame.

#include "ConsoleHost.h"
#include "HostTestFolder.h"

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"

#include <QFileInfo>

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

const QString kPlainId = QStringLiteral("6A0C3F51-2B7E-4D0A-9C11-0E5F3D2A7B01");
const QString kPlain2Id = QStringLiteral("6A0C3F51-2B7E-4D0A-9C11-0E5F3D2A7B02");
const QString kPlainCaption = QStringLiteral("Проверочный сервис");

// Each test starts with a folder holding three test deliverables plus an unloadable file, and a
// recording sink catching every message box.
class ServiceLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Any message box raised during a test gets IDOK from the sink, and Broken.so holds plain
        // text, so loading that one file fails.
        m_sink.SetDefaultAnswer(IDOK);
        m_folder.Write(QStringLiteral("Broken.so"), "not a library");
    }

    TRecordingMessageSink m_sink;
    // Declared after m_sink so the sink exists when the scope takes its address, and the scope
    // ends before the sink is destroyed.
    TMessageSinkScope m_scope{&m_sink};
    THostTestFolder m_folder{{QStringLiteral("QelTestPlain.so"), QStringLiteral("QelTestPlain2.so"),
                              QStringLiteral("QelTestNoFrame.so")}};
};

// The exports of a test deliverable, looked up in a second reference to it.
class TFrameExports {
public:
    // RTLD_NOW resolves every symbol at once; when the host has already loaded the same file,
    // dlopen returns that loaded image, so calls through this reference share the host's state.
    explicit TFrameExports(const QString &file) : m_handle(dlopen(QFile::encodeName(file).constData(), RTLD_NOW))
    {
        EXPECT_NE(m_handle, nullptr) << dlerror();
    }
    ~TFrameExports()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    // Casts the symbol's address to the function type T; dlsym returns null for a missing name.
    template <typename T>
    T Get(const char *name) const
    {
        return reinterpret_cast<T>(dlsym(m_handle, name));
    }

private:
    void *m_handle;
};

} // namespace

// Only libraries exporting the frame are kept, in name order; Broken.so gives one error prefixed
// by its file name, while QelTestNoFrame.so is neither kept nor reported.
TEST_F(ServiceLibraryTest, KeepsTheLibrariesThatExportTheFrame)
{
    const TServiceLibraries libraries = LoadServiceLibraries(m_folder.Path());
    ASSERT_EQ(libraries.Libraries.size(), 2u);
    EXPECT_EQ(libraries.Libraries[0]->Name(), QStringLiteral("QelTestPlain"));
    EXPECT_EQ(libraries.Libraries[1]->Name(), QStringLiteral("QelTestPlain2"));
    ASSERT_EQ(libraries.Errors.size(), 1);
    EXPECT_TRUE(libraries.Errors.first().startsWith(QStringLiteral("Broken.so: TServiceLibrary.Load: ")));
    // Each listing line joins library name, service id and caption with two spaces.
    EXPECT_EQ(libraries.Listing(), (QStringList{QStringLiteral("QelTestPlain  %1  %2").arg(kPlainId, kPlainCaption),
                                                QStringLiteral("QelTestPlain2  %1  Second test service").arg(kPlain2Id)}));

    const THostService &plain = libraries.Libraries[0]->Services().at(0);
    EXPECT_EQ(plain.Description, kPlainCaption);
    EXPECT_EQ(plain.IconName, QStringLiteral("ICON1"));
    EXPECT_FALSE(plain.Icon.isNull());
    // The second library has no icon, and loading shows no message box.
    EXPECT_TRUE(libraries.Libraries[1]->Services().at(0).Icon.isNull());
    EXPECT_EQ(m_sink.Count(), 0);
}

// Lookup accepts the id in any case, the caption, or the library name with or without ".so"; text
// matching nothing yields null.
TEST_F(ServiceLibraryTest, FindsServicesByIdCaptionOrLibrary)
{
    const TServiceLibraries libraries = LoadServiceLibraries(m_folder.Path());
    const struct {
        QString Text;
        QString Id;
    } cases[] = {
        {kPlainId.toLower(), kPlainId},   {kPlainCaption, kPlainId}, {QStringLiteral("QelTestPlain2"), kPlain2Id},
        {QStringLiteral("QelTestPlain.so"), kPlainId}, {QStringLiteral("Qel_Pos"), QString()},
    };
    for (const auto &c : cases) {
        const TServiceLibrary *library = nullptr;
        const THostService *service = libraries.Find(c.Text, &library);
        EXPECT_EQ(service ? service->Id : QString(), c.Id) << c.Text.toStdString();
    }
}

// Each library answers for its own service and for the other's id; an [Access] entry in
// qel-console.ini then replaces "111" by "10" in the opened window's edtAccess, while kPlainId,
// having no entry, keeps "1".
TEST_F(ServiceLibraryTest, AccessStringFromTheAccessListOrTheIni)
{
    const TServiceLibraries libraries = LoadServiceLibraries(m_folder.Path());
    EXPECT_EQ(libraries.Libraries[0]->AccessString(kPlainId), QStringLiteral("1"));
    EXPECT_EQ(libraries.Libraries[1]->AccessString(kPlain2Id), QStringLiteral("111"));
    EXPECT_EQ(libraries.Libraries[1]->AccessString(kPlainId), QStringLiteral("1"));

    m_folder.Write(QStringLiteral("qel-console.ini"), QByteArray("[Access]\n") + kPlain2Id.toUtf8() + "=10\n");
    TConsoleHost host(m_folder.Settings(), m_folder.Path());
    TCustomForm *window = host.OpenService(kPlain2Id);
    EXPECT_EQ(FindChildAs<TEdit>(window, QStringLiteral("edtAccess"))->Text(), QStringLiteral("10"));
    window = host.OpenService(kPlainId);
    EXPECT_EQ(FindChildAs<TEdit>(window, QStringLiteral("edtAccess"))->Text(), QStringLiteral("1"));
}

// Opening by library name works, and windows come back hidden until shown.
TEST_F(ServiceLibraryTest, OpensWindowsOfTwoLibrariesEachWithItsHandshake)
{
    TConsoleHost host(m_folder.Settings(), m_folder.Path());
    TCustomForm *first = host.OpenService(QStringLiteral("QelTestPlain"));
    TCustomForm *second = host.OpenService(QStringLiteral("QelTestPlain2"));
    TCustomForm *again = host.OpenService(QStringLiteral("QelTestPlain"));
    EXPECT_EQ(first->Caption(), kPlainCaption);
    EXPECT_EQ(second->Caption(), QStringLiteral("Second test service"));
    EXPECT_FALSE(first->Visible());
    // One exchange per library: the second window of a library reuses it.
    EXPECT_EQ(host.Console().Requests(), 2);
    EXPECT_EQ(host.Console().Accepted(), 2);
    ASSERT_EQ(host.OpenServices().size(), 3u);

    // Closing frees the window, which notifies the host through its callback.
    again->Show();
    again->Close();
    // Pending messages are processed before checking, so the close has taken effect; entry 2 is
    // the third opening, and entry 0 keeps its window.
    Application()->ProcessMessages();
    EXPECT_TRUE(host.OpenServices()[2]->Window.isNull());
    EXPECT_FALSE(host.OpenServices()[0]->Window.isNull());
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join('\n').toStdString();
}

TEST_F(ServiceLibraryTest, UnknownServiceIsRefused)
{
    TConsoleHost host(m_folder.Settings(), m_folder.Path());
    // The refusal throws before any entry is added, so OpenServices stays empty.
    EXPECT_THROW(host.OpenService(QStringLiteral("Qel_Pos")), EServiceLibraryError);
    EXPECT_TRUE(host.OpenServices().empty());
}

TEST_F(ServiceLibraryTest, FrameLooksServicesUpWithoutCase)
{
    TConsoleHost host(m_folder.Settings(), m_folder.Path());
    TFrameExports exports(m_folder.FilePath(QStringLiteral("QelTestPlain.so")));
    // The list is a null-terminated array of C strings; this library lists exactly one id.
    const auto list = exports.Get<TGetServiceListFunc>(GetServiceListName)();
    ASSERT_NE(list[0], nullptr);
    EXPECT_EQ(QString::fromUtf8(list[0]), kPlainId);
    EXPECT_EQ(list[1], nullptr);

    // An unknown id: the error box, and the library's only service.
    TServiceAttribute attr;
    // The unknown id shows an error box with an empty caption naming the id, and attr is still
    // filled from the library's only service, whose description equals its caption.
    exports.Get<TGetServiceAttributeFunc>(GetServiceAttributeName)(&attr, "nothing");
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Icon, TMsgIcon::Error);
    EXPECT_EQ(m_sink.Last().Caption, QString());
    EXPECT_TRUE(m_sink.Last().Text.contains(QStringLiteral("nothing"))) << m_sink.Last().Text.toStdString();
    EXPECT_EQ(QString::fromUtf8(attr.Caption), kPlainCaption);
    EXPECT_EQ(QString::fromUtf8(attr.Description), kPlainCaption);
    EXPECT_EQ(QString::fromUtf8(attr.IconName), QStringLiteral("ICON1"));
    EXPECT_FALSE(attr.Icon.isNull());

    // An init call with an unknown id returns null and shows a second error box.
    THostServiceCallback callback(kPlainId, {});
    const auto init = exports.Get<TInitServiceFormFunc>(InitServiceFormName);
    EXPECT_EQ(init("nothing", QStringLiteral("1"), &callback), nullptr);
    EXPECT_EQ(m_sink.Count(), 2);

    // The id is accepted lowercased; freeing the window runs the callback, so Closed() turns true
    // with no new message box.
    TCustomForm *window = init(kPlainId.toLower().toUtf8().constData(), QStringLiteral("1"), &callback);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption(), kPlainCaption);
    window->Free();
    EXPECT_TRUE(callback.Closed());
    EXPECT_EQ(m_sink.Count(), 2);
}

// The service main window base: the console check passes on the console's
// version, the host's session and schema reach the window, the command
// interface answers, and the window's end notifies the host.
TEST(MainServiceWindow, OpensThroughTheConsole)
{
    TRecordingMessageSink sink;
    sink.SetDefaultAnswer(IDOK);
    TMessageSinkScope scope(&sink);
    // The folder holds only QelTestMain.so, so one library answers the console check.
    THostTestFolder folder({QStringLiteral("QelTestMain.so")});
    TConsoleHost host(folder.Settings(), folder.Path());
    TCustomForm *window = host.OpenService(QStringLiteral("QelTestMain"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption(), QStringLiteral("Главное окно"));
    EXPECT_EQ(host.Console().Accepted(), 1);
    window->Show();

    // EntryOf maps a window back to its host entry, whose Commands is the window's command
    // interface; RefreshData shows one message box with a fixed text.
    const TOpenService *entry = host.EntryOf(window);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->Commands);
    entry->Commands->RefreshData();
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, QStringLiteral("TMainBaseForm.RefreshData!"));

    // A second window of the library asks the host nothing.
    TCustomForm *second = host.OpenService(QStringLiteral("QelTestMain"));
    EXPECT_EQ(host.Console().Requests(), 1);
    // Freeing the second window leaves the first entry and its commands in place.
    second->Free();

    // After the close the entry keeps its place with a null window and released commands, and the
    // RefreshData box stays the only message.
    window->Close();
    Application()->ProcessMessages();
    EXPECT_TRUE(host.OpenServices()[0]->Window.isNull());
    EXPECT_FALSE(host.OpenServices()[0]->Commands);
    EXPECT_EQ(sink.Count(), 1) << sink.Texts().join('\n').toStdString();
}
