#pragma once
// The parts the plug-in report windows build their parameter pages from: a
// numbered page framed by its box, the number and count edits of the options,
// the scope choices of the radio groups, the parameter write of an option
// control and the service-list picker under the pages.

#include <QString>
#include <QVariant>

#include <initializer_list>

class QObject;
class TCheckBox;
class TDBItemList;
class TEditPanel;
class TGroupBox;
class TMyParam;
class TNumberEdit;
class TOraSession;
class TPageControl;
class TRadioGroup;
class TSpinEdit;
class TWinControl;

// Page `index` of a window's parameter pages: the tab sheet TabSheetRep<index>
// with the number as its tab text, filled by the box GroupBoxRep<index> that
// bears `caption`.
TGroupBox *AddParamPage(QObject *owner, TPageControl *pages, int index, const QString &caption);

// A percentage from 0 to 100, shown with two decimals and the percent sign.
TNumberEdit *MakePercentEdit(QObject *owner, TWinControl *parent, const char *name, double value = 0);
// A number up to a thousand million with two decimals and no unit: an
// amount, a cost or the bound of a discount-type range.
TNumberEdit *MakeAmountEdit(QObject *owner, TWinControl *parent, const char *name, double value);
// A count within min..max.
TSpinEdit *MakeSpinEdit(QObject *owner, TWinControl *parent, const char *name, int min, int max, int value);

// The object scopes as the items of a radio group (all, own issuer, own
// branch, foreign branch, foreign issuer), each item holding its scope code.
void FillScopeItems(TRadioGroup *group);
// The last item of the group that holds `code`, -1 when none does.
int ScopeItemIndex(const TRadioGroup *group, const QString &code);

// An option control writes its parameter only when the value differs, so
// that the mirror update of the other controls of that parameter does not
// come back.
void WriteParamValue(TMyParam *param, const QVariant &value);
// Ticks or clears the boxes whose state differs from `checked`.
void SetBoxesChecked(std::initializer_list<TCheckBox *> boxes, bool checked);

// The service-list panel: the services picker fills the list (all picked
// leaves it empty, which means all) and the panel shows their numbers, with
// their names as the hint. A cancelled picker changes nothing.
void PickServiceList(TEditPanel *panel, TDBItemList *list, TOraSession *session, const QString &shema);
