// Every window of the outside libraries is readable in Russian and English:
// no caption, title or value is cut (the no-clipping check), in each state
// that shows other controls.

#include "Dastrel/Dastrel.h"
#include "Dastrel/EMailDialog.h"
#include "Dastrel/GridDialogs.h"
#include "OutsideLib.h"
#include "OvxComponents/Edits.h"
#include "OvxComponents/LocaleFormats.h"
#include "OvxComponents/ReportSettings.h"
#include "OvxComponents/ScrollDateTime.h"
#include "Pelmora/Pelmora.h"
#include "Trelby/Trelby.h"
#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "vcl/Classes.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"
#include "vcl/testing/InputLabelChecks.h"
#include "vcl/testing/WindowChecks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A modal hook that checks each dialog about to run and closes it.
class TCheckEveryDialog {
public:
    TCheckEveryDialog()
        : m_hook([this](TCustomForm &form) {
              ++Count;
              ExpectNothingClipped(&form);
              return mrCancel;
          })
    {
    }
    int Count = 0;

private:
    TModalHookScope m_hook;
};

TCustomForm *FindShownForm(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (TCustomForm *form = FormOfWidget(w); form && form->Name() == name && w->isVisible())
            return form;
    }
    return nullptr;
}

TEST(WindowReadability, ReportSettingsPanelInEveryModeAndStyle)
{
    ForEachUserLanguage([] {
        for (int mode : {rmdPreview, rmdSave, rmdByEmail}) {
            for (bool shortStyle : {false, true}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << (shortStyle ? ", short style" : ""));
                TForm form;
                form.SetName(QStringLiteral("ReportSettingsMode%1%2").arg(mode).arg(shortStyle ? QStringLiteral("Short") : QString()));
                auto *panel = new TReportSettings(&form, &form);
                panel->SetName(QStringLiteral("ReportSettings1"));
                panel->SetAlign(alClient);
                panel->SetMode(mode);
                panel->SetShortStyle(shortStyle);
                panel->EMailList()->Add(QStringLiteral("buh@example.com"));
                ExpectNothingClipped(&form);
            }
        }
    });
}

TEST(WindowReadability, ReportSettingsHidesAFolderEditWithItsButtonAndCaption)
{
    TForm form;
    auto *panel = new TReportSettings(&form, &form);
    const auto shown = [&](const char *name) { return FindChildAs<TControl>(panel, QString::fromLatin1(name))->Showing(); };
    form.Show();
    panel->SetMode(rmdSave);
    EXPECT_TRUE(shown("edSaveFolder") && shown("btnSaveFolder") && shown("lblSaveFolder"));
    EXPECT_FALSE(shown("edSendFolder") || shown("btnSendFolder") || shown("lblSendFolder"));
    panel->SetMode(rmdByEmail);
    EXPECT_FALSE(shown("edSaveFolder") || shown("btnSaveFolder") || shown("lblSaveFolder"));
    EXPECT_TRUE(shown("edEMailFolder") && shown("btnEMailFolder") && shown("lblEMailFolder"));
    const int fullHeight = panel->Height();
    panel->SetShortStyle(true);
    for (const char *name : {"btnSaveFolder", "btnSendFolder", "btnEMailFolder", "lblEMailFolder", "chkAutoPrint"})
        EXPECT_FALSE(shown(name)) << name << " in the short style";
    EXPECT_LT(panel->Height(), fullHeight) << "the short style is one row";
    int extra = 32;
    panel->OnCanReDeltaHeight = TEvent<QObject *, int &>(panel, [&](QObject *, int &delta) { delta = extra; });
    const int shortHeight = panel->Height();
    panel->RecalcHeight();
    EXPECT_EQ(panel->Height(), shortHeight + extra);
    form.Hide();
}

TEST(WindowReadability, ReportSettingsKeepsTheExtraHeightForTheHostsControls)
{
    ForEachUserLanguage([] {
        TForm form;
        form.SetName(QStringLiteral("ReportSettingsWithAddressKind"));
        form.SetClientSize(460, 400);
        auto *panel = new TReportSettings(&form, &form);
        panel->SetAlign(alTop);
        panel->OnCanReDeltaHeight = TEvent<QObject *, int &>(panel, [panel](QObject *, int &delta) {
            delta = panel->Mode() == rmdByEmail ? 32 : 0;
        });
        auto *addressKind = new TRadioGroup(&form, panel);
        addressKind->SetName(QStringLiteral("rdgrpEMail"));
        addressKind->SetItemsList({RusEng(QStringLiteral("Эл. адрес карты"), QStringLiteral("Card's e-mail")),
                                   RusEng(QStringLiteral("Эл. адрес клиента"), QStringLiteral("Client's e-mail"))});
        addressKind->SetColumns(2);
        addressKind->SetHeight(32);
        addressKind->SetAlign(alBottom);
        panel->RegisterModeControl(addressKind, rmdByEmail);
        panel->SetMode(rmdByEmail);
        // The host's control sits in the extra height, below the panel's rows.
        const QWidget *list = FindChildAs<TControl>(panel, QStringLiteral("cbEMailList"))->Widget();
        EXPECT_GE(addressKind->Top(), list->geometry().bottom());
        EXPECT_EQ(addressKind->Top() + addressKind->Height(), panel->ClientHeight());
        ExpectNothingClipped(&form);
    });
}

