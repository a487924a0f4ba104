#pragma once
// What the client report modules read from their main window: the report
// parameters and the client-information choices. The main window implements
// it; tests give the modules a small fake window instead.

class TMyParams;

class IAmountMainForm {
public:
    virtual ~IAmountMainForm() = default;

    // The window's report parameters (declared by RepParamsCreate).
    virtual TMyParams *RepParams() = 0;
    // Bit 0 address, bit 1 telephone, bit 2 fax.
    virtual int GetClientInfoMask() = 0;
};
