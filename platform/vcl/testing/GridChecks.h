#pragma once
// Grid checks for GoogleTest programs (link qel_vcl_testing).
//
// Every window's test checks the titles of its grids in both languages:
//
//     ForEachUserLanguage([] {
//         auto form = MakeMyForm();
//         ExpectReadableGridTitles(form.get());            // no raw field names
//         EXPECT_EQ(GridTitles(form->SomeGrid), expected); // the titles, in order
//         ExpectColumnInView(form->SomeGrid, "RCHECK");    // the mark column shows
//     });

#include <QString>
#include <QStringList>

#include <vector>

class TCustomDBGrid;
class TControl;

// A title that is a field's name rather than a text for a user: ASCII capitals,
// digits and underscores only (ADDRESS, FIRM_INN, ID_POS).
bool IsRawFieldName(const QString &title);

// The grids a window owns (shown or not), in creation order.
std::vector<TCustomDBGrid *> GridsOf(const TControl *window);

// The titles of a grid's shown columns, left to right.
QStringList GridTitles(const TCustomDBGrid *grid);

// Fails once per shown column of any grid of the window whose title is a raw
// field name (its own field's name in capitals, or capitals joined by
// underscores; an abbreviation such as "POS" is a title), its field's name,
// empty, or marked untranslated ("?").
void ExpectReadableGridTitles(const TControl *window);

// Fails when the column of the field is not shown, or does not lie wholly
// inside the grid's viewport as the grid stands now (no scrolling).
void ExpectColumnInView(TCustomDBGrid *grid, const QString &fieldName);

// ExpectColumnInView for the mark column of every grid of the window that is
// on screen and shows one.
void ExpectMarkColumnsInView(const TControl *window, const QString &markField = QStringLiteral("RCHECK"));

// Inside ForEachUserLanguage: the grid's titles are `ru` or `en` by the pass's
// language, and its mark column (when it shows one) is in view.
void ExpectGridTitles(TCustomDBGrid *grid, const QStringList &ru, const QStringList &en,
                      const QString &markField = QStringLiteral("RCHECK"));
