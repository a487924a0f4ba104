/*
 * Checks that no control text is clipped in the design form, the base dialog, the service main
 * window and a report window, running each check inside ForEachUserLanguage. Each test creates a
 * window, translates or shows it, calls ExpectNothingClipped, then frees it. The report window is
 * checked on both tab pages in each of the preview, save and e-mail modes. The fixture resets the
 * console state and the e-mail file list around every test, and builds a fake console host on the
 * fixture's session.
 */
#include "uDecoratedMainBaseForm1.h"
#include "uDesignForm.h"
#include "uDlgBaseForm.h"

#include "FakeConsoleHost.h"
#include "FormServerFixture.h"
#include "QuillorInterface.h"
#include "uFilesForEMail.h"
#include "uRcheckObjectsDM.h"

#include "OvxComponents/ReportSettings.h"
#include "Pelmora/Pelmora.h"
#include "vcl/ComCtrls.h"
#include "vcl/testing/WindowChecks.h"

namespace {

// Report table given to SetReportItems. The all-null row ends it, and the count of 2 passed there
// matches the two real entries.
const TReportDecl kReports[] = {
    {"{R1}", "Обороты по клиентам", "Обороты по клиентам за период"},
    {"{R2}", "Список карт клиента", "Список карт клиента"},
    {nullptr, nullptr, nullptr},
};

// Report window that adds its two reports during creation, so the report settings and tab pages
// exist by the time a test shows it.
class TCheckedReportWindow : public TDecoratedMainBaseForm_1 {
    Q_OBJECT
public:
    TCheckedReportWindow() : TDecoratedMainBaseForm_1(QStringLiteral("1"), nullptr, "{SERVICE}", "ICON1") {}

protected:
    void FormCreate(QObject *sender) override
    {
        // The base creation runs first, so the reports are added on top of what it sets up.
        TDecoratedMainBaseForm_1::FormCreate(sender);
        SetReportItems(kReports, 2, false);
    }
};

class WindowClipping : public FormServerTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the fake host below is built from m_session.
        FormServerTest::SetUp();
        ResetConsoleState();
        FinalizeFilesForEMail();
        SetRcheckServiceGUID(QStringLiteral("{8E1B7C52-0C55-4D8B-9E36-3C0A2D7B1F00}"));
        m_host = std::make_unique<TFakeConsoleHost>(m_session.get(), "QEL");
    }
    void TearDown() override
    {
        // The host built on the fixture's session is dropped before the console state is reset and
        // the base teardown runs.
        m_host.reset();
        ResetConsoleState();
        FormServerTest::TearDown();
    }
    std::unique_ptr<TFakeConsoleHost> m_host;
};

TEST_F(WindowClipping, DesignForm)
{
    ForEachUserLanguage([] {
        auto *form = CreateForm<TDesignForm>(nullptr);
        form->TranslateForm(); // as its first showing does
        ExpectNothingClipped(form);
        form->Free();
    });
}

TEST_F(WindowClipping, DialogBase)
{
    ForEachUserLanguage([this] {
        auto *dlg = Create<TDlgBaseForm>(nullptr, m_session.get(), QStringLiteral("QEL"), false, 0);
        dlg->Show();
        ExpectNothingClipped(dlg);
        dlg->Free();
    });
}

TEST_F(WindowClipping, ServiceMainWindow)
{
    ForEachUserLanguage([] {
        auto *form = Create<TMainBaseForm>(QStringLiteral("1"), nullptr, "{SERVICE}", "ICON1");
        form->Show();
        ExpectNothingClipped(form);
        form->Free();
    });
}

TEST_F(WindowClipping, ReportWindowInEveryMode)
{
    ForEachUserLanguage([] {
        auto *form = Create<TCheckedReportWindow>();
        form->SetEMailModeAllowed(true);
        form->Show();
        // Two pages times three modes gives six checks per language, because a change of page or
        // mode changes which controls are laid out.
        for (TTabSheet *page : {form->TabSheet1, form->TabSheet2}) {
            form->MainPageControl->SetActivePage(page);
            for (int mode : {rmdPreview, rmdSave, rmdByEmail}) {
                form->ReportSettings1->SetMode(mode);
                ExpectNothingClipped(form);
            }
        }
        form->Free();
    });
}

} // namespace

// The caption prefix of the list and the record count take the room of their
// text, whatever the text and language.
TEST_F(WindowClipping, ListCaptionAndRecordCountFitTheirText)
{
    ForEachUserLanguage([] {
        auto *form = Create<TCheckedReportWindow>();
        form->Show();
        // RusEng picks the Russian or the English text. A long prefix and a five-digit count must
        // both fit after the layout follows the new captions.
        form->sttxtTopPanelL->SetCaption(RusEng(QStringLiteral("Точки обслуживания, сгруппированные по районам: "),
                                                QStringLiteral("Points of service grouped by districts: ")));
        form->labRecCount->SetCaption(RusEng(QStringLiteral("Записей: 12345"), QStringLiteral("Records: 12345")));
        ExpectNothingClipped(form);
        form->Free();
    });
}

#include "WindowClippingTest.moc"
