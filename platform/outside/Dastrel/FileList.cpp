#include "Dastrel/Dastrel.h"

#include "Pelmora/Pelmora.h"
#include "vcl/Classes.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Layouts.h"
#include "vcl/StdCtrls.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// The drawn width of a line, tabs expanded to the memo's tab stops.
int LineWidth(const QPlainTextEdit &memo, const QString &line)
{
    const QFontMetrics metrics = memo.fontMetrics();
    const qreal tab = memo.tabStopDistance() > 0 ? memo.tabStopDistance() : 80;
    qreal x = 0;
    const QStringList parts = line.split(u'\t');
    for (int i = 0; i < parts.size(); ++i) {
        x += metrics.horizontalAdvance(parts[i]);
        if (i + 1 < parts.size())
            x = (std::floor(x / tab) + 1) * tab;
    }
    return static_cast<int>(std::ceil(x));
}

class TDastrelFileListForm : public TForm {
public:
    using TForm::TForm;
    TMemo *Lines = nullptr;

protected:
    void CreateComponents() override
    {
        TForm::CreateComponents();
        SetName(QStringLiteral("DastrelFileListForm"));
        SetPosition(poScreenCenter);
        SetClientSize(560, 380);
        auto *bottom = new TPanel(this, this);
        bottom->SetName(QStringLiteral("pnlButtons"));
        bottom->SetAlign(alBottom);
        bottom->SetHeight(44);
        bottom->SetBevelOuter(bvNone);
        auto *close = new TButton(this, bottom);
        close->SetName(QStringLiteral("btnClose"));
        close->SetCaption(ResStr(rstrExit));
        close->SetModalResult(mrOk);
        close->SetCancel(true);
        close->SetDefault(true);
        SetColumnLayout(bottom)->addLayout(MakeRow({nullptr, close}));
        bottom->SetHeight(bottom->ClientWidget()->minimumSizeHint().height());
        Lines = new TMemo(this, this);
        Lines->SetName(QStringLiteral("memoList"));
        Lines->SetAlign(alClient);
        Lines->SetReadOnly(true);
        Lines->SetWordWrap(false);
        Lines->SetScrollBars(ssBoth);
    }

public:
    // Result lines name whole paths: the window widens to its longest line,
    // up to most of the screen; longer lines scroll sideways.
    void FitWidthToLines()
    {
        auto *memo = qobject_cast<QPlainTextEdit *>(Lines->Widget());
        if (!memo)
            return;
        int longest = 0;
        for (const QString &line : Lines->LinesList())
            longest = std::max(longest, LineWidth(*memo, line));
        const int chrome = 2 * static_cast<int>(memo->document()->documentMargin()) + 2 * memo->frameWidth() +
                           memo->verticalScrollBar()->sizeHint().width() + (Width() - ClientWidth()) + 8;
        const QScreen *screen = QGuiApplication::primaryScreen();
        const int limit = screen ? screen->availableGeometry().width() * 9 / 10 : 1200;
        const int wanted = std::clamp(longest + chrome, ClientWidth(), std::max(limit, ClientWidth()));
        if (wanted > ClientWidth())
            SetClientSize(wanted, ClientHeight());
    }
};

} // namespace

void ShowFileList1(TStrings *list, const QString &caption)
{
    auto *form = CreateForm<TDastrelFileListForm>();
    form->SetCaption(caption);
    if (list) {
        form->Lines->SetLinesList(list->ToStringList());
        form->FitWidthToLines();
    }
    try {
        form->ShowModal();
    } catch (...) {
        form->Free();
        throw;
    }
    form->Free();
}

QString GetFileName(const QString &fileName, const QVariant &)
{
    if (!QFileInfo::exists(fileName))
        return fileName;
    const QFileInfo info(fileName);
    const QString folder = info.path();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = folder + QLatin1Char('/') + base + QLatin1Char('_') + QString::number(n) + suffix;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}
