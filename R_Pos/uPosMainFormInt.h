#pragma once

class QString;
// What the point-of-service report modules read from their main window: the
// mode, the report parameters and, for the modules that take an option straight
// from the window, the state of a named check box. The main window implements it; tests give
// the modules a small fake window instead.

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
};