// The scroller as the report windows hold it: in the " Период " box of a
// right-aligned panel of 450 pixels, 63 high, with the format of the user's
// locale. Both dates with their seconds and every period word of the list
// must be readable; the panel is widened where the row needs it.
TEST(WindowReadability, DateRangeScrollerShowsTheSecondsAndEveryPeriod)
{
    ForEachUserLanguage([] {
        TForm form;
        form.SetName(QStringLiteral("ScrollDateTimeHost"));
        form.SetClientSize(600, 63);
        auto *panel = new TPanel(&form, &form);
        panel->SetAlign(alRight);
        panel->SetWidth(450);
        auto *box = new TGroupBox(&form, panel);
        box->SetAlign(alClient);
        box->SetCaption(RusEng(QStringLiteral(" Период "), QStringLiteral(" Period ")));
        auto *scroller = new TScrollDateTime(&form, box);
        scroller->SetAlign(alClient);
        scroller->SetFormat(GetLocaleDateTimeFormat());
        scroller->SetRange(QDateTime(QDate(2026, 12, 28), QTime(0, 0)), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
        ExpectNothingClipped(&form);
    });
}

TEST(WindowReadability, EditPanel)
{
    ForEachUserLanguage([] {
        TForm form;
        form.SetName(QStringLiteral("EditPanelHost"));
        form.SetClientSize(300, 40);
        auto *caption = new TLabel(&form, &form);
        caption->SetCaption(RusEng(QStringLiteral("Учитывать услуги"), QStringLiteral("Include services")));
        caption->SetBounds(4, 2, 260, 16);
        auto *panel = new TEditPanel(&form, &form);
        panel->SetBounds(4, 20, 260, 24);
        panel->SetEmptyText(RusEng(QStringLiteral("Все"), QStringLiteral("All")));
        caption->SetFocusControl(panel);
        ExpectNothingClipped(&form);
    });
}

// A picker is an input like any other: what names it is a caption drawn for
// it, never its own caption, which its list covers.
TEST(WindowReadability, APickerIsNamedOnlyByACaptionThatIsDrawn)
{
    TForm form;
    form.SetClientSize(300, 160);
    const auto picker = [&form](const char *name, int top) {
        auto *panel = new TEditPanel(&form, &form);
        panel->SetName(QLatin1String(name));
        panel->SetCaption(QStringLiteral("Учитывать услуги"));
        panel->SetBounds(4, top, 260, 24);
        return panel;
    };
    const auto label = [&form](const QString &text, int top) {
        auto *caption = new TLabel(&form, &form);
        caption->SetCaption(text);
        caption->SetBounds(4, top, 200, 16);
        return caption;
    };
    picker("edpOwnCaptionOnly", 4);
    label(QStringLiteral("Учитывать ТО"), 34)->SetFocusControl(picker("edpLabelled", 52));
    TLabel *hidden = label(QStringLiteral("Учитывать схемы"), 82);
    hidden->SetFocusControl(picker("edpHiddenLabel", 100));
    hidden->SetVisible(false);
    label(QStringLiteral("Учитывать карты"), 126);
    picker("edpAfterItsLabel", 130 + 14);
    form.Show();
    QApplication::processEvents();
    EXPECT_EQ(UnlabelledInputs(form.Widget()),
              (QStringList{QStringLiteral("edpOwnCaptionOnly: no label"), QStringLiteral("edpHiddenLabel: no label")}));
}

// The list of fixed addresses in e-mail mode is named by a caption of its
// own: the check box before it chooses the object's address instead.
TEST(WindowReadability, TheFixedAddressListHasItsCaption)
{
    ForEachUserLanguage([] {
        TForm form;
        auto *panel = new TReportSettings(&form, &form);
        panel->SetAlign(alClient);
        panel->SetMode(rmdByEmail);
        form.Show();
        auto *caption = FindChildAs<TLabel>(panel, QStringLiteral("lblEMailList"));
        ASSERT_NE(caption, nullptr);
        EXPECT_TRUE(caption->Showing());
        EXPECT_EQ(caption->FocusControl(), FindChildAs<TControl>(panel, QStringLiteral("cbEMailList")));
        EXPECT_EQ(caption->Caption(), ResStr(rstrAtFixedAddr));
        form.Hide();
    });
}

class DastrelWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
        ds.FieldDefs().Add(QStringLiteral("SUMMA"), ftFloat);
        ds.FieldDefs().Add(QStringLiteral("RCHECK"), ftString, 1);
        ds.CreateDataSet();
        LabelFields();
        ds.AppendRecord({QStringLiteral("Бензин АИ-95"), 125430.5, QStringLiteral("+")});
        ds.AppendRecord({QStringLiteral("Дизельное топливо"), 3.25, QStringLiteral("-")});
        ds.First();
    }
    // The labels and the grid's caption a window gives in the user's language.
    void LabelFields()
    {
        ds.FieldByName(QStringLiteral("NAME"))->SetDisplayLabel(RusEng(QStringLiteral("Название услуги"), QStringLiteral("Service name")));
        ds.FieldByName(QStringLiteral("SUMMA"))->SetDisplayLabel(RusEng(QStringLiteral("Сумма, руб"), QStringLiteral("Sum, rub.")));
    }
    static QString GridCaption() { return RusEng(QStringLiteral("Услуги"), QStringLiteral("Services")); }
    TClientDataSet ds;
    TRecordingMessageSink sink;
};

