/*
 * Walks a window's visible, non-data widgets and its actions and menu items, collecting a line for
 * every user text that IsUntranslatedText flags. TTextWalk holds the lines and picks which texts
 * of each widget kind to test. ShowsData and the dynamic property that TreatAsData sets decide
 * what counts as data and is left alone. UntranslatedTexts drives the walk, and ExpectEnglishTexts
 * turns each line into a test failure.
 */
#include "vcl/testing/LanguageChecks.h"

#include "vcl/Component.h"
#include "vcl/Controls.h"
#include "vcl/WindowDriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

struct TTextWalk {
    QStringList Lines;

    // Each failing text becomes one line such as: btnOk text: "?OK".
    void Check(const QString &owner, const char *what, const QString &text)
    {
        if (IsUntranslatedText(text))
            Lines << QStringLiteral("%1 %2: \"%3\"").arg(owner, QLatin1String(what), text);
    }

    void ItemTexts(const QString &owner, const QAbstractItemModel *model)
    {
        if (!model)
            return;
        // Only column 0 of each row, the text a combo or list shows.
        for (int row = 0; row < model->rowCount(); ++row)
            Check(owner, "item", model->index(row, 0).data(Qt::DisplayRole).toString());
    }

    // Only the column titles of a grid: its cells show data.
    void GridTitles(const QString &owner, const QTableView *table)
    {
        const QAbstractItemModel *model = table->model();
        // A hidden header shows no titles, so none are checked. Columns go in model order, and
        // hidden ones are skipped.
        if (!model || !table->horizontalHeader()->isVisibleTo(table))
            return;
        for (int column = 0; column < model->columnCount(); ++column)
            if (!table->isColumnHidden(column))
                Check(owner, "title", model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    }

    void Widget(QWidget *widget)
    {
        const QString owner = CheckedName(widget);
        Check(owner, "tool tip", widget->toolTip());
        // The else-if chain tests one kind of text per widget besides its tool tip. QTableView
        // comes before QAbstractItemView, so a table gives only its titles, and header views are
        // passed over.
        if (auto *label = qobject_cast<QLabel *>(widget))
            Check(owner, "text", label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            Check(owner, "text", button->text());
        else if (auto *box = qobject_cast<QGroupBox *>(widget))
            Check(owner, "title", box->title());
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            ItemTexts(owner, combo->model());
        else if (auto *bar = qobject_cast<QTabBar *>(widget))
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->isTabVisible(i))
                    Check(owner, "tab", bar->tabText(i));
            }
        else if (auto *table = qobject_cast<QTableView *>(widget))
            GridTitles(owner, table);
        else if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && !qobject_cast<QHeaderView *>(view))
            ItemTexts(owner, view->model());
    }

    // The captions and hints of the window's actions and menu items.
    void Commands(const QObject *form)
    {
        for (const QObject *object : form->findChildren<QObject *>()) {
            const bool command = InheritsFromClassName(object, QStringLiteral("TAction")) ||
                                 InheritsFromClassName(object, QStringLiteral("TMenuItem"));
            // An object without a Visible property reads false and is skipped.
            if (!command || !object->property("Visible").toBool())
                continue;
            const QString owner = object->objectName();
            Check(owner, "caption", object->property("Caption").toString());
            Check(owner, "hint", object->property("Hint").toString());
        }
    }
};

// A dynamic property name, so any widget or component can be marked without a new member.
constexpr char kDataProperty[] = "qelShowsData";

// Labels the report windows fill with data: the top panel names the current
// object ("[number] name").
const QStringList kDataLabels = {QStringLiteral("sttxtTopPanel")};

// Parts of compound widgets and widgets that show what the user typed or
// what a data set holds.
bool ShowsData(const QWidget *widget)
{
    if (widget->property(kDataProperty).toBool())
        return true;
    if (const TControl *control = FindControl(widget);
        control && (kDataLabels.contains(control->Name()) || control->property(kDataProperty).toBool()))
        return true;
    // Tests the parent as a spin box so the spin box's inner editor counts as data, while the spin
    // box itself is still walked.
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget->parentWidget());
}

} // namespace

QString CheckedName(const QWidget *widget)
{
    // The component name comes first, then the widget's object name, then its class, so the name
    // is never empty.
    if (const TControl *control = FindControl(widget); control && !control->Name().isEmpty())
        return control->Name();
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className());
}

void TreatAsData(TControl *control)
{
    if (control)
        control->setProperty(kDataProperty, true);
}

void TreatAsData(QWidget *widget)
{
    if (widget)
        widget->setProperty(kDataProperty, true);
}

bool IsUntranslatedText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Leading blanks do not hide the untranslated mark: "  ?Name" fails. An empty text passes.
    if (trimmed.startsWith(QLatin1Char('?')))
        return true;
    for (const QChar c : trimmed)
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    return false;
}

QStringList UntranslatedTexts(QWidget *window)
{
    TTextWalk walk;
    if (!window)
        return walk.Lines;
    walk.Check(CheckedName(window), "window title", window->windowTitle());
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // Child windows are left out, so they are checked only when walked on their own.
        if (widget->isWindow() || !widget->isVisibleTo(window) || ShowsData(widget))
            continue;
        walk.Widget(widget);
    }
    if (const TControl *form = FindControl(window))
        walk.Commands(form);
    // Identical lines, for example from unnamed widgets that fall back to one class name and show
    // one text, are reported once.
    walk.Lines.removeDuplicates();
    return walk.Lines;
}

void ExpectEnglishTexts(QWidget *window)
{
    ASSERT_NE(window, nullptr) << "ExpectEnglishTexts: no window";
    for (const QString &line : UntranslatedTexts(window))
        ADD_FAILURE() << "not English in " << CheckedName(window).toStdString() << ": " << line.toStdString();
}
