#pragma once
// What the point-of-service report modules read from their main window: the
// mode and the report parameters. The main window implements it; tests give
// the modules a small fake window instead.

class TMyParams;

class IPosMainForm {
public:
    virtual ~IPosMainForm() = default;

    // True in group mode (the objects are groups of points of service).
    virtual bool GetIS_Group() = 0;
    // The window's report parameters (declared by RepParamsCreate).
    virtual TMyParams *RepParams() = 0;
};
