// The no-clipping check finds texts a user cannot read in full, and Qt's own
// button texts follow the user's language.

#include "vcl/ComCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Layouts.h"
#include "vcl/QtLanguage.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowDriver.h"
#include "vcl/testing/WindowChecks.h"

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Field.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One check scenario. The build step fills an empty form, and the flag says whether the check
// under test should report anything. The overlap test reuses the flag to mean that overlaps are
// expected.
struct ClipCase {
    const char *what;
    std::function<void(TForm &)> build;
    bool clipped;
};

// The cases come in pairs that differ mainly in room. A label with AutoSize off at 60 pixels wide
// is reported, while the same text at 380 pixels is not. A hidden label only 30 pixels wide must
// be skipped, and a group box 40 pixels wide must have its title reported.
TEST(WindowChecks, FindsEveryKindOfClippedTextAndNothingElse)
{
    const QString longText = QStringLiteral("Формировать под новым именем");
    const ClipCase cases[] = {
        {"label narrower than its text",
         [&](TForm &f) { auto *l = new TLabel(&f, &f); l->SetAutoSize(false); l->SetCaption(longText); l->SetBounds(4, 4, 60, 20); }, true},
        {"label with room", [&](TForm &f) { auto *l = new TLabel(&f, &f); l->SetCaption(longText); l->SetBounds(4, 4, 380, 20); }, false},
        {"radio button of fixed width",
         [&](TForm &f) { auto *r = new TRadioButton(&f, &f); r->SetCaption(QStringLiteral("Сохранение в файл")); r->SetBounds(4, 4, 80, 20); }, true},
        {"check box with room",
         [&](TForm &f) { auto *c = new TCheckBox(&f, &f); c->SetCaption(QStringLiteral("Печать")); c->SetBounds(4, 4, 200, 22); }, false},
        {"small button with a short caption",
         [&](TForm &f) { auto *b = new TButton(&f, &f); b->SetCaption(QStringLiteral("...")); b->SetBounds(4, 4, 28, 24); }, false},
        {"button narrower than its caption",
         [&](TForm &f) { auto *b = new TButton(&f, &f); b->SetCaption(QStringLiteral("По возрастанию >")); b->SetBounds(4, 4, 70, 24); }, true},
        {"label cut by its panel",
         [&](TForm &f) {
             // The label starts at x 60 inside a panel 100 wide and is itself 200 wide, so only 40
             // pixels of it lie within the panel. The check must therefore measure against the
             // parent's edge, not only against the label's own bounds.
             auto *p = new TPanel(&f, &f);
             p->SetBounds(0, 0, 100, 40);
             auto *l = new TLabel(&f, p);
             l->SetCaption(QStringLiteral("Отправка по e-mail"));
             l->SetBounds(60, 4, 200, 20);
         }, true},
        {"hidden label",
         [&](TForm &f) { auto *l = new TLabel(&f, &f); l->SetAutoSize(false); l->SetCaption(longText); l->SetBounds(4, 4, 30, 20); l->Hide(); }, false},
        {"group box title",
         [&](TForm &f) { auto *g = new TGroupBox(&f, &f); g->SetCaption(QStringLiteral(" Период отчета ")); g->SetBounds(4, 4, 40, 60); }, true},
        {"date picker cutting the seconds",
         [&](TForm &f) {
             auto *d = new TDateTimePicker(&f, &f);
             d->SetFormat(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
             // A fixed value keeps the length of the shown text independent of the clock. The two
             // date-picker cases then differ only in width, 110 against 300 pixels.
             d->SetDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
             d->SetBounds(4, 4, 110, 24);
         }, true},
        {"date picker with room",
         [&](TForm &f) {
             auto *d = new TDateTimePicker(&f, &f);
             d->SetFormat(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
             d->SetDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
             d->SetBounds(4, 4, 300, 24);
         }, false},
        {"page tabs of a narrow page control",
         [&](TForm &f) {
             // Three tabs in 120 pixels cannot show their titles, whereas two tabs in 390 pixels
             // can. This is how the check must measure tab titles and not only widget texts.
             auto *pages = new TPageControl(&f, &f);
             pages->SetBounds(4, 4, 120, 80);
             for (const char *caption : {"Объекты", "Параметры отчетов", "Настройки"}) {
                 auto *sheet = new TTabSheet(&f);
                 sheet->SetPageControl(pages);
                 sheet->SetCaption(QString::fromUtf8(caption));
             }
         }, true},
        {"page tabs with room",
         [&](TForm &f) {
             auto *pages = new TPageControl(&f, &f);
             pages->SetBounds(4, 4, 390, 80);
             for (const char *caption : {"Объекты", "Параметры отчетов"}) {
                 auto *sheet = new TTabSheet(&f);
                 sheet->SetPageControl(pages);
                 sheet->SetCaption(QString::fromUtf8(caption));
             }
         }, false},
    };
    // Each case gets a fresh 400 by 200 form, so no case sees another's controls. Only whether the
    // list is empty is compared, and the list is printed when the expectation fails.
    for (const ClipCase &c : cases) {
        TForm form;
        form.SetClientSize(400, 200);
        c.build(form);
        const QStringList clipped = ClippedTexts(&form);
        EXPECT_EQ(!clipped.isEmpty(), c.clipped) << c.what << ": " << clipped.join(QLatin1Char('\n')).toStdString();
    }
}

// The first case's second button starts at (60, 10), inside the first button's rectangle. A hidden
// twin at the same spot must not count.
TEST(WindowChecks, FindsControlsDrawnOverTheirSiblings)
{
    const auto button = [](TWinControl *parent, const QRect &r) {
        auto *b = new TButton(parent, parent);
        b->SetCaption(QStringLiteral("Добавить"));
        b->SetBounds(r.x(), r.y(), r.width(), r.height());
        return b;
    };
    const ClipCase cases[] = {
        {"two buttons on one spot",
         [&](TForm &f) { button(&f, {4, 4, 120, 24}); button(&f, {60, 10, 120, 24}); }, true},
        {"two buttons side by side", [&](TForm &f) { button(&f, {4, 4, 120, 24}); button(&f, {130, 4, 120, 24}); }, false},
        {"a hidden button over another",
         [&](TForm &f) { button(&f, {4, 4, 120, 24}); button(&f, {4, 4, 120, 24})->Hide(); }, false},
        {"a radio group over a panel's row",
         [&](TForm &f) {
             // The radio group at (0, 0), 300 by 64, covers the check box at (4, 4) in the same
             // panel. Siblings inside a panel are therefore compared too, not only children of the
             // form.
             auto *panel = new TPanel(&f, &f);
             panel->SetBounds(0, 0, 380, 120);
             auto *c = new TCheckBox(&f, panel);
             c->SetCaption(QStringLiteral("Автопечать"));
             c->SetBounds(4, 4, 200, 22);
             auto *r = new TRadioGroup(&f, panel);
             r->SetItemsList({QStringLiteral("Эл. адрес карты"), QStringLiteral("Эл. адрес клиента")});
             r->SetBounds(0, 0, 300, 64);
         }, true},
        {"a button in a panel beside the panel's sibling",
         [&](TForm &f) {
             // The inner button fills its own panel exactly, and the form-level button starts at x
             // 210, past the panel's 200. A child lying over its parent must not count as an
             // overlap.
             auto *panel = new TPanel(&f, &f);
             panel->SetBounds(0, 0, 200, 40);
             button(panel, {0, 0, 200, 40});
             button(&f, {210, 0, 100, 24});
         }, false},
        {"the pages of a page control",
         [&](TForm &f) {
             auto *pages = new TPageControl(&f, &f);
             pages->SetBounds(4, 4, 390, 120);
             for (const char *caption : {"Объекты", "Параметры отчетов"}) {
                 auto *sheet = new TTabSheet(&f);
                 sheet->SetPageControl(pages);
                 sheet->SetCaption(QString::fromUtf8(caption));
                 // Each sheet gets a button at the same spot (4, 4), and the case expects no
                 // report for them.
                 button(sheet, {4, 4, 120, 24});
             }
         }, false},
    };
    for (const ClipCase &c : cases) {
        TForm form;
        form.SetClientSize(400, 200);
        c.build(form);
        const QStringList overlapping = OverlappingControls(&form);
        EXPECT_EQ(!overlapping.isEmpty(), c.clipped) << c.what << ": " << overlapping.join(QLatin1Char('\n')).toStdString();
    }
}

// At the grid's full width both the title and the value of the single float column fit, so nothing
// may be reported.
TEST(WindowChecks, GridTitlesAndValuesInView)
{
    TForm form;
    form.SetClientSize(400, 200);
    TClientDataSet data(&form);
    data.FieldDefs().Add(QStringLiteral("SUMMA"), ftFloat);
    data.CreateDataSet();
    data.FieldByName(QStringLiteral("SUMMA"))->SetDisplayLabel(QStringLiteral("Сумма, руб"));
    data.Append();
    data.FieldByName(QStringLiteral("SUMMA"))->SetAsFloat(125430.5);
    data.Post();
    TDataSource source(&form);
    source.SetDataSet(&data);
    auto *grid = new TDBGrid(&form, &form);
    grid->SetBounds(0, 0, 400, 200);
    grid->SetDataSource(&source);
    EXPECT_TRUE(ClippedTexts(&form).isEmpty()) << ClippedTexts(&form).join(QLatin1Char('\n')).toStdString();

    // A narrow column (a mark column) is drawn as wide as it reports.
    QTableView *view = grid->View();
    // A width of 16 must reach the table view unchanged and be read back as 16. A narrow column is
    // therefore not widened to some minimum.
    grid->Columns()->Items(0)->SetWidth(16);
    EXPECT_EQ(grid->Columns()->Items(0)->Width(), 16);
    EXPECT_EQ(view->columnWidth(0), 16);

    grid->Columns()->Items(0)->SetWidth(30);
    EXPECT_EQ(view->columnWidth(0), 30);
    const QStringList clipped = ClippedTexts(&form);
    // At 30 pixels both the title "Сумма, руб" and the value 125430.5 are cut. Each must appear in
    // exactly one report line, matched by substring.
    EXPECT_TRUE(clipped.filter(QStringLiteral("title Сумма, руб")).size() == 1) << clipped.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(clipped.filter(QStringLiteral("125")).size() == 1) << clipped.join(QLatin1Char('\n')).toStdString();

    // A grid that paints its cells itself: only its titles are checked.
    grid->SetDefaultDrawing(false);
    // The handler draws nothing. With default drawing off, the value text is no longer checked,
    // because the grid's own drawing decides what the cell shows.
    grid->OnDrawColumnCell = TDrawColumnCellEvent(grid, [](QObject *, QPainter *, QRect, int, TColumn *, TGridDrawState) {});
    EXPECT_TRUE(ClippedTexts(&form).filter(QStringLiteral("125")).isEmpty());
}

TEST(WindowChecks, QtStandardButtonsFollowTheUserLanguage)
{
    // The array is filled once per pass, which bounds how many passes the loop below may make.
    QString ok[2];
    int pass = 0;
    // The expectations below require the Russian pass to come first and the English pass second.
    ForEachUserLanguage([&] {
        // The form is built before the button box, so the box's texts are created under the
        // language this pass set.
        TForm form; // a new window takes the user's language
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        ok[pass++] = box.button(QDialogButtonBox::Cancel)->text();
    });
    EXPECT_EQ(ok[0], QStringLiteral("Отмена"));
    EXPECT_EQ(ok[1], QStringLiteral("Cancel"));
    // A full locale name is accepted and reported by its language part, "ru". A request for "en"
    // returns false and leaves the stored language empty.
    EXPECT_TRUE(SetQtLanguage(QStringLiteral("ru_RU")));
    EXPECT_EQ(QtLanguage(), QStringLiteral("ru"));
    EXPECT_FALSE(SetQtLanguage(QStringLiteral("en")));
    EXPECT_EQ(QtLanguage(), QString());
}

TEST(WindowChecks, ExpectNothingClippedPassesAReadableWindowInBothLanguages)
{
    ForEachUserLanguage([] {
        TForm form;
        form.SetClientSize(300, 60);
        auto *label = new TLabel(&form, &form);
        // The caption is chosen per pass from CurrentCheckLanguage, so each language gets a text
        // that fits 200 pixels.
        label->SetCaption(QString::fromLatin1(CurrentCheckLanguage()) == QStringLiteral("ru") ? QStringLiteral("Период")
                                                                                             : QStringLiteral("Period"));
        label->SetBounds(4, 4, 200, 20);
        ExpectNothingClipped(&form);
    });
}

// A window a user can maximise is checked, and pictured, maximised too, and
// gets its size back; a dialog is checked at its own size only.
TEST(WindowChecks, AMaximisableWindowIsAlsoCheckedMaximised)
{
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    // The old value is saved before the variable is pointed at a temporary folder, so that
    // pictures written by the checks land there.
    const QByteArray previous = qgetenv("QEL_WINDOW_PNG_DIR");
    qputenv("QEL_WINDOW_PNG_DIR", pictures.path().toUtf8());
    {
        TForm form;
        form.setObjectName(QStringLiteral("MaxCheckWindow"));
        form.SetClientSize(400, 300);
        auto *grid = new TPanel(&form, &form);
        grid->SetAlign(alClient);
        const QSize size = form.Widget()->size();
        ExpectNothingClipped(&form, QStringLiteral("view"));
        // Checking the window maximised must leave it at the size it had before, here the size
        // measured after SetClientSize(400, 300).
        EXPECT_EQ(form.Widget()->size(), size);

        TForm dialog;
        dialog.setObjectName(QStringLiteral("MaxCheckDialog"));
        dialog.SetBorderStyle(bsDialog);
        ExpectNothingClipped(&dialog);
    }
    // An empty saved value leads to unsetting the variable, so a variable that was set but empty
    // also ends up unset.
    if (previous.isEmpty())
        qunsetenv("QEL_WINDOW_PNG_DIR");
    else
        qputenv("QEL_WINDOW_PNG_DIR", previous);
    // Sorting makes the comparison independent of the order in which the files were written. The
    // window gets a picture at its size and another maximised, both tagged "view", while the
    // dialog gets only one.
    QStringList names = QDir(pictures.path()).entryList({QStringLiteral("MaxCheck*.png")});
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("MaxCheckDialog-any.png"), QStringLiteral("MaxCheckWindow-view-any.png"),
                                  QStringLiteral("MaxCheckWindow-view-maximised-any.png")}));
}

} // namespace