TEST_F(DastrelWindowTest, GridDialogs)
{
    ForEachUserLanguage([this] {
        TCheckEveryDialog check;
        LabelFields();
        _SortDBGridB(&ds, GridCaption());
        int fieldIndex = 0;
        _FindByDBGridExB(&ds, GridCaption(), fieldIndex);
        int filterState = 0;
        RunFilterDialog(&ds, filterState, GridCaption());
        EXPECT_EQ(check.Count, 3);
    });
}

TEST_F(DastrelWindowTest, SortDialogListsHaveCaptions)
{
    TModalHookScope hook([](TCustomForm &form) {
        for (const char *list : {"lbFields", "lbOrder"}) {
            bool captioned = false;
            for (QObject *o : form.findChildren<TCustomLabel *>())
                captioned = captioned || static_cast<TCustomLabel *>(o)->FocusControl() == FindChild(&form, QString::fromLatin1(list));
            EXPECT_TRUE(captioned) << list;
        }
        return mrCancel;
    });
    _SortDBGridB(&ds, QString());
}

TEST_F(DastrelWindowTest, GridOfTheData)
{
    ForEachUserLanguage([this] {
        LabelFields();
        TForm form;
        form.SetName(QStringLiteral("GridHost"));
        form.SetClientSize(500, 200);
        TDataSource source(&form);
        source.SetDataSet(&ds);
        auto *grid = new TDBGrid(&form, &form);
        grid->SetAlign(alClient);
        grid->SetDataSource(&source);
        ExpectNothingClipped(&form);
    });
}

TEST(WindowReadabilityDastrel, ProgressFileListWaitAndEMailWindows)
{
    ForEachUserLanguage([] {
        {
            TInterfacePtr<IProgress_001> progress;
            GetIProgressEx(progress, RusEng(QStringLiteral("Загрузка"), QStringLiteral("Loading")),
                           RusEng(QStringLiteral("Загрузка данных о транзакциях по картам..."),
                                  QStringLiteral("Loading the card transactions...")),
                           10, 5);
            TCustomForm *form = FindShownForm(QStringLiteral("DastrelProgressForm"));
            ASSERT_NE(form, nullptr);
            ExpectNothingClipped(form);
        }
        {
            TCheckEveryDialog check;
            TStringList list;
            list.Add(QStringLiteral("/tmp/reports/Отчет.xlsx"));
            ShowFileList1(&list, RusEng(QStringLiteral("Подготовлено к отправке"), QStringLiteral("Prepared for sending")));
            EXPECT_EQ(check.Count, 1);
        }
        {
            std::unique_ptr<QObject> wait(ShowGIFEx(RusEng(QStringLiteral("Отметка записей, подождите..."),
                                                           QStringLiteral("Marking the records, please wait...")),
                                                    -1, false));
            TCustomForm *form = FindShownForm(QStringLiteral("DastrelWaitForm"));
            ASSERT_NE(form, nullptr);
            ExpectNothingClipped(form);
        }
        {
            QTemporaryDir folder;
            QDir(folder.path()).mkpath(QStringLiteral("buh@example.com"));
            QFile file(QDir(folder.path()).filePath(QStringLiteral("buh@example.com/Отчет.xlsx")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            TCheckEveryDialog check;
            TSMTPConnectInfo connection;
            TEMailMessageComInfo common;
            TEMailMessageToInfo to;
            _DlgSendingFilesByEMail_A(folder.path(), 1, connection, common, to, true, false);
            EXPECT_EQ(check.Count, 1);
        }
    });
}

TEST(WindowReadabilityTrelby, OptionsDialog)
{
    QLibrary trelby(QDir(OutsideHostDir()).filePath(QLatin1String(TrelbyFileName)));
    ASSERT_TRUE(trelby.load()) << trelby.errorString().toStdString();
    auto dialog = reinterpret_cast<TrelbyCnfDebugOptionsExtProc>(trelby.resolve("_CnfDebugOptionsExt"));
    ASSERT_NE(dialog, nullptr);
    ForEachUserLanguage([&] {
        TCheckEveryDialog check;
        int code = 0;
        dialog(code);
        EXPECT_EQ(check.Count, 1);
    });
}

} // namespace
