/*
 * Tests TMainBaseForm against a fake console host. They cover the handshake that gives the window
 * its session and schema, and the refusal of an old or foreign console. They check the message box
 * shown when the host answers the destroy notification, decimal formats, the command interface,
 * and the window freeing itself on close. SetUp and TearDown reset the shared console state around
 * each fake host, so every test starts from a fresh handshake.
 */
#include "uMainBaseForm.h"

#include "FakeConsoleHost.h"
#include "FormServerFixture.h"
#include "QuillorInterface.h"

#include "Pelmora/Pelmora.h"
#include "ora/OraPackage.h"
#include "vcl/Buttons.h"

namespace {

// Records the last NotifyService call and answers with Answer.
class TRecordingCallback : public THostCallback {
public:
    int NotifyService(void *reserved, const char *serviceId, int code) override
    {
        ++Calls;
        Reserved = reserved;
        ServiceId = QString::fromUtf8(serviceId);
        Code = code;
        return Answer;
    }
    int Answer = 0;
    int Calls = 0;
    // Starts non-null so that a test can see the host was passed null.
    void *Reserved = reinterpret_cast<void *>(1);
    QString ServiceId;
    int Code = 0;
};

class MainBaseFormTest : public FormServerTest {
protected:
    void SetUp() override
    {
        FormServerTest::SetUp();
        // Console state is reset before a host is made and again after it is dropped, so no
        // handshake carries over between tests.
        ResetConsoleState();
        m_host = std::make_unique<TFakeConsoleHost>(m_session.get(), "QEL");
    }
    void TearDown() override
    {
        m_host.reset();
        ResetConsoleState();
        FormServerTest::TearDown();
    }
    TMainBaseForm *Make(THostCallback *callback = nullptr)
    {
        // Arguments as the window gets them from the host: access mode "1", the callback, a
        // service ID and an icon name.
        return Create<TMainBaseForm>(QStringLiteral("1"), callback, "22334C9C-0ECB-4556-B1E9-114E8412406A", "ICON1");
    }
    std::unique_ptr<TFakeConsoleHost> m_host;
};

TEST_F(MainBaseFormTest, TakesSessionAndSchemaFromTheHandshake)
{
    auto *form = Make();
    EXPECT_EQ(form->GetSession(), m_session.get());
    EXPECT_EQ(form->GetShema(), QStringLiteral("QEL"));
    EXPECT_TRUE(form->HostCreated());
    EXPECT_EQ(form->ServiceId(), QStringLiteral("22334C9C-0ECB-4556-B1E9-114E8412406A"));
    EXPECT_EQ(form->OkBtn->Caption(), ResStr(rstrExit));
    EXPECT_EQ(ServiceFormCommandsOf(form), static_cast<IServiceFormCommands *>(form));
    auto *second = Make();
    EXPECT_EQ(m_host->Requests, 1) << "a second window reuses the handshake";
    second->Free();
    form->Free();
}

TEST_F(MainBaseFormTest, OldConsoleAndForeignHostAreRefusedWithTheirTexts)
{
    m_host->Info.FileVerInfo.FileVersion = QStringLiteral("10.0.0.0");
    try {
        Make();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TMainBaseForm.CheckConsole: ") + ResStr(rstrConsole)));
        EXPECT_TRUE(e.message().contains(QStringLiteral("10.0.0.0")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("4.0.1.0")));
    }
    // Reset so the next Make starts a new handshake rather than reusing the refused one.
    ResetConsoleState();
    m_host->Info.IsConsole = false;
    try {
        Make();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TMainBaseForm.CheckConsole: ") +
                                           RusEng(QStringLiteral("Проверка версии консоли"),
                                                  QStringLiteral("Check console version"))));
    }
}

TEST_F(MainBaseFormTest, NoHostWindowOrNoSessionRaisesBeforeAnyWindow)
{
    // Without any host the window fails to build; a host that accepts but carries no session fails
    // too.
    m_host.reset();
    EXPECT_THROW(Make(), Exception);
    ResetConsoleState();
    m_host = std::make_unique<TFakeConsoleHost>(nullptr, "QEL");
    m_host->Accept = true;
    EXPECT_THROW(Make(), Exception);
}

struct NotifyCase {
    const char *Name; // the case's name in the test list
    int Answer;
    const TResString *Text; // nullptr: no box
};

