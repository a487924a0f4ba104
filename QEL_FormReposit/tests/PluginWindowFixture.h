#pragma once
// A plug-in's main window on the demo database: the demo server fixture, the
// console state and the e-mail files reset around each test, the window's
// service for the objects module, a fake console host, a parameters module
// holding the server constants, and a modal hook that hands every dialog to
// Dialog() (by default m_dialog when set, otherwise OK).
// The window tests of every plug-in and of the regional window derive from it.

#include "FakeConsoleHost.h"
#include "FormServerFixture.h"
#include "ParamsOnlyDM.h"
#include "QuillorInterface.h"
#include "uFilesForEMail.h"
#include "uDecoratedMainBaseForm1.h"
#include "uRcheckObjectsDM.h"

#include "vcl/Dialogs.h"
#include "xls/ExcelHooks.h"
#include "xls/Workbook.h"
#include "xls/Worksheet.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <functional>
#include <memory>

class PluginWindowFixture : public FormServerTest {
protected:
    // serviceGuid: the window's service, in braces.
    explicit PluginWindowFixture(QString serviceGuid) : m_serviceGuid(std::move(serviceGuid)) {}

    void SetUp() override
    {
        FormServerTest::SetUp();
        ResetConsoleState();
        FinalizeFilesForEMail();
        SetRcheckServiceGUID(m_serviceGuid);
        m_host = std::make_unique<TFakeConsoleHost>(m_session.get(), "QEL");
        m_params = IParamDMPtr(new TParamsOnlyDM);
        AddServerConstants(Params());
        m_previousHook = SetGetIntParamDMHook([this](IParamDMPtr &module, TOraSession *, const QString &) {
            module = m_params;
            return true;
        });
        m_modal = std::make_unique<TModalHookScope>([this](TCustomForm &form) { return Dialog(form); });
    }
    void TearDown() override
    {
        m_modal.reset();
        m_host.reset();
        SetGetIntParamDMHook(m_previousHook);
        ResetConsoleState();
        FinalizeFilesForEMail();
        FormServerTest::TearDown();
    }

    // The answer to a dialog shown modally.
    virtual TModalResult Dialog(TCustomForm &form) { return m_dialog ? m_dialog(form) : mrOk; }

    // The cells A to H of the workbook the window's grid report shows for `grid`
    // (rows 1 to `lastRow`, or every row when it is 0); empty when none is shown.
    template <typename Window>
    static QStringList GridReportCells(Window *window, TDBGrid *grid, int lastRow = 0)
    {
        QStringList cells;
        QString shown;
        const TShowWorkbookHook previous = SetShowWorkbookHook([&shown](const QString &file) { shown = file; });
        window->SetActiveControl(grid);
        window->GridReport();
        SetShowWorkbookHook(previous);
        if (shown.isEmpty())
            return cells;
        std::unique_ptr<TWorkbook> book = TWorkbook::Load(shown);
        TWorksheet *sheet = book->Sheet(0);
        const int rows = lastRow > 0 ? lastRow : sheet->RowCount();
        for (int row = 1; row <= rows; ++row)
            for (int col = 1; col <= 8; ++col)
                cells << sheet->Value(row, col).toString();
        QFile::remove(shown);
        return cells;
    }

    // On a window's first view the parameter page shown is the selected
    // report's, with the report's options, and the label over the report list
    // names the page of objects the reports run over, in quotes.
    static void ExpectPagesFollowTheSelectedReport(TDecoratedMainBaseForm_1 *window, TPageControl *objectPages)
    {
        const int index = window->RepItemBox->ItemIndex();
        ASSERT_GE(index, 0);
        const TReportObject *report = window->ReportObject(index);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(window->ParamPages()->ActivePageIndex(), report->PageIndex) << "report " << index;
        // A page whose options fill a box names the report on it.
        if (TGroupBox *box = window->GetItemBox(window->ParamPages()->ActivePage())) {
            EXPECT_EQ(box->Caption().trimmed(), report->DisplayCaption.trimmed());
        }
        ASSERT_NE(objectPages->ActivePage(), nullptr);
        EXPECT_EQ(window->ST_RepHeader->Caption(),
                  QStringLiteral("\"") + objectPages->ActivePage()->Caption() + QStringLiteral("\""));
    }

    // The parameters the windows and their reports read.
    TMyParams &Params() { return static_cast<TParamsOnlyDM &>(*m_params).Params; }
    // Reports take their templates from the build's host folder.
    void UseBuildTemplates()
    {
        Params()
            .AddParam(ptString, QStringLiteral("COM_SETTINGS&RepTmpltFldr"))
            ->SetAsString(QStringLiteral(QEL_TEST_HOST_DIR) + QStringLiteral("/ReportTemplates"));
    }

    std::unique_ptr<TFakeConsoleHost> m_host;
    std::unique_ptr<TModalHookScope> m_modal;
    IParamDMPtr m_params;
    TGetIntParamDMHook m_previousHook;
    std::function<TModalResult(TCustomForm &)> m_dialog;

private:
    QString m_serviceGuid;
};
