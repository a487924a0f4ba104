#pragma once
// What the card report modules read from their main window: the report
// parameters, the mode, and the option controls of the parameter pages that
// are not report parameters, by control name. The main window implements it;
// tests and scripted runs give the modules a small fake window instead.

#include <QString>
#include <QVariant>

class TMyParams;

class ICardsMainForm {
public:
    virtual ~ICardsMainForm() = default;

    // True in group mode (the objects are card groups).
    virtual bool GetIS_Group() = 0;
    // The window's report parameters (declared by RepParamsCreate).
    virtual TMyParams *RepParams() = 0;
    // The value an option control shows: a check box its checked state, a
    // radio group or a combo box its item index, a number edit its value. An
    // unknown control raises an error naming it.
    virtual QVariant ControlValue(const QString &control) const = 0;
};