class NotifyTable : public MainBaseFormTest, public ::testing::WithParamInterface<NotifyCase> {};

TEST_P(NotifyTable, DestructionTellsTheHost)
{
    TRecordingCallback callback;
    callback.Answer = GetParam().Answer;
    auto *form = Make(&callback);
    form->SetCaption(QStringLiteral("Service X"));
    // Boxes shown during creation are dropped, so only the box from destruction is counted.
    m_sink.Clear();
    form->Free();
    EXPECT_EQ(callback.Calls, 1);
    // Destruction calls the host once, with a null reserved pointer, code 1 and the window's
    // service ID.
    EXPECT_EQ(callback.Reserved, nullptr);
    EXPECT_EQ(callback.Code, 1);
    EXPECT_EQ(callback.ServiceId, QStringLiteral("22334C9C-0ECB-4556-B1E9-114E8412406A"));
    if (!GetParam().Text) {
        EXPECT_EQ(m_sink.Count(), 0);
        return;
    }
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Caption, QStringLiteral("TMainBaseForm.Destroy"));
    // Answer 3 is checked against the Russian text of its resource, other answers against the
    // current language; the box also names the window's caption.
    EXPECT_TRUE(m_sink.Last().Text.endsWith(GetParam().Answer == 3 ? ResStrRu(*GetParam().Text)
                                                                   : ResStr(*GetParam().Text)));
    EXPECT_TRUE(m_sink.Last().Text.contains(QStringLiteral("Service X")));
}

// Each answer with the text its box must end with: 0 shows no box, 1 and 3 show their own texts,
// and 2 and -1 show the unknown-error text.
INSTANTIATE_TEST_SUITE_P(Answers, NotifyTable,
                         ::testing::Values(NotifyCase{"Answer0NoBox", 0, nullptr},
                                           NotifyCase{"Answer1ErrorOfLoading", 1, &rstrErrorOfLoading},
                                           NotifyCase{"Answer3NotFoundInRussian", 3, &rstr_stt_NotFound},
                                           NotifyCase{"Answer2UnknownError", 2, &rstrUnknownError},
                                           NotifyCase{"AnswerMinus1UnknownError", -1, &rstrUnknownError}),
                         [](const ::testing::TestParamInfo<NotifyCase> &info) { return std::string(info.param.Name); });

TEST_F(MainBaseFormTest, DigitsAndFormats)
{
    auto *form = Make();
    // The demo's quantities carry three decimals.
    EXPECT_EQ(form->GetDigitsAfterPointAmount(), 3);
    EXPECT_EQ(form->GetAmountFormat(), QStringLiteral("#,##0.000"));
    EXPECT_EQ(DigitsFormat(3), QStringLiteral("#,##0.000"));
    EXPECT_EQ(DigitsFormat(0), QStringLiteral("#,##0")) << "no digits give no decimals";
    // With the parameter package renamed to one that does not exist, the cost digits come out as
    // 2.
    form->PARAM_PACK->SetPackageName(QStringLiteral("QEL.NO_SUCH_PACK"));
    EXPECT_EQ(form->GetDigitsAfterPointCost(), 2);
    form->Free();
}

TEST_F(MainBaseFormTest, CommandsAndClosing)
{
    TRecordingCallback callback;
    auto *form = Make(&callback);
    IServiceFormCommands *commands = ServiceFormCommandsOf(form);
    ASSERT_NE(commands, nullptr);
    // One AddRef and two Releases leave the window alive, as the later calls on it show.
    commands->AddRef();
    commands->Release();
    commands->Release();
    commands->RefreshData();
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, QStringLiteral("TMainBaseForm.RefreshData!"));
    // The schema set through the interface is trimmed.
    commands->SetShema(QStringLiteral(" QEL "));
    EXPECT_EQ(form->GetShema(), QStringLiteral("QEL"));
    // The QPointer turns null once the window is deleted, which shows that the close freed it; the
    // host is told exactly once.
    QPointer<TMainBaseForm> alive(form);
    form->Show();
    form->Close();
    Application()->ProcessMessages();
    EXPECT_TRUE(alive.isNull()) << "a host-made window frees itself when closed";
    EXPECT_EQ(callback.Calls, 1);
}

} // namespace