namespace {

// The caption is long, so the fitted form must be at least as wide as the caption's size hint.
// Otherwise the check would report it as clipped.
TEST(WindowLayouts, AWindowFitsItsContentAndAHiddenRowTakesNoRoom)
{
    TForm form;
    auto *caption = new TLabel(&form, &form);
    caption->SetCaption(QStringLiteral("Папка для сохранения отчетов по картам и клиентам"));
    auto *edit = new TEdit(&form, &form);
    auto *pick = new TButton(&form, &form);
    pick->SetCaption(QStringLiteral("..."));
    auto *ok = new TButton(&form, &form);
    ok->SetCaption(QStringLiteral("Сформировать отчет"));
    QVBoxLayout *column = SetColumnLayout(&form);
    QHBoxLayout *folderRow = MakeRow({caption, edit, pick});
    column->addLayout(folderRow);
    column->addLayout(MakeRow({nullptr, ok}));
    FitToContent(&form, 200, 0);
    EXPECT_TRUE(ClippedTexts(&form).isEmpty()) << ClippedTexts(&form).join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(form.ClientWidth(), caption->Widget()->sizeHint().width());

    const int heightWithRow = form.Widget()->minimumSizeHint().height();
    for (TControl *c : std::initializer_list<TControl *>{caption, edit, pick})
        c->Hide();
    // Hiding the controls only requests a new layout. activate applies it now, so the minimum
    // height read next already leaves out the hidden row.
    form.Widget()->layout()->activate();
    EXPECT_LT(form.Widget()->minimumSizeHint().height(), heightWithRow);
    EXPECT_TRUE(ClippedTexts(&form).isEmpty());
}

} // namespace
