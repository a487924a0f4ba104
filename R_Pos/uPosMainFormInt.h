#pragma once
// What the point-of-service report modules read from their main window: the
// mode, the report parameters and, for the modules that take an option straight
// from the window, the state of a named check box or the value of a named option
// control. The main window implements it; tests give the modules a small fake
// window instead.

#include <QString>
#include <QVariant>

class TMyParams;

class IPosMainForm {
public:
    virtual ~IPosMainForm() = default;

    // True in group mode (the objects are groups of points of service).
    virtual bool GetIS_Group() = 0;
    // The window's report parameters (declared by RepParamsCreate).
    virtual TMyParams *RepParams() = 0;
    // The checked state of the window's check box of that name; false when the
    // window has none.
    virtual bool CheckBoxChecked(const QString &) { return false; }
    // The value of the window's option control of that name: a combo box's
    // chosen entry's code, a spin or number edit's value, a radio group's item
    // index; null when the window has none.
    virtual QVariant ControlValue(const QString &) { return {}; }
};
